#include "engine/generators/cosine_bands.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/reference/cosine_bands.h"
#include "testsupport/engines.h"

namespace kvl {
namespace {

using Rgb = std::array<int, 3>;

struct Image {
    int width, height;
    std::vector<std::uint8_t> bytes;

    Rgb at(int u, int v) const {
        const std::size_t k = 3 * (static_cast<std::size_t>(u) * height + v);
        return {bytes[k], bytes[k + 1], bytes[k + 2]};
    }
};

using CosineBandsFn = void (*)(int, int, const CosineBandsParams&, std::uint8_t*);

class CosineBands : public testing::TestWithParam<EngineCase<CosineBandsFn>> {
  protected:
    Image bandsImage(int width, int height, const CosineBandsParams& block) const {
        Image image{width, height, std::vector<std::uint8_t>(3 * width * height, 0)};
        GetParam().run(width, height, block, image.bytes.data());
        return image;
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, CosineBands,
                         testing::Values(EngineCase<CosineBandsFn>{"Fast", generateCosineBands},
                                         EngineCase<CosineBandsFn>{"Plain",
                                                                   reference::generateCosineBands}),
                         EngineCaseName{});

CosineBandsParams bands(Rgb a, Rgb b, int alongA = 0, int alongB = 0, int freqA = 1,
                        int freqB = 1) {
    CosineBandsParams p;
    p.bandsRedA = static_cast<std::uint8_t>(a[0]);
    p.bandsGreenA = static_cast<std::uint8_t>(a[1]);
    p.bandsBlueA = static_cast<std::uint8_t>(a[2]);
    p.bandsRedB = static_cast<std::uint8_t>(b[0]);
    p.bandsGreenB = static_cast<std::uint8_t>(b[1]);
    p.bandsBlueB = static_cast<std::uint8_t>(b[2]);
    p.bandsAlongA = static_cast<std::uint8_t>(alongA);
    p.bandsAlongB = static_cast<std::uint8_t>(alongB);
    p.bandsFrequencyA = static_cast<std::uint8_t>(freqA);
    p.bandsFrequencyB = static_cast<std::uint8_t>(freqB);
    return p;
}

const Rgb kRed = {255, 0, 0};
const Rgb kBlue = {0, 0, 255};
const Rgb kWhite = {255, 255, 255};

// Waves across the lines: every pixel of a line has the line's colour.
TEST_P(CosineBands, LinesAcross) {
    struct Case {
        const char* name;
        int width, height;
        CosineBandsParams params;
        int line;
        Rgb expected;
    } cases[] = {
        {"red/blue", 256, 256, bands(kRed, kBlue), 0, {0, 0, 255}},
        {"red/blue", 256, 256, bands(kRed, kBlue), 64, {127, 0, 127}},
        // wA falls just short of 1 at its crest: 255 contributes 254.
        {"red/blue", 256, 256, bands(kRed, kBlue), 128, {254, 0, 0}},
        {"red/blue", 256, 256, bands(kRed, kBlue), 192, {127, 0, 127}},
        {"white/white", 256, 256, bands(kWhite, kWhite), 64, {254, 254, 254}},
        // Both waves divide by the height, also when they follow the line.
        {"red/blue wide", 128, 32, bands(kRed, kBlue), 16, {254, 0, 0}},
        {"red/blue wide", 128, 32, bands(kRed, kBlue), 32, {0, 0, 255}},
        {"red/blue wide", 128, 32, bands(kRed, kBlue), 112, {254, 0, 0}},
        // wB is rounded to single precision: just below 1 becomes exactly 1.
        {"blue twice", 256, 256, bands({0, 0, 0}, kBlue, 0, 0, 1, 2), 128, {0, 0, 255}},
        {"frequency A 0", 256, 256, bands(kRed, kBlue, 0, 0, 0, 1), 128, {0, 0, 0}},
        {"frequency A 0", 256, 256, bands(kRed, kBlue, 0, 0, 0, 1), 0, {0, 0, 255}},
        {"frequency B 0", 256, 256, bands(kRed, kBlue, 0, 0, 1, 0), 128, {254, 0, 255}},
        {"frequency B 0", 256, 256, bands(kRed, kBlue, 0, 0, 1, 0), 64, {127, 0, 255}},
    };
    for (const Case& c : cases) {
        const Image image = bandsImage(c.width, c.height, c.params);
        for (int v = 0; v < c.height; ++v) {
            ASSERT_EQ(image.at(c.line, v), c.expected)
                << c.name << " line " << c.line << " v " << v;
        }
    }
}

TEST_P(CosineBands, CrossingWaves) {
    struct Case {
        CosineBandsParams params;
        int u, v;
        Rgb expected;
    } cases[] = {
        {bands(kRed, kBlue, 1, 0), 0, 64, {127, 0, 255}},  // A follows v, B follows u
        {bands(kRed, kBlue, 1, 0), 128, 0, {0, 0, 0}},
        {bands(kRed, kBlue, 0, 1), 128, 0, {254, 0, 255}},       // B follows v, A follows u
        {bands(kWhite, kWhite, 1, 0), 0, 128, {255, 255, 255}},  // 254 + 255 is cut to 255
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bandsImage(256, 256, c.params).at(c.u, c.v), c.expected)
            << "pixel (" << c.u << ", " << c.v << ")";
    }
}

TEST_P(CosineBands, DefaultBlockIsBlack) {
    for (std::uint8_t b : bandsImage(64, 32, CosineBandsParams{}).bytes) ASSERT_EQ(b, 0);
}

// Both directions of each wave (flags 0, 1 and 255), frequencies 0 and up, on the edge sizes.
TEST(CosineBandsDifferential, EdgeParameters) {
    for (int alongA : {0, 1, 255}) {
        for (int alongB : {0, 1, 255}) {
            for (int frequency : {0, 1, 2, 7, 255}) {
                const CosineBandsParams p =
                    bands(kWhite, {200, 3, 255}, alongA, alongB, frequency, (frequency + 3) % 256);
                for (const auto& size : EdgeSizes) {
                    EXPECT_TRUE(sameLayerAsPlain(
                        generateCosineBands, reference::generateCosineBands, size[0], size[1], p))
                        << "along " << alongA << "/" << alongB << " frequency " << frequency;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kvl
