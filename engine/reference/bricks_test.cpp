#include "engine/reference/bricks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kvl::reference {
namespace {

struct PixelCase {
    const char* what;
    int u, v;
    std::uint8_t rgb[3];
};

std::vector<std::uint8_t> at256(const std::vector<std::uint8_t>& image, int u, int v) {
    const std::size_t k = 3 * (static_cast<std::size_t>(u) * 256 + v);
    return {image[k], image[k + 1], image[k + 2]};
}

// The worked examples of the bricks' and the gradient's definitions, at 256 x 256.
TEST(PlainBricks, GivesTheWorkedExample) {
    std::vector<std::uint8_t> image(3 * 256 * 256);
    generateBricks(256, 256, BricksParams{}, image.data());
    const PixelCase cases[] = {{"brick", 40, 100, {173, 83, 63}},
                               {"mortar", 33, 100, {180, 176, 168}}};
    for (const PixelCase& c : cases) {
        EXPECT_EQ(at256(image, c.u, c.v), std::vector<std::uint8_t>(c.rgb, c.rgb + 3)) << c.what;
    }
}

TEST(PlainGradient, GivesTheWorkedExamples) {
    struct Case {
        const char* what;
        GradientParams block;
        PixelCase pixel;
    };
    GradientParams falling;
    falling.gradientShape = 1;
    GradientParams rings;
    rings.gradientShape = 2;
    rings.gradientMirror = 0;
    rings.gradientAcross = rings.gradientDown = 2;
    const Case cases[] = {{"rising", GradientParams{}, {"", 64, 32, {187, 160, 114}}},
                          {"falling", falling, {"", 64, 32, {77, 80, 102}}},
                          {"rings", rings, {"", 10, 200, {58, 65, 100}}}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> image(3 * 256 * 256);
        generateGradient(256, 256, c.block, image.data());
        EXPECT_EQ(at256(image, c.pixel.u, c.pixel.v),
                  std::vector<std::uint8_t>(c.pixel.rgb, c.pixel.rgb + 3))
            << c.what;
    }
}

}  // namespace
}  // namespace kvl::reference
