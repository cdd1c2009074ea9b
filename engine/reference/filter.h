#pragma once
// The plain filter dispatch.

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl::reference {

void applyFilter(const Layer& layer, ImageBuffer& image);

}  // namespace kvl::reference
