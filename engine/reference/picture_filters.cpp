#include "engine/reference/picture_filters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/reference/kernel_filters.h"

namespace kvl::reference {

namespace {

int wrap(int a, int b) {
    const int r = a % b;
    return r < 0 ? r + b : r;
}

// The first of the three bytes of picture pixel (x, y), y counted from the top.
std::size_t pictureOffset(int x, int y, int width, int height) {
    return 3 * (static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x));
}

bool hasPixels(const ImageBuffer& image) {
    const std::size_t bytes = std::size_t{3} * image.width * image.height;
    return bytes != 0 && image.pixels.size() >= bytes;
}

int repeatCount(int field) {
    if (field == 0) return 1;
    return std::min(field, 16);
}

}  // namespace

void applyTransform(const TransformParams& block, ImageBuffer& image) {
    if (!hasPixels(image)) return;
    const int W = image.width;
    const int H = image.height;
    const std::vector<std::uint8_t> source(image.pixels.begin(),
                                           image.pixels.begin() + std::ptrdiff_t{3} * W * H);
    const int sX = block.transformShiftX % W;
    const int sY = block.transformShiftY % H;
    const int n = repeatCount(block.transformRepeatAcross);
    const int m = repeatCount(block.transformRepeatDown);
    const int t = block.transformTurn % 4;
    const int f = block.transformMirror % 4;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const int x1 = wrap(x - sX, W);
            const int y1 = wrap(y - sY, H);
            const int x2 = (x1 * n) % W;
            const int y2 = (y1 * m) % H;
            const int x3 = (f & 1) != 0 ? W - 1 - x2 : x2;
            const int y3 = (f & 2) != 0 ? H - 1 - y2 : y2;
            int x4 = x3;
            int y4 = y3;
            if (t == 1) {
                x4 = (y3 * W) / H;
                y4 = H - 1 - (x3 * H) / W;
            } else if (t == 2) {
                x4 = W - 1 - x3;
                y4 = H - 1 - y3;
            } else if (t == 3) {
                x4 = W - 1 - (y3 * W) / H;
                y4 = (x3 * H) / W;
            }
            const std::size_t to = pictureOffset(x, y, W, H);
            const std::size_t from = pictureOffset(x4, y4, W, H);
            for (int c = 0; c < 3; ++c) image.pixels[to + c] = source[from + c];
        }
    }
}

void applyNormalMap(const NormalMapParams& block, ImageBuffer& image) {
    if (!hasPixels(image)) return;
    const int W = image.width;
    const int H = image.height;
    const std::vector<std::uint8_t> source(image.pixels.begin(),
                                           image.pixels.begin() + std::ptrdiff_t{3} * W * H);
    const auto h = [&](int x, int y) -> long long {
        const std::size_t at = pictureOffset(wrap(x, W), wrap(y, H), W, H);
        return 77LL * source[at] + 150LL * source[at + 1] + 29LL * source[at + 2];
    };
    const long long s = block.normalStrength;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const long long dx = (h(x + 1, y - 1) + 2 * h(x + 1, y) + h(x + 1, y + 1)) -
                                 (h(x - 1, y - 1) + 2 * h(x - 1, y) + h(x - 1, y + 1));
            const long long dy = (h(x - 1, y - 1) + 2 * h(x, y - 1) + h(x + 1, y - 1)) -
                                 (h(x - 1, y + 1) + 2 * h(x, y + 1) + h(x + 1, y + 1));
            const long long comps[3] = {-s * dx, -s * dy, 65536};
            const long long L = comps[0] * comps[0] + comps[1] * comps[1] + comps[2] * comps[2];
            const double d = std::sqrt(static_cast<double>(L));
            const double k = 1.0 / d;
            const std::size_t to = pictureOffset(x, y, W, H);
            for (int c = 0; c < 3; ++c) {
                const double nc = static_cast<double>(comps[c]) * k;
                const double t = 127.0 * nc;
                image.pixels[to + c] = static_cast<std::uint8_t>(static_cast<int>(t + 128.5));
            }
        }
    }
}

void applyWrappedKernel(const WrappedKernelParams& block, ImageBuffer& image) {
    if (!hasPixels(image)) return;
    const int W = image.width;
    const int H = image.height;
    int n = 3;
    int divisor = block.wrapDivisor;
    int bias = block.wrapBias;
    const std::int8_t* weights = block.wrapWeights;
    KernelDefinition builtIn;
    if (block.wrapKernel >= 1 && block.wrapKernel <= 11 &&
        kernelDefinition(static_cast<LayerKind>(101 + block.wrapKernel), builtIn)) {
        n = builtIn.side;
        divisor = builtIn.divisor;
        bias = builtIn.bias;
        weights = builtIn.weights;
    }
    const std::size_t bytes = std::size_t{3} * W * H;
    std::vector<std::uint8_t> result(bytes, 0);
    if (divisor != 0) {
        const double r = static_cast<float>(1.0 / divisor);
        const int half = n / 2;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                long long sums[3] = {0, 0, 0};
                for (int i = 0; i < n; ++i) {
                    for (int j = 0; j < n; ++j) {
                        const std::size_t at =
                            pictureOffset(wrap(x + j - half, W), wrap(y + half - i, H), W, H);
                        for (int c = 0; c < 3; ++c) {
                            sums[c] += weights[i * n + j] * static_cast<int>(image.pixels[at + c]);
                        }
                    }
                }
                const std::size_t to = pictureOffset(x, y, W, H);
                for (int c = 0; c < 3; ++c) {
                    const double q = static_cast<double>(sums[c]) * r + bias;
                    result[to + c] = static_cast<std::uint8_t>(
                        std::clamp(static_cast<long long>(q), 0LL, 255LL));
                }
            }
        }
    }
    std::copy(result.begin(), result.end(), image.pixels.begin());
}

}  // namespace kvl::reference
