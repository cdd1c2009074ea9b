#include "engine/filters/filter.h"

#include <algorithm>
#include <array>

#include "engine/filters/grayscale.h"
#include "engine/filters/kernel_filters.h"
#include "engine/filters/polar.h"

namespace kvl {

namespace {

using FilterFn = void (*)(const Layer& layer, ImageBuffer& image);

struct FilterEntry {
    LayerKind kind;
    FilterFn apply;
};

void grayscale(const Layer&, ImageBuffer& image) { applyGrayscale(image); }
void polar(const Layer&, ImageBuffer& image) { applyPolar(image); }
void builtInKernelFilter(const Layer& layer, ImageBuffer& image) {
    applyKernelFilter(layer.kind, image);
}
void convolution(const Layer& layer, ImageBuffer& image) {
    applyConvolution(layer.convolution, image);
}

// The complete table. Only Convolution reads the layer's parameters; the others its kind.
constexpr std::array<FilterEntry, 14> kFilters = {{
    {LayerKind::Grayscale, grayscale},
    {LayerKind::Polar, polar},
    {LayerKind::BlurDiamond, builtInKernelFilter},
    {LayerKind::MotionBlur, builtInKernelFilter},
    {LayerKind::DiagonalEdges, builtInKernelFilter},
    {LayerKind::EdgeDetect, builtInKernelFilter},
    {LayerKind::Sharpen, builtInKernelFilter},
    {LayerKind::SharpenWide, builtInKernelFilter},
    {LayerKind::ReverseSharpen, builtInKernelFilter},
    {LayerKind::Emboss, builtInKernelFilter},
    {LayerKind::EmbossWide, builtInKernelFilter},
    {LayerKind::Blur, builtInKernelFilter},
    {LayerKind::BlurWide, builtInKernelFilter},
    {LayerKind::Convolution, convolution},
}};

}  // namespace

void applyFilter(const Layer& layer, ImageBuffer& image) {
    const auto found =
        std::find_if(kFilters.begin(), kFilters.end(),
                     [&layer](const FilterEntry& f) { return f.kind == layer.kind; });
    // Every other kind is a filter without an effect.
    if (found != kFilters.end()) found->apply(layer, image);
}

}  // namespace kvl
