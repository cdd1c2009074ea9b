#pragma once
// The hash and value-noise primitives shared by the noise generators.

#include <cfloat>
#include <cstdint>

// Every double and float operation must round to its own type (no x87 excess precision).
static_assert(FLT_EVAL_METHOD == 0, "generation needs floating point without excess precision");

namespace kvl {

// The 31-bit integer hash of n: m = n XOR (n << 13), then m * m * 15731 - 770381838 with its
// top bit cleared, all modulo 2^32 (done unsigned to stay defined).
inline std::uint32_t hashBits(std::int32_t n) {
    const std::uint32_t u = static_cast<std::uint32_t>(n);
    const std::uint32_t m = u ^ (u << 13);
    return (m * m * 15731u - 770381838u) & 0x7FFFFFFFu;
}

// The hash of n as a multiple of 2^-31 in [0, 1): hashBits(n) / 2^31.
double hashUnit(std::int32_t n);

// a + (b - a) * t^2 * (3 - 2t), evaluated in a fixed order: d = 3 - (t + t), e = b - a,
// r = ((d * e) * t) * t, then r + a, each step rounded to double.
inline double smoothInterpolate(float a, float b, float t) {
    const double da = a, db = b, dt = t;
    const double d = 3.0 - (dt + dt);
    const double e = db - da;
    double r = d * e;
    r = r * dt;
    r = r * dt;
    return r + da;
}

// Up to five octaves of value noise (periods 128 .. 8, amplitudes the same); 0 .. 248.
double octaveNoise(float x, float y, std::int32_t size, std::int32_t octaves, std::int32_t seed);

// Hash arguments wrap modulo 2^32, as every integer hash step does (done unsigned to stay
// defined).
inline std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t wrapMul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace kvl
