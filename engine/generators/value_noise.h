#pragma once

#include <cstdint>

#include "engine/layer.h"

namespace kvl {

// Each channel is octaveNoise(u, v, W, octaves_c, seed_c), truncated, low 8 bits.
void generateValueNoise(int width, int height, const ValueNoiseParams& block, std::uint8_t* out);

}  // namespace kvl
