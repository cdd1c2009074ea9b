#include "files/png_file.h"

#include <gtest/gtest.h>

#include "engine/pipeline.h"
#include "testsupport/fixtures.h"

namespace kvl {
namespace {

// A texture that was described but never generated has no image: there is nothing to encode,
// and the encoder says so rather than reading storage that is not there.
TEST(PreviewPng, OnlyAGeneratedImageIsEncoded) {
    Texture texture;
    texture.setSize(32, 64);
    Bytes png = {1, 2, 3};
    EXPECT_FALSE(encodePreviewPng(texture.image, png));

    generate(texture);
    ASSERT_TRUE(encodePreviewPng(texture.image, png));
    const Bytes signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    ASSERT_GT(png.size(), signature.size());
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), signature);

    texture.image.releasePixels();
    EXPECT_FALSE(encodePreviewPng(texture.image, png));
}

}  // namespace
}  // namespace kvl
