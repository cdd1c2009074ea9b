#include "engine/filters/picture_filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/filters/convolve.h"
#include "engine/filters/kernel_filters.h"
#include "engine/line_blocks.h"
#include "engine/scratch_memory.h"
#include "engine/vector_units.h"

namespace kvl {

namespace {

int wrap(int a, int b) {
    const int r = a % b;
    return r < 0 ? r + b : r;
}

bool hasPixels(const ImageBuffer& image) {
    const std::size_t bytes = std::size_t{3} * image.width * image.height;
    return bytes != 0 && image.pixels.size() >= bytes;
}

int repeatCount(int field) { return field == 0 ? 1 : std::min(field, 16); }

}  // namespace

bool applyTransform(const TransformParams& block, ImageBuffer& image, const LineRun& run) {
    if (!hasPixels(image)) return !run.cancelled();
    const int W = image.width;
    const int H = image.height;
    const int sX = block.transformShiftX % W;
    const int sY = block.transformShiftY % H;
    const int n = repeatCount(block.transformRepeatAcross);
    const int m = repeatCount(block.transformRepeatDown);
    const int t = block.transformTurn % 4;
    const int f = block.transformMirror % 4;
    if (sX == 0 && sY == 0 && n == 1 && m == 1 && t == 0 && f == 0) return !run.cancelled();

    // Every step before the turn moves x and y each on its own; the turn swaps them at most.
    // Source byte offset of result pixel (x, y) is therefore rowTerm[y] + columnTerm[x].
    std::vector<int> x3(static_cast<std::size_t>(W));
    std::vector<int> y3(static_cast<std::size_t>(H));
    for (int x = 0; x < W; ++x) {
        const int x2 = (wrap(x - sX, W) * n) % W;
        x3[static_cast<std::size_t>(x)] = (f & 1) != 0 ? W - 1 - x2 : x2;
    }
    for (int y = 0; y < H; ++y) {
        const int y2 = (wrap(y - sY, H) * m) % H;
        y3[static_cast<std::size_t>(y)] = (f & 2) != 0 ? H - 1 - y2 : y2;
    }
    // Byte offsets of picture column x4 and picture row y4.
    const auto column = [](int x4) { return 3 * x4; };
    const auto row = [W, H](int y4) { return 3 * (H - 1 - y4) * W; };
    std::vector<int> rowTerm(static_cast<std::size_t>(H));
    std::vector<int> columnTerm(static_cast<std::size_t>(W));
    for (int y = 0; y < H; ++y) {
        const int v = y3[static_cast<std::size_t>(y)];
        int term = 0;
        switch (t) {
            case 0:
                term = row(v);
                break;
            case 1:
                term = column((v * W) / H);
                break;
            case 2:
                term = row(H - 1 - v);
                break;
            default:
                term = column(W - 1 - (v * W) / H);
                break;
        }
        rowTerm[static_cast<std::size_t>(y)] = term;
    }
    for (int x = 0; x < W; ++x) {
        const int v = x3[static_cast<std::size_t>(x)];
        int term = 0;
        switch (t) {
            case 0:
                term = column(v);
                break;
            case 1:
                term = row(H - 1 - (v * H) / W);
                break;
            case 2:
                term = column(W - 1 - v);
                break;
            default:
                term = row((v * H) / W);
                break;
        }
        columnTerm[static_cast<std::size_t>(x)] = term;
    }

    // Where the columns are only shifted (no repeat across, no turn, mirrors that cancel), each
    // row is two runs of the source row: from `start` to its end, then from its beginning. (After
    // a quarter turn the column terms are whole rows apart, and never pass this test.)
    const int start = columnTerm[0] / 3;
    bool runs = true;
    for (int x = 0; x < W && runs; ++x) {
        runs = columnTerm[static_cast<std::size_t>(x)] == 3 * ((start + x) % W);
    }
    const std::size_t bytes = std::size_t{3} * W * H;
    ScratchBuffer copy(bytes);
    std::memcpy(copy.data(), image.pixels.data(), bytes);
    const std::uint8_t* source = copy.data();
    std::uint8_t* pixels = image.pixels.data();
    // Stored row r is picture row y = H - 1 - r.
    return forEachLineBlock(H, linesPerBlock(W), run, [&](int first, int end) {
        for (int r = first; r < end; ++r) {
            const std::uint8_t* from = source + rowTerm[static_cast<std::size_t>(H - 1 - r)];
            std::uint8_t* to = pixels + std::size_t{3} * W * r;
            if (runs) {
                const std::size_t first = std::size_t{3} * (W - start);
                std::memcpy(to, from + 3 * start, first);
                std::memcpy(to + first, from, std::size_t{3} * start);
                continue;
            }
            for (int x = 0; x < W; ++x, to += 3) {
                const std::uint8_t* p = from + columnTerm[static_cast<std::size_t>(x)];
                to[0] = p[0];
                to[1] = p[1];
                to[2] = p[2];
            }
        }
    });
}

namespace {

// One stored row of the normal map from the heights of the rows above, at and below it, each
// padded with one wrapped height on either side (index x + 1 is column x). Three loops, so that
// each vectorises: the differences, the normal's bytes as doubles, and the interleaved store.
KVL_LOOP_BODY void normalRowBody(const std::int32_t* above, const std::int32_t* at,
                                 const std::int32_t* below, int width, double strength, double* a,
                                 double* b, double* z, std::uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        const std::int32_t dx =
            (above[x + 2] + 2 * at[x + 2] + below[x + 2]) - (above[x] + 2 * at[x] + below[x]);
        const std::int32_t dy = (above[x] + 2 * above[x + 1] + above[x + 2]) -
                                (below[x] + 2 * below[x + 1] + below[x + 2]);
        // Exact: |s d| < 2^27, so each square and the sum below stay exact integers under 2^53.
        a[x] = -strength * dx;
        b[x] = -strength * dy;
    }
    for (int x = 0; x < width; ++x) {
        const double L = a[x] * a[x] + b[x] * b[x] + 4294967296.0;  // c = 65536
        const double k = 1.0 / std::sqrt(L);
        a[x] = 127.0 * (a[x] * k) + 128.5;
        b[x] = 127.0 * (b[x] * k) + 128.5;
        z[x] = 127.0 * (65536.0 * k) + 128.5;
    }
    for (int x = 0; x < width; ++x) {
        out[3 * x] = static_cast<std::uint8_t>(static_cast<int>(a[x]));
        out[3 * x + 1] = static_cast<std::uint8_t>(static_cast<int>(b[x]));
        out[3 * x + 2] = static_cast<std::uint8_t>(static_cast<int>(z[x]));
    }
}

}  // namespace

bool applyNormalMap(const NormalMapParams& block, ImageBuffer& image, const LineRun& run) {
    if (!hasPixels(image)) return !run.cancelled();
    const int W = image.width;
    const int H = image.height;
    const std::size_t padded = static_cast<std::size_t>(W) + 2;
    // Heights of every stored row, with a wrapped column on either side.
    ScratchBuffer heightBytes(sizeof(std::int32_t) * padded * H);
    auto* heights = reinterpret_cast<std::int32_t*>(heightBytes.data());
    const std::uint8_t* pixels = image.pixels.data();
    if (!forEachLineBlock(H, linesPerBlock(W), run, [&](int first, int end) {
            for (int r = first; r < end; ++r) {
                const std::uint8_t* p = pixels + std::size_t{3} * W * r;
                std::int32_t* h = heights + padded * r;
                for (int x = 0; x < W; ++x) {
                    h[x + 1] = 77 * p[3 * x] + 150 * p[3 * x + 1] + 29 * p[3 * x + 2];
                }
                h[0] = h[W];
                h[W + 1] = h[1];
            }
        })) {
        return false;
    }
    const double strength = block.normalStrength;
    std::uint8_t* out = image.pixels.data();
    return forEachLineBlock(H, linesPerBlock(W), run, [&](int first, int end) {
        std::vector<double> a(static_cast<std::size_t>(W));
        std::vector<double> b(static_cast<std::size_t>(W));
        std::vector<double> z(static_cast<std::size_t>(W));
        for (int r = first; r < end; ++r) {
            // Up in the picture is the next stored row.
            const std::int32_t* above = heights + padded * wrap(r + 1, H);
            const std::int32_t* below = heights + padded * wrap(r - 1, H);
            runLoopBody<normalRowBody>(above, heights + padded * r, below, W, strength, a.data(),
                                       b.data(), z.data(), out + std::size_t{3} * W * r);
        }
    });
}

bool applyWrappedKernel(const WrappedKernelParams& block, ImageBuffer& image, const LineRun& run) {
    const std::int8_t* weights = block.wrapWeights;
    std::uint8_t side = 3;
    std::uint8_t divisor = block.wrapDivisor;
    std::uint8_t bias = block.wrapBias;
    if (block.wrapKernel >= 1 && block.wrapKernel <= 11) {
        if (const KernelFilter* k = builtInKernel(static_cast<LayerKind>(101 + block.wrapKernel))) {
            weights = k->weights.data();
            side = k->side;
            divisor = k->divisor;
            bias = k->bias;
        }
    }
    // The convolution's lines are then the picture's stored rows and its positions the columns:
    // its row i weights stored row r + i - half, which is picture row y + half - i.
    std::swap(image.width, image.height);
    const bool complete = convolve(weights, side, divisor, bias, image, run);
    std::swap(image.width, image.height);
    return complete;
}

}  // namespace kvl
