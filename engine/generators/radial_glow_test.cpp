#include "engine/generators/radial_glow.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/reference/radial_glow.h"
#include "testsupport/engines.h"

namespace kvl {
namespace {

using RadialGlowFn = void (*)(int, int, const RadialGlowParams&, std::uint8_t*);

class RadialGlow : public testing::TestWithParam<EngineCase<RadialGlowFn>> {
  protected:
    std::vector<std::uint8_t> glowImage(int width, int height,
                                        const RadialGlowParams& block) const {
        std::vector<std::uint8_t> bytes(3 * static_cast<std::size_t>(width) * height, 0);
        GetParam().run(width, height, block, bytes.data());
        return bytes;
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, RadialGlow,
                         testing::Values(EngineCase<RadialGlowFn>{"Fast", generateRadialGlow},
                                         EngineCase<RadialGlowFn>{"Plain",
                                                                  reference::generateRadialGlow}),
                         EngineCaseName{});

std::array<int, 3> pixel(const std::vector<std::uint8_t>& bytes, int height, int u, int v) {
    const std::size_t k = 3 * (static_cast<std::size_t>(u) * height + v);
    return {bytes[k], bytes[k + 1], bytes[k + 2]};
}

RadialGlowParams glow(int invert, int reciprocal, int falloff = 128) {
    RadialGlowParams p;
    p.glowRed = 200;
    p.glowGreen = 100;
    p.glowBlue = 50;
    p.glowInvert = static_cast<std::uint8_t>(invert);
    p.glowReciprocal = static_cast<std::uint8_t>(reciprocal);
    p.glowFalloff = static_cast<std::uint8_t>(falloff);
    return p;
}

TEST_P(RadialGlow, KnownPixels) {
    struct Case {
        RadialGlowParams params;
        int u, v;
        std::array<int, 3> expected;
    } cases[] = {
        {glow(0, 0), 0, 0, {30, 15, 7}},         // s = 0.1505
        {glow(0, 0), 128, 128, {200, 100, 50}},  // inside the full-colour disc
        {glow(0, 1), 0, 0, {48, 152, 76}},       // s = 6.644: the products wrap to a byte
        {glow(1, 1), 128, 128, {0, 0, 0}},       // s = 1 - 1 = 0 in the reciprocal mode
        {glow(1, 1), 130, 127, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> image = glowImage(256, 256, c.params);
        EXPECT_EQ(pixel(image, 256, c.u, c.v), c.expected)
            << "pixel (" << c.u << ", " << c.v << ")";
    }
}

TEST(RadialGlowStrength, UsesOnlyTheWidth) {
    // Pixel (0, 0) of 256 x 64: d = sqrt(128^2 + 32^2), t = d / 128 * 128 / 256.
    const double t = std::sqrt(128.0 * 128.0 + 32.0 * 32.0) / 128 * 128 / 256;
    EXPECT_DOUBLE_EQ(radialGlowStrength(256, glow(0, 0), 128, 32), std::fabs(std::log10(t)));
    EXPECT_DOUBLE_EQ(reference::radialGlowStrength(256, 64, glow(0, 0), 0, 0),
                     std::fabs(std::log10(t)));
}

// Only the value 1 switches a mode on.
TEST_P(RadialGlow, ModeValuesOtherThanOneHaveNoEffect) {
    const std::vector<std::uint8_t> plain = glowImage(64, 32, glow(0, 0));
    for (auto [invert, reciprocal] : {std::pair{2, 0}, {0, 2}, {255, 255}}) {
        EXPECT_EQ(glowImage(64, 32, glow(invert, reciprocal)), plain)
            << "invert " << invert << " reciprocal " << reciprocal;
    }
}

TEST_P(RadialGlow, FalloffZeroGivesTheFullColourEverywhere) {
    struct Case {
        int invert;
        std::array<int, 3> expected;
    } cases[] = {{0, {200, 100, 50}}, {1, {0, 0, 0}}};
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> image = glowImage(64, 32, glow(c.invert, 0, 0));
        for (int u = 0; u < 64; ++u) {
            for (int v = 0; v < 32; ++v) ASSERT_EQ(pixel(image, 32, u, v), c.expected);
        }
    }
}

// W = 64, falloff 255: t = d * 255 / 2048 reaches 1 from d^2 = 65 on, where s = 0.
TEST_P(RadialGlow, ReciprocalIsBlackWhereTheStrengthReachesZero) {
    const std::vector<std::uint8_t> image = glowImage(64, 64, glow(0, 1, 255));
    int black = 0;
    for (int u = 0; u < 64; ++u) {
        for (int v = 0; v < 64; ++v) {
            const int a = 32 - u, b = 32 - v;
            if (a * a + b * b >= 65) {
                ASSERT_EQ(pixel(image, 64, u, v), (std::array<int, 3>{0, 0, 0}));
                ++black;
            }
        }
    }
    EXPECT_GT(black, 64 * 64 / 2);
    EXPECT_NE(pixel(image, 64, 32, 32), (std::array<int, 3>{0, 0, 0}));
}

TEST(RadialGlowByte, ProductsThatAreNotSmallNumbersAreZero) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int colour;
        double strength;
        int expected;
    } cases[] = {
        {200, 6.644, 48},  // 1328 wraps to 48
        {255, 1.0, 255},
        {255, inf, 0},  // the reciprocal of a zero strength
        {0, inf, 0},    // 0 * inf is not a number
        {10, std::nan(""), 0},
        {255, 1e300, 0},
        {1, 9223372036854775808.0, 0},  // 2^63
        {255, 3.7e16, 0},               // 9.4e18, above 2^63
        {1, 4503599627370751.0, 255},   // 2^52 + 255: large but in range, wraps as usual
    };
    for (const Case& c : cases) {
        EXPECT_EQ(radialGlowByte(static_cast<std::uint8_t>(c.colour), c.strength), c.expected)
            << c.colour << " * " << c.strength;
        EXPECT_EQ(reference::radialGlowByte(static_cast<std::uint8_t>(c.colour), c.strength),
                  c.expected)
            << "plain " << c.colour << " * " << c.strength;
    }
}

// Falloffs from 0 (all inside the disc) to 255, both modes and their inactive values, every
// numerator end, on the edge sizes (a width of 1 has no half width to divide by).
TEST(RadialGlowDifferential, EdgeParameters) {
    for (int falloff : {0, 1, 20, 128, 200, 255}) {
        for (int invert : {0, 1, 2}) {
            for (int reciprocal : {0, 1, 255}) {
                for (int numerator : {0, 1, 255}) {
                    RadialGlowParams p = glow(invert, reciprocal, falloff);
                    p.glowNumerator = static_cast<std::uint8_t>(numerator);
                    p.glowBlue = 255;
                    for (const auto& size : EdgeSizes) {
                        EXPECT_TRUE(sameLayerAsPlain(
                            generateRadialGlow, reference::generateRadialGlow, size[0], size[1], p))
                            << "falloff " << falloff << " invert " << invert << " reciprocal "
                            << reciprocal << " numerator " << numerator;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace kvl
