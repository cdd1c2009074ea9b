#include "engine/reference/kernel_filters.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "engine/reference/convolve.h"

namespace kvl::reference {

namespace {

// Kernel row i weights line u + i - half, column j position v + j - half.
constexpr std::int8_t kBlurDiamond[] = {
    0, 0, 1, 0, 0,  //
    0, 1, 1, 1, 0,  //
    1, 1, 1, 1, 1,  //
    0, 1, 1, 1, 0,  //
    0, 0, 1, 0, 0,  //
};
// 1 on the main diagonal.
constexpr std::int8_t kMotionBlur[] = {
    1, 0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 1, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 1, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 1, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 1, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 1, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 1, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 1, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0, 1,  //
};
// -1, -2, 6, -2, -1 on the main diagonal.
constexpr std::int8_t kDiagonalEdges[] = {
    -1, 0,  0, 0,  0,   //
    0,  -2, 0, 0,  0,   //
    0,  0,  6, 0,  0,   //
    0,  0,  0, -2, 0,   //
    0,  0,  0, 0,  -1,  //
};
constexpr std::int8_t kEdgeDetect[] = {
    -1, -1, -1,  //
    -1, 8,  -1,  //
    -1, -1, -1,  //
};
constexpr std::int8_t kSharpen[] = {
    -1, -1, -1,  //
    -1, 9,  -1,  //
    -1, -1, -1,  //
};
constexpr std::int8_t kSharpenWide[] = {
    -1, -1, -1, -1, -1,  //
    -1, 2,  2,  2,  -1,  //
    -1, 2,  8,  2,  -1,  //
    -1, 2,  2,  2,  -1,  //
    -1, -1, -1, -1, -1,  //
};
constexpr std::int8_t kReverseSharpen[] = {
    1, 1,  1,  //
    1, -7, 1,  //
    1, 1,  1,  //
};
constexpr std::int8_t kEmboss[] = {
    -1, -1, 0,  //
    -1, 0,  1,  //
    0,  1,  1,  //
};
constexpr std::int8_t kEmbossWide[] = {
    -1, -1, -1, -1, 0,  //
    -1, -1, -1, 0,  1,  //
    -1, -1, 0,  1,  1,  //
    -1, 0,  1,  1,  1,  //
    0,  1,  1,  1,  1,  //
};
constexpr std::int8_t kBlur[] = {
    1, 1, 1,  //
    1, 1, 1,  //
    1, 1, 1,  //
};
constexpr std::int8_t kBlurWide[] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1, 1,  //
};

struct Kernel {
    LayerKind kind;
    int side;
    int divisor;
    int bias;
    const std::int8_t* weights;
    std::size_t count;
};

#define KVL_PLAIN_KERNEL(name, side, divisor, bias) \
    { LayerKind::name, side, divisor, bias, k##name, std::size(k##name) }

constexpr Kernel kKernels[] = {
    KVL_PLAIN_KERNEL(BlurDiamond, 5, 13, 0),   KVL_PLAIN_KERNEL(MotionBlur, 9, 9, 0),
    KVL_PLAIN_KERNEL(DiagonalEdges, 5, 1, 0),  KVL_PLAIN_KERNEL(EdgeDetect, 3, 1, 0),
    KVL_PLAIN_KERNEL(Sharpen, 3, 1, 0),        KVL_PLAIN_KERNEL(SharpenWide, 5, 8, 0),
    KVL_PLAIN_KERNEL(ReverseSharpen, 3, 1, 0), KVL_PLAIN_KERNEL(Emboss, 3, 1, 128),
    KVL_PLAIN_KERNEL(EmbossWide, 5, 1, 128),   KVL_PLAIN_KERNEL(Blur, 3, 9, 0),
    KVL_PLAIN_KERNEL(BlurWide, 9, 81, 0),
};

#undef KVL_PLAIN_KERNEL

// Each kernel holds side x side weights.
constexpr bool kernelsAreSquare() {
    for (const Kernel& k : kKernels) {
        if (k.count != static_cast<std::size_t>(k.side * k.side)) return false;
    }
    return true;
}
static_assert(kernelsAreSquare());

const Kernel* kernelOf(LayerKind kind) {
    for (const Kernel& k : kKernels) {
        if (k.kind == kind) return &k;
    }
    return nullptr;
}

}  // namespace

bool hasBuiltInKernel(LayerKind kind) { return kernelOf(kind) != nullptr; }

bool kernelDefinition(LayerKind kind, KernelDefinition& out) {
    const Kernel* kernel = kernelOf(kind);
    if (kernel == nullptr) return false;
    out = {kernel->side, kernel->divisor, kernel->bias, kernel->weights};
    return true;
}

void applyKernelFilter(LayerKind kind, ImageBuffer& image) {
    const Kernel* kernel = kernelOf(kind);
    if (kernel == nullptr) return;
    reference::convolve(kernel->weights, static_cast<std::uint8_t>(kernel->side),
                        static_cast<std::uint8_t>(kernel->divisor),
                        static_cast<std::uint8_t>(kernel->bias), image);
}

void applyConvolution(const ConvolutionParams& block, ImageBuffer& image) {
    reference::convolve(block.convKernel, 3, block.convDivisor, block.convBias, image);
}

}  // namespace kvl::reference
