#pragma once
// The fixed fields of each kind's parameter block, in record order and by name: the one list
// that the description codec reads and writes by, that `kvl info` prints by and that the
// texture editor builds its forms from; and, beside it, what the values of some fields mean.

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/layer.h"

namespace kvl {

// Hands each fixed field of the layer's own block to the visitor, in record order:
//   v.field(name, std::uint8_t&)            a byte
//   v.word(name, std::uint16_t&)            a 16-bit field
//   v.weights(name, std::int8_t (&)[9])     the nine signed kernel weights
// (const references when the layer is const). Text layers end with textLength; their
// characters are not a fixed field. Kinds without a block visit nothing. Returns false as soon
// as the visitor does.
template <typename LayerT, typename Visitor>
bool visitBlockFields(LayerT& layer, Visitor& v) {
    switch (layer.kind) {
        case LayerKind::SolidColor: {
            auto& b = layer.solidColor;
            return v.field("solidRed", b.solidRed) && v.field("solidGreen", b.solidGreen) &&
                   v.field("solidBlue", b.solidBlue);
        }
        case LayerKind::HashNoise: {
            auto& b = layer.hashNoise;
            return v.field("hashStepRed", b.hashStepRed) &&
                   v.field("hashStepGreen", b.hashStepGreen) &&
                   v.field("hashStepBlue", b.hashStepBlue);
        }
        case LayerKind::ValueNoise: {
            auto& b = layer.valueNoise;
            return v.field("noiseOctavesRed", b.noiseOctavesRed) &&
                   v.field("noiseOctavesGreen", b.noiseOctavesGreen) &&
                   v.field("noiseOctavesBlue", b.noiseOctavesBlue) &&
                   v.field("noiseSeedRed", b.noiseSeedRed) &&
                   v.field("noiseSeedGreen", b.noiseSeedGreen) &&
                   v.field("noiseSeedBlue", b.noiseSeedBlue);
        }
        case LayerKind::CellNoise: {
            auto& b = layer.cellNoise;
            return v.field("cellMetric", b.cellMetric) && v.field("cellSizeRed", b.cellSizeRed) &&
                   v.field("cellSizeGreen", b.cellSizeGreen) &&
                   v.field("cellSizeBlue", b.cellSizeBlue) &&
                   v.field("cellSeedRed", b.cellSeedRed) &&
                   v.field("cellSeedGreen", b.cellSeedGreen) &&
                   v.field("cellSeedBlue", b.cellSeedBlue);
        }
        case LayerKind::Plasma: {
            auto& b = layer.plasma;
            return v.word("plasmaPhaseA", b.plasmaPhaseA) &&
                   v.word("plasmaPhaseB", b.plasmaPhaseB) && v.word("plasmaSineA", b.plasmaSineA) &&
                   v.word("plasmaSineB", b.plasmaSineB) &&
                   v.word("plasmaCosineA", b.plasmaCosineA) &&
                   v.word("plasmaCosineB", b.plasmaCosineB) &&
                   v.word("plasmaOffset", b.plasmaOffset) &&
                   v.field("plasmaPeriods", b.plasmaPeriods) &&
                   v.field("plasmaStartRed", b.plasmaStartRed) &&
                   v.field("plasmaStartGreen", b.plasmaStartGreen) &&
                   v.field("plasmaStartBlue", b.plasmaStartBlue) &&
                   v.field("plasmaEndRed", b.plasmaEndRed) &&
                   v.field("plasmaEndGreen", b.plasmaEndGreen) &&
                   v.field("plasmaEndBlue", b.plasmaEndBlue);
        }
        case LayerKind::RadialGlow: {
            auto& b = layer.radialGlow;
            return v.field("glowRed", b.glowRed) && v.field("glowGreen", b.glowGreen) &&
                   v.field("glowBlue", b.glowBlue) && v.field("glowInvert", b.glowInvert) &&
                   v.field("glowReciprocal", b.glowReciprocal) &&
                   v.field("glowFalloff", b.glowFalloff) &&
                   v.field("glowNumerator", b.glowNumerator);
        }
        case LayerKind::CosineBands: {
            auto& b = layer.cosineBands;
            return v.field("bandsRedA", b.bandsRedA) && v.field("bandsGreenA", b.bandsGreenA) &&
                   v.field("bandsBlueA", b.bandsBlueA) && v.field("bandsRedB", b.bandsRedB) &&
                   v.field("bandsGreenB", b.bandsGreenB) && v.field("bandsBlueB", b.bandsBlueB) &&
                   v.field("bandsAlongB", b.bandsAlongB) && v.field("bandsAlongA", b.bandsAlongA) &&
                   v.field("bandsFrequencyA", b.bandsFrequencyA) &&
                   v.field("bandsFrequencyB", b.bandsFrequencyB);
        }
        case LayerKind::Text: {
            auto& b = layer.text;
            return v.field("textRed", b.textRed) && v.field("textGreen", b.textGreen) &&
                   v.field("textBlue", b.textBlue) && v.field("textX", b.textX) &&
                   v.field("textY", b.textY) && v.field("textFont", b.textFont) &&
                   v.field("textHeight", b.textHeight) && v.field("textLength", b.textLength);
        }
        case LayerKind::XorPattern: {
            auto& b = layer.xorPattern;
            return v.field("xorRed", b.xorRed) && v.field("xorGreen", b.xorGreen) &&
                   v.field("xorBlue", b.xorBlue);
        }
        case LayerKind::Convolution: {
            auto& b = layer.convolution;
            return v.weights("convKernel", b.convKernel) && v.field("convDivisor", b.convDivisor) &&
                   v.field("convBias", b.convBias);
        }
        default:
            return true;  // kinds 9..99 and the other filters carry no block
    }
}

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
    const char* name;  // a name of the field list above
    FieldRole role;
    int minimum;
    int maximum;
    std::span<const char* const> valueNames = {};  // Choice: the names of minimum..maximum
};

inline constexpr const char* CellMetricNames[] = {"Euclidean", "Manhattan", "Chebyshev"};
inline constexpr const char* SwitchNames[] = {"Off", "On"};
inline constexpr const char* WaveDirectionNames[] = {"Across the lines", "Along the lines"};
inline constexpr const char* TextFontNames[] = {"Arial", "Verdana", "Courier"};

// The fields whose meaning differs from a plain number over their whole width. Values outside
// a range are not errors: octave counts above 5 act as 5, metrics 3..255 as Euclidean, switch
// values other than 1 as Off, fonts 3..255 as Arial; a cell size of 0 draws a black channel.
inline constexpr FieldMeaning FieldMeanings[] = {
    {"solidRed", FieldRole::ColourRed, 0, 255},
    {"noiseOctavesRed", FieldRole::Number, 0, 5},
    {"noiseOctavesGreen", FieldRole::Number, 0, 5},
    {"noiseOctavesBlue", FieldRole::Number, 0, 5},
    {"cellMetric", FieldRole::Choice, 0, 2, CellMetricNames},
    {"cellSizeRed", FieldRole::Number, 1, 255},
    {"cellSizeGreen", FieldRole::Number, 1, 255},
    {"cellSizeBlue", FieldRole::Number, 1, 255},
    {"plasmaStartRed", FieldRole::ColourRed, 0, 255},
    {"plasmaEndRed", FieldRole::ColourRed, 0, 255},
    {"glowRed", FieldRole::ColourRed, 0, 255},
    {"glowInvert", FieldRole::Choice, 0, 1, SwitchNames},
    {"glowReciprocal", FieldRole::Choice, 0, 1, SwitchNames},
    {"bandsRedA", FieldRole::ColourRed, 0, 255},
    {"bandsRedB", FieldRole::ColourRed, 0, 255},
    {"bandsAlongB", FieldRole::Choice, 0, 1, WaveDirectionNames},
    {"bandsAlongA", FieldRole::Choice, 0, 1, WaveDirectionNames},
    {"textRed", FieldRole::ColourRed, 0, 255},
    {"textFont", FieldRole::Choice, 0, 2, TextFontNames},
    {"textLength", FieldRole::Derived, 0, 255},
    {"xorRed", FieldRole::ColourRed, 0, 255},
};

// The meaning of a field of the list, or nullptr for a plain number over its whole width.
constexpr const FieldMeaning* fieldMeaning(std::string_view name) {
    for (const FieldMeaning& meaning : FieldMeanings) {
        if (name == meaning.name) return &meaning;
    }
    return nullptr;
}

}  // namespace kvl
