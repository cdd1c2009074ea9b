#include "engine/generators/value_noise.h"

#include "engine/noise.h"

namespace kvl {

void generateValueNoise(int width, int height, const ValueNoiseParams& block, std::uint8_t* out) {
    auto channel = [width](float x, float y, std::uint8_t octaves, std::uint8_t seed) {
        // 0 .. 248, so the truncated value always fits a byte.
        return static_cast<std::uint8_t>(static_cast<int>(octaveNoise(x, y, width, octaves, seed)));
    };
    std::size_t k = 0;
    for (int u = 0; u < width; ++u) {
        for (int v = 0; v < height; ++v, ++k) {
            const float x = static_cast<float>(u);
            const float y = static_cast<float>(v);
            out[3 * k] = channel(x, y, block.noiseOctavesRed, block.noiseSeedRed);
            out[3 * k + 1] = channel(x, y, block.noiseOctavesGreen, block.noiseSeedGreen);
            out[3 * k + 2] = channel(x, y, block.noiseOctavesBlue, block.noiseSeedBlue);
        }
    }
}

}  // namespace kvl
