#include "engine/generators/tiling_cells.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/reference/tiling_cells.h"
#include "testsupport/vector_units_limit.h"

namespace kvl {
namespace {

std::vector<std::uint8_t> fastImage(int width, int height, const TilingCellsParams& block) {
    std::vector<std::uint8_t> out(3 * static_cast<std::size_t>(width) * height, 0);
    generateTilingCells(width, height, block, out.data());
    return out;
}

std::vector<std::uint8_t> plainImage(int width, int height, const TilingCellsParams& block) {
    std::vector<std::uint8_t> out(3 * static_cast<std::size_t>(width) * height, 0);
    reference::generateTilingCells(width, height, block, out.data());
    return out;
}

struct Size {
    int width, height;
};

// The fast generator against the plain one at every vector level of this processor: every
// metric and drawing, out-of-range values, cells of one pixel and less, one cell across, and
// sides that the cell counts do not divide.
TEST(TilingCells, FastIsPlainAtEveryVectorLevel) {
    const Size sizes[] = {{32, 32}, {512, 32}, {32, 512}, {96, 160}, {256, 128}};
    const TilingCellsParams blocks[] = {
        {8, 0, 1, 64, 0},    {8, 1, 1, 64, 3},    {8, 2, 1, 64, 7},    {1, 0, 0, 16, 1},
        {3, 1, 0, 40, 2},    {5, 2, 0, 255, 9},   {12, 0, 2, 0, 4},    {7, 1, 3, 9, 5},
        {64, 0, 1, 255, 6},  {64, 2, 2, 1, 255},  {0, 0, 0, 30, 0},    {200, 1, 1, 200, 8},
        {6, 3, 1, 64, 11},   {6, 255, 0, 64, 12}, {6, 0, 4, 64, 13},   {6, 2, 255, 255, 14},
        {33, 0, 3, 128, 15}, {2, 1, 2, 0, 16},    {16, 0, 0, 255, 17}, {9, 2, 3, 77, 18},
    };
    for (const VectorUnits units : vectorUnitsOfThisProcessor()) {
        const VectorUnitsAtMost level(units);
        for (const Size size : sizes) {
            for (const TilingCellsParams& b : blocks) {
                const auto fast = fastImage(size.width, size.height, b);
                const auto plain = plainImage(size.width, size.height, b);
                std::size_t at = 0;
                while (at < fast.size() && fast[at] == plain[at]) ++at;
                EXPECT_EQ(at, fast.size())
                    << vectorUnitsName(units) << " " << size.width << "x" << size.height
                    << " block {" << int{b.tilingCellsAcross} << ", " << int{b.tilingCellsMetric}
                    << ", " << int{b.tilingCellsDraw} << ", " << int{b.tilingCellsContrast} << ", "
                    << int{b.tilingCellsSeed} << "} first difference at pixel " << at / 3;
            }
        }
    }
}

// Values outside the ranges act as the table of the block says: cells across 0 as 1 and above
// 64 as 64, metrics 3..255 as Euclidean, drawings 4..255 as Distance.
TEST(TilingCells, OutOfRangeValuesActAsTheirInRangeOnes) {
    struct Case {
        TilingCellsParams outside, inside;
    } cases[] = {
        {{0, 0, 1, 64, 3}, {1, 0, 1, 64, 3}},    {{65, 1, 1, 64, 3}, {64, 1, 1, 64, 3}},
        {{255, 0, 2, 64, 3}, {64, 0, 2, 64, 3}}, {{8, 3, 1, 64, 3}, {8, 0, 1, 64, 3}},
        {{8, 255, 0, 64, 3}, {8, 0, 0, 64, 3}},  {{8, 1, 4, 64, 3}, {8, 1, 0, 64, 3}},
        {{8, 2, 255, 64, 3}, {8, 2, 0, 64, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fastImage(64, 128, c.outside), fastImage(64, 128, c.inside));
        EXPECT_EQ(plainImage(64, 128, c.outside), plainImage(64, 128, c.inside));
    }
}

// Contrast 0 draws distances and borders black; it leaves the colours and greys alone.
TEST(TilingCells, ContrastZeroIsBlackForDistancesOnly) {
    for (std::uint8_t metric = 0; metric < 3; ++metric) {
        for (std::uint8_t mode : {0, 1}) {
            const auto image = fastImage(64, 64, {4, metric, mode, 0, 1});
            EXPECT_EQ(image, std::vector<std::uint8_t>(image.size(), 0));
        }
        for (std::uint8_t mode : {2, 3}) {
            EXPECT_EQ(fastImage(64, 64, {4, metric, mode, 0, 1}),
                      fastImage(64, 64, {4, metric, mode, 255, 1}));
        }
    }
}

// A picture twice the size with the same cells across has the same lattice, and its even
// pixels lie where the smaller picture's pixels lie: the cells scale with the picture.
TEST(TilingCells, TwiceTheSizeIsTheSameCellsAtEveryOtherPixel) {
    for (const TilingCellsParams block :
         {TilingCellsParams{5, 0, 1, 64, 2}, TilingCellsParams{3, 1, 2, 64, 9}}) {
        const auto small = fastImage(64, 32, block);
        const auto large = fastImage(128, 64, block);
        for (int u = 0; u < 64; ++u) {
            for (int v = 0; v < 32; ++v) {
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(small[3 * (u * 32 + v) + c], large[3 * (2 * u * 64 + 2 * v) + c])
                        << u << ", " << v;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kvl
