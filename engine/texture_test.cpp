#include "engine/texture.h"

#include <gtest/gtest.h>

#include <cstring>


namespace kvl {
namespace {

TEST(Layer, Defaults) {
    const Layer l;
    EXPECT_EQ(l.kind, LayerKind::SolidColor);
    EXPECT_EQ(l.blendMode, BlendMode::Add);
    EXPECT_EQ(l.intensity, 255);
    EXPECT_EQ(l.name[0], 0);
    EXPECT_EQ(l.text.textString[0], 0);
    EXPECT_EQ(l.cellNoise.cellSizeRed, 1);
    EXPECT_EQ(l.cellNoise.cellSizeGreen, 1);
    EXPECT_EQ(l.cellNoise.cellSizeBlue, 1);
    EXPECT_EQ(l.radialGlow.glowFalloff, 128);
    EXPECT_EQ(l.radialGlow.glowNumerator, 1);
    EXPECT_EQ(l.plasma.plasmaSineA, 16);
    EXPECT_EQ(l.plasma.plasmaSineB, 16);
    EXPECT_EQ(l.plasma.plasmaCosineA, 16);
    EXPECT_EQ(l.plasma.plasmaCosineB, 16);
    EXPECT_EQ(l.plasma.plasmaOffset, 1);
    EXPECT_EQ(l.plasma.plasmaPeriods, 1);
    EXPECT_EQ(l.cosineBands.bandsFrequencyA, 1);
    EXPECT_EQ(l.cosineBands.bandsFrequencyB, 1);
    EXPECT_EQ(l.text.textRed, 255);
    EXPECT_EQ(l.text.textGreen, 255);
    EXPECT_EQ(l.text.textBlue, 255);
    EXPECT_EQ(l.text.textHeight, 50);
    EXPECT_EQ(l.text.textLength, 0);
    for (std::int8_t w : l.convolution.convKernel) EXPECT_EQ(w, 1);
    EXPECT_EQ(l.convolution.convDivisor, 9);
    EXPECT_EQ(l.convolution.convBias, 0);
    EXPECT_EQ(l.solidColor, SolidColorParams({0, 0, 0}));
    EXPECT_EQ(l.valueNoise, ValueNoiseParams({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(l.radialGlow.glowRed + l.radialGlow.glowGreen + l.radialGlow.glowBlue +
                  l.radialGlow.glowInvert + l.radialGlow.glowReciprocal,
              0);
    EXPECT_EQ(l.xorPattern, XorPatternParams({0, 0, 0}));
    EXPECT_EQ(l.hashNoise, HashNoiseParams({0, 0, 0}));
}

// A text read from a file may hold a 0 byte before its stored length; a copy must keep every
// byte so the copy saves exactly what the original would.
TEST(Layer, AssignCopiesTheWholeTextAndSetDefaultsClearsIt) {
    Layer source;
    source.kind = LayerKind::Text;
    source.text.textLength = 6;
    std::memcpy(source.text.textString, "ab\0cd", 5);
    std::strcpy(source.name, "label");
    Layer copy;
    copy.assign(source);
    EXPECT_EQ(0, std::memcmp(copy.text.textString, source.text.textString, TextStringSize));
    EXPECT_STREQ(copy.name, "label");
    EXPECT_EQ(copy, source);
    copy.setDefaults();
    EXPECT_EQ(copy, Layer());
}

TEST(Texture, NewTextureIsResetState) {
    const Texture t;
    EXPECT_EQ(t.layerCount, 0);
    EXPECT_TRUE(t.layers.empty());
    EXPECT_EQ(t.image.width, 256);
    EXPECT_EQ(t.image.height, 256);
    EXPECT_EQ(t.image.bytesPerPixel, 3);
    EXPECT_EQ(t.image.pixelFormat, 0x1907u);
    EXPECT_EQ(t.image.id, 0);
    ASSERT_EQ(t.image.pixels.size(), 196608u);
    for (std::uint8_t b : t.image.pixels) ASSERT_EQ(b, 0);
}

TEST(Texture, AssignIsADeepCopy) {
    Texture source;
    source.setSize(512, 512);
    for (std::size_t k = 0; k < source.image.pixels.size(); ++k) {
        source.image.pixels[k] = static_cast<std::uint8_t>(k * 7);
    }
    source.appendLayer().solidColor.solidRed = 9;
    source.image.id = 4;

    Texture copy;
    copy.appendLayer();
    copy.appendLayer();
    copy.assign(source);
    EXPECT_EQ(copy.image.width, 512);
    EXPECT_EQ(copy.image.height, 512);
    EXPECT_EQ(copy.image.id, 4);
    EXPECT_EQ(copy.layerCount, 1);
    ASSERT_EQ(copy.image.pixels.size(), 786432u);
    EXPECT_EQ(copy.image.pixels, source.image.pixels);

    source.image.pixels[0] ^= 0xFF;
    source.layer(0).solidColor.solidRed = 10;
    EXPECT_NE(copy.image.pixels[0], source.image.pixels[0]);
    EXPECT_EQ(copy.layer(0).solidColor.solidRed, 9);

    Texture bare;
    bare.setSize(32, 64);
    bare.image.pixels[5] = 1;
    Texture fromBare(bare);
    EXPECT_EQ(fromBare.layerCount, 0);
    EXPECT_EQ(fromBare.image.width, 32);
    EXPECT_EQ(fromBare.image.height, 64);
    EXPECT_EQ(fromBare.image.pixels, bare.image.pixels);
}

TEST(Texture, SetSizeAfterResetGivesFreshStorage) {
    Texture t;
    t.appendLayer();
    t.image.pixels[0] = 3;
    t.reset();
    t.setSize(32, 256);
    EXPECT_EQ(t.layerCount, 0);
    ASSERT_EQ(t.image.pixels.size(), 24576u);
    for (std::uint8_t b : t.image.pixels) ASSERT_EQ(b, 0);
}

}  // namespace
}  // namespace kvl
