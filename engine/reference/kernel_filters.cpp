#include "engine/reference/kernel_filters.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "engine/reference/convolve.h"

namespace kvl::reference {

namespace {

// One built-in kernel: side n, divisor, bias, and the weight of kernel row i, column j (row i
// weights line u + i - half, column j position v + j - half).
struct Kernel {
    LayerKind kind;
    int side;
    int divisor;
    int bias;
    int (*weight)(int i, int j);
};

int sign(int x) { return (x > 0) - (x < 0); }

constexpr Kernel kKernels[] = {
    {LayerKind::BlurDiamond, 5, 13, 0,
     [](int i, int j) { return int(std::abs(i - 2) + std::abs(j - 2) <= 2); }},
    {LayerKind::MotionBlur, 9, 9, 0, [](int i, int j) { return int(i == j); }},
    {LayerKind::DiagonalEdges, 5, 1, 0,
     [](int i, int j) {
         const int diagonal[5] = {-1, -2, 6, -2, -1};
         return i == j ? diagonal[i] : 0;
     }},
    {LayerKind::EdgeDetect, 3, 1, 0, [](int i, int j) { return i == 1 && j == 1 ? 8 : -1; }},
    {LayerKind::Sharpen, 3, 1, 0, [](int i, int j) { return i == 1 && j == 1 ? 9 : -1; }},
    {LayerKind::SharpenWide, 5, 8, 0,
     [](int i, int j) {
         if (i == 0 || j == 0 || i == 4 || j == 4) return -1;
         return i == 2 && j == 2 ? 8 : 2;
     }},
    {LayerKind::ReverseSharpen, 3, 1, 0, [](int i, int j) { return i == 1 && j == 1 ? -7 : 1; }},
    // The emboss kernels: -1 above the anti-diagonal, 0 on it, 1 below it.
    {LayerKind::Emboss, 3, 1, 128, [](int i, int j) { return sign(i + j - 2); }},
    {LayerKind::EmbossWide, 5, 1, 128, [](int i, int j) { return sign(i + j - 4); }},
    {LayerKind::Blur, 3, 9, 0, [](int, int) { return 1; }},
    {LayerKind::BlurWide, 9, 81, 0, [](int, int) { return 1; }},
};

const Kernel* kernelOf(LayerKind kind) {
    const auto found = std::find_if(std::begin(kKernels), std::end(kKernels),
                                    [kind](const Kernel& k) { return k.kind == kind; });
    return found == std::end(kKernels) ? nullptr : found;
}

}  // namespace

bool hasBuiltInKernel(LayerKind kind) { return kernelOf(kind) != nullptr; }

void applyKernelFilter(LayerKind kind, ImageBuffer& image) {
    const Kernel* kernel = kernelOf(kind);
    if (kernel == nullptr) return;
    std::vector<std::int8_t> weights;
    for (int i = 0; i < kernel->side; ++i) {
        for (int j = 0; j < kernel->side; ++j) {
            weights.push_back(static_cast<std::int8_t>(kernel->weight(i, j)));
        }
    }
    reference::convolve(weights.data(), static_cast<std::uint8_t>(kernel->side),
                        static_cast<std::uint8_t>(kernel->divisor),
                        static_cast<std::uint8_t>(kernel->bias), image);
}

void applyConvolution(const ConvolutionParams& block, ImageBuffer& image) {
    reference::convolve(block.convKernel, 3, block.convDivisor, block.convBias, image);
}

}  // namespace kvl::reference
