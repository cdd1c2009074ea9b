#pragma once
// The filters that work on the picture as it is shown rather than on the storage lines:
// Transform, NormalMap and WrappedKernel. Picture pixel (x, y), x from the left edge and y from
// the top, is the three bytes at offset 3 * ((H - 1 - y) * W + x): H rows of W pixels, the
// first stored row at the bottom. Their reads wrap at the picture's edges, so a picture that
// tiles as shown still tiles after them (docs/format-16.md, sections 4.6 to 4.8).

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl {

struct LineRun;

// Turn, mirror, repeat, then shift by whole pixels; the starting values change nothing.
bool applyTransform(const TransformParams& block, ImageBuffer& image, const LineRun& run);
// Brightness as height, Sobel differences of wrapped neighbours, a normal per pixel.
bool applyNormalMap(const NormalMapParams& block, ImageBuffer& image, const LineRun& run);
// A built-in or the own kernel, wrapping at the picture's edges.
bool applyWrappedKernel(const WrappedKernelParams& block, ImageBuffer& image, const LineRun& run);

}  // namespace kvl
