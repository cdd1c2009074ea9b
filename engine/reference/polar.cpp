#include "engine/reference/polar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/reference/pixel_loop.h"

namespace kvl::reference {

namespace {

// The reciprocal of single(pi), slightly below 1/pi: the angle pi then maps to line W-1 and
// never to W.
constexpr double kInvPiSingle = 0.31830987732601135;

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

void applyPolar(ImageBuffer& image) {
    const int width = image.width;
    const int height = image.height;
    const std::size_t bytes =
        std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (bytes == 0 || image.pixels.size() < bytes) return;
    std::vector<std::uint8_t> scratch(bytes);
    const std::uint8_t* source = image.pixels.data();
    forEachPixel(width, height, scratch.data(), [&](int u, int v, std::uint8_t* rgb) {
        const PolarSource from = polarSource(width, height, u, v);
        const std::size_t at = 3 * (static_cast<std::size_t>(from.line) * height +
                                    static_cast<std::size_t>(from.position));
        std::copy_n(source + at, 3, rgb);
    });
    std::copy(scratch.begin(), scratch.end(), image.pixels.begin());
}

}  // namespace kvl::reference
