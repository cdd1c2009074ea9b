#pragma once
// The one entry point of the filters: reworks the image so far in place according to the
// layer's kind. Kinds outside the table leave the image unchanged.

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl {

struct LineRun;

void applyFilter(const Layer& layer, ImageBuffer& image);
// The same, split by lines as the run allows; false when it was stopped part way (the image
// is then unspecified).
bool applyFilter(const Layer& layer, ImageBuffer& image, const LineRun& run);

}  // namespace kvl
