#pragma once
// A light spot centred on the image: full colour in a central disc, then a brightness that
// falls with the logarithm of the distance; optionally inverted, or turned into concentric
// colour rings by the reciprocal mode.

#include <cstdint>
#include <memory>

#include "engine/generators/line_generator.h"
#include "engine/layer.h"

namespace kvl {

// The strength 0 .. 1 (or above, in the reciprocal mode) at the offset (a, b) from the centre
// (W div 2, H div 2) before it scales the colour. It depends on a and b only through
// a^2 + b^2, and only the width scales the distance.
double radialGlowStrength(int width, const RadialGlowParams& block, int a, int b);

// The low 8 bits of trunc(colour * strength), so that products above 255 wrap into rings. A
// product that is not a number below 2^63 (from the reciprocal of a zero strength, or too large
// for a 64-bit integer) gives 0.
std::uint8_t radialGlowByte(std::uint8_t colour, double strength);

// Channel c of pixel (u, v) is radialGlowByte(colour_c, radialGlowStrength(W, block,
// W div 2 - u, H div 2 - v)).
std::unique_ptr<LineGenerator> prepareRadialGlow(int width, int height,
                                                 const RadialGlowParams& block);
inline constexpr auto generateRadialGlow = generateWholeLayer<RadialGlowParams, prepareRadialGlow>;

}  // namespace kvl
