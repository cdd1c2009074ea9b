#pragma once
// PNG pictures of generated images, as the editor's preview shows them: what `kvl render`
// and the texture editor's Export PNG write.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/texture.h"

namespace kvl {

// Encodes the image as an 8-bit RGB PNG `width` wide and `height` high whose bottom row is
// the first stored row (bytes 3 * (y * width + x), y = 0). False when encoding failed.
bool encodePreviewPng(const ImageBuffer& image, std::vector<std::uint8_t>& png);

// The same bytes, made row by row with `keepGoing` asked between rows: false from it stops the
// encoding, which then returns false with `png` unspecified. For pictures large enough that
// their encoding must yield to a time limit (a contact sheet of a whole library).
bool encodePreviewPng(const ImageBuffer& image, std::vector<std::uint8_t>& png,
                      const std::function<bool()>& keepGoing);

// The cost model of encoding, on one core of the machine kind the generation costs were
// calibrated on (bench/estimate_bench measures both beside each other): compression does
// about the same work per pixel whatever the picture shows, and the pictures of the
// benchmark libraries take about 1.2 bytes per pixel.
inline constexpr double PngNanosecondsPerPixel = 250;
inline constexpr double PngBytesPerPixel = 1.2;

// The seconds encodePreviewPng is expected to take for a picture of that size, on one core.
inline double estimatePngSeconds(int width, int height) {
    return PngNanosecondsPerPixel * 1e-9 * width * height;
}

}  // namespace kvl
