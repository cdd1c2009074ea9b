#include "engine/reference/value_noise.h"

#include "engine/reference/noise.h"
#include "engine/reference/pixel_loop.h"

namespace kvl::reference {

void generateValueNoise(int width, int height, const ValueNoiseParams& block, std::uint8_t* out) {
    auto channel = [width](float x, float y, std::uint8_t octaves, std::uint8_t seed) {
        // 0 .. 248, so the truncated value always fits a byte.
        return static_cast<std::uint8_t>(static_cast<int>(octaveNoise(x, y, width, octaves, seed)));
    };
    forEachPixel(width, height, out, [&block, channel](int u, int v, std::uint8_t* rgb) {
        const float x = static_cast<float>(u);
        const float y = static_cast<float>(v);
        rgb[0] = channel(x, y, block.noiseOctavesRed, block.noiseSeedRed);
        rgb[1] = channel(x, y, block.noiseOctavesGreen, block.noiseSeedGreen);
        rgb[2] = channel(x, y, block.noiseOctavesBlue, block.noiseSeedBlue);
    });
}

}  // namespace kvl::reference
