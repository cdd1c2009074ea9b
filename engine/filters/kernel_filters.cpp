#include "engine/filters/kernel_filters.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "engine/filters/convolve.h"
#include "engine/line_blocks.h"

namespace kvl {

namespace {

using Weights = std::array<std::int8_t, MaxKernelSide * MaxKernelSide>;

// Weights from the kernel's rows, row 0 first.
constexpr Weights rows(std::initializer_list<int> values) {
    Weights w{};
    int k = 0;
    for (int value : values) {
        w[static_cast<std::size_t>(k)] = static_cast<std::int8_t>(value);
        ++k;
    }
    return w;
}

// A side-n kernel that is `diagonal[i]` at (i, i) and 0 elsewhere.
constexpr Weights diagonal(int n, std::initializer_list<int> values) {
    Weights w{};
    int i = 0;
    for (int value : values) {
        w[static_cast<std::size_t>(i * n + i)] = static_cast<std::int8_t>(value);
        ++i;
    }
    return w;
}

constexpr Weights ones(int n) {
    Weights w{};
    for (int k = 0; k < n * n; ++k) w[static_cast<std::size_t>(k)] = 1;
    return w;
}

// The weights of the blurs and sharpens sum to their divisor (unit gain on flat areas); those
// of the edge and emboss kernels sum to 0 (flat areas become 0, or 128 through the bias).
constexpr KernelFilter kKernels[] = {
    {LayerKind::BlurDiamond, 5, 13, 0, rows({0, 0, 1, 0, 0,  //
                                             0, 1, 1, 1, 0,  //
                                             1, 1, 1, 1, 1,  //
                                             0, 1, 1, 1, 0,  //
                                             0, 0, 1, 0, 0})},
    {LayerKind::MotionBlur, 9, 9, 0, diagonal(9, {1, 1, 1, 1, 1, 1, 1, 1, 1})},
    {LayerKind::DiagonalEdges, 5, 1, 0, diagonal(5, {-1, -2, 6, -2, -1})},
    {LayerKind::EdgeDetect, 3, 1, 0,
     rows({-1, -1, -1,  //
           -1, 8, -1,   //
           -1, -1, -1})},
    {LayerKind::Sharpen, 3, 1, 0,
     rows({-1, -1, -1,  //
           -1, 9, -1,   //
           -1, -1, -1})},
    {LayerKind::SharpenWide, 5, 8, 0, rows({-1, -1, -1, -1, -1,  //
                                            -1, 2,  2,  2,  -1,  //
                                            -1, 2,  8,  2,  -1,  //
                                            -1, 2,  2,  2,  -1,  //
                                            -1, -1, -1, -1, -1})},
    {LayerKind::ReverseSharpen, 3, 1, 0,
     rows({1, 1, 1,   //
           1, -7, 1,  //
           1, 1, 1})},
    {LayerKind::Emboss, 3, 1, 128,
     rows({-1, -1, 0,  //
           -1, 0, 1,   //
           0, 1, 1})},
    {LayerKind::EmbossWide, 5, 1, 128, rows({-1, -1, -1, -1, 0,  //
                                             -1, -1, -1, 0,  1,  //
                                             -1, -1, 0,  1,  1,  //
                                             -1, 0,  1,  1,  1,  //
                                             0,  1,  1,  1,  1})},
    {LayerKind::Blur, 3, 9, 0, ones(3)},
    {LayerKind::BlurWide, 9, 81, 0, ones(9)},
};

// A kernel for every kind the list gives a built-in kernel, none for another, one each.
constexpr bool kernelsMatchTheList() {
    for (const KernelFilter& filter : kKernels) {
        if (!listedWithBuiltInKernel(filter.kind)) return false;
    }
    for (const LayerKindEntry& entry : LayerKinds) {
        int kernels = 0;
        for (const KernelFilter& filter : kKernels) kernels += filter.kind == entry.kind;
        if (kernels != (listedWithBuiltInKernel(entry.kind) ? 1 : 0)) return false;
    }
    return true;
}
static_assert(kernelsMatchTheList(),
              "kKernels holds one kernel for each kind the list gives builtInKernelFilter");

}  // namespace

const KernelFilter* builtInKernel(LayerKind kind) {
    const auto found = std::find_if(std::begin(kKernels), std::end(kKernels),
                                    [kind](const KernelFilter& f) { return f.kind == kind; });
    return found == std::end(kKernels) ? nullptr : found;
}

bool applyKernelFilter(LayerKind kind, ImageBuffer& image, const LineRun& run) {
    if (const KernelFilter* filter = builtInKernel(kind)) {
        return convolve(filter->weights.data(), filter->side, filter->divisor, filter->bias, image,
                        run);
    }
    return !run.cancelled();
}

bool applyConvolution(const ConvolutionParams& block, ImageBuffer& image, const LineRun& run) {
    return convolve(block.convKernel, 3, block.convDivisor, block.convBias, image, run);
}

void applyKernelFilter(LayerKind kind, ImageBuffer& image) {
    applyKernelFilter(kind, image, LineRun{});
}

void applyConvolution(const ConvolutionParams& block, ImageBuffer& image) {
    applyConvolution(block, image, LineRun{});
}

}  // namespace kvl
