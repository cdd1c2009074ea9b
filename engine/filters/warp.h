#pragma once
// The Warp filter: every pixel takes the bilinear mix, in 1/256 pixel, of the picture as it
// was at a point moved along two wrapping noise fields (engine/wrapping_noise.h); reads wrap
// at the edges, so a picture that tiles still tiles. Amount 0 leaves the picture as it is.

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl {

struct LineRun;

// False when the run was stopped part way (the image is then unspecified).
bool applyWarp(const WarpParams& block, ImageBuffer& image, const LineRun& run);

}  // namespace kvl
