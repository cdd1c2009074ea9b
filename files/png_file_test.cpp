#include "files/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "engine/pipeline.h"
#include "engine/preview.h"
#include "testsupport/fixtures.h"
#include "testsupport/random_texture.h"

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

// The picture decodes to the preview's rows, top row first, for sides that differ.
TEST(PreviewPng, DecodesToThePreviewRows) {
    Rng rng(3);
    for (const auto& [width, height] : {std::pair{64, 32}, std::pair{32, 128}}) {
        Texture texture = randomTexture(rng, 3);
        texture.setSize(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
        generate(texture);
        Bytes png;
        ASSERT_TRUE(encodePreviewPng(texture.image, png));
        png_image info;
        std::memset(&info, 0, sizeof info);
        info.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&info, png.data(), png.size()));
        info.format = PNG_FORMAT_RGB;
        EXPECT_EQ(info.width, static_cast<png_uint_32>(width));
        EXPECT_EQ(info.height, static_cast<png_uint_32>(height));
        Bytes rows(PNG_IMAGE_SIZE(info));
        ASSERT_TRUE(png_image_finish_read(&info, nullptr, rows.data(), 0, nullptr));
        EXPECT_EQ(rows, previewRows(texture.image));
    }
}

// Row by row, the encoder writes the very bytes of the one-call encoder, and asks whether to
// go on every 16 rows: a false answer stops it at once, with a failure.
TEST(PreviewPng, RowByRowMakesTheSameBytesAndStopsWhenAsked) {
    Rng rng(5);
    for (const auto& [width, height] :
         {std::pair{32, 32}, std::pair{64, 128}, std::pair{512, 32}}) {
        Texture texture = randomTexture(rng, 3);
        texture.setSize(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
        generate(texture);
        Bytes once, rows;
        ASSERT_TRUE(encodePreviewPng(texture.image, once));
        int asked = 0;
        ASSERT_TRUE(encodePreviewPng(texture.image, rows, [&asked] { return ++asked > 0; }));
        EXPECT_EQ(rows, once) << width << " x " << height;
        EXPECT_EQ(asked, height / 16);
        asked = 0;
        Bytes stopped = {7};
        EXPECT_FALSE(encodePreviewPng(texture.image, stopped, [&asked] { return ++asked < 2; }));
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(stopped, Bytes{7});
    }
    Texture never;
    never.setSize(32, 32);
    Bytes png;
    EXPECT_FALSE(encodePreviewPng(never.image, png, [] { return true; }));
}

}  // namespace
}  // namespace kvl
