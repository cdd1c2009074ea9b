#pragma once
// The plain Grayscale filter.

#include "engine/texture.h"

namespace kvl::reference {

// g = trunc((c0 + c1 + c2) * single(1/3)), which is (c0 + c1 + c2) div 3, in all three channels
// of every pixel, in place.
void applyGrayscale(ImageBuffer& image);

}  // namespace kvl::reference
