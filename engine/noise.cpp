#include "engine/noise.h"

namespace kvl {

double hashUnit(std::int32_t n) { return static_cast<double>(hashBits(n)) * 4.656612873077393e-10; }

double octaveNoise(float x, float y, std::int32_t size, std::int32_t octaves, std::int32_t seed) {
    const int n = octaves > 5 ? 5 : octaves;
    if (n <= 0) return 0.0;
    auto hashAt = [seed](std::int32_t offset) {
        return static_cast<float>(hashUnit(wrapAdd(seed, offset)));
    };
    double sum = 0.0;
    int p = 256;
    for (int octave = 0; octave < n; ++octave) {
        p /= 2;
        const double q = 1.0 / p;
        const std::int32_t cells = static_cast<std::int32_t>(size * q);
        const double xs = x * q;
        const std::int32_t xi = static_cast<std::int32_t>(xs);
        const float fx = static_cast<float>(xs - xi);
        const double ys = y * q;
        const std::int32_t yi = static_cast<std::int32_t>(ys);
        const float fy = static_cast<float>(ys - yi);
        const std::int32_t i = wrapAdd(yi * cells, xi);
        const double top = smoothInterpolate(hashAt(i), hashAt(wrapAdd(i, 1)), fx);
        const double bottom =
            smoothInterpolate(hashAt(wrapAdd(i, cells)), hashAt(wrapAdd(wrapAdd(i, cells), 1)), fx);
        const double value =
            smoothInterpolate(static_cast<float>(top), static_cast<float>(bottom), fy);
        sum = value * p + sum;
    }
    return sum;
}

}  // namespace kvl
