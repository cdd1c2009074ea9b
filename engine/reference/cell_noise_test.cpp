#include "engine/reference/cell_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kvl::reference {
namespace {

// On cells of side 1 at least three points lie within a truncated distance of 0: no value.
TEST(PlainCellValue, TruncatingMeasuresOnCellsOfOneHaveNoValue) {
    for (int metric : {1, 2}) {
        EXPECT_FALSE(cellValue(7.0f, 3.0f, 64, 1, 0, metric).has_value()) << "metric " << metric;
    }
}

TEST(PlainCellValue, NoValueFarOutsideAnyImage) {
    const float far[] = {1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    for (float x : far) {
        EXPECT_FALSE(cellValue(x, 3.0f, 64, 4, 0, 0).has_value()) << x;
        EXPECT_FALSE(cellValue(3.0f, x, 64, 4, 0, 0).has_value()) << x;
    }
}

TEST(PlainCellValue, CellSizeZeroHasNoValue) {
    EXPECT_FALSE(cellValue(3.0f, 4.0f, 64, 0, 0, 0).has_value());
}

TEST(PlainCellValue, Distances) {
    struct Case {
        double (*measure)(double, double, double, double);
        double expected;
    } cases[] = {
        // dx = 2.5, dy = -1.75
        {euclideanDistance, std::sqrt(9.3125)},
        {manhattanDistance, 3.0},  // 2 + 1
        {chebyshevDistance, 2.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.measure(5.0, 1.25, 2.5, 3.0), c.expected);
}

}  // namespace
}  // namespace kvl::reference
