#include "engine/generators/simple.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/noise.h"
#include "engine/reference/simple.h"
#include "testsupport/engines.h"

namespace kvl {
namespace {

template <typename Block>
using GeneratorFn = void (*)(int, int, const Block&, std::uint8_t*);

// Each generator, fast and plain.
const EngineCase<GeneratorFn<SolidColorParams>> kSolid[] = {
    {"Fast", generateSolidColor}, {"Plain", reference::generateSolidColor}};
const EngineCase<GeneratorFn<HashNoiseParams>> kHash[] = {{"Fast", generateHashNoise},
                                                          {"Plain", reference::generateHashNoise}};
const EngineCase<GeneratorFn<XorPatternParams>> kXor[] = {{"Fast", generateXorPattern},
                                                          {"Plain", reference::generateXorPattern}};

TEST(SolidColor, FillsEveryPixel) {
    for (const auto& engine : kSolid) {
        SCOPED_TRACE(engine.name);
        auto img = drawnLayer(engine.run, 32, 64, SolidColorParams{255, 128, 0});
        for (std::size_t k = 0; k < img.size(); k += 3) {
            ASSERT_EQ(img[k], 255);
            ASSERT_EQ(img[k + 1], 128);
            ASSERT_EQ(img[k + 2], 0);
        }
        for (std::uint8_t b : drawnLayer(engine.run, 32, 32, SolidColorParams{})) ASSERT_EQ(b, 0);
    }
}

TEST(HashNoise, StepZeroIsConstantAlongEachLine) {
    for (const auto& engine : kHash) {
        SCOPED_TRACE(engine.name);
        auto img = drawnLayer(engine.run, 64, 32, HashNoiseParams{});
        const int lines[] = {163, 90, 126, 16};
        for (int u = 0; u < 4; ++u) {
            for (int v = 0; v < 32; ++v) {
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(img[pixelOffset(32, u, v) + c], lines[u]) << u << "," << v;
                }
            }
        }
    }
}

TEST(HashNoise, StepOneGivesDiagonalStreaksAndNever255) {
    for (const auto& engine : kHash) {
        SCOPED_TRACE(engine.name);
        auto img = drawnLayer(engine.run, 64, 64, HashNoiseParams{1, 0, 0});
        for (int u = 1; u < 64; ++u) {
            for (int v = 0; v + 1 < 64; ++v) {
                ASSERT_EQ(img[pixelOffset(64, u, v)],
                          img[pixelOffset(64, u - 1, v + 1)]);  // red follows u + v
                ASSERT_EQ(img[pixelOffset(64, u, v) + 1],
                          img[pixelOffset(64, u, 0) + 1]);  // green as step 0
            }
        }
        auto wide = drawnLayer(engine.run, 256, 256, HashNoiseParams{37, 200, 255});
        for (std::uint8_t b : wide) ASSERT_NE(b, 255);
    }
}

// The integer form of trunc(hashUnit(n) * 255) against the double expression: every argument
// the generator can reach, and random and extreme ones beyond.
TEST(HashNoise, IntegerByteEqualsTheDoubleProduct) {
    auto expected = [](std::int32_t n) {
        return static_cast<std::uint8_t>(static_cast<int>(hashUnit(n) * 255.0));
    };
    // u + v * step for sides up to 512 and steps up to 255 stays below 2^17.
    for (std::int32_t n = -1000; n < (1 << 17); ++n) ASSERT_EQ(hashNoiseByte(n), expected(n)) << n;
    std::mt19937 random(12);
    for (int i = 0; i < 1000000; ++i) {
        const auto n = static_cast<std::int32_t>(random());
        ASSERT_EQ(hashNoiseByte(n), expected(n)) << n;
    }
    for (std::int32_t n : {std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max(), 0x40000000, -0x40000000}) {
        EXPECT_EQ(hashNoiseByte(n), expected(n)) << n;
    }
}

TEST(XorPattern, GreyXorAndColour) {
    for (const auto& engine : kXor) {
        SCOPED_TRACE(engine.name);
        auto grey = drawnLayer(engine.run, 256, 256, XorPatternParams{});
        EXPECT_EQ(grey[pixelOffset(256, 0, 0)], 0);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(grey[pixelOffset(256, 3, 5) + c], 6);
        auto coloured = drawnLayer(engine.run, 256, 256, XorPatternParams{255, 0, 16});
        EXPECT_EQ(coloured[pixelOffset(256, 3, 5)], 249);
        EXPECT_EQ(coloured[pixelOffset(256, 3, 5) + 1], 6);
        EXPECT_EQ(coloured[pixelOffset(256, 3, 5) + 2], 22);
    }
}

TEST(XorPattern, RepeatsEvery256OnLargeTextures) {
    for (const auto& engine : kXor) {
        SCOPED_TRACE(engine.name);
        auto img = drawnLayer(engine.run, 512, 512, XorPatternParams{1, 2, 3});
        for (int u = 0; u < 256; u += 17) {
            for (int v = 0; v < 256; v += 13) {
                ASSERT_EQ(img[pixelOffset(512, u, v)], img[pixelOffset(512, u + 256, v)]);
                ASSERT_EQ(img[pixelOffset(512, u, v)], img[pixelOffset(512, u, v + 256)]);
            }
        }
    }
}

// The three simple generators on the edge sizes, steps and colours at both ends.
TEST(SimpleGeneratorsDifferential, EdgeParameters) {
    for (const auto& size : EdgeSizes) {
        for (int value : {0, 1, 2, 128, 254, 255}) {
            const auto b = static_cast<std::uint8_t>(value);
            const auto c = static_cast<std::uint8_t>(255 - value);
            EXPECT_TRUE(sameLayerAsPlain(kSolid[0].run, kSolid[1].run, size[0], size[1],
                                         SolidColorParams{b, c, 7}));
            EXPECT_TRUE(sameLayerAsPlain(kHash[0].run, kHash[1].run, size[0], size[1],
                                         HashNoiseParams{b, c, b}))
                << "step " << value;
            EXPECT_TRUE(sameLayerAsPlain(kXor[0].run, kXor[1].run, size[0], size[1],
                                         XorPatternParams{b, c, 7}));
        }
    }
}

}  // namespace
}  // namespace kvl
