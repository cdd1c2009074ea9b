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
    Number,      // a plain number
    Choice,      // an enumeration: the values minimum..maximum are named, in order
    ColourRed,   // the red of a colour; the next two fields of the list are its green and blue
    Derived,     // follows from other data (the text's stored length): never edited by itself
    Characters,  // a text layer's characters (no fixed field): minimum..maximum of them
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
inline constexpr const char* TilingCellsDrawNames[] = {"Distance", "Borders", "Colour", "Grey"};
inline constexpr const char* SwitchNames[] = {"Off", "On"};
inline constexpr const char* WaveDirectionNames[] = {"Across the lines", "Along the lines"};
inline constexpr const char* TextFontNames[] = {"Arial", "Verdana", "Courier"};
inline constexpr const char* TransformTurnNames[] = {"None", "Quarter turn clockwise", "Half turn",
                                                     "Quarter turn anticlockwise"};
inline constexpr const char* TransformMirrorNames[] = {"None", "Left to right", "Top to bottom",
                                                       "Both"};
// The own kernel, then the built-in kernels in code order (Diamond blur 102 .. Wide blur 112).
inline constexpr const char* WrappedKernelNames[] = {
    "Own 3x3",      "Diamond blur",    "Motion blur", "Diagonal edges", "Edge detect", "Sharpen",
    "Wide sharpen", "Reverse sharpen", "Emboss",      "Wide emboss",    "Blur",        "Wide blur"};
inline constexpr const char* GradientShapeNames[] = {"Straight, rising up", "Straight, rising down",
                                                     "Rings"};
inline constexpr std::span<const char* const> NoNames = {};

#define KVL_IGNORE_KIND(...)

// Hands each fixed field of the layer's own block to the visitor, in record order:
//   v.field(name, std::uint8_t&)            a byte
//   v.word(name, std::uint16_t&)            a 16-bit field
//   v.weights(name, std::int8_t (&)[9])     the nine signed kernel weights
// (const references when the layer is const). Text layers end with textLength; their
// characters are not a fixed field. Kinds without a block visit nothing. Returns false as soon
// as the visitor does.
#define KVL_VISIT_FIELD(access, name, ...) KVL_VISIT_##access(name)
#define KVL_VISIT_field(name) &&v.field(#name, b.name)
#define KVL_VISIT_word(name) &&v.word(#name, b.name)
#define KVL_VISIT_weights(name) &&v.weights(#name, b.name)
#define KVL_VISIT_chars(name)
#define KVL_VISIT_BLOCK(kind, code, block, ...)         \
    case LayerKind::kind: {                             \
        auto& b = layer.block;                          \
        return true KVL_FIELDS_##kind(KVL_VISIT_FIELD); \
    }
#define KVL_VISIT_NO_BLOCK(kind, ...) \
    case LayerKind::kind:             \
        return true;
template <typename LayerT, typename Visitor>
bool visitBlockFields(LayerT& layer, Visitor& v) {
    if (!isNamedKind(layer.kind)) return true;  // kinds 9..99 and the other filters: no block
    switch (layer.kind) { KVL_LAYER_KINDS(KVL_VISIT_BLOCK, KVL_VISIT_NO_BLOCK, KVL_VISIT_BLOCK) }
    return true;
}
#undef KVL_VISIT_FIELD
#undef KVL_VISIT_field
#undef KVL_VISIT_word
#undef KVL_VISIT_weights
#undef KVL_VISIT_chars
#undef KVL_VISIT_BLOCK
#undef KVL_VISIT_NO_BLOCK

// Every field of every block, block by block in the list's order of kinds.
#define KVL_FIELD_MEANING(access, ...) KVL_MEANING_##access(__VA_ARGS__)
#define KVL_MEANING_field(name, initial, role, minimum, maximum, names, start, seed, first, label, \
                          tooltip)                                                                 \
    {#name, FieldRole::role, minimum, maximum, names, start, seed, first, label, tooltip},
#define KVL_MEANING_word KVL_MEANING_field
#define KVL_MEANING_weights KVL_MEANING_field
#define KVL_MEANING_chars(...)
#define KVL_BLOCK_MEANINGS(kind, ...) KVL_FIELDS_##kind(KVL_FIELD_MEANING)
inline constexpr FieldMeaning FieldMeanings[] = {
    KVL_LAYER_KINDS(KVL_BLOCK_MEANINGS, KVL_IGNORE_KIND, KVL_BLOCK_MEANINGS)};
#undef KVL_FIELD_MEANING
#undef KVL_BLOCK_MEANINGS

// The character fields (the text's string), which the visitor passes over.
#define KVL_FIELD_MEANING(access, ...) KVL_CHARS_##access(__VA_ARGS__)
#define KVL_CHARS_field(...)
#define KVL_CHARS_word(...)
#define KVL_CHARS_weights(...)
#define KVL_CHARS_chars KVL_MEANING_field
#define KVL_BLOCK_MEANINGS(kind, ...) KVL_FIELDS_##kind(KVL_FIELD_MEANING)
inline constexpr FieldMeaning CharacterFieldMeanings[] = {
    KVL_LAYER_KINDS(KVL_BLOCK_MEANINGS, KVL_IGNORE_KIND, KVL_BLOCK_MEANINGS)};
#undef KVL_CHARS_field
#undef KVL_CHARS_word
#undef KVL_CHARS_weights
#undef KVL_CHARS_chars
#undef KVL_FIELD_MEANING
#undef KVL_MEANING_field
#undef KVL_MEANING_word
#undef KVL_MEANING_weights
#undef KVL_MEANING_chars
#undef KVL_BLOCK_MEANINGS

// How many fields each kind's block has, in the list's order (0 for a kind without a block).
#define KVL_COUNT_FIELD(access, ...) KVL_COUNT_##access
#define KVL_COUNT_field +1
#define KVL_COUNT_word +1
#define KVL_COUNT_weights +1
#define KVL_COUNT_chars
#define KVL_BLOCK_SIZE_B(kind, ...) 0 KVL_FIELDS_##kind(KVL_COUNT_FIELD),
#define KVL_BLOCK_SIZE_N(...) 0,
inline constexpr std::size_t BlockSizes[] = {
    KVL_LAYER_KINDS(KVL_BLOCK_SIZE_B, KVL_BLOCK_SIZE_N, KVL_BLOCK_SIZE_B)};
#undef KVL_COUNT_FIELD
#undef KVL_COUNT_field
#undef KVL_COUNT_word
#undef KVL_COUNT_weights
#undef KVL_COUNT_chars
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

// The meaning of a field of the list (whole names only; textString too), or nullptr for a name
// not in it.
constexpr const FieldMeaning* fieldMeaning(std::string_view name) {
    for (const FieldMeaning& meaning : FieldMeanings) {
        if (name == meaning.name) return &meaning;
    }
    for (const FieldMeaning& meaning : CharacterFieldMeanings) {
        if (name == meaning.name) return &meaning;
    }
    return nullptr;
}

// A generator's two fields outside its block, for the forms that edit them. Their names are
// those of the JSON text form.
inline constexpr FieldMeaning LayerFields[] = {
    {"blend", FieldRole::Choice, 0, static_cast<int>(std::size(BlendModes)) - 1, NoNames, 0, false,
     false, "Blend", "How the layer is combined with the picture below it"},
    {"intensity", FieldRole::Number, 0, 255, NoNames, 255, false, false, "Intensity",
     "Scales the layer's own picture before it is blended: each byte times intensity / 255, "
     "so 255 keeps the picture as drawn and 0 makes it black; in Mix alone it is the layer's "
     "opacity instead. Black is not nothing: at 0, Add, Subtract, OR, XOR, Screen and "
     "Difference leave the picture below as it is, Average halves it, Multiply, Minimum and "
     "AND make it black, Maximum keeps it, Quadratic mean darkens it to about 71 % and "
     "Overlay blackens its darks"},
};

// The meaning of a generator's field outside the block (blend, intensity), or nullptr.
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
