#include "engine/reference/pipeline.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kvl::reference {
namespace {

// A 32 x 64 texture whose first layer fills it with one grey value.
Texture filledTexture(std::uint8_t value) {
    Texture t;
    t.setSize(32, 64);
    Layer& base = t.appendLayer();
    base.solidColor = {value, value, value};
    return t;
}

testing::AssertionResult allBytesAre(const Texture& t, int expected) {
    if (t.image.pixels.size() != t.image.byteCount()) {
        return testing::AssertionFailure() << t.image.pixels.size() << " bytes";
    }
    for (std::size_t k = 0; k < t.image.pixels.size(); ++k) {
        if (t.image.pixels[k] != expected) {
            return testing::AssertionFailure() << "byte " << k << " is " << int{t.image.pixels[k]};
        }
    }
    return testing::AssertionSuccess();
}

TEST(PlainGenerate, NoLayersIsBlack) {
    Texture t;
    t.image.pixels.assign(t.image.byteCount(), 9);  // an earlier image
    generate(t);
    EXPECT_EQ(t.image.pixels.size(), 196608u);
    EXPECT_TRUE(allBytesAre(t, 0));
}

// A kind without an operation blends an all-zero layer image, by every blend code.
TEST(PlainGenerate, KindWithoutOperationBlendsZeros) {
    struct Case {
        int mode, expected;
    } cases[] = {{0, 255}, {1, 255}, {2, 127}, {3, 0},   {4, 0},  {5, 255},
                 {6, 180}, {7, 0},   {8, 255}, {9, 255}, {10, 0}, {200, 0}};
    for (const Case& c : cases) {
        for (int kind : {13, 42, 99}) {
            Texture t = filledTexture(255);
            Layer& empty = t.appendLayer();
            empty.kind = static_cast<LayerKind>(kind);
            empty.blendMode = static_cast<BlendMode>(c.mode);
            generate(t);
            EXPECT_TRUE(allBytesAre(t, c.expected)) << "kind " << kind << ", blend " << c.mode;
        }
    }
}

TEST(PlainGenerate, IntensityScalesTheLayerBeforeTheBlend) {
    struct Case {
        int value, intensity, expected;
    } cases[] = {{255, 128, 128}, {1, 128, 0}, {200, 255, 200}, {200, 0, 0}};
    for (const Case& c : cases) {
        Texture t = filledTexture(static_cast<std::uint8_t>(c.value));
        t.layer(0).intensity = static_cast<std::uint8_t>(c.intensity);
        generate(t);
        EXPECT_TRUE(allBytesAre(t, c.expected)) << c.value << " at intensity " << c.intensity;
    }
}

// The blend takes a from the image so far and b from the layer.
TEST(PlainGenerate, SubtractTakesTheLayerFromTheImage) {
    Texture white = filledTexture(90);
    Layer& top = white.appendLayer();
    top.solidColor = {255, 255, 255};
    top.blendMode = BlendMode::Subtract;
    generate(white);
    EXPECT_TRUE(allBytesAre(white, 0));

    Texture black = filledTexture(90);
    black.appendLayer().blendMode = BlendMode::Subtract;
    generate(black);
    EXPECT_TRUE(allBytesAre(black, 90));
}

// A filter first works on black; kinds without an effect change nothing.
TEST(PlainGenerate, FilterOnBlack) {
    struct Case {
        int kind, expected;
    } cases[] = {{100, 0}, {101, 0}, {105, 0},  {109, 128}, {110, 128},
                 {111, 0}, {120, 0}, {150, 77}, {200, 0}};
    for (const Case& c : cases) {
        Texture t;
        t.setSize(32, 32);
        Layer& filter = t.appendLayer();
        filter.kind = static_cast<LayerKind>(c.kind);
        filter.convolution.convBias = 77;
        generate(t);
        EXPECT_TRUE(allBytesAre(t, c.expected)) << "kind " << c.kind;
    }
}

// Two filters in a row: the second sees the first's output (a Convolution that adds 100 to
// every byte of a uniform image, twice).
TEST(PlainGenerate, EachFilterSeesTheOneBefore) {
    Texture t = filledTexture(20);
    for (int i = 0; i < 2; ++i) {
        Layer& filter = t.appendLayer();
        filter.kind = LayerKind::Convolution;
        filter.convolution.convBias = 100;
    }
    generate(t);
    EXPECT_TRUE(allBytesAre(t, 220));
}

TEST(PlainGeneratorFor, EveryGeneratorOfTheListAndNoOtherCode) {
    for (int code = 0; code < 256; ++code) {
        const LayerKind kind = static_cast<LayerKind>(code);
        const bool named = layerKindEntry(kind) != nullptr;
        EXPECT_EQ(generatorFor(kind) != nullptr, named && !isFilter(kind)) << code;
    }
}

}  // namespace
}  // namespace kvl::reference
