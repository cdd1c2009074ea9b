#include "engine/texture.h"

namespace kvl {

void Texture::reset() {
    layers.clear();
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

}  // namespace kvl
