#include "engine/reference/tiling_cells.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace kvl::reference {
namespace {

// The worked values of docs/format-16.md, section 2.
TEST(PlainHash16, DocumentValues) {
    EXPECT_EQ(hash16(1), 0x688990C0u);
    EXPECT_EQ(hash16Lattice(0, 0, 0), 0x944FB554u);
    EXPECT_EQ(hash16Lattice(0, 1, 0), 0x1ECE84A6u);
    EXPECT_EQ(hash16Lattice(7, 3, 5), 0xECAE474Fu);
}

TEST(PlainIntegerSquareRoot, AroundSquares) {
    const std::uint32_t cases[][2] = {{0, 0},
                                      {1, 1},
                                      {3, 1},
                                      {4, 2},
                                      {4727300, 2174},
                                      {5210452, 2282},
                                      {301940738, 17376},
                                      {4294836225u, 65535},
                                      {4294967295u, 65535}};
    for (const auto& c : cases) EXPECT_EQ(integerSquareRoot(c[0]), c[1]) << c[0];
}

std::vector<std::uint8_t> draw(int width, int height, TilingCellsParams block) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(3 * width * height));
    generateTilingCells(width, height, block, out.data());
    return out;
}

// The worked example of docs/format-16.md, section 3.3: pixel (100, 37) of 256 x 128.
TEST(PlainTilingCells, DocumentExample) {
    const std::size_t at = 3 * (100 * 128 + 37);
    const auto borders = draw(256, 128, {8, 0, 1, 64, 0});
    EXPECT_EQ(borders[at], 27);
    EXPECT_EQ(borders[at + 1], 27);
    EXPECT_EQ(borders[at + 2], 27);
    const auto colour = draw(256, 128, {8, 0, 2, 64, 0});
    EXPECT_EQ(colour[at], 87);
    EXPECT_EQ(colour[at + 1], 91);
    EXPECT_EQ(colour[at + 2], 68);
}

}  // namespace
}  // namespace kvl::reference
