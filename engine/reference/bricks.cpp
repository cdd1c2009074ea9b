#include "engine/reference/bricks.h"

#include <cmath>
#include <cstdlib>

#include "engine/reference/pixel_loop.h"

namespace kvl::reference {

namespace {

std::uint8_t clampByte(std::int64_t x) {
    return static_cast<std::uint8_t>(x < 0 ? 0 : x > 255 ? 255 : x);
}

}  // namespace

void generateBricks(int width, int height, const BricksParams& block, std::uint8_t* out) {
    const std::int64_t W = width, H = height;
    const std::int64_t n = block.bricksAcross == 0 ? 1 : block.bricksAcross;
    const std::int64_t m = block.bricksRows == 0 ? 1 : block.bricksRows;
    const std::int64_t k = block.bricksMortarWidth, o = block.bricksOffset,
                       V = block.bricksVariation;
    const std::uint8_t brick[3] = {block.bricksRed, block.bricksGreen, block.bricksBlue};
    const std::uint8_t mortar[3] = {block.bricksMortarRed, block.bricksMortarGreen,
                                    block.bricksMortarBlue};
    forEachPixel(width, height, out, [&](int u, int v, std::uint8_t* rgb) {
        // 1. The row and how far into it.
        const std::int64_t R = u * m;
        const std::int64_t r = R / W;
        const std::int64_t g = R % W;
        // 2. Odd rows are shifted.
        const std::int64_t t = r % 2;
        // 3. The brick along the row and how far into it.
        const std::int64_t P = 256 * n * v + t * o * H;
        const std::int64_t c = (P / (256 * H)) % n;
        const std::int64_t f = P % (256 * H);
        // 4. The joints.
        if (g < k * m || f < 256 * k * n) {
            for (int i = 0; i < 3; ++i) rgb[i] = mortar[i];
            return;
        }
        // 5. The brick's own change of colour.
        const std::uint32_t h = formatHash3(block.bricksSeed, static_cast<std::uint32_t>(c),
                                            static_cast<std::uint32_t>(r));
        const std::int64_t e = h >> 24;
        const std::int64_t delta = ((e * V) >> 7) - V;
        for (int i = 0; i < 3; ++i) rgb[i] = clampByte(brick[i] + delta);
    });
}

void generateGradient(int width, int height, const GradientParams& block, std::uint8_t* out) {
    const std::int64_t W = width, H = height;
    const std::int64_t p = block.gradientAcross, q = block.gradientDown;
    const bool rings = block.gradientShape == 2;
    const std::int64_t sigma = block.gradientShape == 1 ? -1 : 1;
    const bool mirror = block.gradientMirror == 1;
    const std::int64_t A[3] = {block.gradientRedA, block.gradientGreenA, block.gradientBlueA};
    const std::int64_t B[3] = {block.gradientRedB, block.gradientGreenB, block.gradientBlueB};
    forEachPixel(width, height, out, [&](int u, int v, std::uint8_t* rgb) {
        // 1. The position within a repeat, in 512ths, from the doubled coordinates.
        std::int64_t a = 2 * static_cast<std::int64_t>(v), b = 2 * static_cast<std::int64_t>(u);
        if (rings) {
            a = std::llabs(a + 1 - H);
            b = std::llabs(b + 1 - W);
        }
        const std::int64_t x = 512 * p * a / H;
        const std::int64_t y = 512 * q * b / W;
        std::int64_t z = 0;
        if (rings) {
            const auto d = static_cast<std::int64_t>(std::sqrt(static_cast<double>(x * x + y * y)));
            z = d % 512;
        } else {
            z = ((x + sigma * y + (std::int64_t{1} << 18)) >> 1) % 512;
        }
        // 2. The level on the ramp.
        const std::int64_t level = mirror ? (z < 256 ? z : 511 - z) : z >> 1;
        // 3. The colour.
        for (int i = 0; i < 3; ++i) {
            rgb[i] = static_cast<std::uint8_t>((A[i] * (255 - level) + B[i] * level + 127) / 255);
        }
    });
}

}  // namespace kvl::reference
