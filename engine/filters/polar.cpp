#include "engine/filters/polar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/line_blocks.h"
#include "engine/scratch_memory.h"

namespace kvl {

namespace {

// The reciprocal of single(pi), slightly below 1/pi: the angle pi then maps to line W-1 and
// never to W.
constexpr double kInvPiSingle = 0.31830987732601135;

// The byte offset of every pixel's source, in storage order.
using SourceMap = std::vector<std::uint32_t>;

// Sizes whose maps are kept: the texture sides (at most 512 each, so a map is at most 1 MB).
constexpr int kLargestKeptSide = 512;
constexpr std::size_t kMostKeptMaps = 32;

std::shared_ptr<const SourceMap> buildMap(int width, int height, const LineRun& run) {
    auto map = std::make_shared<SourceMap>(static_cast<std::size_t>(width) * height);
    std::uint32_t* at = map->data();
    const bool complete =
        forEachLineBlock(width, linesPerBlock(height), run, [&](int first, int end) {
            for (int u = first; u < end; ++u) {
                for (int v = 0; v < height; ++v) {
                    const PolarSource from = polarSource(width, height, u, v);
                    at[static_cast<std::size_t>(u) * height + v] = static_cast<std::uint32_t>(
                        3 * (static_cast<std::size_t>(from.line) * height + from.position));
                }
            }
        });
    return complete ? map : nullptr;
}

// The map of a size, from the kept ones or built now (and kept, for the usual sizes). No
// map when the run was stopped while building it.
std::shared_ptr<const SourceMap> sourceMap(int width, int height, const LineRun& run) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::shared_ptr<const SourceMap>> kept;
    const bool keep = width <= kLargestKeptSide && height <= kLargestKeptSide;
    const std::pair<int, int> key{width, height};
    if (keep) {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto found = kept.find(key); found != kept.end()) return found->second;
    }
    std::shared_ptr<const SourceMap> map = buildMap(width, height, run);
    if (keep && map != nullptr) {
        std::lock_guard<std::mutex> lock(mutex);
        if (kept.size() < kMostKeptMaps) kept.emplace(key, map);
    }
    return map;
}

}  // namespace

PolarSource polarSource(int width, int height, int u, int v) {
    const int cu = width / 2;
    const int cv = height / 2;
    const int du = u - cu;
    const int dv = v - cv;
    const double theta = std::atan2(static_cast<double>(dv), static_cast<double>(du));
    // |a| <= cu + cu, and the distance is at most the image diagonal: both fit an int.
    const int a = static_cast<int>(theta * cu * kInvPiSingle + cu);
    const int rho = static_cast<int>(std::sqrt(static_cast<double>(du * du + dv * dv)));
    return {std::clamp(a, 0, width - 1), std::clamp(rho, 0, height - 1)};
}

bool applyPolar(ImageBuffer& image, const LineRun& run) {
    const int width = image.width;
    const int height = image.height;
    const std::size_t bytes =
        std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (bytes == 0 || image.pixels.size() < bytes) return !run.cancelled();
    const std::shared_ptr<const SourceMap> map = sourceMap(width, height, run);
    if (map == nullptr) return false;
    const ScratchBuffer copy(bytes);
    std::memcpy(copy.data(), image.pixels.data(), bytes);
    const std::uint8_t* source = copy.data();
    std::uint8_t* pixels = image.pixels.data();
    const std::uint32_t* from = map->data();
    return forEachLineBlock(width, linesPerBlock(height), run, [&](int first, int end) {
        const std::size_t begin = static_cast<std::size_t>(first) * height;
        const std::size_t stop = static_cast<std::size_t>(end) * height;
        for (std::size_t k = begin; k < stop; ++k) {
            std::memcpy(pixels + 3 * k, source + from[k], 3);
        }
    });
}

void applyPolar(ImageBuffer& image) { applyPolar(image, LineRun{}); }

}  // namespace kvl
