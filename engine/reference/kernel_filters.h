#pragma once
// The plain convolution filters: the built-in kernels of engine/filters/kernel_filters.h and
// the layer's own 3x3 kernel, each through the plain convolve.

#include "engine/filters/kernel_filters.h"
#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl::reference {

// Convolves the image with the built-in kernel of the kind; other kinds leave it unchanged.
void applyKernelFilter(LayerKind kind, ImageBuffer& image);

// Convolves the image with the layer's own 3x3 kernel, divisor and bias.
void applyConvolution(const ConvolutionParams& block, ImageBuffer& image);

}  // namespace kvl::reference
