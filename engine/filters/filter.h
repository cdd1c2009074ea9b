#pragma once
// The one entry point of the filters: reworks the image so far in place according to the
// layer's kind. Kinds outside the table leave the image unchanged.

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl {

void applyFilter(const Layer& layer, ImageBuffer& image);

}  // namespace kvl
