#include "engine/layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/layer_fields.h"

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

// Sets every fixed field of the layer's own block to a value that differs from its default.
struct Scribble {
    std::uint8_t next = 0;
    bool field(const char*, std::uint8_t& b) {
        b = static_cast<std::uint8_t>(b + 1 + next++);
        return true;
    }
    bool word(const char*, std::uint16_t& w) {
        w = static_cast<std::uint16_t>(w + 0x101 + next++);
        return true;
    }
    bool weights(const char*, std::int8_t (&w)[9]) {
        for (std::int8_t& x : w) x = static_cast<std::int8_t>(-3 - next++);
        return true;
    }
};

// A copy keeps every block, the label and the whole text: a text read from a file may hold a
// 0 byte before its stored length, and the copy must save exactly what the original would.
TEST(Layer, EveryBlockSurvivesACopy) {
    Layer source;
    for (const LayerKindEntry& entry : LayerKinds) {
        source.kind = entry.kind;
        Scribble scribble;
        visitBlockFields(source, scribble);
    }
    source.kind = LayerKind::Text;
    source.blendMode = BlendMode::Xor;
    source.intensity = 7;
    std::memcpy(source.text.textString, "ab\0cd", 5);
    std::strcpy(source.name, "label");

    const Layer fresh;
    for (const LayerKindEntry& entry : LayerKinds) {
        Layer a = fresh, b = source;
        a.kind = b.kind = entry.kind;
        struct Bytes {
            std::vector<int> values;
            bool field(const char*, const std::uint8_t& x) { return values.push_back(x), true; }
            bool word(const char*, const std::uint16_t& x) { return values.push_back(x), true; }
            bool weights(const char*, const std::int8_t (&w)[9]) {
                for (std::int8_t x : w) values.push_back(x);
                return true;
            }
        } before, after;
        visitBlockFields(a, before);
        visitBlockFields(b, after);
        // Each block was really changed, so the comparisons below see every one of them.
        if (!before.values.empty()) {
            EXPECT_NE(before.values, after.values) << entry.name;
        }
    }

    const Layer constructed(source);
    Layer assigned;
    assigned = source;
    for (const Layer* copy : {&constructed, static_cast<const Layer*>(&assigned)}) {
        EXPECT_EQ(*copy, source);
        EXPECT_EQ(0, std::memcmp(copy->text.textString, source.text.textString, TextStringSize));
        EXPECT_STREQ(copy->name, "label");
    }
    assigned = Layer{};
    EXPECT_EQ(assigned, fresh);
}

}  // namespace
}  // namespace kvl
