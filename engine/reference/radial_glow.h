#pragma once
// The plain radial glow generator: the strength computed afresh for every pixel.

#include <cstdint>

#include "engine/layer.h"

namespace kvl::reference {

// The strength 0 .. 1 (or above, in the reciprocal mode) at pixel (u, v) before it scales the
// colour. Exposed for the tests; the generator uses it for every pixel.
double radialGlowStrength(int width, int height, const RadialGlowParams& block, int u, int v);

// The low 8 bits of trunc(colour * strength), so that products above 255 wrap into rings. A
// product that is not a number below 2^63 (from the reciprocal of a zero strength, or too large
// for a 64-bit integer) gives 0.
std::uint8_t radialGlowByte(std::uint8_t colour, double strength);

// Channel c of pixel (u, v) is radialGlowByte(colour_c, radialGlowStrength(..., u, v)).
void generateRadialGlow(int width, int height, const RadialGlowParams& block, std::uint8_t* out);

}  // namespace kvl::reference
