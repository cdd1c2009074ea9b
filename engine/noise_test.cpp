#include "engine/noise.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

TEST(HashUnit, KnownValues) {
    struct Case {
        std::int32_t n;
        double expected;
    } cases[] = {{0, 0.6412630015984178},
                 {1, 0.35503833228722215},
                 {2, 0.4963643243536353},
                 {-1, 0.11500232154503465},
                 {10, 0.018796070478856564}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(hashUnit(c.n), c.expected) << c.n;
    // Exact, not just close: every value is a multiple of 2^-31.
    EXPECT_EQ(hashUnit(0), 0.6412630015984178);
}

TEST(SmoothInterpolate, EndsAndMiddle) {
    EXPECT_EQ(smoothInterpolate(0.25f, 0.75f, 0.0f), 0.25);
    EXPECT_EQ(smoothInterpolate(0.25f, 0.75f, 0.5f), 0.5);
    EXPECT_EQ(smoothInterpolate(-2.0f, 6.0f, 0.5f), 2.0);
}

TEST(OctaveNoise, OctaveCountsAreClampedAndZeroIsSilent) {
    EXPECT_EQ(octaveNoise(3, 4, 256, 0, 0), 0.0);
    EXPECT_EQ(octaveNoise(3, 4, 256, -3, 0), 0.0);
    EXPECT_EQ(octaveNoise(37, 91, 256, 9, 4), octaveNoise(37, 91, 256, 5, 4));
}

}  // namespace
}  // namespace kvl
