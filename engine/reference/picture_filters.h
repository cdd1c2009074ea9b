#pragma once
// The plain Transform, NormalMap and WrappedKernel filters. They work on the picture as it is
// shown: picture pixel (x, y), x from the left edge and y from the top edge, is the three bytes
// at offset 3 * ((H - 1 - y) * W + x), the picture being H rows of W pixels with the first
// stored row at the bottom. Each reads the image as it was before the call.

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl::reference {

// Result pixel (x, y) is source pixel (x4, y4): the shift taken back, then the repeat, the
// mirror and the turn, one integer step each.
void applyTransform(const TransformParams& block, ImageBuffer& image);

// Brightness 77 r + 150 g + 29 b as height, Sobel differences of wrapped neighbours (x right,
// y up), the normal (-s dx, -s dy, 65536) normalised in double and stored as 128 + 127 n
// rounded half up.
void applyNormalMap(const NormalMapParams& block, ImageBuffer& image);

// A built-in kernel (1..11: the kernel of filter 101 + value) or the own 3x3 kernel (any other
// value), applied as the base convolution but reading the picture's rows and columns with
// wrap-around at the picture's edges.
void applyWrappedKernel(const WrappedKernelParams& block, ImageBuffer& image);

}  // namespace kvl::reference
