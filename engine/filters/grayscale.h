#pragma once
// The Grayscale filter: every pixel becomes the integer mean of its three channels.

#include "engine/texture.h"

namespace kvl {

// g = (c0 + c1 + c2) div 3 in all three channels of every pixel, in place.
void applyGrayscale(ImageBuffer& image);

}  // namespace kvl
