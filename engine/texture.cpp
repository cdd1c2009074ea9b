#include "engine/texture.h"

#include "engine/pipeline.h"

namespace kvl {

void Texture::clearLayers() {
    layerCount = 0;
    image.pixels.clear();
    image.pixels.shrink_to_fit();
    layers.clear();
}

void Texture::reset() {
    clearLayers();
    image.width = 256;
    image.height = 256;
    image.id = 0;
    image.bytesPerPixel = 3;
    image.pixelFormat = PixelFormatRgb;
    image.pixels.assign(image.byteCount(), 0);
}

void Texture::setSize(std::uint16_t width, std::uint16_t height) {
    image.width = width;
    image.height = height;
    image.pixels.assign(image.byteCount(), 0);
}

void Texture::assign(const Texture& source) {
    if (this == &source) return;
    reset();
    layers.reserve(source.layers.size());
    for (const Layer& sourceLayer : source.layers) appendLayer().assign(sourceLayer);
    image.id = source.image.id;
    image.width = source.image.width;
    image.height = source.image.height;
    image.bytesPerPixel = source.image.bytesPerPixel;
    image.pixelFormat = source.image.pixelFormat;
    image.pixels = source.image.pixels;
    image.pixels.resize(image.byteCount(), 0);
}

Layer& Texture::appendLayer() {
    layers.emplace_back();
    layerCount = static_cast<std::int32_t>(layers.size());
    return layers.back();
}

void Texture::generate() { kvl::generate(*this); }

}  // namespace kvl
