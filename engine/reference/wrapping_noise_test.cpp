// The plain engine against the numbers that docs/format-16.md works out by hand: the hash of
// section 2, and the worked examples of Tiling noise (3.2) and Warp (4.1).

#include "engine/reference/wrapping_noise.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/reference/tiling_noise.h"
#include "engine/reference/warp.h"

namespace kvl::reference {
namespace {

TEST(PlainWrappingNoise, TheDocumentsFieldSums) {
    // Pixel (10, 20) of 64 x 32, cells 4, octaves 5, roughness 128, seed words 0, 1, 2; and
    // pixel (5, 7) of 32 x 32, cells 4, octaves 3, roughness 128, Warp's two streams of seed 0.
    struct Case {
        std::uint32_t seed;
        int octaves, u, v, width, height;
        std::int32_t sum;
    } cases[] = {
        {0, 5, 10, 20, 64, 32, 146626626},    {1, 5, 10, 20, 64, 32, 77641876},
        {2, 5, 10, 20, 64, 32, 113290820},    {65536, 3, 5, 7, 32, 32, 85599596},
        {131072, 3, 5, 7, 32, 32, 149543466},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            wrappingNoiseSum(wrappingNoise(c.seed, 4, c.octaves, 128), c.u, c.v, c.width, c.height),
            c.sum)
            << c.seed;
    }
}

TEST(PlainTilingNoise, TheDocumentsPixel) {
    std::vector<std::uint8_t> out(3 * 64 * 32);
    generateTilingNoise(64, 32, {4, 5, 128, 0, 1, 2}, out.data());
    const std::size_t at = 3 * (10 * 32 + 20);
    EXPECT_EQ(out[at], 146);
    EXPECT_EQ(out[at + 1], 47);
    EXPECT_EQ(out[at + 2], 98);
}

TEST(PlainWarp, TheDocumentsPixel) {
    ImageBuffer image;
    image.width = 32;
    image.height = 32;
    image.pixels.resize(image.byteCount());
    for (int u = 0; u < 32; ++u) {
        for (int v = 0; v < 32; ++v) {
            std::uint8_t* p = image.pixels.data() + 3 * (u * 32 + v);
            p[0] = static_cast<std::uint8_t>(8 * u);
            p[1] = static_cast<std::uint8_t>(8 * v);
            p[2] = static_cast<std::uint8_t>(u * v);
        }
    }
    applyWarp({16, 4, 3, 0}, image);
    const std::uint8_t* p = image.pixels.data() + 3 * (5 * 32 + 7);
    EXPECT_EQ(p[0], 196);
    EXPECT_EQ(p[1], 71);
    EXPECT_EQ(p[2], 49);
}

}  // namespace
}  // namespace kvl::reference
