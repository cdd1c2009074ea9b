#include "files/png_file.h"

#include <png.h>

#include <csetjmp>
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

namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

// libpng reports an error by a long jump back to the encoder; a warning is of no use here.
[[noreturn]] void jumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

}  // namespace

bool encodePreviewPng(const ImageBuffer& image, std::vector<std::uint8_t>& png,
                      const std::function<bool()>& keepGoing) {
    const std::size_t width = image.width;
    const std::size_t height = image.height;
    const std::size_t rowBytes = 3 * width;
    if (width == 0 || height == 0 || image.pixels.size() < rowBytes * height) return false;
    png_structp writer =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, ignoreWarning);
    if (writer == nullptr) return false;
    png_infop info = png_create_info_struct(writer);
    std::vector<std::uint8_t> out;
    // Only plain data lives across the jump: the rows are counted in a volatile.
    volatile bool completed = false;
    if (info != nullptr && setjmp(png_jmpbuf(writer)) == 0) {
        png_set_write_fn(writer, &out, appendToVector, noFlush);
        // What the one-call encoder above writes for an 8-bit RGB image: the header, the sRGB
        // chunk, the rows with the default filters and compression.
        png_set_IHDR(writer, info, static_cast<png_uint_32>(width),
                     static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_set_sRGB(writer, info, PNG_sRGB_INTENT_PERCEPTUAL);
        png_write_info(writer, info);
        bool going = true;
        // The bottom row, the first one stored, comes first.
        for (std::size_t y = height; going && y > 0; --y) {
            png_write_row(writer, image.pixels.data() + (y - 1) * rowBytes);
            going = (y % 16) != 0 || keepGoing();
        }
        if (going) {
            png_write_end(writer, info);
            completed = true;
        }
    }
    png_destroy_write_struct(&writer, info != nullptr ? &info : nullptr);
    if (!completed) return false;
    png.swap(out);
    return true;
}

}  // namespace kvl
