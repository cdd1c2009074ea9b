#pragma once
// The plain bricks and gradient generators, one pixel at a time, as docs/format-16.md defines
// them.

#include <cstdint>

#include "engine/layer.h"
#include "engine/reference/format_hash.h"

namespace kvl::reference {

// Rows of bricks with mortar joints, every odd row shifted; it tiles.
void generateBricks(int width, int height, const BricksParams& block, std::uint8_t* out);

// A ramp between two colours, in straight bands or rings, repeated so that it tiles.
void generateGradient(int width, int height, const GradientParams& block, std::uint8_t* out);

}  // namespace kvl::reference
