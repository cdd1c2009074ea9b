#pragma once
// The layer record: one step of a texture's stack. Every layer carries every parameter
// block; only the block of its own kind is read. The blocks are kept in record order
// (radial glow first) because the description codec copies them field by field.

#include <cstddef>
#include <cstdint>

namespace kvl {

// Every named kind in code order, one row each: the one list that the kind enum, the names,
// the labels and descriptions, the field lists (KVL_FIELDS_<name>, engine/layer_fields.h), the
// cost model and both engines' dispatch tables are built from. B rows carry a parameter block
// (the Layer member named), N rows none:
//   B(name, code, block, fast engine entry, cost, label, description)
//   N(name, code, fast engine entry, cost, label, description)
// The fast engine's entry is a generator's prepare function (engine/generators/) or a filter's
// apply function (engine/filters/filter.cpp). The cost is the nanoseconds per pixel of the
// kind's fixed work, measured as engine/batch.cpp says; the cost model adds there what depends
// on the parameters. The label is what a person reads in a menu, where it differs from the
// name by its spaces and case.
// clang-format off
#define KVL_LAYER_KINDS(B, N) \
    B(SolidColor, 0, solidColor, prepareSolidColor, 0.30, "Solid colour", "One colour over the whole layer: a tint, a brightness offset or a mask") \
    B(HashNoise, 1, hashNoise, prepareHashNoise, 0.35, "Hash noise", "A hashed value per pixel: small steps draw diagonal streaks, large steps noise") \
    B(ValueNoise, 2, valueNoise, prepareValueNoise, 0.30, "Value noise", "Smooth clouds of up to five octaves, each channel with its own octaves and seed") \
    B(CellNoise, 3, cellNoise, prepareCellNoise, 0.30, "Cell noise", "Cells around random points: dark at the points, bright at the borders between cells") \
    B(Plasma, 4, plasma, preparePlasma, 1.7, "Plasma", "Sine and cosine waves summed and folded into a ramp from a start to an end colour") \
    B(RadialGlow, 5, radialGlow, prepareRadialGlow, 3.2, "Radial glow", "A spot of colour in the centre that fades towards the edges, or rings of colour") \
    B(CosineBands, 6, cosineBands, prepareCosineBands, 1.0, "Cosine bands", "Two cosine waves of two colours, each across or along the lines") \
    B(Text, 7, text, prepareText, 3.4, "Text", "One line of text in one colour and typeface") \
    B(XorPattern, 8, xorPattern, prepareXorPattern, 0.43, "XOR pattern", "The XOR of the two pixel coordinates, XORed with a colour") \
    N(Grayscale, 100, grayscale, 1.2, "Greyscale", "Turns the picture so far grey: each pixel the mean of its three channels") \
    N(Polar, 101, polar, 1.9, "Polar", "Wraps the picture so far around its centre: lines become rays") \
    N(BlurDiamond, 102, builtInKernelFilter, 0.49, "Diamond blur", "Blurs the picture so far over a 5x5 diamond") \
    N(MotionBlur, 103, builtInKernelFilter, 0.49, "Motion blur", "Blurs the picture so far along the diagonal, over 9 pixels") \
    N(DiagonalEdges, 104, builtInKernelFilter, 0.49, "Diagonal edges", "Keeps the edges across the diagonal; flat areas turn black") \
    N(EdgeDetect, 105, builtInKernelFilter, 0.49, "Edge detect", "Keeps the edges of the picture so far; flat areas turn black") \
    N(Sharpen, 106, builtInKernelFilter, 0.49, "Sharpen", "Sharpens the picture so far over 3x3 pixels") \
    N(SharpenWide, 107, builtInKernelFilter, 0.49, "Wide sharpen", "Sharpens the picture so far over 5x5 pixels") \
    N(ReverseSharpen, 108, builtInKernelFilter, 0.49, "Reverse sharpen", "The neighbours minus seven times the pixel: flat areas stay, details invert") \
    N(Emboss, 109, builtInKernelFilter, 0.49, "Emboss", "Raises the picture so far in relief over 3x3 pixels, around grey 128") \
    N(EmbossWide, 110, builtInKernelFilter, 0.49, "Wide emboss", "Raises the picture so far in relief over 5x5 pixels, around grey 128") \
    N(Blur, 111, builtInKernelFilter, 0.49, "Blur", "Blurs the picture so far over 3x3 pixels") \
    N(BlurWide, 112, builtInKernelFilter, 0.49, "Wide blur", "Blurs the picture so far over 9x9 pixels") \
    B(Convolution, 150, convolution, convolution, 0.49, "Convolution", "Filters the picture so far with a 3x3 kernel, divisor and bias of your own")
// clang-format on

// The kind byte. Any value 0..255 may occur: 0..99 are generators (9..99 produce an
// all-zero layer image), 100 and above are filters (those outside the list do nothing).
#define KVL_KIND_ENUM_B(name, code, ...) name = code,
#define KVL_KIND_ENUM_N(name, code, ...) name = code,
enum class LayerKind : std::uint8_t { KVL_LAYER_KINDS(KVL_KIND_ENUM_B, KVL_KIND_ENUM_N) };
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
    KVL_LAYER_KINDS(KVL_KIND_ENTRY_B, KVL_KIND_ENTRY_N)};
#undef KVL_KIND_ENTRY_B
#undef KVL_KIND_ENTRY_N

// The blend modes in code order, with their names. Codes from the list's length on blend to 0.
struct BlendModeEntry {
    BlendMode mode;
    const char* name;
};
inline constexpr BlendModeEntry BlendModes[] = {
    {BlendMode::Add, "Add"},
    {BlendMode::Subtract, "Subtract"},
    {BlendMode::Average, "Average"},
    {BlendMode::Multiply, "Multiply"},
    {BlendMode::Minimum, "Minimum"},
    {BlendMode::Maximum, "Maximum"},
    {BlendMode::QuadraticMean, "QuadraticMean"},
    {BlendMode::And, "And"},
    {BlendMode::Or, "Or"},
    {BlendMode::Xor, "Xor"},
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

// The names of the kinds and blend modes of the lists, or nullptr for a code outside them.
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

constexpr const char* blendModeName(BlendMode mode) {
    for (const BlendModeEntry& entry : BlendModes) {
        if (entry.mode == mode) return entry.name;
    }
    return nullptr;
}

// The checks behind the engines' operation tables (entries with a `kind`), as static_asserts:
// a generator table indexed by kind code holds exactly the generators of the list, entry i
// being the one of code i; a filter table has an entry for every filter of the list.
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
    for (const LayerKindEntry& entry : LayerKinds) {
        if (!isFilter(entry.kind)) continue;
        bool found = false;
        for (const Entry& filter : table) found = found || filter.kind == entry.kind;
        if (!found) return false;
    }
    return true;
}

struct RadialGlowParams {
    std::uint8_t glowRed = 0;
    std::uint8_t glowGreen = 0;
    std::uint8_t glowBlue = 0;
    std::uint8_t glowInvert = 0;
    std::uint8_t glowReciprocal = 0;
    std::uint8_t glowFalloff = 128;
    std::uint8_t glowNumerator = 1;

    bool operator==(const RadialGlowParams&) const = default;
};

struct SolidColorParams {
    std::uint8_t solidRed = 0;
    std::uint8_t solidGreen = 0;
    std::uint8_t solidBlue = 0;

    bool operator==(const SolidColorParams&) const = default;
};

struct HashNoiseParams {
    std::uint8_t hashStepRed = 0;
    std::uint8_t hashStepGreen = 0;
    std::uint8_t hashStepBlue = 0;

    bool operator==(const HashNoiseParams&) const = default;
};

struct ValueNoiseParams {
    std::uint8_t noiseOctavesRed = 0;
    std::uint8_t noiseOctavesGreen = 0;
    std::uint8_t noiseOctavesBlue = 0;
    std::uint8_t noiseSeedRed = 0;
    std::uint8_t noiseSeedGreen = 0;
    std::uint8_t noiseSeedBlue = 0;

    bool operator==(const ValueNoiseParams&) const = default;
};

struct CellNoiseParams {
    std::uint8_t cellMetric = 0;
    std::uint8_t cellSizeRed = 1;
    std::uint8_t cellSizeGreen = 1;
    std::uint8_t cellSizeBlue = 1;
    std::uint8_t cellSeedRed = 0;
    std::uint8_t cellSeedGreen = 0;
    std::uint8_t cellSeedBlue = 0;

    bool operator==(const CellNoiseParams&) const = default;
};

struct PlasmaParams {
    std::uint16_t plasmaPhaseA = 0;
    std::uint16_t plasmaPhaseB = 0;
    std::uint16_t plasmaSineA = 16;
    std::uint16_t plasmaSineB = 16;
    std::uint16_t plasmaCosineA = 16;
    std::uint16_t plasmaCosineB = 16;
    std::uint16_t plasmaOffset = 1;
    std::uint8_t plasmaPeriods = 1;
    std::uint8_t plasmaStartRed = 0;
    std::uint8_t plasmaStartGreen = 0;
    std::uint8_t plasmaStartBlue = 0;
    std::uint8_t plasmaEndRed = 0;
    std::uint8_t plasmaEndGreen = 0;
    std::uint8_t plasmaEndBlue = 0;

    bool operator==(const PlasmaParams&) const = default;
};

struct CosineBandsParams {
    std::uint8_t bandsRedA = 0;
    std::uint8_t bandsGreenA = 0;
    std::uint8_t bandsBlueA = 0;
    std::uint8_t bandsRedB = 0;
    std::uint8_t bandsGreenB = 0;
    std::uint8_t bandsBlueB = 0;
    std::uint8_t bandsAlongB = 0;
    std::uint8_t bandsAlongA = 0;
    std::uint8_t bandsFrequencyA = 1;
    std::uint8_t bandsFrequencyB = 1;

    bool operator==(const CosineBandsParams&) const = default;
};

inline constexpr int TextStringSize = 256;

struct TextParams {
    std::uint8_t textRed = 255;
    std::uint8_t textGreen = 255;
    std::uint8_t textBlue = 255;
    std::uint8_t textX = 0;
    std::uint8_t textY = 0;
    std::uint8_t textFont = 0;
    std::uint8_t textHeight = 50;
    std::uint8_t textLength = 0;           // text length + 1, as the description stores it
    char textString[TextStringSize] = {};  // Windows-1252, NUL-terminated

    bool operator==(const TextParams&) const = default;
};

struct XorPatternParams {
    std::uint8_t xorRed = 0;
    std::uint8_t xorGreen = 0;
    std::uint8_t xorBlue = 0;

    bool operator==(const XorPatternParams&) const = default;
};

struct ConvolutionParams {
    std::int8_t convKernel[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};  // row-major 3x3
    std::uint8_t convDivisor = 9;
    std::uint8_t convBias = 0;

    bool operator==(const ConvolutionParams&) const = default;
};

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
