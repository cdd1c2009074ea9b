#include "engine/generators/tiling_noise.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/generators/value_noise.h"
#include "engine/reference/tiling_noise.h"
#include "engine/vector_units.h"
#include "testsupport/engines.h"
#include "testsupport/tiling.h"
#include "testsupport/vector_units_limit.h"

namespace kvl {
namespace {

using TilingNoiseFn = void (*)(int, int, const TilingNoiseParams&, std::uint8_t*);

class TilingNoise : public testing::TestWithParam<EngineCase<TilingNoiseFn>> {
  protected:
    std::vector<std::uint8_t> draw(int w, int h, const TilingNoiseParams& block) const {
        std::vector<std::uint8_t> out(std::size_t{3} * w * h, 0);
        GetParam().run(w, h, block, out.data());
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, TilingNoise,
                         testing::Values(EngineCase<TilingNoiseFn>{"Fast", generateTilingNoise},
                                         EngineCase<TilingNoiseFn>{"Plain",
                                                                   reference::generateTilingNoise}),
                         EngineCaseName{});

TEST_P(TilingNoise, TheDocumentsPixel) {
    const std::vector<std::uint8_t> img = draw(64, 32, {4, 5, 128, 0, 1, 2});
    const std::size_t at = 3 * (10 * 32 + 20);
    EXPECT_EQ(img[at], 146);
    EXPECT_EQ(img[at + 1], 47);
    EXPECT_EQ(img[at + 2], 98);
}

// The picture tiles: the step from its last line to its first, and from its last position to
// its first, is no larger than the steps inside it; square, long and narrow, coarse and fine.
TEST_P(TilingNoise, TheWrapIsAsSmoothAsTheInside) {
    struct Case {
        int width, height;
        TilingNoiseParams block;
    } cases[] = {
        {64, 64, {4, 5, 128, 0, 0, 0}},  {96, 40, {3, 4, 200, 1, 2, 3}},
        {512, 32, {1, 2, 128, 9, 9, 9}}, {33, 200, {5, 3, 255, 4, 5, 6}},
        {128, 128, {16, 1, 0, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        const Steps steps = stepsOfPicture(draw(c.width, c.height, c.block), c.width, c.height);
        EXPECT_LE(steps.acrossLastLine, steps.largestAlongU) << c.width << "x" << c.height;
        EXPECT_LE(steps.acrossLastPosition, steps.largestAlongV) << c.width << "x" << c.height;
        EXPECT_GT(steps.largestAlongU, 0) << c.width << "x" << c.height;
    }
}

// The measure above tells a seam: Value noise, which does not wrap, steps further across its
// wrap than anywhere inside.
TEST(TilingNoiseSeams, ValueNoiseShowsItsSeam) {
    std::vector<std::uint8_t> img(3 * 64 * 64);
    generateValueNoise(64, 64, {5, 5, 5, 0, 0, 0}, img.data());
    const Steps steps = stepsOfPicture(img, 64, 64);
    EXPECT_GT(steps.acrossLastLine, steps.largestAlongU);
    EXPECT_GT(steps.acrossLastPosition, steps.largestAlongV);
}

// Cells 0 act as 1 and above 16 as 16; octaves 0 as 1 and above 6 as 6.
TEST_P(TilingNoise, OutOfRangeFieldsActAsTheNearestEnd) {
    struct Case {
        TilingNoiseParams value, actsAs;
    } cases[] = {
        {{0, 3, 128, 1, 2, 3}, {1, 3, 128, 1, 2, 3}},
        {{17, 2, 128, 1, 2, 3}, {16, 2, 128, 1, 2, 3}},
        {{255, 1, 128, 1, 2, 3}, {16, 1, 128, 1, 2, 3}},
        {{4, 0, 128, 1, 2, 3}, {4, 1, 128, 1, 2, 3}},
        {{2, 7, 90, 1, 2, 3}, {2, 6, 90, 1, 2, 3}},
        {{2, 255, 90, 1, 2, 3}, {2, 6, 90, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(draw(80, 48, c.value), draw(80, 48, c.actsAs))
            << int{c.value.tilingNoiseCells} << " cells, " << int{c.value.tilingNoiseOctaves}
            << " octaves";
    }
}

// Channels with one seed are one field; the starting values draw grey clouds over the byte's
// range.
TEST_P(TilingNoise, EqualSeedsGiveGreyCloudsThatSpanTheRange) {
    const std::vector<std::uint8_t> img = draw(128, 128, {4, 5, 128, 0, 0, 0});
    int lowest = 255, highest = 0;
    for (std::size_t k = 0; k < img.size(); k += 3) {
        ASSERT_EQ(img[k], img[k + 1]);
        ASSERT_EQ(img[k], img[k + 2]);
        lowest = std::min<int>(lowest, img[k]);
        highest = std::max<int>(highest, img[k]);
    }
    EXPECT_LT(lowest, 40);
    EXPECT_GT(highest, 215);
}

// The fast generator against the plain one, at every vector level of this processor.
TEST(TilingNoiseEngines, FastIsPlainAtEveryVectorLevel) {
    struct Case {
        int width, height;
        TilingNoiseParams block;
    } cases[] = {
        {64, 64, {4, 5, 128, 0, 0, 0}},    {96, 40, {3, 4, 200, 1, 2, 3}},
        {512, 512, {16, 6, 255, 5, 5, 6}}, {32, 512, {16, 6, 128, 0, 1, 0}},
        {37, 53, {7, 3, 0, 255, 128, 1}},  {200, 33, {1, 1, 1, 2, 2, 2}},
    };
    for (VectorUnits level : vectorUnitsOfThisProcessor()) {
        const VectorUnitsAtMost limit(level);
        for (const Case& c : cases) {
            EXPECT_TRUE(sameLayerAsPlain(+generateTilingNoise, reference::generateTilingNoise,
                                         c.width, c.height, c.block))
                << vectorUnitsName(level);
        }
    }
}

}  // namespace
}  // namespace kvl
