#include "engine/reference/radial_glow.h"

#include <cmath>
#include <limits>

#include "engine/reference/pixel_loop.h"

namespace kvl::reference {

std::uint8_t radialGlowByte(std::uint8_t colour, double strength) {
    const double y = colour * strength;
    // 2^63: from there on (and for a product that is not a number) no 64-bit integer holds the
    // truncated value. Written so that NaN fails the test too. The strength is never negative.
    if (!(y < 9223372036854775808.0)) return 0;
    const std::int64_t whole = static_cast<std::int64_t>(y);
    return static_cast<std::uint8_t>(whole & 0xFF);
}

double radialGlowStrength(int width, int height, const RadialGlowParams& block, int u, int v) {
    const int a = width / 2 - u;
    const int b = height / 2 - v;
    const double d = std::sqrt(static_cast<double>(a * a + b * b));
    // Divided by the half width, times the falloff, divided by the full width, in that order:
    // the height never scales the distance.
    double t = d / (width / 2);
    t = t * block.glowFalloff;
    t = t / width;
    if (t >= 1.0) {
        t = 1.0;
    } else if (t < 0.1) {
        t = 0.1;
    }
    double s = std::fabs(std::log10(t));
    if (block.glowInvert == 1) s = 1.0 - s;
    if (block.glowReciprocal == 1) {
        // A zero strength has no reciprocal: it is taken as infinite, which radialGlowByte turns
        // into 0, rather than divided by.
        if (s == 0.0) {
            s = std::numeric_limits<double>::infinity();
        } else {
            s = block.glowNumerator / s;
        }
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
