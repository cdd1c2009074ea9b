#pragma once
// The plain engine's Warp: every pixel takes the bilinear mix, in 1/256 pixel, of the picture
// as it was at a point moved along two wrapping noise fields; reads wrap at the edges.

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl::reference {

void applyWarp(const WarpParams& block, ImageBuffer& image);

}  // namespace kvl::reference
