#pragma once
// Square-kernel convolution with wrap-around edges: the one routine behind every kernel filter.

#include <cstdint>

#include "engine/texture.h"

namespace kvl {

struct LineRun;

// Replaces channel c of every pixel (u, v) by
//     clamp(trunc(S_c * r + bias), 0, 255),  r = 1/divisor rounded to single precision,
// where S_c is the exact integer sum over kernel row i and column j (n x n weights, row-major,
// signed) of weight * channel c of pixel ((u + i - half) mod W, (v + j - half) mod H) of the
// image as it was before the call, half = n div 2. Row i thus weights line u + i - half and
// column j position v + j - half; the modulo is a true one, for any side.
//
// A divisor of 0 has no finite reciprocal: every channel becomes 0.
// Always 3 bytes per pixel; the image's bytesPerPixel is not consulted.
void convolve(const std::int8_t* kernel, std::uint8_t n, std::uint8_t divisor, std::uint8_t bias,
              ImageBuffer& image);
// The same, split by lines as the run allows; false when it was stopped part way.
bool convolve(const std::int8_t* kernel, std::uint8_t n, std::uint8_t divisor, std::uint8_t bias,
              ImageBuffer& image, const LineRun& run);

}  // namespace kvl
