#include "engine/filters/filter.h"

#include <algorithm>
#include <iterator>

#include "engine/filters/grayscale.h"
#include "engine/filters/kernel_filters.h"
#include "engine/filters/polar.h"
#include "engine/line_blocks.h"

namespace kvl {

namespace {

using FilterFn = bool (*)(const Layer& layer, ImageBuffer& image, const LineRun& run);

struct FilterEntry {
    LayerKind kind;
    FilterFn apply;
};

bool grayscale(const Layer&, ImageBuffer& image, const LineRun& run) {
    return applyGrayscale(image, run);
}
bool polar(const Layer&, ImageBuffer& image, const LineRun& run) { return applyPolar(image, run); }
bool builtInKernelFilter(const Layer& layer, ImageBuffer& image, const LineRun& run) {
    return applyKernelFilter(layer.kind, image, run);
}
bool convolution(const Layer& layer, ImageBuffer& image, const LineRun& run) {
    return applyConvolution(layer.convolution, image, run);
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

bool applyFilter(const Layer& layer, ImageBuffer& image, const LineRun& run) {
    const auto found =
        std::find_if(std::begin(kFilters), std::end(kFilters),
                     [&layer](const FilterEntry& f) { return f.kind == layer.kind; });
    // Every other kind is a filter without an effect.
    if (found != std::end(kFilters)) return found->apply(layer, image, run);
    return !run.cancelled();
}

void applyFilter(const Layer& layer, ImageBuffer& image) { applyFilter(layer, image, LineRun{}); }

}  // namespace kvl
