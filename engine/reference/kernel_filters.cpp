#include "engine/reference/kernel_filters.h"

#include "engine/reference/convolve.h"

namespace kvl::reference {

void applyKernelFilter(LayerKind kind, ImageBuffer& image) {
    if (const KernelFilter* filter = builtInKernel(kind)) {
        reference::convolve(filter->weights.data(), filter->side, filter->divisor, filter->bias,
                            image);
    }
}

void applyConvolution(const ConvolutionParams& block, ImageBuffer& image) {
    reference::convolve(block.convKernel, 3, block.convDivisor, block.convBias, image);
}

}  // namespace kvl::reference
