#include "engine/pipeline.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kvl {
namespace {

std::uint8_t blend(BlendMode m, int a, int b) {
    return blendByte(m, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
}

TEST(BlendByte, TableOfCases) {
    struct Case {
        BlendMode mode;
        int a, b, expected;
    } cases[] = {
        {BlendMode::Add, 200, 100, 255},           {BlendMode::Subtract, 100, 200, 0},
        {BlendMode::Average, 255, 254, 254},       {BlendMode::Multiply, 128, 128, 64},
        {BlendMode::Multiply, 255, 255, 254},      {BlendMode::Multiply, 3, 255, 2},
        {BlendMode::Minimum, 7, 200, 7},           {BlendMode::Maximum, 7, 200, 200},
        {BlendMode::QuadraticMean, 255, 0, 180},   {BlendMode::QuadraticMean, 255, 255, 255},
        {BlendMode::QuadraticMean, 3, 3, 2},       {BlendMode::And, 0xF0, 0x3C, 0x30},
        {BlendMode::Or, 0xF0, 0x3C, 0xFC},         {BlendMode::Xor, 0xF0, 0x3C, 0xCC},
        {static_cast<BlendMode>(10), 200, 100, 0}, {static_cast<BlendMode>(255), 1, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blend(c.mode, c.a, c.b), c.expected)
            << "mode " << static_cast<int>(c.mode) << " a " << c.a << " b " << c.b;
    }
}

// The double roundings of Multiply and QuadraticMean are part of the result: these counts
// differ from the exact rational formulas.
TEST(BlendByte, RoundingCountsOfMultiplyAndQuadraticMean) {
    int multiplyByFullBelow = 0, multiplyBelowExact = 0, meanBelowExact = 0;
    for (int a = 0; a < 256; ++a) {
        if (blend(BlendMode::Multiply, a, 255) == a - 1) ++multiplyByFullBelow;
        for (int b = 0; b < 256; ++b) {
            if (blend(BlendMode::Multiply, a, b) == a * b / 255 - 1) ++multiplyBelowExact;
            int exact = 0;
            while ((exact + 1) * (exact + 1) * 2 <= a * a + b * b) ++exact;
            if (blend(BlendMode::QuadraticMean, a, b) == exact - 1) ++meanBelowExact;
        }
    }
    EXPECT_EQ(multiplyByFullBelow, 191);
    EXPECT_EQ(multiplyBelowExact, 1135);
    EXPECT_EQ(meanBelowExact, 188);
}

TEST(ApplyIntensity, ScalesByIntegerDivision) {
    std::uint8_t bytes[6] = {255, 1, 0, 200, 128, 254};
    applyIntensity(1, 2, 128, bytes);
    const std::uint8_t expected[6] = {128, 0, 0, 100, 64, 127};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 6));
    applyIntensity(1, 2, 0, bytes);
    for (std::uint8_t b : bytes) EXPECT_EQ(b, 0);
}

Texture filledTexture(std::uint8_t value) {
    Texture t;
    t.setSize(32, 64);
    Layer& base = t.appendLayer();
    base.solidColor = {value, value, value};
    return t;
}

// A kind without an operation blends an all-zero layer image.
TEST(Generate, KindWithoutOperationBlendsZeros) {
    struct Case {
        int mode;
        int expected;
    } cases[] = {{0, 255}, {1, 255}, {2, 127}, {3, 0},   {4, 0},  {5, 255},
                 {6, 180}, {7, 0},   {8, 255}, {9, 255}, {10, 0}, {200, 0}};
    for (const Case& c : cases) {
        Texture t = filledTexture(255);
        Layer& empty = t.appendLayer();
        empty.kind = static_cast<LayerKind>(9 + c.mode % 91);  // any kind 9..99
        empty.blendMode = static_cast<BlendMode>(c.mode);
        generate(t);
        EXPECT_EQ(t.image.pixels.front(), c.expected) << "blend " << c.mode;
        EXPECT_EQ(t.image.pixels.back(), c.expected) << "blend " << c.mode;
    }
}

TEST(Generate, StartsBlackAndTakesAFromTheImageSoFar) {
    Texture t;
    generate(t);
    EXPECT_EQ(t.image.pixels.size(), 196608u);
    for (std::uint8_t b : t.image.pixels) ASSERT_EQ(b, 0);

    Texture s = filledTexture(90);
    Layer& white = s.appendLayer();
    white.solidColor = {255, 255, 255};
    white.blendMode = BlendMode::Subtract;
    generate(s);
    for (std::uint8_t b : s.image.pixels) ASSERT_EQ(b, 0);

    Texture d = filledTexture(90);
    d.appendLayer().blendMode = BlendMode::Subtract;  // a default layer: black
    generate(d);
    for (std::uint8_t b : d.image.pixels) ASSERT_EQ(b, 90);
}

TEST(Generate, RewritesEveryByteOfALargeTexture) {
    Texture t;
    t.setSize(512, 512);
    t.image.pixels.assign(t.image.byteCount(), 7);  // an earlier image
    Layer& l = t.appendLayer();
    l.solidColor = {1, 2, 3};
    l.intensity = 255;
    generate(t);
    ASSERT_EQ(t.image.pixels.size(), 786432u);
    for (std::size_t k = 0; k < t.image.pixels.size(); ++k) ASSERT_EQ(t.image.pixels[k], k % 3 + 1);
}

// Generation makes the pixel storage to the texture's size, from none or from an image of
// another size.
TEST(Generate, MakesPixelStorageOfTheTexturesSize) {
    struct Case {
        std::uint16_t width, height;
        std::size_t earlierBytes;  // what the texture held before
    } cases[] = {{32, 64, 0}, {512, 32, 0}, {64, 64, 196608}, {128, 256, 12}};
    for (const Case& c : cases) {
        Texture t = filledTexture(40);
        t.setSize(c.width, c.height);
        t.image.pixels.assign(c.earlierBytes, 99);
        generate(t);
        ASSERT_EQ(t.image.pixels.size(), std::size_t{3} * c.width * c.height) << c.width;
        for (std::uint8_t b : t.image.pixels) ASSERT_EQ(b, 40);
    }
}

}  // namespace
}  // namespace kvl
