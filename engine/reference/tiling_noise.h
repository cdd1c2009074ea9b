#pragma once
// The plain engine's Tiling noise: each channel the wrapping noise field of its own seed, its
// weighted mean mapped onto the byte with a contrast of 1.5 about 128.

#include <cstdint>

#include "engine/layer.h"

namespace kvl::reference {

void generateTilingNoise(int width, int height, const TilingNoiseParams& block, std::uint8_t* out);

}  // namespace kvl::reference
