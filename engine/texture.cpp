#include "engine/texture.h"

namespace kvl {

void Texture::reset() {
    layers.clear();
    baseCodes = false;
    image = ImageBuffer{};
}

void Texture::setSize(std::uint16_t width, std::uint16_t height) {
    image.width = width;
    image.height = height;
    image.releasePixels();
}

Layer& Texture::appendLayer() {
    layers.emplace_back();
    return layers.back();
}

Layer layerInVersion16(const Layer& layer) {
    Layer moved = layer;
    if (isExtendedKind(layer.kind)) {
        moved.kind = isFilter(layer.kind) ? UnassignedFilterKind : UnassignedGeneratorKind;
    }
    if (!isFilter(moved.kind) && isExtendedBlendMode(layer.blendMode)) {
        moved.blendMode = UnassignedBlendMode;
    }
    return moved;
}

std::vector<Layer> layersInVersion16(const Texture& texture) {
    if (!texture.baseCodes) return texture.layers;
    std::vector<Layer> moved;
    moved.reserve(texture.layers.size());
    for (const Layer& layer : texture.layers) moved.push_back(layerInVersion16(layer));
    return moved;
}

void moveIntoVersion16(Texture& texture) {
    if (!texture.baseCodes) return;
    for (Layer& layer : texture.layers) layer = layerInVersion16(layer);
    texture.baseCodes = false;
}

std::uint8_t versionNeeded(const Texture& texture) {
    return layersNeeding16(texture).empty() ? BaseFormatVersion : ExtendedFormatVersion;
}

std::vector<int> layersNeeding16(const Texture& texture) {
    std::vector<int> positions;
    if (texture.baseCodes) return positions;
    for (int i = 0; i < texture.layerCount(); ++i) {
        if (usesExtendedCode(texture.layer(i))) positions.push_back(i);
    }
    return positions;
}

}  // namespace kvl
