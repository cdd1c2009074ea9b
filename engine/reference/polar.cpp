#include "engine/reference/polar.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/reference/pixel_loop.h"

namespace kvl::reference {

namespace {

// The reciprocal of pi as rounded to single precision, derived here rather than typed in. It
// lies slightly below 1/pi, so the angle pi maps to line W-1 and never to W.
constexpr double kInversePiSingle = 1.0 / static_cast<double>(static_cast<float>(std::numbers::pi));
static_assert(kInversePiSingle == 0.31830987732601135);

int clampTo(int value, int lowest, int highest) {
    if (value < lowest) return lowest;
    if (value > highest) return highest;
    return value;
}

}  // namespace

PolarSource polarSource(int width, int height, int u, int v) {
    const int cu = width / 2;
    const int cv = height / 2;
    const int du = u - cu;
    const int dv = v - cv;
    const double theta = std::atan2(static_cast<double>(dv), static_cast<double>(du));
    // theta * cu, then times the constant, then plus cu; |a| <= 2 cu fits an int.
    double line = theta * cu;
    line = line * kInversePiSingle;
    line = line + cu;
    const int a = static_cast<int>(line);
    // du^2 + dv^2 is an exact integer; the distance is at most the image diagonal.
    const int rho = static_cast<int>(std::sqrt(static_cast<double>(du * du + dv * dv)));
    return {clampTo(a, 0, width - 1), clampTo(rho, 0, height - 1)};
}

void applyPolar(ImageBuffer& image) {
    const int width = image.width;
    const int height = image.height;
    const std::size_t bytes =
        std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (bytes == 0 || image.pixels.size() < bytes) return;
    // Every scratch byte is written before it is read.
    std::vector<std::uint8_t> scratch(bytes);
    forEachPixel(width, height, scratch.data(), [&](int u, int v, std::uint8_t* rgb) {
        const PolarSource from = polarSource(width, height, u, v);
        const std::size_t at = 3 * (static_cast<std::size_t>(from.line) * height +
                                    static_cast<std::size_t>(from.position));
        rgb[0] = image.pixels[at];
        rgb[1] = image.pixels[at + 1];
        rgb[2] = image.pixels[at + 2];
    });
    for (std::size_t k = 0; k < bytes; ++k) image.pixels[k] = scratch[k];
}

}  // namespace kvl::reference
