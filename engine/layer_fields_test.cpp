#include "engine/layer_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvl {
namespace {

struct Field {
    std::string name;
    int minimum;
    int maximum;
};

// Every field of every kind's block, in list order, with the range of its width.
std::vector<std::vector<Field>> blocksOfEveryKind() {
    struct Collector {
        std::vector<Field> fields;
        bool field(const char* n, const std::uint8_t&) { return add(n, 0, 255); }
        bool word(const char* n, const std::uint16_t&) { return add(n, 0, 65535); }
        bool weights(const char* n, const std::int8_t (&)[9]) { return add(n, -128, 127); }
        bool add(const char* n, int lo, int hi) { return fields.push_back({n, lo, hi}), true; }
    };
    std::vector<std::vector<Field>> blocks;
    for (const LayerKindEntry& entry : LayerKinds) {
        Layer layer;
        layer.kind = entry.kind;
        Collector collector;
        visitBlockFields(std::as_const(layer), collector);
        blocks.push_back(collector.fields);
    }
    return blocks;
}

// The meanings name fields that exist, within their widths, with a name for every value of an
// enumeration and a green and a blue after every red.
TEST(FieldMeanings, DescribeFieldsOfTheListConsistently) {
    const std::vector<std::vector<Field>> blocks = blocksOfEveryKind();
    for (const FieldMeaning& meaning : FieldMeanings) {
        SCOPED_TRACE(meaning.name);
        int found = 0;
        for (const std::vector<Field>& block : blocks) {
            for (std::size_t i = 0; i < block.size(); ++i) {
                if (block[i].name != meaning.name) continue;
                ++found;
                EXPECT_GE(meaning.minimum, block[i].minimum);
                EXPECT_LE(meaning.maximum, block[i].maximum);
                EXPECT_LE(meaning.minimum, meaning.maximum);
                if (meaning.role == FieldRole::ColourRed) {
                    const std::string base = meaning.name;
                    const std::size_t red = base.find("Red");
                    ASSERT_NE(red, std::string::npos);
                    ASSERT_LT(i + 2, block.size());
                    EXPECT_EQ(block[i + 1].name, std::string(base).replace(red, 3, "Green"));
                    EXPECT_EQ(block[i + 2].name, std::string(base).replace(red, 3, "Blue"));
                }
            }
        }
        EXPECT_EQ(found, 1);
        const bool named = meaning.role == FieldRole::Choice;
        EXPECT_EQ(meaning.valueNames.size(),
                  named ? std::size_t(meaning.maximum - meaning.minimum + 1) : 0u);
        EXPECT_EQ(fieldMeaning(meaning.name), &meaning);
    }
    EXPECT_EQ(fieldMeaning("noSuchField"), nullptr);
    EXPECT_EQ(fieldMeaning("cellSize"), nullptr);  // whole names only
}

}  // namespace
}  // namespace kvl
