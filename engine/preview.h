#pragma once
// How an image is shown: the preview panes, the texture editor and PNG files all picture the
// stored bytes as `height` rows of `width` pixels, and the first stored row is the bottom row.

#include <cstdint>
#include <vector>

#include "engine/texture.h"

namespace kvl {

// The picture's 3 * width * height RGB bytes, top row first. Empty when the image has no
// pixels or holds fewer bytes than its size.
std::vector<std::uint8_t> previewRows(const ImageBuffer& image);

}  // namespace kvl
