#include "engine/reference/filter.h"

#include <algorithm>
#include <iterator>

#include "engine/reference/grayscale.h"
#include "engine/reference/kernel_filters.h"
#include "engine/reference/picture_filters.h"
#include "engine/reference/point_filters.h"
#include "engine/reference/polar.h"
#include "engine/reference/warp.h"

namespace kvl::reference {

namespace {

using FilterFn = void (*)(const Layer& layer, ImageBuffer& image);

struct FilterEntry {
    LayerKind kind;
    FilterFn apply;
};

// Applies a filter with a block to the layer's own block.
template <typename Block, void (*Apply)(const Block&, ImageBuffer&), Block Layer::*Member>
void applyOnBlock(const Layer& layer, ImageBuffer& image) {
    Apply(layer.*Member, image);
}

void grayscale(const Layer&, ImageBuffer& image) { reference::applyGrayscale(image); }
void polar(const Layer&, ImageBuffer& image) { reference::applyPolar(image); }
void builtInKernelFilter(const Layer& layer, ImageBuffer& image) {
    reference::applyKernelFilter(layer.kind, image);
}
void invert(const Layer&, ImageBuffer& image) { reference::applyInvert(image); }

// The complete table. The filters with a block read it; the others only their kind.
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
    {LayerKind::Warp, applyOnBlock<WarpParams, applyWarp, &Layer::warp>},
    {LayerKind::Levels, applyOnBlock<LevelsParams, applyLevels, &Layer::levels>},
    {LayerKind::Invert, invert},
    {LayerKind::Threshold, applyOnBlock<ThresholdParams, applyThreshold, &Layer::threshold>},
    {LayerKind::Colorize, applyOnBlock<ColorizeParams, applyColorize, &Layer::colorize>},
    {LayerKind::Transform, applyOnBlock<TransformParams, applyTransform, &Layer::transform>},
    {LayerKind::NormalMap, applyOnBlock<NormalMapParams, applyNormalMap, &Layer::normalMap>},
    {LayerKind::WrappedKernel,
     applyOnBlock<WrappedKernelParams, applyWrappedKernel, &Layer::wrappedKernel>},
    {LayerKind::Convolution,
     applyOnBlock<ConvolutionParams, applyConvolution, &Layer::convolution>},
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
