#include "engine/reference/tiling_noise.h"

#include "engine/reference/pixel_loop.h"
#include "engine/reference/wrapping_noise.h"

namespace kvl::reference {

void generateTilingNoise(int width, int height, const TilingNoiseParams& block, std::uint8_t* out) {
    const std::uint8_t seeds[3] = {block.tilingNoiseSeedRed, block.tilingNoiseSeedGreen,
                                   block.tilingNoiseSeedBlue};
    forEachPixel(width, height, out, [&](int u, int v, std::uint8_t* rgb) {
        for (int c = 0; c < 3; ++c) {
            // Stream 0: the seed word is the seed itself.
            const WrappingNoise noise =
                wrappingNoise(seeds[c], block.tilingNoiseCells, block.tilingNoiseOctaves,
                              block.tilingNoiseRoughness);
            const std::int32_t mean = wrappingNoiseSum(noise, u, v, width, height) >> 12;
            const std::int32_t level = ((mean * 383) >> 16) - 63;
            rgb[c] = static_cast<std::uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
        }
    });
}

}  // namespace kvl::reference
