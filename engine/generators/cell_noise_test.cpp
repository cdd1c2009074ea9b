#include "engine/generators/cell_noise.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "engine/reference/cell_noise.h"
#include "testsupport/engines.h"

namespace kvl {
namespace {

struct Image {
    int width, height;
    std::vector<std::uint8_t> bytes;

    std::array<int, 3> at(int u, int v) const {
        const std::size_t k = 3 * (static_cast<std::size_t>(u) * height + v);
        return {bytes[k], bytes[k + 1], bytes[k + 2]};
    }
};

using CellNoiseFn = void (*)(int, int, const CellNoiseParams&, std::uint8_t*);

class CellNoise : public testing::TestWithParam<EngineCase<CellNoiseFn>> {
  protected:
    Image cellImage(int width, int height, const CellNoiseParams& block) const {
        Image image{width, height, std::vector<std::uint8_t>(3 * width * height, 0)};
        GetParam().run(width, height, block, image.bytes.data());
        return image;
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, CellNoise,
                         testing::Values(EngineCase<CellNoiseFn>{"Fast", generateCellNoise},
                                         EngineCase<CellNoiseFn>{"Plain",
                                                                 reference::generateCellNoise}),
                         EngineCaseName{});

CellNoiseParams block(int metric, std::array<int, 3> sizes, std::array<int, 3> seeds) {
    CellNoiseParams b;
    b.cellMetric = static_cast<std::uint8_t>(metric);
    b.cellSizeRed = static_cast<std::uint8_t>(sizes[0]);
    b.cellSizeGreen = static_cast<std::uint8_t>(sizes[1]);
    b.cellSizeBlue = static_cast<std::uint8_t>(sizes[2]);
    b.cellSeedRed = static_cast<std::uint8_t>(seeds[0]);
    b.cellSeedGreen = static_cast<std::uint8_t>(seeds[1]);
    b.cellSeedBlue = static_cast<std::uint8_t>(seeds[2]);
    return b;
}

TEST_P(CellNoise, KnownPixels) {
    struct Case {
        CellNoiseParams params;
        int u, v;
        std::array<int, 3> expected;
    } cases[] = {
        {CellNoiseParams{}, 0, 0, {193, 193, 193}},
        {CellNoiseParams{}, 5, 5, {195, 195, 195}},
        {block(0, {16, 16, 16}, {0, 0, 0}), 0, 0, {192, 192, 192}},
        {block(0, {32, 32, 32}, {1, 2, 3}), 100, 50, {102, 116, 61}},
    };
    for (const Case& c : cases) {
        // Wider than high: the cell rows are numbered along x, with W positions per row.
        const Image image = cellImage(256, 128, c.params);
        EXPECT_EQ(image.at(c.u, c.v), c.expected) << "pixel (" << c.u << ", " << c.v << ")";
    }
}

// The truncating measures give whole distances, so only a few ratios can occur.
TEST_P(CellNoise, TruncatingMeasuresOnCellsOfTwoTakeFewValues) {
    struct Case {
        int metric;
        std::set<int> values;
    } cases[] = {
        {static_cast<int>(CellMetric::Chebyshev), {0, 170, 255}},
        {static_cast<int>(CellMetric::Manhattan), {0, 127, 170, 255}},
    };
    for (const Case& c : cases) {
        const Image image = cellImage(256, 256, block(c.metric, {2, 2, 2}, {0, 0, 0}));
        std::set<int> seen;
        for (std::uint8_t b : image.bytes) seen.insert(b);
        EXPECT_EQ(seen, c.values) << "metric " << c.metric;
    }
}

// On cells of side 1 at least three points lie within a truncated distance of 0: no value.
TEST_P(CellNoise, TruncatingMeasuresOnCellsOfOneAreBlack) {
    for (int metric : {1, 2}) {
        const Image image = cellImage(64, 32, block(metric, {1, 1, 1}, {0, 5, 9}));
        for (std::uint8_t b : image.bytes) ASSERT_EQ(b, 0) << "metric " << metric;
    }
}

TEST_P(CellNoise, OtherMetricsMeasureEuclidean) {
    const Image euclidean = cellImage(64, 32, block(0, {5, 9, 13}, {1, 2, 3}));
    for (int metric : {3, 255}) {
        EXPECT_EQ(cellImage(64, 32, block(metric, {5, 9, 13}, {1, 2, 3})).bytes, euclidean.bytes)
            << "metric " << metric;
    }
}

// A cell size of 0 has no cells: that channel is black and the others are untouched.
TEST_P(CellNoise, CellSizeZeroGivesABlackChannel) {
    for (int metric : {0, 1, 2}) {
        const Image image = cellImage(64, 32, block(metric, {0, 7, 0}, {0, 1, 2}));
        const Image reference = cellImage(64, 32, block(metric, {1, 7, 1}, {0, 1, 2}));
        bool greenLit = false;
        for (std::size_t k = 0; k < image.bytes.size(); k += 3) {
            ASSERT_EQ(image.bytes[k], 0);
            ASSERT_EQ(image.bytes[k + 1], reference.bytes[k + 1]);
            ASSERT_EQ(image.bytes[k + 2], 0);
            greenLit = greenLit || image.bytes[k + 1] != 0;
        }
        EXPECT_TRUE(greenLit) << "metric " << metric;
    }
}

// Every measure (and two that read as Euclidean), cell sizes from 0 up, on the edge sizes.
TEST(CellNoiseDifferential, EdgeParameters) {
    for (int metric : {0, 1, 2, 3, 255}) {
        for (int side : {0, 1, 2, 3, 4, 5, 7, 8, 16, 31, 64, 255}) {
            const CellNoiseParams params =
                block(metric, {side, (side + 1) % 256, 2 * side + 1}, {255, 0, side % 7});
            for (const auto& size : EdgeSizes) {
                EXPECT_TRUE(sameLayerAsPlain(generateCellNoise, reference::generateCellNoise,
                                             size[0], size[1], params))
                    << "metric " << metric << " side " << side;
            }
        }
    }
}

}  // namespace
}  // namespace kvl
