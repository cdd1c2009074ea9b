#pragma once
// The generators that tile by construction: a brick wall and a repeated colour ramp
// (docs/format-16.md defines both). Each writes all 3*W*H bytes of the layer image, pixel (u, v)
// at offset 3 * (u * H + v).

#include <cstdint>
#include <memory>

#include "engine/generators/line_generator.h"
#include "engine/layer.h"

namespace kvl {

// Rows of bricks along u, bricks along v, with mortar below and left of each; odd rows shifted.
std::unique_ptr<LineGenerator> prepareBricks(int width, int height, const BricksParams& block);
inline constexpr auto generateBricks = generateWholeLayer<BricksParams, prepareBricks>;

// A ramp between two colours in straight bands or rings, a whole number of times across.
std::unique_ptr<LineGenerator> prepareGradient(int width, int height, const GradientParams& block);
inline constexpr auto generateGradient = generateWholeLayer<GradientParams, prepareGradient>;

}  // namespace kvl
