#pragma once
// Value noise: each channel sums up to five octaves of smoothly interpolated hash values on
// square cells of halving size (periods 128 .. 8, amplitudes the same), with its own octave
// count and seed.

#include <cstdint>
#include <memory>

#include "engine/generators/line_generator.h"
#include "engine/layer.h"

namespace kvl {

// Each channel is octaveNoise(u, v, W, octaves_c, seed_c), truncated, low 8 bits.
std::unique_ptr<LineGenerator> prepareValueNoise(int width, int height,
                                                 const ValueNoiseParams& block);
inline constexpr auto generateValueNoise = generateWholeLayer<ValueNoiseParams, prepareValueNoise>;

}  // namespace kvl
