#pragma once
// The plain convolution filters: the built-in kernels, written out weight by weight as their
// definitions list them (row 0 first), and the layer's own 3x3 kernel, each through the plain
// convolve. The fast engine keeps its kernels in a table of its own, so that a wrong weight in
// either shows up in the differential tests.

#include <cstdint>

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl::reference {

// True for the kinds with a built-in kernel.
bool hasBuiltInKernel(LayerKind kind);

// A built-in kernel as its definition lists it: side x side weights, row 0 first.
struct KernelDefinition {
    int side = 0;
    int divisor = 0;
    int bias = 0;
    const std::int8_t* weights = nullptr;
};
// The kind's built-in kernel into `out`; false (and `out` untouched) for another kind.
bool kernelDefinition(LayerKind kind, KernelDefinition& out);

// Convolves the image with the built-in kernel of the kind; other kinds leave it unchanged.
void applyKernelFilter(LayerKind kind, ImageBuffer& image);

// Convolves the image with the layer's own 3x3 kernel, divisor and bias.
void applyConvolution(const ConvolutionParams& block, ImageBuffer& image);

}  // namespace kvl::reference
