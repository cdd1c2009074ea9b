#include "files/png_file.h"

#include <png.h>

#include <cstring>

#include "engine/preview.h"

namespace kvl {

bool encodePreviewPng(const ImageBuffer& image, std::vector<std::uint8_t>& png) {
    const std::vector<std::uint8_t> rows = previewRows(image);
    if (rows.empty()) return false;
    const std::size_t width = image.width;
    const std::size_t height = image.height;
    const std::size_t rowBytes = 3 * width;

    png_image info;
    std::memset(&info, 0, sizeof info);
    info.version = PNG_IMAGE_VERSION;
    info.width = static_cast<png_uint_32>(width);
    info.height = static_cast<png_uint_32>(height);
    info.format = PNG_FORMAT_RGB;

    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&info, nullptr, &size, 0, rows.data(),
                                   static_cast<png_int_32>(rowBytes), nullptr)) {
        png_image_free(&info);
        return false;
    }
    png.resize(size);
    const bool ok = png_image_write_to_memory(&info, png.data(), &size, 0, rows.data(),
                                              static_cast<png_int_32>(rowBytes), nullptr) != 0;
    png_image_free(&info);
    if (!ok) return false;
    png.resize(size);
    return true;
}

}  // namespace kvl
