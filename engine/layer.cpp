#include "engine/layer.h"

#include <cstring>

namespace kvl {

void Layer::setDefaults() {
    std::memset(name, 0, sizeof name);
    kind = LayerKind::SolidColor;
    blendMode = BlendMode::Add;
    intensity = 255;
    radialGlow = RadialGlowParams{};
    solidColor = SolidColorParams{};
    hashNoise = HashNoiseParams{};
    valueNoise = ValueNoiseParams{};
    cellNoise = CellNoiseParams{};
    plasma = PlasmaParams{};
    cosineBands = CosineBandsParams{};
    text = TextParams{};
    xorPattern = XorPatternParams{};
    convolution = ConvolutionParams{};
}

void Layer::assign(const Layer& source) {
    if (this == &source) return;
    std::memcpy(name, source.name, sizeof name);
    kind = source.kind;
    blendMode = source.blendMode;
    intensity = source.intensity;
    radialGlow = source.radialGlow;
    solidColor = source.solidColor;
    hashNoise = source.hashNoise;
    valueNoise = source.valueNoise;
    cellNoise = source.cellNoise;
    plasma = source.plasma;
    cosineBands = source.cosineBands;
    text = source.text;  // the whole 256-byte string, not just up to its first 0
    xorPattern = source.xorPattern;
    convolution = source.convolution;
}

const char* layerKindName(LayerKind kind) {
    switch (kind) {
        case LayerKind::SolidColor:
            return "SolidColor";
        case LayerKind::HashNoise:
            return "HashNoise";
        case LayerKind::ValueNoise:
            return "ValueNoise";
        case LayerKind::CellNoise:
            return "CellNoise";
        case LayerKind::Plasma:
            return "Plasma";
        case LayerKind::RadialGlow:
            return "RadialGlow";
        case LayerKind::CosineBands:
            return "CosineBands";
        case LayerKind::Text:
            return "Text";
        case LayerKind::XorPattern:
            return "XorPattern";
        case LayerKind::Grayscale:
            return "Grayscale";
        case LayerKind::Polar:
            return "Polar";
        case LayerKind::BlurDiamond:
            return "BlurDiamond";
        case LayerKind::MotionBlur:
            return "MotionBlur";
        case LayerKind::DiagonalEdges:
            return "DiagonalEdges";
        case LayerKind::EdgeDetect:
            return "EdgeDetect";
        case LayerKind::Sharpen:
            return "Sharpen";
        case LayerKind::SharpenWide:
            return "SharpenWide";
        case LayerKind::ReverseSharpen:
            return "ReverseSharpen";
        case LayerKind::Emboss:
            return "Emboss";
        case LayerKind::EmbossWide:
            return "EmbossWide";
        case LayerKind::Blur:
            return "Blur";
        case LayerKind::BlurWide:
            return "BlurWide";
        case LayerKind::Convolution:
            return "Convolution";
    }
    return nullptr;
}

const char* blendModeName(BlendMode mode) {
    switch (mode) {
        case BlendMode::Add:
            return "Add";
        case BlendMode::Subtract:
            return "Subtract";
        case BlendMode::Average:
            return "Average";
        case BlendMode::Multiply:
            return "Multiply";
        case BlendMode::Minimum:
            return "Minimum";
        case BlendMode::Maximum:
            return "Maximum";
        case BlendMode::QuadraticMean:
            return "QuadraticMean";
        case BlendMode::And:
            return "And";
        case BlendMode::Or:
            return "Or";
        case BlendMode::Xor:
            return "Xor";
    }
    return nullptr;
}

}  // namespace kvl
