#pragma once
// The plain convolution filters: the built-in kernels, written out weight by weight as their
// definitions list them (row 0 first), and the layer's own 3x3 kernel, each through the plain
// convolve. The fast engine keeps its kernels in a table of its own, so that a wrong weight in
// either shows up in the differential tests.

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
