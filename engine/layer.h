#pragma once
// The layer record: one step of a texture's stack. Every layer carries every parameter
// block; only the block of its own kind is read. The blocks are kept in record order
// (radial glow first) because the description codec copies them field by field.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "engine/kind_list.h"

namespace kvl {

// The kind byte. Any value 0..255 may occur: 0..99 are generators (9..99 produce an
// all-zero layer image), 100 and above are filters (those outside the list do nothing).
#define KVL_KIND_ENUM_B(name, code, ...) name = code,
#define KVL_KIND_ENUM_N(name, code, ...) name = code,
enum class LayerKind : std::uint8_t {
    KVL_LAYER_KINDS(KVL_KIND_ENUM_B, KVL_KIND_ENUM_N, KVL_KIND_ENUM_B)
};
#undef KVL_KIND_ENUM_B
#undef KVL_KIND_ENUM_N

// The blend byte of a generator layer. Codes 10..255 blend to 0.
enum class BlendMode : std::uint8_t {
    Add = 0,
    Subtract = 1,
    Average = 2,
    Multiply = 3,
    Minimum = 4,
    Maximum = 5,
    QuadraticMean = 6,
    And = 7,
    Or = 8,
    Xor = 9,
};

constexpr int kindCode(LayerKind kind) { return static_cast<int>(kind); }
inline constexpr int FirstFilterCode = 100;
constexpr bool isFilter(LayerKind kind) { return kindCode(kind) >= FirstFilterCode; }

// The list as a table, in code order. Codes not listed are valid too (see LayerKind).
struct LayerKindEntry {
    LayerKind kind;
    const char* name;
    const char* label;
    const char* description;
    double cost;
    bool hasBlock;
};
#define KVL_KIND_ENTRY_B(name, code, block, fast, cost, label, description) \
    {LayerKind::name, #name, label, description, cost, true},
#define KVL_KIND_ENTRY_N(name, code, fast, cost, label, description) \
    {LayerKind::name, #name, label, description, cost, false},
inline constexpr LayerKindEntry LayerKinds[] = {
    KVL_LAYER_KINDS(KVL_KIND_ENTRY_B, KVL_KIND_ENTRY_N, KVL_KIND_ENTRY_B)};
#undef KVL_KIND_ENTRY_B
#undef KVL_KIND_ENTRY_N

// The blend modes in code order, with their names and what each does. Codes from the list's
// length on blend to 0. In the descriptions "below" is a byte of the picture so far and "layer"
// the layer's byte after Intensity has scaled it.
struct BlendModeEntry {
    BlendMode mode;
    const char* name;         // as the JSON text form writes it
    const char* label;        // as a person reads it in the texture editor
    const char* description;  // one line: what the mode makes of the two bytes
};
inline constexpr BlendModeEntry BlendModes[] = {
    {BlendMode::Add, "Add", "Add", "Below plus layer: brightens; sums above 255 stay at 255"},
    {BlendMode::Subtract, "Subtract", "Subtract",
     "Below minus layer: darkens; differences below 0 stay at 0"},
    {BlendMode::Average, "Average", "Average", "The mean of below and layer: (below + layer) / 2"},
    {BlendMode::Multiply, "Multiply", "Multiply",
     "Below times layer / 255: a black layer gives black, a white one about keeps below"},
    {BlendMode::Minimum, "Minimum", "Minimum",
     "The smaller of below and layer, channel by channel: the darker wins"},
    {BlendMode::Maximum, "Maximum", "Maximum",
     "The larger of below and layer, channel by channel: the brighter wins"},
    {BlendMode::QuadraticMean, "QuadraticMean", "Quadratic mean",
     "The root of the mean of the squares of below and layer: leans to the brighter"},
    {BlendMode::And, "And", "AND", "The bits set in both below and layer (bitwise AND)"},
    {BlendMode::Or, "Or", "OR", "The bits set in below or layer (bitwise OR)"},
    {BlendMode::Xor, "Xor", "XOR", "The bits set in one of below and layer only (bitwise XOR)"},
};

// The list's row of a kind, or nullptr for a code outside the list.
constexpr const LayerKindEntry* layerKindEntry(LayerKind kind) {
    for (const LayerKindEntry& entry : LayerKinds) {
        if (entry.kind == kind) return &entry;
    }
    return nullptr;
}

// True for a kind of the list (one with an operation, or a filter with an effect).
constexpr bool isNamedKind(LayerKind kind) { return layerKindEntry(kind) != nullptr; }

// The name of a kind of the list, or nullptr for a code outside it.
constexpr const char* layerKindName(LayerKind kind) {
    const LayerKindEntry* entry = layerKindEntry(kind);
    return entry != nullptr ? entry->name : nullptr;
}

// A kind's label ("Solid colour", for menus and titles) and its one-line description, or
// nullptr for a code outside the list.
constexpr const char* layerKindLabel(LayerKind kind) {
    const LayerKindEntry* entry = layerKindEntry(kind);
    return entry != nullptr ? entry->label : nullptr;
}
constexpr const char* layerKindDescription(LayerKind kind) {
    const LayerKindEntry* entry = layerKindEntry(kind);
    return entry != nullptr ? entry->description : nullptr;
}

// The list's row of a blend mode, or nullptr for a code outside the list.
constexpr const BlendModeEntry* blendModeEntry(BlendMode mode) {
    for (const BlendModeEntry& entry : BlendModes) {
        if (entry.mode == mode) return &entry;
    }
    return nullptr;
}
// True for a blend mode of the list; a code outside it (any byte may be read) blends to 0.
// Switches over the modes have no default, so that a mode left out is a compiler error; they
// test this first.
constexpr bool isNamedBlendMode(BlendMode mode) {
    return static_cast<std::size_t>(mode) < std::size(BlendModes);
}
static_assert(
    [] {
        for (std::size_t i = 0; i < std::size(BlendModes); ++i) {
            if (static_cast<std::size_t>(BlendModes[i].mode) != i) return false;
        }
        return true;
    }(),
    "BlendModes lists every mode in code order, without gaps");

// A blend mode's name (the JSON text's) and label (the texture editor's), or nullptr for a code
// outside the list.
constexpr const char* blendModeName(BlendMode mode) {
    const BlendModeEntry* entry = blendModeEntry(mode);
    return entry != nullptr ? entry->name : nullptr;
}
constexpr const char* blendModeLabel(BlendMode mode) {
    const BlendModeEntry* entry = blendModeEntry(mode);
    return entry != nullptr ? entry->label : nullptr;
}
// A blend mode's one-line description, or nullptr for a code outside the list.
constexpr const char* blendModeDescription(BlendMode mode) {
    const BlendModeEntry* entry = blendModeEntry(mode);
    return entry != nullptr ? entry->description : nullptr;
}

// The checks behind the engines' operation tables (entries with a `kind`), as static_asserts:
// a generator table indexed by kind code holds exactly the generators of the list, entry i
// being the one of code i; a filter table has one entry for every filter of the list and no
// other.
template <typename Entry, std::size_t N>
constexpr bool generatorTableIsComplete(const Entry (&table)[N]) {
    std::size_t generators = 0;
    for (const LayerKindEntry& entry : LayerKinds) {
        if (isFilter(entry.kind)) continue;
        const int code = kindCode(entry.kind);
        if (static_cast<std::size_t>(code) >= N || table[code].kind != entry.kind) return false;
        ++generators;
    }
    return generators == N;
}
template <typename Entry, std::size_t N>
constexpr bool filterTableIsComplete(const Entry (&table)[N]) {
    std::size_t filters = 0;
    for (const LayerKindEntry& entry : LayerKinds) {
        if (!isFilter(entry.kind)) continue;
        bool found = false;
        for (const Entry& filter : table) found = found || filter.kind == entry.kind;
        if (!found) return false;
        ++filters;
    }
    return filters == N;
}

// The parameter blocks, their members from the field rows of engine/kind_list.h in record order,
// each at its initial value.
#define KVL_MEMBER(access, name, initial, ...) KVL_MEMBER_##access(name, initial)
#define KVL_MEMBER_field(name, initial) std::uint8_t name = initial;
#define KVL_MEMBER_word(name, initial) std::uint16_t name = initial;
#define KVL_MEMBER_weights(name, w) std::int8_t name[9] = {w, w, w, w, w, w, w, w, w};
#define KVL_MEMBER_chars(name, initial) char name[TextStringSize] = {};

inline constexpr int TextStringSize = 256;

#define KVL_BLOCK_STRUCT(kind, ...)                                                         \
    struct kind##Params {                                                                   \
        KVL_FIELDS_##kind(KVL_MEMBER) bool operator==(const kind##Params&) const = default; \
    };
#define KVL_NO_BLOCK(...)
KVL_LAYER_KINDS(KVL_BLOCK_STRUCT, KVL_NO_BLOCK, KVL_BLOCK_STRUCT)
#undef KVL_BLOCK_STRUCT
#undef KVL_NO_BLOCK
#undef KVL_MEMBER
#undef KVL_MEMBER_field
#undef KVL_MEMBER_word
#undef KVL_MEMBER_weights
#undef KVL_MEMBER_chars

inline constexpr int LayerNameSize = 32;

// Copies are plain member-wise copies: every block, and both texts whole (all their bytes), so a
// text that holds a 0 byte before its stored length is saved exactly as it was read.
struct Layer {
    Layer() = default;
    Layer(const Layer&) = default;
    Layer& operator=(const Layer&) = default;
    virtual ~Layer() = default;

    char name[LayerNameSize] = {};  // a label; stored in no file
    LayerKind kind = LayerKind::SolidColor;
    BlendMode blendMode = BlendMode::Add;
    std::uint8_t intensity = 255;
    RadialGlowParams radialGlow;
    SolidColorParams solidColor;
    HashNoiseParams hashNoise;
    ValueNoiseParams valueNoise;
    CellNoiseParams cellNoise;
    PlasmaParams plasma;
    CosineBandsParams cosineBands;
    TextParams text;
    XorPatternParams xorPattern;
    ConvolutionParams convolution;

    bool operator==(const Layer&) const = default;
};

}  // namespace kvl
