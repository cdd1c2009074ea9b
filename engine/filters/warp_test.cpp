#include "engine/filters/warp.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/generators/tiling_noise.h"
#include "engine/line_blocks.h"
#include "engine/reference/warp.h"
#include "engine/vector_units.h"
#include "testsupport/engines.h"
#include "testsupport/random_texture.h"
#include "testsupport/tiling.h"
#include "testsupport/vector_units_limit.h"

namespace kvl {
namespace {

using WarpFn = void (*)(const WarpParams&, ImageBuffer&);

void fastWarp(const WarpParams& block, ImageBuffer& image) {
    ASSERT_TRUE(applyWarp(block, image, LineRun{}));
}

class Warp : public testing::TestWithParam<EngineCase<WarpFn>> {
  protected:
    void warp(const WarpParams& block, ImageBuffer& image) const { GetParam().run(block, image); }
};

INSTANTIATE_TEST_SUITE_P(Engines, Warp,
                         testing::Values(EngineCase<WarpFn>{"Fast", fastWarp},
                                         EngineCase<WarpFn>{"Plain", reference::applyWarp}),
                         EngineCaseName{});

ImageBuffer picture(int width, int height) {
    ImageBuffer image;
    image.width = static_cast<std::uint16_t>(width);
    image.height = static_cast<std::uint16_t>(height);
    image.pixels.resize(image.byteCount());
    return image;
}

// Pixel (u, v) is (8u, 8v, u * v), each modulo 256.
ImageBuffer coordinates(int width, int height) {
    ImageBuffer image = picture(width, height);
    for (int u = 0; u < width; ++u) {
        for (int v = 0; v < height; ++v) {
            std::uint8_t* p = image.pixels.data() + 3 * (static_cast<std::size_t>(u) * height + v);
            p[0] = static_cast<std::uint8_t>(8 * u);
            p[1] = static_cast<std::uint8_t>(8 * v);
            p[2] = static_cast<std::uint8_t>(u * v);
        }
    }
    return image;
}

ImageBuffer randomBytes(int width, int height, std::uint32_t seed) {
    ImageBuffer image = picture(width, height);
    Rng rng(seed);
    for (std::uint8_t& b : image.pixels) b = rng.byte();
    return image;
}

// A picture that tiles: Tiling noise of three seeds.
ImageBuffer tilingClouds(int width, int height) {
    ImageBuffer image = picture(width, height);
    generateTilingNoise(width, height, {3, 4, 150, 1, 2, 3}, image.pixels.data());
    return image;
}

TEST_P(Warp, TheDocumentsPixel) {
    ImageBuffer image = coordinates(32, 32);
    warp({16, 4, 3, 0}, image);
    const std::uint8_t* p = image.pixels.data() + 3 * (5 * 32 + 7);
    EXPECT_EQ(p[0], 196);
    EXPECT_EQ(p[1], 71);
    EXPECT_EQ(p[2], 49);
}

// Amount 0 changes nothing, byte for byte, whatever the other fields.
TEST_P(Warp, AmountZeroIsTheIdentity) {
    const WarpParams blocks[] = {{0, 4, 3, 0}, {0, 0, 0, 255}, {0, 16, 6, 9}, {0, 255, 255, 1}};
    for (const WarpParams& block : blocks) {
        const ImageBuffer before = randomBytes(67, 45, block.warpSeed);
        ImageBuffer image = before;
        warp(block, image);
        EXPECT_EQ(image.pixels, before.pixels) << int{block.warpCells};
    }
}

// The four weights of each mix sum to one: a flat picture stays flat, whatever the moves.
TEST_P(Warp, AFlatPictureStaysFlat) {
    ImageBuffer image = picture(48, 80);
    for (std::size_t k = 0; k < image.pixels.size(); ++k) image.pixels[k] = "\x0b\x80\xff"[k % 3];
    const ImageBuffer before = image;
    warp({255, 5, 6, 3}, image);
    EXPECT_EQ(image.pixels, before.pixels);
}

// Warp of a picture that tiles still tiles, and its reads wrap: the step across the wrap is no
// larger than the steps inside, with small moves and with moves far longer than the picture.
TEST_P(Warp, APictureThatTilesStillTiles) {
    struct Case {
        int width, height;
        WarpParams block;
    } cases[] = {
        {64, 64, {16, 4, 3, 0}},
        {96, 40, {40, 2, 2, 7}},
        {32, 128, {255, 3, 4, 1}},
    };
    for (const Case& c : cases) {
        ImageBuffer image = tilingClouds(c.width, c.height);
        const ImageBuffer before = image;
        warp(c.block, image);
        EXPECT_NE(image.pixels, before.pixels);
        const Steps steps = stepsOfPicture(image.pixels, c.width, c.height);
        EXPECT_LE(steps.acrossLastLine, steps.largestAlongU) << c.width << "x" << c.height;
        EXPECT_LE(steps.acrossLastPosition, steps.largestAlongV) << c.width << "x" << c.height;
    }
}

// Cells 0 act as 1 and above 16 as 16; octaves 0 as 1 and above 6 as 6.
TEST_P(Warp, OutOfRangeFieldsActAsTheNearestEnd) {
    struct Case {
        WarpParams value, actsAs;
    } cases[] = {
        {{20, 0, 2, 5}, {20, 1, 2, 5}},    {{20, 17, 1, 5}, {20, 16, 1, 5}},
        {{20, 200, 1, 5}, {20, 16, 1, 5}}, {{20, 3, 0, 5}, {20, 3, 1, 5}},
        {{20, 3, 9, 5}, {20, 3, 6, 5}},
    };
    for (const Case& c : cases) {
        ImageBuffer a = coordinates(40, 56);
        ImageBuffer b = a;
        warp(c.value, a);
        warp(c.actsAs, b);
        EXPECT_EQ(a.pixels, b.pixels)
            << int{c.value.warpCells} << " cells, " << int{c.value.warpOctaves} << " octaves";
    }
}

// The fast filter against the plain one, at every vector level of this processor and split into
// blocks of lines on several threads.
TEST(WarpEngines, FastIsPlainAtEveryVectorLevel) {
    struct Case {
        int width, height;
        WarpParams block;
    } cases[] = {
        {64, 64, {16, 4, 3, 0}},   {96, 40, {1, 3, 2, 1}},   {512, 512, {255, 16, 6, 200}},
        {32, 512, {128, 7, 5, 9}}, {37, 53, {3, 1, 1, 255}}, {300, 33, {64, 16, 6, 17}},
    };
    for (VectorUnits level : vectorUnitsOfThisProcessor()) {
        const VectorUnitsAtMost limit(level);
        for (const Case& c : cases) {
            ImageBuffer fast = randomBytes(c.width, c.height, c.block.warpSeed + 5);
            ImageBuffer plain = fast;
            ASSERT_TRUE(applyWarp(c.block, fast, LineRun{}));
            reference::applyWarp(c.block, plain);
            EXPECT_EQ(fast.pixels, plain.pixels)
                << vectorUnitsName(level) << " " << c.width << "x" << c.height;
        }
    }
}

}  // namespace
}  // namespace kvl
