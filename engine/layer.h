#pragma once
// The layer record: one step of a texture's stack. Every layer carries every parameter
// block; only the block of its own kind is read. The blocks are kept in record order
// (radial glow first) because the description codec copies them field by field.

#include <cstddef>
#include <cstdint>

namespace kvl {

// The kind byte. Any value 0..255 may occur: 0..99 are generators (9..99 produce an
// all-zero layer image), 100 and above are filters (those outside the table do nothing).
enum class LayerKind : std::uint8_t {
    SolidColor = 0,
    HashNoise = 1,
    ValueNoise = 2,
    CellNoise = 3,
    Plasma = 4,
    RadialGlow = 5,
    CosineBands = 6,
    Text = 7,
    XorPattern = 8,
    Grayscale = 100,       // 'd'
    Polar = 101,           // 'e'
    BlurDiamond = 102,     // 'f'
    MotionBlur = 103,      // 'g'
    DiagonalEdges = 104,   // 'h'
    EdgeDetect = 105,      // 'i'
    Sharpen = 106,         // 'j'
    SharpenWide = 107,     // 'k'
    ReverseSharpen = 108,  // 'l'
    Emboss = 109,          // 'm'
    EmbossWide = 110,      // 'n'
    Blur = 111,            // 'o'
    BlurWide = 112,        // 'p'
    Convolution = 150,
};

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

// Every named kind in code order, with its name: the one list that the generator, filter and
// name tables, the text form and the tests are built from. Codes not listed are valid too
// (see LayerKind).
struct LayerKindEntry {
    LayerKind kind;
    const char* name;
};
inline constexpr LayerKindEntry LayerKinds[] = {
    {LayerKind::SolidColor, "SolidColor"},
    {LayerKind::HashNoise, "HashNoise"},
    {LayerKind::ValueNoise, "ValueNoise"},
    {LayerKind::CellNoise, "CellNoise"},
    {LayerKind::Plasma, "Plasma"},
    {LayerKind::RadialGlow, "RadialGlow"},
    {LayerKind::CosineBands, "CosineBands"},
    {LayerKind::Text, "Text"},
    {LayerKind::XorPattern, "XorPattern"},
    {LayerKind::Grayscale, "Grayscale"},
    {LayerKind::Polar, "Polar"},
    {LayerKind::BlurDiamond, "BlurDiamond"},
    {LayerKind::MotionBlur, "MotionBlur"},
    {LayerKind::DiagonalEdges, "DiagonalEdges"},
    {LayerKind::EdgeDetect, "EdgeDetect"},
    {LayerKind::Sharpen, "Sharpen"},
    {LayerKind::SharpenWide, "SharpenWide"},
    {LayerKind::ReverseSharpen, "ReverseSharpen"},
    {LayerKind::Emboss, "Emboss"},
    {LayerKind::EmbossWide, "EmbossWide"},
    {LayerKind::Blur, "Blur"},
    {LayerKind::BlurWide, "BlurWide"},
    {LayerKind::Convolution, "Convolution"},
};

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

// True for a kind of the list (one with an operation, or a filter with an effect).
constexpr bool isNamedKind(LayerKind kind) {
    for (const LayerKindEntry& entry : LayerKinds) {
        if (entry.kind == kind) return true;
    }
    return false;
}

// The names of the kinds and blend modes of the lists, or nullptr for a code outside them.
constexpr const char* layerKindName(LayerKind kind) {
    for (const LayerKindEntry& entry : LayerKinds) {
        if (entry.kind == kind) return entry.name;
    }
    return nullptr;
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
