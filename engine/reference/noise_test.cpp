#include "engine/reference/noise.h"

#include <gtest/gtest.h>

namespace kvl::reference {
namespace {

TEST(PlainHashUnit, KnownValues) {
    struct Case {
        std::int32_t n;
        double expected;
    } cases[] = {
        {0, 0.6412630015984178},   {1, 0.35503833228722215},   {2, 0.4963643243536353},
        {-1, 0.11500232154503465}, {10, 0.018796070478856564},
    };
    for (const Case& c : cases) EXPECT_EQ(hashUnit(c.n), c.expected) << c.n;
}

TEST(PlainSmoothInterpolate, EndsAndMiddle) {
    EXPECT_EQ(smoothInterpolate(0.25f, 0.75f, 0.0f), 0.25);
    EXPECT_EQ(smoothInterpolate(0.25f, 0.75f, 0.5f), 0.5);
    EXPECT_EQ(smoothInterpolate(-3.0f, 5.0f, 0.5f), 1.0);
}

TEST(PlainOctaveNoise, OctaveCounts) {
    EXPECT_EQ(octaveNoise(3.0f, 4.0f, 256, 0, 0), 0.0);
    EXPECT_EQ(octaveNoise(3.0f, 4.0f, 256, -2, 0), 0.0);
    EXPECT_EQ(octaveNoise(3.0f, 4.0f, 256, 9, 7), octaveNoise(3.0f, 4.0f, 256, 5, 7));
}

TEST(PlainOctaveNoise, OneOctave) {
    // At a corner of a cell, the corner's hash; half way along it, half way between two.
    EXPECT_EQ(octaveNoise(0.0f, 0.0f, 256, 1, 0), 128.0 * static_cast<float>(hashUnit(0)));
    EXPECT_EQ(static_cast<int>(octaveNoise(0.0f, 0.0f, 256, 1, 0)), 82);
    EXPECT_EQ(static_cast<int>(octaveNoise(64.0f, 0.0f, 256, 1, 0)), 63);
    const int expected[] = {82, 123, 143};
    for (int octaves = 1; octaves <= 3; ++octaves) {
        EXPECT_EQ(static_cast<int>(octaveNoise(0.0f, 0.0f, 256, octaves, 0)), expected[octaves - 1])
            << octaves << " octaves";
    }
}

}  // namespace
}  // namespace kvl::reference
