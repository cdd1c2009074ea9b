#include "cli/layer_info.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/generators/text.h"
#include "engine/text/font_lookup.h"

namespace kvl {

namespace {

class Fields {
  public:
    Fields& add(const char* name, int value) {
        out_ << ' ' << name << '=' << value;
        return *this;
    }
    Fields& addText(const char* name, const std::string& value) {
        out_ << ' ' << name << '=' << value;
        return *this;
    }
    std::string str() const { return out_.str(); }

  private:
    std::ostringstream out_;
};

std::string parameters(const Layer& l) {
    Fields f;
    switch (l.kind) {
        case LayerKind::SolidColor:
            f.add("solidRed", l.solidColor.solidRed)
                .add("solidGreen", l.solidColor.solidGreen)
                .add("solidBlue", l.solidColor.solidBlue);
            break;
        case LayerKind::HashNoise:
            f.add("hashStepRed", l.hashNoise.hashStepRed)
                .add("hashStepGreen", l.hashNoise.hashStepGreen)
                .add("hashStepBlue", l.hashNoise.hashStepBlue);
            break;
        case LayerKind::ValueNoise: {
            const ValueNoiseParams& p = l.valueNoise;
            f.add("noiseOctavesRed", p.noiseOctavesRed)
                .add("noiseOctavesGreen", p.noiseOctavesGreen)
                .add("noiseOctavesBlue", p.noiseOctavesBlue)
                .add("noiseSeedRed", p.noiseSeedRed)
                .add("noiseSeedGreen", p.noiseSeedGreen)
                .add("noiseSeedBlue", p.noiseSeedBlue);
            break;
        }
        case LayerKind::CellNoise: {
            const CellNoiseParams& p = l.cellNoise;
            f.add("cellMetric", p.cellMetric)
                .add("cellSizeRed", p.cellSizeRed)
                .add("cellSizeGreen", p.cellSizeGreen)
                .add("cellSizeBlue", p.cellSizeBlue)
                .add("cellSeedRed", p.cellSeedRed)
                .add("cellSeedGreen", p.cellSeedGreen)
                .add("cellSeedBlue", p.cellSeedBlue);
            break;
        }
        case LayerKind::Plasma: {
            const PlasmaParams& p = l.plasma;
            f.add("plasmaPhaseA", p.plasmaPhaseA)
                .add("plasmaPhaseB", p.plasmaPhaseB)
                .add("plasmaSineA", p.plasmaSineA)
                .add("plasmaSineB", p.plasmaSineB)
                .add("plasmaCosineA", p.plasmaCosineA)
                .add("plasmaCosineB", p.plasmaCosineB)
                .add("plasmaOffset", p.plasmaOffset)
                .add("plasmaPeriods", p.plasmaPeriods)
                .add("plasmaStartRed", p.plasmaStartRed)
                .add("plasmaStartGreen", p.plasmaStartGreen)
                .add("plasmaStartBlue", p.plasmaStartBlue)
                .add("plasmaEndRed", p.plasmaEndRed)
                .add("plasmaEndGreen", p.plasmaEndGreen)
                .add("plasmaEndBlue", p.plasmaEndBlue);
            break;
        }
        case LayerKind::RadialGlow: {
            const RadialGlowParams& p = l.radialGlow;
            f.add("glowRed", p.glowRed)
                .add("glowGreen", p.glowGreen)
                .add("glowBlue", p.glowBlue)
                .add("glowInvert", p.glowInvert)
                .add("glowReciprocal", p.glowReciprocal)
                .add("glowFalloff", p.glowFalloff)
                .add("glowNumerator", p.glowNumerator);
            break;
        }
        case LayerKind::CosineBands: {
            const CosineBandsParams& p = l.cosineBands;
            f.add("bandsRedA", p.bandsRedA)
                .add("bandsGreenA", p.bandsGreenA)
                .add("bandsBlueA", p.bandsBlueA)
                .add("bandsRedB", p.bandsRedB)
                .add("bandsGreenB", p.bandsGreenB)
                .add("bandsBlueB", p.bandsBlueB)
                .add("bandsAlongB", p.bandsAlongB)
                .add("bandsAlongA", p.bandsAlongA)
                .add("bandsFrequencyA", p.bandsFrequencyA)
                .add("bandsFrequencyB", p.bandsFrequencyB);
            break;
        }
        case LayerKind::Text: {
            const TextParams& p = l.text;
            const std::string face = textTypeface(p.textFont);
            const std::string file = resolveFontFile(face);
            f.add("textRed", p.textRed)
                .add("textGreen", p.textGreen)
                .add("textBlue", p.textBlue)
                .add("textX", p.textX)
                .add("textY", p.textY)
                .add("textFont", p.textFont)
                .add("textHeight", p.textHeight)
                .add("textLength", p.textLength)
                .addText("textString",
                         quotedBytes(p.textString, strnlen(p.textString, TextStringSize)))
                .addText("typeface", quotedBytes(face.data(), face.size()))
                .addText("fontFile", file.empty() ? std::string("(none found)")
                                                  : quotedBytes(file.data(), file.size()));
            break;
        }
        case LayerKind::XorPattern:
            f.add("xorRed", l.xorPattern.xorRed)
                .add("xorGreen", l.xorPattern.xorGreen)
                .add("xorBlue", l.xorPattern.xorBlue);
            break;
        case LayerKind::Convolution: {
            std::string kernel = "[";
            for (int i = 0; i < 9; ++i) {
                if (i) kernel += ',';
                kernel += std::to_string(l.convolution.convKernel[i]);
            }
            kernel += ']';
            f.addText("convKernel", kernel)
                .add("convDivisor", l.convolution.convDivisor)
                .add("convBias", l.convolution.convBias);
            break;
        }
        default:
            break;
    }
    return f.str();
}

}  // namespace

std::string quotedBytes(const char* bytes, std::size_t count) {
    std::string out = "\"";
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + '"';
}

std::string describeLayer(const Layer& layer) {
    std::ostringstream out;
    if (const char* name = layerKindName(layer.kind)) {
        out << name;
    } else {
        out << "kind " << kindCode(layer.kind);
    }
    if (!isFilter(layer.kind)) {
        out << ", blend ";
        if (const char* blend = blendModeName(layer.blendMode)) {
            out << blend;
        } else {
            out << static_cast<int>(layer.blendMode);
        }
        out << ", intensity " << static_cast<int>(layer.intensity);
    }
    const std::string params = parameters(layer);
    if (!params.empty()) out << ':' << params;
    return out.str();
}

}  // namespace kvl
