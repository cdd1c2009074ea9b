#pragma once
// The fixed fields of each kind's parameter block, in record order and by name, with what each
// means: the one list that the description codec reads and writes by, that `kvl info` and the
// JSON text form print by, and that the texture editor builds its forms, labels and starting
// values from.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "engine/layer.h"

namespace kvl {

// What the values of a field mean, for the forms that edit them. Every field takes any value of
// its width (a description read from a file may hold any), but many have a narrower range in
// which a value means something of its own, and some are enumerations or colours.
enum class FieldRole : std::uint8_t {
    Number,     // a plain number
    Choice,     // an enumeration: the values minimum..maximum are named, in order
    ColourRed,  // the red of a colour; the next two fields of the list are its green and blue
    Derived,    // follows from other data (the text's stored length): never edited by itself
};

struct FieldMeaning {
    const char* name;  // the field's identifier, as files and the text form spell it
    FieldRole role;
    int minimum;
    int maximum;
    std::span<const char* const> valueNames;  // Choice: the names of minimum..maximum
    int start;            // its value in a new layer of its kind (newLayer); all nine weights
    bool seed;            // a seed: any value of minimum..maximum draws another variation
    bool tripleFirst;     // the red of a red/green/blue triple: the next two fields are its
                          // green and blue (colours, and per-channel sizes, seeds, steps...)
    const char* label;    // a word a person reads; the three fields of a triple share it
    const char* tooltip;  // one line: what the field does, and its range or unit
};

inline constexpr const char* CellMetricNames[] = {"Euclidean", "Manhattan", "Chebyshev"};
inline constexpr const char* SwitchNames[] = {"Off", "On"};
inline constexpr const char* WaveDirectionNames[] = {"Across the lines", "Along the lines"};
inline constexpr const char* TextFontNames[] = {"Arial", "Verdana", "Courier"};
inline constexpr std::span<const char* const> NoNames = {};

// The fields of each block, one row each, in record order:
//   F(access, name, role, minimum, maximum, value names, start, seed, tripleFirst, label, tooltip)
// where access is how the visitor hands the field over (field: a byte, word: 16 bits, weights:
// the nine signed kernel weights). Values outside a range are not errors: octave counts above 5
// act as 5, metrics 3..255 as Euclidean, switch values other than 1 as Off, fonts 3..255 as
// Arial; a cell size of 0 draws a black channel. Each block's list is KVL_FIELDS_<kind>.
// clang-format off
#define KVL_FIELDS_SolidColor(F) \
    F(field, solidRed, ColourRed, 0, 255, NoNames, 128, false, true, "Colour", "Red of the colour that fills the layer: 0..255") \
    F(field, solidGreen, Number, 0, 255, NoNames, 128, false, false, "Colour", "Green of the colour that fills the layer: 0..255") \
    F(field, solidBlue, Number, 0, 255, NoNames, 128, false, false, "Colour", "Blue of the colour that fills the layer: 0..255")
#define KVL_FIELDS_HashNoise(F) \
    F(field, hashStepRed, Number, 0, 255, NoNames, 0, false, true, "Step", "How far the red channel's hash moves from one pixel to the next along a line: 0 gives flat lines, small steps diagonal streaks, large ones noise") \
    F(field, hashStepGreen, Number, 0, 255, NoNames, 0, false, false, "Step", "How far the green channel's hash moves from one pixel to the next along a line: 0..255") \
    F(field, hashStepBlue, Number, 0, 255, NoNames, 0, false, false, "Step", "How far the blue channel's hash moves from one pixel to the next along a line: 0..255")
#define KVL_FIELDS_ValueNoise(F) \
    F(field, noiseOctavesRed, Number, 0, 5, NoNames, 5, false, true, "Octaves", "Number of ever finer layers of detail in the red channel: 0 (black) to 5") \
    F(field, noiseOctavesGreen, Number, 0, 5, NoNames, 5, false, false, "Octaves", "Number of ever finer layers of detail in the green channel: 0 (black) to 5") \
    F(field, noiseOctavesBlue, Number, 0, 5, NoNames, 5, false, false, "Octaves", "Number of ever finer layers of detail in the blue channel: 0 (black) to 5") \
    F(field, noiseSeedRed, Number, 0, 255, NoNames, 0, true, true, "Seed", "Picks another pattern of clouds for the red channel: 0..255") \
    F(field, noiseSeedGreen, Number, 0, 255, NoNames, 0, true, false, "Seed", "Picks another pattern of clouds for the green channel: 0..255") \
    F(field, noiseSeedBlue, Number, 0, 255, NoNames, 0, true, false, "Seed", "Picks another pattern of clouds for the blue channel: 0..255")
#define KVL_FIELDS_CellNoise(F) \
    F(field, cellMetric, Choice, 0, 2, CellMetricNames, 0, false, false, "Distance", "How distance to the cells' points is measured, for all three channels: round, diamond or square cells") \
    F(field, cellSizeRed, Number, 1, 255, NoNames, 32, false, true, "Cell size", "Side of the red channel's cells, in pixels: 1..255") \
    F(field, cellSizeGreen, Number, 1, 255, NoNames, 32, false, false, "Cell size", "Side of the green channel's cells, in pixels: 1..255") \
    F(field, cellSizeBlue, Number, 1, 255, NoNames, 32, false, false, "Cell size", "Side of the blue channel's cells, in pixels: 1..255") \
    F(field, cellSeedRed, Number, 0, 255, NoNames, 0, true, true, "Seed", "Picks other places for the red channel's points: 0..255") \
    F(field, cellSeedGreen, Number, 0, 255, NoNames, 0, true, false, "Seed", "Picks other places for the green channel's points: 0..255") \
    F(field, cellSeedBlue, Number, 0, 255, NoNames, 0, true, false, "Seed", "Picks other places for the blue channel's points: 0..255")
#define KVL_FIELDS_Plasma(F) \
    F(word, plasmaPhaseA, Number, 0, 65535, NoNames, 0, false, false, "Phase A", "Where the fast wave and the slow line wave start, in table steps (taken modulo the size): 0..65535") \
    F(word, plasmaPhaseB, Number, 0, 65535, NoNames, 0, false, false, "Phase B", "Where the slow wave and the fast line wave start, in table steps (taken modulo the size): 0..65535") \
    F(word, plasmaSineA, Number, 0, 65535, NoNames, 16, false, false, "Sine amplitude A", "Added to Sine amplitude B to give the height of the waves along the lines: 0..65535") \
    F(word, plasmaSineB, Number, 0, 65535, NoNames, 16, false, false, "Sine amplitude B", "Added to Sine amplitude A to give the height of the waves along the lines: 0..65535") \
    F(word, plasmaCosineA, Number, 0, 65535, NoNames, 16, false, false, "Cosine amplitude A", "Added to Cosine amplitude B to give the height of the waves across the lines: 0..65535") \
    F(word, plasmaCosineB, Number, 0, 65535, NoNames, 16, false, false, "Cosine amplitude B", "Added to Cosine amplitude A to give the height of the waves across the lines: 0..65535") \
    F(word, plasmaOffset, Number, 0, 65535, NoNames, 1, false, false, "Offset", "Added to every pixel's wave sum: shifts the bands of colour, 0..65535") \
    F(field, plasmaPeriods, Number, 0, 255, NoNames, 1, false, false, "Periods", "Number of wave periods across the width; 0 gives one flat colour: 0..255") \
    F(field, plasmaStartRed, ColourRed, 0, 255, NoNames, 0, false, true, "Start colour", "Red of the colour where the folded waves are lowest: 0..255") \
    F(field, plasmaStartGreen, Number, 0, 255, NoNames, 0, false, false, "Start colour", "Green of the colour where the folded waves are lowest: 0..255") \
    F(field, plasmaStartBlue, Number, 0, 255, NoNames, 0, false, false, "Start colour", "Blue of the colour where the folded waves are lowest: 0..255") \
    F(field, plasmaEndRed, ColourRed, 0, 255, NoNames, 255, false, true, "End colour", "Red of the colour where the folded waves are highest: 0..255") \
    F(field, plasmaEndGreen, Number, 0, 255, NoNames, 255, false, false, "End colour", "Green of the colour where the folded waves are highest: 0..255") \
    F(field, plasmaEndBlue, Number, 0, 255, NoNames, 255, false, false, "End colour", "Blue of the colour where the folded waves are highest: 0..255")
#define KVL_FIELDS_RadialGlow(F) \
    F(field, glowRed, ColourRed, 0, 255, NoNames, 255, false, true, "Colour", "Red of the glow at full strength, in the centre: 0..255") \
    F(field, glowGreen, Number, 0, 255, NoNames, 255, false, false, "Colour", "Green of the glow at full strength, in the centre: 0..255") \
    F(field, glowBlue, Number, 0, 255, NoNames, 255, false, false, "Colour", "Blue of the glow at full strength, in the centre: 0..255") \
    F(field, glowInvert, Choice, 0, 1, SwitchNames, 0, false, false, "Invert", "On: dark in the centre, bright towards the edges") \
    F(field, glowReciprocal, Choice, 0, 1, SwitchNames, 0, false, false, "Rings", "On: the strength becomes Numerator divided by it, which wraps into rings of colour") \
    F(field, glowFalloff, Number, 0, 255, NoNames, 128, false, false, "Falloff", "How fast the glow fades with distance; larger values make the spot smaller, 0 fills the layer: 0..255") \
    F(field, glowNumerator, Number, 0, 255, NoNames, 1, false, false, "Numerator", "With Rings on, divided by the strength: larger values give more rings, 0..255")
#define KVL_FIELDS_CosineBands(F) \
    F(field, bandsRedA, ColourRed, 0, 255, NoNames, 255, false, true, "Colour A", "Red of wave A's colour: 0..255") \
    F(field, bandsGreenA, Number, 0, 255, NoNames, 255, false, false, "Colour A", "Green of wave A's colour: 0..255") \
    F(field, bandsBlueA, Number, 0, 255, NoNames, 255, false, false, "Colour A", "Blue of wave A's colour: 0..255") \
    F(field, bandsRedB, ColourRed, 0, 255, NoNames, 0, false, true, "Colour B", "Red of wave B's colour: 0..255") \
    F(field, bandsGreenB, Number, 0, 255, NoNames, 0, false, false, "Colour B", "Green of wave B's colour: 0..255") \
    F(field, bandsBlueB, Number, 0, 255, NoNames, 0, false, false, "Colour B", "Blue of wave B's colour: 0..255") \
    F(field, bandsAlongB, Choice, 0, 1, WaveDirectionNames, 0, false, false, "Bands B", "Across the lines: wave B changes from line to line; along them: within each line") \
    F(field, bandsAlongA, Choice, 0, 1, WaveDirectionNames, 0, false, false, "Bands A", "Across the lines: wave A changes from line to line; along them: within each line") \
    F(field, bandsFrequencyA, Number, 0, 255, NoNames, 1, false, false, "Frequency A", "Periods of wave A per texture height; 0 hides colour A: 0..255") \
    F(field, bandsFrequencyB, Number, 0, 255, NoNames, 1, false, false, "Frequency B", "Periods of wave B per texture height; 0 shows colour B everywhere: 0..255")
#define KVL_FIELDS_Text(F) \
    F(field, textRed, ColourRed, 0, 255, NoNames, 255, false, true, "Colour", "Red of the text: 0..255") \
    F(field, textGreen, Number, 0, 255, NoNames, 255, false, false, "Colour", "Green of the text: 0..255") \
    F(field, textBlue, Number, 0, 255, NoNames, 255, false, false, "Colour", "Blue of the text: 0..255") \
    F(field, textX, Number, 0, 255, NoNames, 0, false, false, "Left", "Left edge of the text, in pixels from the picture's left edge: 0..255") \
    F(field, textY, Number, 0, 255, NoNames, 0, false, false, "Top", "Top of the text's character cells, in pixels from the picture's top edge: 0..255") \
    F(field, textFont, Choice, 0, 2, TextFontNames, 0, false, false, "Typeface", "The typeface the text is drawn in") \
    F(field, textHeight, Number, 0, 255, NoNames, 50, false, false, "Height", "Height of the character cells, in pixels; 0 gives the typeface's own height: 0..255") \
    F(field, textLength, Derived, 0, 255, NoNames, 0, false, false, "Length", "The text's length plus one, as a description stores it; follows the text")
#define KVL_FIELDS_XorPattern(F) \
    F(field, xorRed, ColourRed, 0, 255, NoNames, 0, false, true, "Colour", "Red XORed into the pattern: 0 keeps it grey, 0..255") \
    F(field, xorGreen, Number, 0, 255, NoNames, 0, false, false, "Colour", "Green XORed into the pattern: 0..255") \
    F(field, xorBlue, Number, 0, 255, NoNames, 0, false, false, "Colour", "Blue XORed into the pattern: 0..255")
#define KVL_FIELDS_Convolution(F) \
    F(weights, convKernel, Number, -128, 127, NoNames, 1, false, false, "Kernel", "The 3x3 weights, row by row: each neighbour's channel times its weight is summed, -128..127") \
    F(field, convDivisor, Number, 0, 255, NoNames, 9, false, false, "Divisor", "The weighted sum is divided by it; 0 makes the picture black: 0..255") \
    F(field, convBias, Number, 0, 255, NoNames, 0, false, false, "Bias", "Added after the division (128 centres an edge filter on grey): 0..255")
// clang-format on

#define KVL_IGNORE_KIND(...)

// Hands each fixed field of the layer's own block to the visitor, in record order:
//   v.field(name, std::uint8_t&)            a byte
//   v.word(name, std::uint16_t&)            a 16-bit field
//   v.weights(name, std::int8_t (&)[9])     the nine signed kernel weights
// (const references when the layer is const). Text layers end with textLength; their
// characters are not a fixed field. Kinds without a block visit nothing. Returns false as soon
// as the visitor does.
#define KVL_VISIT_FIELD(access, name, ...) &&v.access(#name, b.name)
#define KVL_VISIT_BLOCK(kind, code, block, ...)         \
    case LayerKind::kind: {                             \
        auto& b = layer.block;                          \
        return true KVL_FIELDS_##kind(KVL_VISIT_FIELD); \
    }
template <typename LayerT, typename Visitor>
bool visitBlockFields(LayerT& layer, Visitor& v) {
    switch (layer.kind) {
        KVL_LAYER_KINDS(KVL_VISIT_BLOCK, KVL_IGNORE_KIND)
        default:
            return true;  // kinds 9..99 and the other filters carry no block
    }
}
#undef KVL_VISIT_FIELD
#undef KVL_VISIT_BLOCK

// Every field of every block, block by block in the list's order of kinds.
#define KVL_FIELD_MEANING(access, name, role, minimum, maximum, names, start, seed, first, label, \
                          tooltip)                                                                \
    {#name, FieldRole::role, minimum, maximum, names, start, seed, first, label, tooltip},
#define KVL_BLOCK_MEANINGS(kind, ...) KVL_FIELDS_##kind(KVL_FIELD_MEANING)
inline constexpr FieldMeaning FieldMeanings[] = {
    KVL_LAYER_KINDS(KVL_BLOCK_MEANINGS, KVL_IGNORE_KIND)};
#undef KVL_FIELD_MEANING
#undef KVL_BLOCK_MEANINGS

// How many fields each kind's block has, in the list's order (0 for a kind without a block).
#define KVL_COUNT_FIELD(...) +1
#define KVL_BLOCK_SIZE_B(kind, ...) 0 KVL_FIELDS_##kind(KVL_COUNT_FIELD),
#define KVL_BLOCK_SIZE_N(...) 0,
inline constexpr std::size_t BlockSizes[] = {KVL_LAYER_KINDS(KVL_BLOCK_SIZE_B, KVL_BLOCK_SIZE_N)};
#undef KVL_COUNT_FIELD
#undef KVL_BLOCK_SIZE_B
#undef KVL_BLOCK_SIZE_N

// The meanings of the fields of a kind's block, in record order: empty for a kind without one.
constexpr std::span<const FieldMeaning> blockFields(LayerKind kind) {
    std::size_t first = 0;
    for (std::size_t i = 0; i < std::size(LayerKinds); ++i) {
        if (LayerKinds[i].kind == kind)
            return std::span(FieldMeanings).subspan(first, BlockSizes[i]);
        first += BlockSizes[i];
    }
    return {};
}

// The meaning of a field of the list (whole names only), or nullptr for a name not in it.
constexpr const FieldMeaning* fieldMeaning(std::string_view name) {
    for (const FieldMeaning& meaning : FieldMeanings) {
        if (name == meaning.name) return &meaning;
    }
    return nullptr;
}

// The fields of a layer outside its block, for the forms that edit them: a generator's blend
// and intensity, and a text layer's characters. Their names are those of the JSON text form.
inline constexpr FieldMeaning LayerFields[] = {
    {"blend", FieldRole::Choice, 0, 9, NoNames, 0, false, false, "Blend",
     "How the layer is combined with the picture below it"},
    {"intensity", FieldRole::Number, 0, 255, NoNames, 255, false, false, "Intensity",
     "How strongly the layer is applied: 0 (not at all) to 255 (fully)"},
    {"textString", FieldRole::Number, 0, 254, NoNames, 0, false, false, "Text",
     "The characters drawn, Western European (Windows-1252) only: up to 254"},
};

// The meaning of a field outside the block (blend, intensity, textString), or nullptr.
constexpr const FieldMeaning* layerFieldMeaning(std::string_view name) {
    for (const FieldMeaning& meaning : LayerFields) {
        if (name == meaning.name) return &meaning;
    }
    return nullptr;
}

// The text a new text layer draws.
inline constexpr char NewTextString[] = "Text";

// A layer of the kind as the texture editor's Add makes it and as the JSON text form fills
// the fields it is not given: the record's defaults, with every field of the kind's block at
// its start value (a start that shows something where the defaults draw black: noise octaves,
// cell sizes, colours, a text).
Layer newLayer(LayerKind kind);

}  // namespace kvl
