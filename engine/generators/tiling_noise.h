#pragma once
// Tiling noise: each channel the wrapping noise field of its own seed (engine/wrapping_noise.h),
// its weighted mean mapped onto the byte with a contrast of 1.5 about 128. The layer tiles:
// period W along the lines, H along the positions.

#include <cstdint>
#include <memory>

#include "engine/generators/line_generator.h"
#include "engine/layer.h"

namespace kvl {

std::unique_ptr<LineGenerator> prepareTilingNoise(int width, int height,
                                                  const TilingNoiseParams& block);
inline constexpr auto generateTilingNoise =
    generateWholeLayer<TilingNoiseParams, prepareTilingNoise>;

}  // namespace kvl
