#include "engine/reference/point_filters.h"

#include <gtest/gtest.h>

namespace kvl::reference {
namespace {

// The worked examples of docs/format-16.md, sections 4.2 to 4.5.
TEST(PlainLevels, WorkedExamples) {
    const LevelsParams block{16, 240, 160, 10, 250};
    EXPECT_EQ(levelsByte(block, 90), 118);
    EXPECT_EQ(levelsByte(block, 200), 222);
}

TEST(PlainInvert, WorkedExample) {
    ImageBuffer image;
    image.width = 1;
    image.height = 1;
    image.pixels = {200, 100, 0};
    applyInvert(image);
    EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{55, 155, 255}));
}

TEST(PlainThreshold, WorkedExample) {
    const ThresholdParams block{128, 40};
    const struct {
        int x, expected;
    } cases[] = {{107, 0}, {108, 0}, {120, 77}, {128, 128}, {140, 204}, {148, 255}, {149, 255}};
    for (const auto& c : cases) EXPECT_EQ(thresholdByte(block, c.x), c.expected) << c.x;
}

TEST(PlainColorize, WorkedExamples) {
    ColorizeParams block{40, 16, 8, 176, 88, 40, 255, 232, 184, 1, 128};
    std::uint8_t through[3] = {200, 100, 50};
    colorizePixel(block, through);
    EXPECT_EQ(through[0], 172);
    EXPECT_EQ(through[1], 86);
    EXPECT_EQ(through[2], 39);
    block.colorizeMiddleOn = 0;
    std::uint8_t straight[3] = {200, 100, 50};
    colorizePixel(block, straight);
    EXPECT_EQ(straight[0], 145);
    EXPECT_EQ(straight[1], 121);
    EXPECT_EQ(straight[2], 94);
}

}  // namespace
}  // namespace kvl::reference
