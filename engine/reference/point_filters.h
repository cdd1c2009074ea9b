#pragma once
// The plain point filters: Levels, Invert, Threshold and Colorize, each pixel from its own bytes
// alone, every byte worked out afresh by the arithmetic of docs/format-16.md (no tables).

#include <cstdint>

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl::reference {

// The levelled byte: the midtone's rational curve between the output black and white.
std::uint8_t levelsByte(const LevelsParams& block, int x);
// Levels on every byte of the image, in place.
void applyLevels(const LevelsParams& block, ImageBuffer& image);

// 255 - x in every byte, in place.
void applyInvert(ImageBuffer& image);

// The thresholded byte: a hard step at the level, or a ramp as wide as the softness.
std::uint8_t thresholdByte(const ThresholdParams& block, int x);
// Threshold on every byte of the image, in place.
void applyThreshold(const ThresholdParams& block, ImageBuffer& image);

// The colour of pixel (r, g, b): its weighted brightness on the block's ramp.
void colorizePixel(const ColorizeParams& block, std::uint8_t* rgb);
// Colorize on every pixel of the image, in place.
void applyColorize(const ColorizeParams& block, ImageBuffer& image);

}  // namespace kvl::reference
