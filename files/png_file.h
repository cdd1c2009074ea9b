#pragma once
// PNG pictures of generated images, as the editor's preview shows them: what `kvl render`
// and the texture editor's Export PNG write.

#include <cstdint>
#include <vector>

#include "engine/texture.h"

namespace kvl {

// Encodes the image as an 8-bit RGB PNG `width` wide and `height` high whose bottom row is
// the first stored row (bytes 3 * (y * width + x), y = 0). False when encoding failed.
bool encodePreviewPng(const ImageBuffer& image, std::vector<std::uint8_t>& png);

}  // namespace kvl
