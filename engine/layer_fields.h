#pragma once
// The fixed fields of each kind's parameter block, in record order and by name: the one list
// that the description codec reads and writes by, and that `kvl info` prints by.

#include <cstdint>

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

}  // namespace kvl
