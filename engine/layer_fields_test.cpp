#include "engine/layer_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/pipeline.h"
#include "engine/texture.h"

namespace kvl {
namespace {

struct Field {
    std::string name;
    int minimum;
    int maximum;
};

// The fields of a kind's block as the visitor names them, in its order, with the range of
// their widths.
std::vector<Field> visitedFields(LayerKind kind) {
    struct Collector {
        std::vector<Field> fields;
        bool field(const char* n, const std::uint8_t&) { return add(n, 0, 255); }
        bool word(const char* n, const std::uint16_t&) { return add(n, 0, 65535); }
        bool weights(const char* n, const std::int8_t (&)[9]) { return add(n, -128, 127); }
        bool add(const char* n, int lo, int hi) { return fields.push_back({n, lo, hi}), true; }
    };
    Layer layer;
    layer.kind = kind;
    Collector collector;
    visitBlockFields(std::as_const(layer), collector);
    return collector.fields;
}

// The values of the fields of the layer's own block, in order (a kernel as nine values).
std::vector<int> blockValues(const Layer& layer) {
    struct Collector {
        std::vector<int> values;
        bool field(const char*, const std::uint8_t& v) { return values.push_back(v), true; }
        bool word(const char*, const std::uint16_t& v) { return values.push_back(v), true; }
        bool weights(const char*, const std::int8_t (&kernel)[9]) {
            return values.insert(values.end(), kernel, kernel + 9), true;
        }
    } collector;
    visitBlockFields(layer, collector);
    return collector.values;
}

std::string replaced(std::string name, const char* channel) {
    return name.replace(name.find("Red"), 3, channel);
}

// Every field the visitor names has one meaning, in the same order, within its width, with
// a label and a tooltip; an enumeration names each of its values; seeds range over values that
// can be drawn; a triple's red is followed by its green and blue, which share its label.
TEST(FieldMeanings, DescribeEveryFieldOfEveryKind) {
    std::size_t described = 0;
    for (const LayerKindEntry& entry : LayerKinds) {
        SCOPED_TRACE(entry.name);
        const std::vector<Field> fields = visitedFields(entry.kind);
        const std::span<const FieldMeaning> meanings = blockFields(entry.kind);
        ASSERT_EQ(meanings.size(), fields.size());
        EXPECT_EQ(entry.hasBlock, !fields.empty());
        described += meanings.size();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const FieldMeaning& meaning = meanings[i];
            SCOPED_TRACE(fields[i].name);
            EXPECT_EQ(meaning.name, fields[i].name);
            EXPECT_EQ(fieldMeaning(fields[i].name), &meaning);
            EXPECT_GE(meaning.minimum, fields[i].minimum);
            EXPECT_LE(meaning.maximum, fields[i].maximum);
            EXPECT_LE(meaning.minimum, meaning.maximum);
            EXPECT_GE(meaning.start, fields[i].minimum);
            EXPECT_LE(meaning.start, fields[i].maximum);
            ASSERT_NE(meaning.label, nullptr);
            ASSERT_NE(meaning.tooltip, nullptr);
            EXPECT_GT(std::string(meaning.label).size(), 1u);
            EXPECT_GT(std::string(meaning.tooltip).size(), 20u);
            const bool named = meaning.role == FieldRole::Choice;
            EXPECT_EQ(meaning.valueNames.size(),
                      named ? std::size_t(meaning.maximum - meaning.minimum + 1) : 0u);
            if (meaning.seed) {
                EXPECT_EQ(meaning.role, FieldRole::Number);
                EXPECT_LT(meaning.minimum, meaning.maximum);
            }
            if (meaning.role == FieldRole::ColourRed) {
                EXPECT_TRUE(meaning.tripleFirst);
            }
            if (meaning.tripleFirst) {
                ASSERT_LT(i + 2, fields.size());
                EXPECT_EQ(fields[i + 1].name, replaced(meaning.name, "Green"));
                EXPECT_EQ(fields[i + 2].name, replaced(meaning.name, "Blue"));
                for (std::size_t c = 1; c <= 2; ++c) {
                    EXPECT_FALSE(meanings[i + c].tripleFirst);
                    EXPECT_EQ(meanings[i + c].role, FieldRole::Number);
                    EXPECT_STREQ(meanings[i + c].label, meaning.label);
                    EXPECT_EQ(meanings[i + c].seed, meaning.seed);
                    EXPECT_EQ(meanings[i + c].minimum, meaning.minimum);
                    EXPECT_EQ(meanings[i + c].maximum, meaning.maximum);
                }
            }
        }
    }
    EXPECT_EQ(described, std::size(FieldMeanings));
    const FieldMeaning* text = fieldMeaning("textString");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->role, FieldRole::Characters);
    EXPECT_EQ(text->maximum, TextStringSize - 2);  // textLength counts one more, in a byte
    EXPECT_EQ(fieldMeaning("noSuchField"), nullptr);
    EXPECT_EQ(fieldMeaning("cellSize"), nullptr);  // whole names only
}

// Every code has a label and a description exactly when the list names it.
TEST(LayerKinds, NamedKindsAreLabelledAndDescribed) {
    for (int code = 0; code < 256; ++code) {
        const auto kind = static_cast<LayerKind>(code);
        SCOPED_TRACE(code);
        EXPECT_EQ(layerKindLabel(kind) != nullptr, isNamedKind(kind));
        EXPECT_EQ(layerKindDescription(kind) != nullptr, isNamedKind(kind));
        if (!isNamedKind(kind)) continue;
        EXPECT_GT(std::string(layerKindLabel(kind)).size(), 2u);
        EXPECT_GT(std::string(layerKindDescription(kind)).size(), 20u);
        EXPECT_GT(layerKindEntry(kind)->cost, 0.0);
    }
}

// Every code of a blend mode has a label and a one-line description exactly when the list
// names it.
TEST(BlendModes, NamedModesAreLabelledAndDescribed) {
    for (int code = 0; code < 256; ++code) {
        const auto mode = static_cast<BlendMode>(code);
        SCOPED_TRACE(code);
        const bool named = blendModeEntry(mode) != nullptr;
        EXPECT_EQ(blendModeLabel(mode) != nullptr, named);
        EXPECT_EQ(blendModeDescription(mode) != nullptr, named);
        if (!named) continue;
        const std::string description = blendModeDescription(mode);
        EXPECT_GT(description.size(), 20u);
        EXPECT_EQ(description.find('\n'), std::string::npos);  // one line
    }
}

// A new layer holds the start values in its own block and the record's defaults elsewhere,
// and every new generator layer draws something on its own.
TEST(NewLayer, StartsEveryFieldAndShowsSomething) {
    for (const LayerKindEntry& entry : LayerKinds) {
        SCOPED_TRACE(entry.name);
        const Layer layer = newLayer(entry.kind);
        EXPECT_EQ(layer.kind, entry.kind);
        struct Checker {
            const FieldMeaning* meaning;
            bool field(const char*, const std::uint8_t& v) { return check(v); }
            bool word(const char*, const std::uint16_t& v) { return check(v); }
            bool weights(const char*, const std::int8_t (&kernel)[9]) {
                for (std::int8_t weight : kernel) EXPECT_EQ(weight, meaning->start);
                return ++meaning, true;
            }
            bool check(int value) {
                if (meaning->role != FieldRole::Derived) {
                    EXPECT_EQ(value, meaning->start);
                }
                return ++meaning, true;
            }
        } checker{blockFields(entry.kind).data()};
        visitBlockFields(layer, checker);

        // Every other block keeps the record's defaults.
        const Layer defaults;
        EXPECT_EQ(layer.intensity, defaults.intensity);
        EXPECT_EQ(layer.blendMode, defaults.blendMode);
        for (const LayerKindEntry& other : LayerKinds) {
            if (other.kind == entry.kind) continue;
            Layer started = layer, plain = defaults;
            started.kind = plain.kind = other.kind;
            EXPECT_EQ(blockValues(started), blockValues(plain)) << other.name;
        }
        if (isFilter(entry.kind)) continue;
        Texture texture;
        texture.setSize(32, 32);
        texture.appendLayer() = layer;
        generate(texture);
        EXPECT_TRUE(std::any_of(texture.image.pixels.begin(), texture.image.pixels.end(),
                                [](std::uint8_t byte) { return byte != 0; }));
    }
}

}  // namespace
}  // namespace kvl
