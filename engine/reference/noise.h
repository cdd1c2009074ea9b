#pragma once
// The plain engine's own hash and value-noise primitives, kept apart from the fast engine's so
// that a fault in either shows up as a difference between the two engines.

#include <cfloat>
#include <cstdint>

// Every double and float operation must round to its own type (no x87 excess precision).
static_assert(FLT_EVAL_METHOD == 0, "generation needs floating point without excess precision");

namespace kvl::reference {

// 32-bit two's-complement addition and multiplication with wrap-around, as every hash argument
// is formed (done on unsigned values, where the wrap is defined).
std::int32_t add32(std::int32_t a, std::int32_t b);
std::int32_t multiply32(std::int32_t a, std::int32_t b);

// The integer hash of n as a multiple of 2^-31 in [0, 1):
//   m = n XOR (n << 13), k = m * m * 15731 - 770381838 (mod 2^32), k AND 0x7FFFFFFF, k / 2^31.
double hashUnit(std::int32_t n);

// a + (b - a) * t^2 * (3 - 2t) in double precision, step by step:
//   d = 3 - (t + t), e = b - a, r = d * e, r = r * t, r = r * t, r + a.
double smoothInterpolate(float a, float b, float t);

// Up to five octaves (more act as five) of value noise on cells of side 128, 64, 32, 16 and 8,
// each weighted by its side; 0 for no octaves. The result lies in 0 .. 248.
double octaveNoise(float x, float y, std::int32_t size, std::int32_t octaves, std::int32_t seed);

}  // namespace kvl::reference
