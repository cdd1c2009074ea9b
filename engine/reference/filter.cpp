#include "engine/reference/filter.h"

#include <algorithm>
#include <iterator>

#include "engine/reference/grayscale.h"
#include "engine/reference/kernel_filters.h"
#include "engine/reference/polar.h"

namespace kvl::reference {

namespace {

using FilterFn = void (*)(const Layer& layer, ImageBuffer& image);

struct FilterEntry {
    LayerKind kind;
    FilterFn apply;
};

void grayscale(const Layer&, ImageBuffer& image) { reference::applyGrayscale(image); }
void polar(const Layer&, ImageBuffer& image) { reference::applyPolar(image); }
void builtInKernelFilter(const Layer& layer, ImageBuffer& image) {
    reference::applyKernelFilter(layer.kind, image);
}
void convolution(const Layer& layer, ImageBuffer& image) {
    reference::applyConvolution(layer.convolution, image);
}

// The complete table. Only Convolution reads the layer's parameters; the others its kind.
constexpr FilterEntry kFilters[] = {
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
};

static_assert(filterTableIsComplete(kFilters));

}  // namespace

void applyFilter(const Layer& layer, ImageBuffer& image) {
    const auto found =
        std::find_if(std::begin(kFilters), std::end(kFilters),
                     [&layer](const FilterEntry& f) { return f.kind == layer.kind; });
    // Every other kind is a filter without an effect.
    if (found != std::end(kFilters)) found->apply(layer, image);
}

}  // namespace kvl::reference
