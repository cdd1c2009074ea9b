#pragma once
// Small images for the filter tests.

#include <cstdint>

#include "engine/texture.h"

namespace kvl {

// A W x H image whose every byte is `value`.
inline ImageBuffer uniform(int width, int height, std::uint8_t value) {
    ImageBuffer image;
    image.width = static_cast<std::uint16_t>(width);
    image.height = static_cast<std::uint16_t>(height);
    image.pixels.assign(image.byteCount(), value);
    return image;
}

// Channel c of pixel (u, v).
inline std::uint8_t& channel(ImageBuffer& image, int u, int v, int c) {
    return image.pixels[3 * (static_cast<std::size_t>(u) * image.height + v) + c];
}

}  // namespace kvl
