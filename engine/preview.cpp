#include "engine/preview.h"

#include <cstring>

namespace kvl {

std::vector<std::uint8_t> previewRows(const ImageBuffer& image) {
    const std::size_t width = image.width;
    const std::size_t height = image.height;
    const std::size_t rowBytes = 3 * width;
    if (width == 0 || height == 0 || image.pixels.size() < rowBytes * height) return {};
    std::vector<std::uint8_t> rows(rowBytes * height);
    for (std::size_t r = 0; r < height; ++r) {
        std::memcpy(&rows[r * rowBytes], &image.pixels[(height - 1 - r) * rowBytes], rowBytes);
    }
    return rows;
}

}  // namespace kvl
