#include "engine/generators/plasma.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/reference/plasma.h"
#include "testsupport/engines.h"

namespace kvl {
namespace {

struct PlasmaEngine {
    void (*generate)(int, int, const PlasmaParams&, std::uint8_t*);
    PlasmaTables (*tables)(int, const PlasmaParams&);
};

// The two table builders return the same record shape; the plain one's is converted.
PlasmaTables plainTables(int width, const PlasmaParams& block) {
    const reference::PlasmaTables t = reference::buildPlasmaTables(width, block);
    return {t.sine, t.cosine};
}

class Plasma : public testing::TestWithParam<EngineCase<PlasmaEngine>> {
  protected:
    std::vector<std::uint8_t> plasmaImage(int width, int height, const PlasmaParams& block) const {
        std::vector<std::uint8_t> bytes(3 * static_cast<std::size_t>(width) * height, 0);
        GetParam().run.generate(width, height, block, bytes.data());
        return bytes;
    }
    PlasmaTables buildPlasmaTables(int width, const PlasmaParams& block) const {
        return GetParam().run.tables(width, block);
    }
    void generatePlasma(int width, int height, const PlasmaParams& block, std::uint8_t* out) const {
        GetParam().run.generate(width, height, block, out);
    }
};

INSTANTIATE_TEST_SUITE_P(
    Engines, Plasma,
    testing::Values(EngineCase<PlasmaEngine>{"Fast", {kvl::generatePlasma, kvl::buildPlasmaTables}},
                    EngineCase<PlasmaEngine>{"Plain", {reference::generatePlasma, plainTables}}),
    EngineCaseName{});

std::array<int, 3> pixel(const std::vector<std::uint8_t>& bytes, int height, int u, int v) {
    const std::size_t k = 3 * (static_cast<std::size_t>(u) * height + v);
    return {bytes[k], bytes[k + 1], bytes[k + 2]};
}

PlasmaParams blackToWhite() {
    PlasmaParams p;
    p.plasmaEndRed = p.plasmaEndGreen = p.plasmaEndBlue = 255;
    return p;
}

PlasmaParams colouredExample() {
    PlasmaParams p;
    p.plasmaPhaseA = 10;
    p.plasmaPhaseB = 20;
    p.plasmaSineA = 100;
    p.plasmaSineB = 0;
    p.plasmaCosineA = 0;
    p.plasmaCosineB = 50;
    p.plasmaOffset = 7;
    p.plasmaPeriods = 3;
    p.plasmaStartRed = 10;
    p.plasmaStartGreen = 200;
    p.plasmaStartBlue = 30;
    p.plasmaEndRed = 250;
    p.plasmaEndGreen = 0;
    p.plasmaEndBlue = 130;
    return p;
}

TEST_P(Plasma, Tables) {
    struct Entry {
        int index, expected;
    };
    struct Case {
        const char* name;
        int width;
        PlasmaParams params;
        std::vector<Entry> sine, cosine;
    } cases[] = {
        // The cosine runs from 57 down to -7, which wraps to 249.
        {"default",
         256,
         PlasmaParams{},
         {{0, 50}, {64, 82}, {128, 50}, {192, 18}},
         {{0, 57}, {64, 25}, {128, 249}}},
        {"coloured",
         64,
         colouredExample(),
         {{0, 50}, {1, 79}, {2, 105}, {3, 127}, {4, 142}, {5, 149}},
         {{0, 75}, {1, 72}, {2, 66}, {3, 56}, {4, 44}, {5, 29}}},
    };
    for (const Case& c : cases) {
        const PlasmaTables tables = buildPlasmaTables(c.width, c.params);
        ASSERT_EQ(tables.sine.size(), static_cast<std::size_t>(c.width));
        for (const Entry& e : c.sine)
            EXPECT_EQ(tables.sine[e.index], e.expected) << c.name << " sin " << e.index;
        for (const Entry& e : c.cosine)
            EXPECT_EQ(tables.cosine[e.index], e.expected) << c.name << " cos " << e.index;
    }
}

// Periods 0 makes the period infinite: every angle is 0.
TEST_P(Plasma, PeriodsZeroGivesFlatTablesAndAFlatImage) {
    PlasmaParams p = blackToWhite();
    p.plasmaPeriods = 0;
    const PlasmaTables tables = buildPlasmaTables(128, p);
    for (std::uint8_t s : tables.sine) ASSERT_EQ(s, 50);
    for (std::uint8_t c : tables.cosine) ASSERT_EQ(c, 57);
    for (std::uint8_t b : plasmaImage(128, 64, p)) ASSERT_EQ(b, 81);
}

TEST_P(Plasma, KnownPixels) {
    struct Case {
        int size;
        PlasmaParams params;
        int u, v;
        std::array<int, 3> expected;
    } cases[] = {
        {256, blackToWhite(), 0, 0, {81, 81, 81}},  // s = 215, f = 430, t = 81
        {256, blackToWhite(), 0, 1, {79, 79, 79}},
        {256, blackToWhite(), 0, 2, {73, 73, 73}},
        {64, colouredExample(), 0, 0, {238, 10, 125}},
        {64, colouredExample(), 0, 1, {207, 36, 112}},
        {64, colouredExample(), 0, 2, {179, 59, 100}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> image = plasmaImage(c.size, c.size, c.params);
        EXPECT_EQ(pixel(image, c.size, c.u, c.v), c.expected)
            << c.size << " pixel (" << c.u << ", " << c.v << ")";
    }
}

TEST_P(Plasma, DefaultBlockIsBlack) {
    for (std::uint8_t b : plasmaImage(64, 32, PlasmaParams{})) ASSERT_EQ(b, 0);
}

// With flat tables (periods 0) every pixel has the same sum: SIN 50 twice, COS 57 twice and the
// offset. Offset 42 makes it 256 (fold value 0), offset 170 makes it 384 (fold value 255).
TEST_P(Plasma, FoldEndsGiveExactlyTheStartAndEndColours) {
    struct Case {
        int offset;
        bool end;
    } cases[] = {{42, false}, {170, true}};
    for (const Case& c : cases) {
        for (int start = 0; start < 256; ++start) {
            for (int end = 0; end < 256; ++end) {
                PlasmaParams p;
                p.plasmaPeriods = 0;
                p.plasmaOffset = static_cast<std::uint16_t>(c.offset);
                p.plasmaStartRed = static_cast<std::uint8_t>(start);
                p.plasmaEndRed = static_cast<std::uint8_t>(end);
                std::uint8_t out[3];
                generatePlasma(1, 1, p, out);
                ASSERT_EQ(out[0], c.end ? end : start) << "start " << start << " end " << end;
            }
        }
    }
}

// Along the storage order pixel k = u*H + v reads SIN at phaseA + 2k and phaseB + k (modulo W:
// the pixel walks are not restarted at line ends), while line u reads COS at phaseA + u and
// phaseB + 2u, the line walks wrapping modulo H. Black to white makes each byte its fold value.
TEST_P(Plasma, WalksOnNonSquareImages) {
    struct Case {
        int width, height;
    } cases[] = {{128, 32}, {32, 128}};
    for (const Case& c : cases) {
        PlasmaParams p = blackToWhite();
        p.plasmaPhaseA = 5;
        p.plasmaPhaseB = 9;
        p.plasmaPeriods = 3;
        p.plasmaOffset = 300;
        const PlasmaTables tables = buildPlasmaTables(c.width, p);
        const std::vector<std::uint8_t> image = plasmaImage(c.width, c.height, p);
        for (int u = 0; u < c.width; ++u) {
            const int ra = (p.plasmaPhaseA + u) % c.height % c.width;
            const int rb = (p.plasmaPhaseB + 2 * u) % c.height % c.width;
            for (int v = 0; v < c.height; ++v) {
                const int k = u * c.height + v;
                const int s = tables.sine[(p.plasmaPhaseA + 2 * k) % c.width] + p.plasmaOffset +
                              tables.sine[(p.plasmaPhaseB + k) % c.width] + tables.cosine[ra] +
                              tables.cosine[rb];
                const int f = 2 * s % 512;
                const int t = f < 255 ? f : 511 - f;
                ASSERT_EQ(image[3 * k], t)
                    << c.width << "x" << c.height << " (" << u << ", " << v << ")";
            }
        }
    }
}

// Every lookup reads its table modulo W, whatever the phase; the walks themselves run on.
TEST_P(Plasma, PhasesOfWidthOrMoreActModuloWidth) {
    struct Case {
        int width, height;
    } cases[] = {{64, 64}, {64, 32}, {32, 128}};
    for (const Case& c : cases) {
        PlasmaParams reduced = colouredExample();
        PlasmaParams large = reduced;
        large.plasmaPhaseA = static_cast<std::uint16_t>(reduced.plasmaPhaseA + 3 * c.width);
        large.plasmaPhaseB = static_cast<std::uint16_t>(reduced.plasmaPhaseB + 700 * c.width);
        EXPECT_EQ(plasmaImage(c.width, c.height, large), plasmaImage(c.width, c.height, reduced))
            << c.width << "x" << c.height;
    }
}

// Periods 0 and up, phases around the sides and at the top of their range, extreme offsets and
// amplitudes, falling and rising colours, on the edge sizes.
TEST(PlasmaDifferential, EdgeParameters) {
    const std::uint16_t phases[] = {0, 1, 31, 32, 33, 511, 512, 65535};
    int n = 0;
    for (int periods : {0, 1, 2, 3, 7, 255}) {
        for (std::uint16_t phase : phases) {
            PlasmaParams p = colouredExample();
            p.plasmaPeriods = static_cast<std::uint8_t>(periods);
            p.plasmaPhaseA = phase;
            p.plasmaPhaseB = phases[(n + 3) % std::size(phases)];
            p.plasmaOffset = n % 3 == 0 ? 65535 : static_cast<std::uint16_t>(n * 37);
            p.plasmaSineA = n % 4 == 0 ? 65535 : 16;
            p.plasmaCosineB = n % 5 == 0 ? 65535 : 40;
            ++n;
            for (const auto& size : EdgeSizes) {
                EXPECT_TRUE(sameLayerAsPlain(kvl::generatePlasma, reference::generatePlasma,
                                             size[0], size[1], p))
                    << "periods " << periods << " phase " << phase;
            }
        }
    }
}

}  // namespace
}  // namespace kvl
