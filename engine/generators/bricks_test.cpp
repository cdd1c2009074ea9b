#include "engine/generators/bricks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/reference/bricks.h"
#include "engine/vector_units.h"
#include "testsupport/engines.h"
#include "testsupport/vector_units_limit.h"

namespace kvl {
namespace {

// The picture at 2W x 2H is the W x H picture repeated twice along both sides.
testing::AssertionResult isRepeated2x2(const std::vector<std::uint8_t>& twice,
                                       const std::vector<std::uint8_t>& once, int w, int h) {
    for (int u = 0; u < 2 * w; ++u) {
        for (int v = 0; v < 2 * h; ++v) {
            for (int c = 0; c < 3; ++c) {
                if (twice[pixelOffset(2 * h, u, v) + c] != once[pixelOffset(h, u % w, v % h) + c]) {
                    return testing::AssertionFailure() << "pixel (" << u << ", " << v << ")";
                }
            }
        }
    }
    return testing::AssertionSuccess();
}

BricksParams wall(int across, int rows, int mortar, int offset, int variation, int seed) {
    BricksParams b;
    b.bricksAcross = static_cast<std::uint8_t>(across);
    b.bricksRows = static_cast<std::uint8_t>(rows);
    b.bricksMortarWidth = static_cast<std::uint8_t>(mortar);
    b.bricksOffset = static_cast<std::uint8_t>(offset);
    b.bricksVariation = static_cast<std::uint8_t>(variation);
    b.bricksSeed = static_cast<std::uint8_t>(seed);
    return b;
}

GradientParams ramp(int shape, int mirror, int across, int down) {
    GradientParams g;
    g.gradientShape = static_cast<std::uint8_t>(shape);
    g.gradientMirror = static_cast<std::uint8_t>(mirror);
    g.gradientAcross = static_cast<std::uint8_t>(across);
    g.gradientDown = static_cast<std::uint8_t>(down);
    return g;
}

const BricksParams kWalls[] = {BricksParams{},
                               wall(1, 1, 0, 0, 0, 0),
                               wall(7, 5, 1, 64, 255, 3),
                               wall(255, 255, 0, 255, 90, 200),
                               wall(3, 2, 40, 128, 10, 1),
                               wall(0, 0, 3, 17, 30, 9),
                               wall(16, 33, 255, 128, 5, 0),
                               wall(100, 3, 2, 1, 128, 255)};
const GradientParams kRamps[] = {GradientParams{},     ramp(0, 0, 3, 0),     ramp(1, 1, 2, 5),
                                 ramp(2, 1, 1, 1),     ramp(2, 0, 255, 255), ramp(2, 1, 0, 7),
                                 ramp(0, 1, 255, 255), ramp(1, 0, 0, 0),     ramp(77, 2, 9, 4),
                                 ramp(2, 255, 3, 2),   ramp(1, 1, 200, 1)};

// Every copy of the inner loops this processor has, on sides where the arithmetic is most
// particular, against the plain engine.
TEST(BricksAndGradient, FastEngineIsThePlainOneAtEveryVectorLevel) {
    for (VectorUnits units : vectorUnitsOfThisProcessor()) {
        VectorUnitsAtMost level(units);
        SCOPED_TRACE(vectorUnitsName(units));
        for (const auto& size : EdgeSizes) {
            for (std::size_t i = 0; i < std::size(kWalls); ++i) {
                SCOPED_TRACE("wall " + std::to_string(i));
                EXPECT_TRUE(sameLayerAsPlain(generateBricks, reference::generateBricks, size[0],
                                             size[1], kWalls[i]));
            }
            for (std::size_t i = 0; i < std::size(kRamps); ++i) {
                SCOPED_TRACE("ramp " + std::to_string(i));
                EXPECT_TRUE(sameLayerAsPlain(generateGradient, reference::generateGradient, size[0],
                                             size[1], kRamps[i]));
            }
        }
    }
}

// Twice the bricks and rows on twice the sides is the wall repeated 2 x 2: every brick and joint
// across the edges continues as it does inside. (Without variation, which draws its colours
// from the brick's column and row; with an even number of rows, as a running bond needs.)
TEST(Bricks, TilesAcrossBothEdges) {
    const BricksParams walls[] = {wall(4, 8, 2, 128, 0, 0), wall(3, 2, 1, 77, 0, 0),
                                  wall(5, 6, 3, 255, 0, 0), wall(1, 4, 0, 128, 0, 0)};
    const int sizes[][2] = {{32, 32}, {64, 32}, {32, 128}, {33, 47}};
    for (const BricksParams& b : walls) {
        BricksParams doubled = b;
        doubled.bricksAcross = static_cast<std::uint8_t>(2 * b.bricksAcross);
        doubled.bricksRows = static_cast<std::uint8_t>(2 * b.bricksRows);
        for (const auto& s : sizes) {
            SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]) + " offset " +
                         std::to_string(b.bricksOffset));
            EXPECT_TRUE(isRepeated2x2(drawnLayer(generateBricks, 2 * s[0], 2 * s[1], doubled),
                                      drawnLayer(generateBricks, s[0], s[1], b), s[0], s[1]));
        }
    }
}

// With variation, the brick a shifted row's right edge cuts is the one its left edge starts
// with: both ends of every line of that row have the same colour.
TEST(Bricks, TheBrickCutByTheEdgeIsTheOneAtTheOtherEdge) {
    const BricksParams walls[] = {BricksParams{}, wall(5, 6, 1, 100, 200, 7),
                                  wall(2, 4, 1, 200, 255, 1)};
    for (const BricksParams& b : walls) {
        const int w = 128, h = 64;
        const auto image = drawnLayer(generateBricks, w, h, b);
        int checked = 0;
        for (int u = 0; u < w; ++u) {
            const int row = u * b.bricksRows / w;
            if (row % 2 == 0 || (u * b.bricksRows) % w < b.bricksMortarWidth * b.bricksRows) {
                continue;
            }
            ++checked;
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(image[pixelOffset(h, u, 0) + c], image[pixelOffset(h, u, h - 1) + c])
                    << "line " << u;
            }
        }
        EXPECT_GT(checked, 0);
    }
}

// Values outside the fields' ranges act as the document says.
TEST(BricksAndGradient, OutOfRangeValuesActAsTheirStatedEquivalents) {
    struct BricksCase {
        BricksParams given, same;
    };
    const BricksCase walls[] = {{wall(0, 5, 1, 128, 20, 0), wall(1, 5, 1, 128, 20, 0)},
                                {wall(6, 0, 1, 128, 20, 0), wall(6, 1, 1, 128, 20, 0)}};
    for (const BricksCase& c : walls) {
        EXPECT_EQ(drawnLayer(generateBricks, 64, 32, c.given),
                  drawnLayer(generateBricks, 64, 32, c.same));
    }
    struct GradientCase {
        GradientParams given, same;
    };
    const GradientCase ramps[] = {{ramp(3, 1, 2, 3), ramp(0, 1, 2, 3)},
                                  {ramp(255, 0, 2, 3), ramp(0, 0, 2, 3)},
                                  {ramp(1, 2, 2, 3), ramp(1, 0, 2, 3)},
                                  {ramp(2, 255, 2, 3), ramp(2, 0, 2, 3)}};
    for (const GradientCase& c : ramps) {
        EXPECT_EQ(drawnLayer(generateGradient, 64, 32, c.given),
                  drawnLayer(generateGradient, 64, 32, c.same));
    }
    // A joint as wide as the side leaves only mortar.
    const auto mortar = drawnLayer(generateBricks, 32, 32, wall(1, 1, 255, 128, 99, 0));
    for (std::size_t k = 0; k < mortar.size(); k += 3) {
        ASSERT_EQ(mortar[k], BricksParams{}.bricksMortarRed);
    }
}

// Straight bands: twice the repeats on twice the sides is the ramp repeated 2 x 2, which holds
// only if every repeat ends exactly where the next begins, across the edges too.
TEST(Gradient, StraightBandsTileAcrossBothEdges) {
    const GradientParams ramps[] = {ramp(0, 1, 1, 1), ramp(1, 0, 3, 2), ramp(0, 0, 5, 0),
                                    ramp(1, 1, 0, 7)};
    const int sizes[][2] = {{32, 32}, {64, 32}, {32, 128}, {33, 47}};
    for (const GradientParams& g : ramps) {
        GradientParams doubled = g;
        doubled.gradientAcross = static_cast<std::uint8_t>(2 * g.gradientAcross);
        doubled.gradientDown = static_cast<std::uint8_t>(2 * g.gradientDown);
        for (const auto& s : sizes) {
            EXPECT_TRUE(isRepeated2x2(drawnLayer(generateGradient, 2 * s[0], 2 * s[1], doubled),
                                      drawnLayer(generateGradient, s[0], s[1], g), s[0], s[1]));
        }
    }
}

// Rings are measured from the picture's middle, so the picture is its own mirror image along
// both sides: the first and last line (and position) are alike, and the rings meet their copies
// across the edges without a step.
TEST(Gradient, RingsMeetTheirCopiesAcrossTheEdges) {
    const GradientParams ramps[] = {ramp(2, 1, 1, 1), ramp(2, 0, 3, 5), ramp(2, 1, 0, 2)};
    const int sizes[][2] = {{32, 32}, {64, 32}, {33, 47}};
    for (const GradientParams& g : ramps) {
        for (const auto& s : sizes) {
            const int w = s[0], h = s[1];
            const auto image = drawnLayer(generateGradient, w, h, g);
            for (int u = 0; u < w; ++u) {
                for (int v = 0; v < h; ++v) {
                    for (int c = 0; c < 3; ++c) {
                        const std::uint8_t byte = image[pixelOffset(h, u, v) + c];
                        ASSERT_EQ(byte, image[pixelOffset(h, w - 1 - u, v) + c]) << u << ", " << v;
                        ASSERT_EQ(byte, image[pixelOffset(h, u, h - 1 - v) + c]) << u << ", " << v;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace kvl
