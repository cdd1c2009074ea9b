#include "engine/reference/tiling_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace kvl::reference {
namespace {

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

// The whole wrapped lattice, for a pixel moved by whole periods (pu, pv): every point of the
// n x m lattice in the 5 x 5 periods around the pixel's (a period is at least one cell, and the two
// nearest points are within two cells), nothing searched. What a picture that tiles shows at (u +
// pu W, v + pv H) must be what the picture shows at (u, v).
struct WrappedPlane {
    WrappedPlane(int w, int h, TilingCellsParams b) : width(w), height(h), block(b) {
        n = std::clamp<int>(block.tilingCellsAcross, 1, 64);
        m = std::max<std::int64_t>(1, (n * height + width / 2) / width);
        for (std::int64_t j = 0; j < m; ++j) {
            for (std::int64_t i = 0; i < n; ++i) {
                hashes.push_back(formatHash3(block.tilingCellsSeed, static_cast<std::uint32_t>(i),
                                             static_cast<std::uint32_t>(j)));
            }
        }
    }

    std::vector<std::uint8_t> pixel(int u, int v, int pu, int pv) const {
        const std::int64_t x = (std::int64_t{u} * n * 4096) / width + pu * n * 4096;
        const std::int64_t y = (std::int64_t{v} * m * 4096) / height + pv * m * 4096;
        std::int64_t f1 = INT64_MAX, f2 = INT64_MAX;
        std::set<std::uint32_t> nearest;  // the lattice hashes of the points at F1
        for (std::int64_t a = pu - 2; a <= pu + 2; ++a) {
            for (std::int64_t b = pv - 2; b <= pv + 2; ++b) {
                for (std::int64_t j = 0; j < m; ++j) {
                    for (std::int64_t i = 0; i < n; ++i) {
                        const std::uint32_t h = hashes[static_cast<std::size_t>(j * n + i)];
                        const std::int64_t dx = x - ((a * n + i) * 4096 + (h & 4095));
                        const std::int64_t dy = y - ((b * m + j) * 4096 + ((h >> 12) & 4095));
                        const std::int64_t ax = std::llabs(dx), ay = std::llabs(dy);
                        const std::int64_t value = block.tilingCellsMetric == 1 ? ax + ay
                                                   : block.tilingCellsMetric == 2
                                                       ? std::max(ax, ay)
                                                       : dx * dx + dy * dy;
                        if (value < f1) {
                            f2 = f1;
                            f1 = value;
                            nearest = {h};
                        } else if (value == f1) {
                            f2 = value;
                            nearest.insert(h);
                        } else if (value < f2) {
                            f2 = value;
                        }
                    }
                }
            }
        }
        std::int64_t d1 = f1, d2 = f2;
        if (block.tilingCellsMetric == 0) {
            d1 = integerSquareRoot(static_cast<std::uint32_t>(d1));
            d2 = integerSquareRoot(static_cast<std::uint32_t>(d2));
        }
        const int k = block.tilingCellsContrast;
        auto grey = [](std::int64_t g) {
            const auto b = static_cast<std::uint8_t>(std::min<std::int64_t>(255, g));
            return std::vector<std::uint8_t>{b, b, b};
        };
        if (block.tilingCellsDraw == 0) return grey((d1 * k) >> 8);
        if (block.tilingCellsDraw == 1) return grey(((d2 - d1) * k) >> 8);
        // Colour and grey: the nearest point's, unless several points share F1.
        if (nearest.size() != 1) return {};
        const std::uint32_t c = formatHash(*nearest.begin());
        if (block.tilingCellsDraw == 3) return grey(c & 255u);
        return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                static_cast<std::uint8_t>(c >> 16)};
    }

    int width, height;
    TilingCellsParams block;
    std::int64_t n = 1, m = 1;
    std::vector<std::uint32_t> hashes;  // of lattice cell (i, j) at j n + i
};

// Every metric and every drawing, on pictures wider than high and higher than wide, with cell
// counts that give cells of several pixels, of one cell or of fractions of a pixel: every pixel
// is what the whole wrapped plane gives at it and one period further along u, along v and
// along both. So the 25-cell search finds the true two nearest points, and the picture tiles.
TEST(PlainTilingCells, EveryPixelIsTheWrappedPlanesOneAndOnePeriodOn) {
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{64, 32}, {32, 64}, {48, 48}};
    const int across[] = {1, 2, 5, 24};
    int compared = 0;
    for (const Size size : sizes) {
        for (int n : across) {
            for (std::uint8_t metric = 0; metric < 3; ++metric) {
                for (std::uint8_t mode = 0; mode < 4; ++mode) {
                    const TilingCellsParams block{static_cast<std::uint8_t>(n), metric, mode, 200,
                                                  static_cast<std::uint8_t>(n + metric)};
                    const WrappedPlane plane{size.width, size.height, block};
                    const auto image = draw(size.width, size.height, block);
                    // Every third pixel of every third line: the plane is slow.
                    for (int u = 0; u < size.width; u += 3) {
                        for (int v = (u / 3) % 3; v < size.height; v += 3) {
                            const std::size_t at = 3 * (std::size_t(u) * size.height + v);
                            const std::vector<std::uint8_t> drawn(image.begin() + at,
                                                                  image.begin() + at + 3);
                            for (const auto [pu, pv] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                                const auto expected = plane.pixel(u, v, pu, pv);
                                if (expected.empty()) continue;  // a tie for the nearest point
                                ++compared;
                                ASSERT_EQ(drawn, expected)
                                    << size.width << "x" << size.height << " n " << n << " metric "
                                    << int{metric} << " draw " << int{mode} << " pixel (" << u
                                    << ", " << v << ") period (" << pu << ", " << pv << ")";
                            }
                        }
                    }
                }
            }
        }
    }
    // Ties for the nearest point are rare: nearly every pixel was compared.
    EXPECT_GT(compared, 40000);
}

}  // namespace
}  // namespace kvl::reference
