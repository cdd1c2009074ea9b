#include "engine/filters/filter.h"

#include <algorithm>
#include <iterator>

#include "engine/filters/grayscale.h"
#include "engine/filters/kernel_filters.h"
#include "engine/filters/picture_filters.h"
#include "engine/filters/point_filters.h"
#include "engine/filters/polar.h"
#include "engine/filters/warp.h"
#include "engine/line_blocks.h"

namespace kvl {

namespace {

using FilterFn = bool (*)(const Layer& layer, ImageBuffer& image, const LineRun& run);

struct FilterEntry {
    LayerKind kind;
    FilterFn apply;
};

// Applies a filter with a block to the layer's own block.
template <typename Block, bool (*Apply)(const Block&, ImageBuffer&, const LineRun&),
          Block Layer::*Member>
bool applyOnBlock(const Layer& layer, ImageBuffer& image, const LineRun& run) {
    return Apply(layer.*Member, image, run);
}

bool grayscale(const Layer&, ImageBuffer& image, const LineRun& run) {
    return applyGrayscale(image, run);
}
bool polar(const Layer&, ImageBuffer& image, const LineRun& run) { return applyPolar(image, run); }
bool builtInKernelFilter(const Layer& layer, ImageBuffer& image, const LineRun& run) {
    return applyKernelFilter(layer.kind, image, run);
}
bool invert(const Layer&, ImageBuffer& image, const LineRun& run) {
    return applyInvert(image, run);
}

// The complete table, from the list's fast engine entries. The rows with a block read the
// layer's parameters; the others its kind.
#define KVL_NOT_A_FILTER(...)
#define KVL_FILTER_ENTRY(kind, code, apply, ...) {LayerKind::kind, apply},
#define KVL_FILTER_WITH_BLOCK(kind, code, block, apply, ...) \
    {LayerKind::kind, applyOnBlock<kind##Params, apply, &Layer::block>},
constexpr FilterEntry kFilters[] = {
    KVL_LAYER_KINDS(KVL_NOT_A_FILTER, KVL_FILTER_ENTRY, KVL_FILTER_WITH_BLOCK)};
#undef KVL_NOT_A_FILTER
#undef KVL_FILTER_ENTRY
#undef KVL_FILTER_WITH_BLOCK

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
