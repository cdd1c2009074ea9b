#pragma once
// The convolution filters: those with a built-in kernel, divisor and bias, and Convolution,
// whose 3x3 kernel, divisor and bias come from the layer.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl {

struct LineRun;

inline constexpr int MaxKernelSide = 9;

// One built-in kernel: side n, divisor, bias and n*n weights, row-major (row i weights line
// u + i - half, column j position v + j - half); the rest of `weights` is unused.
struct KernelFilter {
    LayerKind kind;
    std::uint8_t side;
    std::uint8_t divisor;
    std::uint8_t bias;
    std::array<std::int8_t, MaxKernelSide * MaxKernelSide> weights;
};

// True for a kind whose row in the list of kinds has builtInKernelFilter as its fast entry:
// exactly these have a built-in kernel (checked where the kernels are defined).
constexpr bool listedWithBuiltInKernel(LayerKind kind) {
#define KVL_KERNEL_NO_ROW(...)
#define KVL_KERNEL_ROW(name, code, fast, ...) \
    if (kind == LayerKind::name) return std::string_view(#fast) == "builtInKernelFilter";
    KVL_LAYER_KINDS(KVL_KERNEL_NO_ROW, KVL_KERNEL_ROW, KVL_KERNEL_NO_ROW)
#undef KVL_KERNEL_NO_ROW
#undef KVL_KERNEL_ROW
    return false;
}

// The built-in kernel of such a kind, or nullptr for any other kind.
const KernelFilter* builtInKernel(LayerKind kind);

// Convolves the image with the built-in kernel of the kind; other kinds leave it unchanged.
void applyKernelFilter(LayerKind kind, ImageBuffer& image);
bool applyKernelFilter(LayerKind kind, ImageBuffer& image, const LineRun& run);

// Convolves the image with the layer's own 3x3 kernel, divisor and bias.
void applyConvolution(const ConvolutionParams& block, ImageBuffer& image);
bool applyConvolution(const ConvolutionParams& block, ImageBuffer& image, const LineRun& run);

}  // namespace kvl
