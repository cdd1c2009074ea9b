#include "engine/generators/simple.h"

#include "engine/noise.h"

namespace kvl {

void generateSolidColor(int width, int height, const SolidColorParams& block, std::uint8_t* out) {
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t k = 0; k < pixels; ++k) {
        out[3 * k] = block.solidRed;
        out[3 * k + 1] = block.solidGreen;
        out[3 * k + 2] = block.solidBlue;
    }
}

void generateHashNoise(int width, int height, const HashNoiseParams& block, std::uint8_t* out) {
    auto channel = [](int u, int v, std::uint8_t step) {
        const std::int32_t arg = u + v * step;
        return static_cast<std::uint8_t>(static_cast<int>(hashUnit(arg) * 255.0));
    };
    std::size_t k = 0;
    for (int u = 0; u < width; ++u) {
        for (int v = 0; v < height; ++v, ++k) {
            out[3 * k] = channel(u, v, block.hashStepRed);
            out[3 * k + 1] = channel(u, v, block.hashStepGreen);
            out[3 * k + 2] = channel(u, v, block.hashStepBlue);
        }
    }
}

void generateXorPattern(int width, int height, const XorPatternParams& block, std::uint8_t* out) {
    std::size_t k = 0;
    for (int u = 0; u < width; ++u) {
        for (int v = 0; v < height; ++v, ++k) {
            const std::uint8_t c = static_cast<std::uint8_t>((u ^ v) & 0xFF);
            out[3 * k] = block.xorRed ^ c;
            out[3 * k + 1] = block.xorGreen ^ c;
            out[3 * k + 2] = block.xorBlue ^ c;
        }
    }
}

}  // namespace kvl
