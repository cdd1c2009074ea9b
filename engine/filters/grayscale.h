#pragma once
// The Grayscale filter: every pixel becomes the integer mean of its three channels.

#include "engine/texture.h"

namespace kvl {

struct LineRun;

// g = (c0 + c1 + c2) div 3 in all three channels of every pixel, in place.
void applyGrayscale(ImageBuffer& image);
// The same, split by lines as the run allows; false when it was stopped part way.
bool applyGrayscale(ImageBuffer& image, const LineRun& run);

}  // namespace kvl
