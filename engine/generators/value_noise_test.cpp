#include "engine/generators/value_noise.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/noise.h"
#include "engine/reference/value_noise.h"
#include "testsupport/engines.h"

namespace kvl {
namespace {

using ValueNoiseFn = void (*)(int, int, const ValueNoiseParams&, std::uint8_t*);

class ValueNoise : public testing::TestWithParam<EngineCase<ValueNoiseFn>> {
  protected:
    std::vector<std::uint8_t> valueNoise(int w, int h, ValueNoiseParams block) const {
        std::vector<std::uint8_t> out(std::size_t{3} * w * h, 0);
        GetParam().run(w, h, block, out.data());
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, ValueNoise,
                         testing::Values(EngineCase<ValueNoiseFn>{"Fast", generateValueNoise},
                                         EngineCase<ValueNoiseFn>{"Plain",
                                                                  reference::generateValueNoise}),
                         EngineCaseName{});

TEST_P(ValueNoise, KnownPixels) {
    ValueNoiseParams one;
    one.noiseOctavesRed = 1;
    auto img = valueNoise(256, 256, one);
    EXPECT_EQ(img[pixelOffset(256, 0, 0)], 82);
    EXPECT_EQ(img[pixelOffset(256, 64, 0)], 63);
    EXPECT_EQ(img[pixelOffset(256, 0, 0) + 1], 0);  // octave count 0: a black channel

    ValueNoiseParams three;
    three.noiseOctavesRed = 1;
    three.noiseOctavesGreen = 2;
    three.noiseOctavesBlue = 3;
    img = valueNoise(256, 256, three);
    EXPECT_EQ(img[pixelOffset(256, 0, 0)], 82);
    EXPECT_EQ(img[pixelOffset(256, 0, 0) + 1], 123);
    EXPECT_EQ(img[pixelOffset(256, 0, 0) + 2], 143);
}

// Catches a missed single-precision rounding of the two line values: 67 without it.
TEST_P(ValueNoise, SingleRoundingOfTopAndBottom) {
    ValueNoiseParams five;
    five.noiseOctavesRed = 5;
    five.noiseSeedRed = 1;
    auto img = valueNoise(256, 256, five);
    EXPECT_EQ(img[pixelOffset(256, 206, 28)], 66);
}

TEST_P(ValueNoise, NarrowTextureHasNoCellsInTheCoarseOctaves) {
    // W = 32: octave 1 interpolates between hashUnit(0) and hashUnit(1) with fx = u / 128.
    ValueNoiseParams one;
    one.noiseOctavesRed = 1;
    auto img = valueNoise(32, 32, one);
    for (int u = 0; u < 32; u += 7) {
        const double expected =
            128 * smoothInterpolate(static_cast<float>(hashUnit(0)),
                                    static_cast<float>(hashUnit(1)), static_cast<float>(u / 128.0));
        EXPECT_EQ(img[pixelOffset(32, u, 5)], static_cast<int>(expected)) << u;
    }
}

TEST_P(ValueNoise, DefaultIsBlackAndEqualChannelsAreGrey) {
    for (std::uint8_t b : valueNoise(64, 64, {})) ASSERT_EQ(b, 0);
    ValueNoiseParams grey{4, 4, 4, 9, 9, 9};
    auto img = valueNoise(64, 64, grey);
    bool anyLit = false;
    for (std::size_t k = 0; k < img.size(); k += 3) {
        ASSERT_EQ(img[k], img[k + 1]);
        ASSERT_EQ(img[k], img[k + 2]);
        anyLit |= img[k] != 0;
    }
    EXPECT_TRUE(anyLit);
}

// Octave counts from 0 to beyond 5, seeds at both ends, on the edge sizes (sides below the
// periods included).
TEST(ValueNoiseDifferential, EdgeParameters) {
    for (int octaves : {0, 1, 2, 3, 4, 5, 6, 255}) {
        for (int seed : {0, 1, 128, 255}) {
            const ValueNoiseParams params{static_cast<std::uint8_t>(octaves),
                                          static_cast<std::uint8_t>((octaves + 2) % 7),
                                          5,
                                          static_cast<std::uint8_t>(seed),
                                          255,
                                          0};
            for (const auto& size : EdgeSizes) {
                EXPECT_TRUE(sameLayerAsPlain(generateValueNoise, reference::generateValueNoise,
                                             size[0], size[1], params))
                    << "octaves " << octaves << " seed " << seed;
            }
        }
    }
}

}  // namespace
}  // namespace kvl
