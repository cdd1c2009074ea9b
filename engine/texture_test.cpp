#include "engine/texture.h"

#include <gtest/gtest.h>

#include "engine/pipeline.h"

namespace kvl {
namespace {

TEST(Texture, NewTextureIsResetStateWithoutPixelStorage) {
    const Texture t;
    EXPECT_EQ(t.layerCount(), 0);
    EXPECT_TRUE(t.layers.empty());
    EXPECT_EQ(t.image.width, 256);
    EXPECT_EQ(t.image.height, 256);
    EXPECT_EQ(t.image.bytesPerPixel, 3);
    EXPECT_EQ(t.image.pixelFormat, 0x1907u);
    EXPECT_EQ(t.image.id, 0);
    EXPECT_EQ(t.image.byteCount(), 196608u);
    EXPECT_EQ(t.image.pixels.capacity(), 0u);
}

TEST(Texture, AssignIsADeepCopy) {
    Texture source;
    source.setSize(512, 512);
    generate(source);
    for (std::size_t k = 0; k < source.image.pixels.size(); ++k) {
        source.image.pixels[k] = static_cast<std::uint8_t>(k * 7);
    }
    source.appendLayer().solidColor.solidRed = 9;
    source.image.id = 4;

    Texture copy;
    copy.appendLayer();
    copy.appendLayer();
    copy = source;
    EXPECT_EQ(copy.image.width, 512);
    EXPECT_EQ(copy.image.height, 512);
    EXPECT_EQ(copy.image.id, 4);
    EXPECT_EQ(copy.layerCount(), 1);
    ASSERT_EQ(copy.image.pixels.size(), 786432u);
    EXPECT_EQ(copy.image.pixels, source.image.pixels);

    source.image.pixels[0] ^= 0xFF;
    source.layer(0).solidColor.solidRed = 10;
    EXPECT_NE(copy.image.pixels[0], source.image.pixels[0]);
    EXPECT_EQ(copy.layer(0).solidColor.solidRed, 9);

    // A texture that was never generated copies as one without an image, over one with.
    Texture bare;
    bare.setSize(32, 64);
    Texture fromBare(bare);
    EXPECT_EQ(fromBare.layerCount(), 0);
    EXPECT_EQ(fromBare.image.width, 32);
    EXPECT_EQ(fromBare.image.height, 64);
    EXPECT_TRUE(fromBare.image.pixels.empty());
    copy = bare;
    EXPECT_TRUE(copy.image.pixels.empty());
}

// Neither reset nor a new size leaves an image behind: the old one no longer describes the
// texture, and keeping its storage would cost memory for nothing.
TEST(Texture, ResetAndSetSizeReleaseTheImage) {
    Texture t;
    t.appendLayer();
    generate(t);
    ASSERT_EQ(t.image.pixels.size(), 196608u);
    t.reset();
    EXPECT_EQ(t.layerCount(), 0);
    EXPECT_EQ(t.image.pixels.capacity(), 0u);

    generate(t);
    t.setSize(32, 256);
    EXPECT_EQ(t.image.byteCount(), 24576u);
    EXPECT_EQ(t.image.pixels.capacity(), 0u);
    generate(t);
    ASSERT_EQ(t.image.pixels.size(), 24576u);
    for (std::uint8_t b : t.image.pixels) ASSERT_EQ(b, 0);

    t.image.releasePixels();
    EXPECT_EQ(t.image.pixels.capacity(), 0u);
}

}  // namespace
}  // namespace kvl
