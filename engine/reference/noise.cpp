#include "engine/reference/noise.h"

namespace kvl::reference {

std::int32_t add32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t multiply32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

double hashUnit(std::int32_t n) {
    const std::uint32_t bits = static_cast<std::uint32_t>(n);
    // The bits shifted out of the 32-bit word are lost.
    const std::uint32_t m = bits ^ (bits << 13);
    std::uint32_t k = m * m;
    k = k * 15731u;
    k = k - 770381838u;
    k = k & 0x7FFFFFFFu;
    // A 31-bit integer over a power of two: exact in double precision.
    return static_cast<double>(k) / 2147483648.0;
}

double smoothInterpolate(float a, float b, float t) {
    const double d = 3.0 - (static_cast<double>(t) + static_cast<double>(t));
    const double e = static_cast<double>(b) - static_cast<double>(a);
    double r = d * e;
    r = r * t;
    r = r * t;
    return r + a;
}

double octaveNoise(float x, float y, std::int32_t size, std::int32_t octaves, std::int32_t seed) {
    std::int32_t n = octaves;
    if (n > 5) n = 5;
    if (n <= 0) return 0.0;
    // A hash value rounded to single precision, as every corner enters the interpolation.
    auto corner = [seed](std::int32_t offset) {
        return static_cast<float>(hashUnit(add32(seed, offset)));
    };
    double sum = 0.0;
    std::int32_t p = 256;
    for (std::int32_t octave = 1; octave <= n; ++octave) {
        p = p / 2;
        const double q = 1.0 / p;
        const std::int32_t cells = static_cast<std::int32_t>(size * q);
        const double xs = x * q;
        const std::int32_t xi = static_cast<std::int32_t>(xs);
        const float fx = static_cast<float>(xs - xi);
        const double ys = y * q;
        const std::int32_t yi = static_cast<std::int32_t>(ys);
        const float fy = static_cast<float>(ys - yi);
        // Cells are numbered line by line, `cells` of them per line, with no wrap-around.
        const std::int32_t i = add32(multiply32(yi, cells), xi);
        const std::int32_t below = add32(i, cells);
        const double top = smoothInterpolate(corner(i), corner(add32(i, 1)), fx);
        const double bottom = smoothInterpolate(corner(below), corner(add32(below, 1)), fx);
        const double value =
            smoothInterpolate(static_cast<float>(top), static_cast<float>(bottom), fy);
        sum = value * p + sum;
    }
    return sum;
}

}  // namespace kvl::reference
