#pragma once
// The plain bricks and gradient generators, one pixel at a time, as docs/format-16.md defines
// them.

#include <cstdint>

#include "engine/layer.h"

namespace kvl::reference {

// Rows of bricks with mortar joints, every odd row shifted; it tiles.
void generateBricks(int width, int height, const BricksParams& block, std::uint8_t* out);

// A ramp between two colours, in straight bands or rings, repeated so that it tiles.
void generateGradient(int width, int height, const GradientParams& block, std::uint8_t* out);

// The format's hash of a 32-bit value and its lattice hash of a seed and a point.
std::uint32_t formatHash(std::uint32_t x);
std::uint32_t formatHash3(std::uint32_t seed, std::uint32_t i, std::uint32_t j);

}  // namespace kvl::reference
