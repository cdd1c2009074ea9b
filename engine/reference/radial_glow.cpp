#include "engine/reference/radial_glow.h"

#include <cmath>
#include <limits>

#include "engine/reference/pixel_loop.h"

namespace kvl::reference {

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

}  // namespace

std::uint8_t radialGlowByte(std::uint8_t colour, double strength) {
    const double y = colour * strength;
    // Written so that NaN fails the test as well: an infinite or undefined product must never
    // reach the integer conversion. The strength is never negative.
    if (!(y < kTwoTo63)) return 0;
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(y) & 0xFF);
}

double radialGlowStrength(int width, int height, const RadialGlowParams& block, int u, int v) {
    const int halfWidth = width / 2;
    const int a = halfWidth - u;
    const int b = height / 2 - v;
    const double d = std::sqrt(static_cast<double>(a * a + b * b));
    // Only the width scales the distance, also along the second axis.
    double t = d / halfWidth * block.glowFalloff / width;
    if (t >= 1.0) {
        t = 1.0;
    } else if (t < 0.1) {
        t = 0.1;
    }
    double s = std::fabs(std::log10(t));
    if (block.glowInvert == 1) s = 1.0 - s;
    // The reciprocal of a zero strength is taken as infinite without dividing by zero; the
    // byte conversion turns it into 0.
    if (block.glowReciprocal == 1) {
        s = s == 0.0 ? std::numeric_limits<double>::infinity() : block.glowNumerator / s;
    }
    return s;
}

void generateRadialGlow(int width, int height, const RadialGlowParams& block, std::uint8_t* out) {
    forEachPixel(width, height, out, [width, height, &block](int u, int v, std::uint8_t* rgb) {
        const double s = radialGlowStrength(width, height, block, u, v);
        rgb[0] = radialGlowByte(block.glowRed, s);
        rgb[1] = radialGlowByte(block.glowGreen, s);
        rgb[2] = radialGlowByte(block.glowBlue, s);
    });
}

}  // namespace kvl::reference
