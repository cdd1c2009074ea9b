#pragma once
// The plain convolution filters: the built-in kernels, kept here in a form of their own (each
// weight as a rule of its row and column) so that the differential tests can catch a wrong
// weight in the fast engine's table, and the layer's own 3x3 kernel, each through the plain
// convolve.

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl::reference {

// True for the kinds with a built-in kernel.
bool hasBuiltInKernel(LayerKind kind);

// Convolves the image with the built-in kernel of the kind; other kinds leave it unchanged.
void applyKernelFilter(LayerKind kind, ImageBuffer& image);

// Convolves the image with the layer's own 3x3 kernel, divisor and bias.
void applyConvolution(const ConvolutionParams& block, ImageBuffer& image);

}  // namespace kvl::reference
