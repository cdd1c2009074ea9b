#pragma once
// The plain value noise generator: every octave of every channel of every pixel hashes its four
// lattice corners afresh.

#include <cstdint>

#include "engine/layer.h"

namespace kvl::reference {

// Each channel is octaveNoise(u, v, W, octaves_c, seed_c), truncated, low 8 bits.
void generateValueNoise(int width, int height, const ValueNoiseParams& block, std::uint8_t* out);

}  // namespace kvl::reference
