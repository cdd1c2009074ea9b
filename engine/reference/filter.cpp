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

void grayscale(const Layer&, ImageBuffer& image) { reference::applyGrayscale(image); }
void polar(const Layer&, ImageBuffer& image) { reference::applyPolar(image); }
void builtInKernelFilter(const Layer& layer, ImageBuffer& image) {
    reference::applyKernelFilter(layer.kind, image);
}
void levels(const Layer& layer, ImageBuffer& image) { reference::applyLevels(layer.levels, image); }
void invert(const Layer&, ImageBuffer& image) { reference::applyInvert(image); }
void threshold(const Layer& layer, ImageBuffer& image) {
    reference::applyThreshold(layer.threshold, image);
}
void colorize(const Layer& layer, ImageBuffer& image) {
    reference::applyColorize(layer.colorize, image);
}
void transform(const Layer& layer, ImageBuffer& image) {
    reference::applyTransform(layer.transform, image);
}
void normalMap(const Layer& layer, ImageBuffer& image) {
    reference::applyNormalMap(layer.normalMap, image);
}
void wrappedKernel(const Layer& layer, ImageBuffer& image) {
    reference::applyWrappedKernel(layer.wrappedKernel, image);
}
void warp(const Layer& layer, ImageBuffer& image) { reference::applyWarp(layer.warp, image); }
void convolution(const Layer& layer, ImageBuffer& image) {
    reference::applyConvolution(layer.convolution, image);
}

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
    {LayerKind::Warp, warp},
    {LayerKind::Levels, levels},
    {LayerKind::Invert, invert},
    {LayerKind::Threshold, threshold},
    {LayerKind::Colorize, colorize},
    {LayerKind::Transform, transform},
    {LayerKind::NormalMap, normalMap},
    {LayerKind::WrappedKernel, wrappedKernel},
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
