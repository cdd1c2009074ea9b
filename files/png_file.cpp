#include "files/png_file.h"

#include <png.h>

#include <cstring>

namespace kvl {

bool encodePreviewPng(const ImageBuffer& image, std::vector<std::uint8_t>& png) {
    const std::size_t width = image.width;
    const std::size_t height = image.height;
    const std::size_t rowBytes = 3 * width;
    if (width == 0 || height == 0 || image.pixels.size() < rowBytes * height) return false;

    png_image info;
    std::memset(&info, 0, sizeof info);
    info.version = PNG_IMAGE_VERSION;
    info.width = static_cast<png_uint_32>(width);
    info.height = static_cast<png_uint_32>(height);
    info.format = PNG_FORMAT_RGB;

    // One pass: compressing is most of the work, and asking for the size first would do it
    // twice. The bound is what the worst case of the compressor can take; the rest is given
    // back after.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(info);
    png.resize(size);
    // The picture's rows as previewRows gives them, read in place: a negative stride tells
    // the encoder that the first row in memory is the bottom one.
    const bool ok = png_image_write_to_memory(&info, png.data(), &size, 0, image.pixels.data(),
                                              -static_cast<png_int_32>(rowBytes), nullptr) != 0;
    png_image_free(&info);
    if (!ok) return false;
    png.resize(size);
    png.shrink_to_fit();
    return true;
}

}  // namespace kvl
