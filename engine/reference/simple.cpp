#include "engine/reference/simple.h"

#include "engine/reference/noise.h"
#include "engine/reference/pixel_loop.h"

namespace kvl::reference {

void generateSolidColor(int width, int height, const SolidColorParams& block, std::uint8_t* out) {
    forEachPixel(width, height, out, [&block](int, int, std::uint8_t* rgb) {
        rgb[0] = block.solidRed;
        rgb[1] = block.solidGreen;
        rgb[2] = block.solidBlue;
    });
}

void generateHashNoise(int width, int height, const HashNoiseParams& block, std::uint8_t* out) {
    auto channel = [](int u, int v, std::uint8_t step) {
        // The argument starts at the line number and grows by the step along the line.
        const std::int32_t argument = add32(u, multiply32(v, step));
        return static_cast<std::uint8_t>(static_cast<int>(hashUnit(argument) * 255.0));
    };
    forEachPixel(width, height, out, [&block, channel](int u, int v, std::uint8_t* rgb) {
        rgb[0] = channel(u, v, block.hashStepRed);
        rgb[1] = channel(u, v, block.hashStepGreen);
        rgb[2] = channel(u, v, block.hashStepBlue);
    });
}

void generateXorPattern(int width, int height, const XorPatternParams& block, std::uint8_t* out) {
    forEachPixel(width, height, out, [&block](int u, int v, std::uint8_t* rgb) {
        const std::uint8_t c = static_cast<std::uint8_t>((u ^ v) & 0xFF);
        rgb[0] = block.xorRed ^ c;
        rgb[1] = block.xorGreen ^ c;
        rgb[2] = block.xorBlue ^ c;
    });
}

}  // namespace kvl::reference
