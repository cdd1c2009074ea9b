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

}  // namespace kvl
