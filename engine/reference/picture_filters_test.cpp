#include "engine/reference/picture_filters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace kvl::reference {
namespace {

// The worked examples' source: 64 x 32, picture pixel (x, y) (y from the top) red
// (5x + 3y) mod 256, green xy mod 256, blue 4 (x XOR y) mod 256.
ImageBuffer exampleSource() {
    ImageBuffer image;
    image.width = 64;
    image.height = 32;
    image.pixels.assign(3 * 64 * 32, 0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const std::size_t at = 3 * static_cast<std::size_t>((31 - y) * 64 + x);
            image.pixels[at] = static_cast<std::uint8_t>(5 * x + 3 * y);
            image.pixels[at + 1] = static_cast<std::uint8_t>(x * y);
            image.pixels[at + 2] = static_cast<std::uint8_t>(4 * (x ^ y));
        }
    }
    return image;
}

std::array<int, 3> bytesAt(const ImageBuffer& image, std::size_t first) {
    return {image.pixels[first], image.pixels[first + 1], image.pixels[first + 2]};
}

TEST(PlainPictureFilters, TransformWorkedExample) {
    ImageBuffer image = exampleSource();
    EXPECT_EQ(bytesAt(image, 4812), (std::array<int, 3>{38, 24, 8}));  // source pixel (4, 6)
    applyTransform({70, 3, 3, 1, 1, 1}, image);
    EXPECT_EQ(bytesAt(image, 5022), (std::array<int, 3>{38, 24, 8}));  // result pixel (10, 5)
}

TEST(PlainPictureFilters, TransformStartingValuesKeepEveryByte) {
    ImageBuffer image = exampleSource();
    const ImageBuffer before = image;
    applyTransform(TransformParams{}, image);
    EXPECT_EQ(image.pixels, before.pixels);
}

TEST(PlainPictureFilters, NormalMapWorkedExample) {
    ImageBuffer image = exampleSource();
    NormalMapParams block;
    block.normalStrength = 16;
    applyNormalMap(block, image);
    // Result pixel (0, 0), the top-left corner: the last stored row.
    EXPECT_EQ(bytesAt(image, 3 * 31 * 64), (std::array<int, 3>{227, 49, 134}));
}

TEST(PlainPictureFilters, WrappedKernelWorkedExample) {
    ImageBuffer image = exampleSource();
    WrappedKernelParams block;
    block.wrapKernel = 8;  // Emboss
    applyWrappedKernel(block, image);
    EXPECT_EQ(bytesAt(image, 3 * 31 * 64), (std::array<int, 3>{200, 96, 0}));
}

}  // namespace
}  // namespace kvl::reference
