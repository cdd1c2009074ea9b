#pragma once
// The plain cosine bands generator: both waves evaluated afresh for every pixel.

#include <cstdint>

#include "engine/layer.h"

namespace kvl::reference {

// With T = 2pi rounded to single precision and c the coordinate each wave follows (v along the
// lines, u across them), both divided by the height H:
//   wA = 0.5 - 0.5 * cos(c / H * T * frequencyA),
//   wB = single((cos(c / H * T * frequencyB) + 1) * 0.5),
// and channel k is trunc(colourA_k * wA) + trunc(colourB_k * wB), cut to 255.
void generateCosineBands(int width, int height, const CosineBandsParams& block, std::uint8_t* out);

}  // namespace kvl::reference
