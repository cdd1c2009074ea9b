#pragma once
// The plain cosine bands generator: both waves evaluated afresh for every pixel.

#include <cstdint>

#include "engine/layer.h"

namespace kvl::reference {

// The two weights at coordinate c (u or v, whichever the wave follows).
double cosineBandsWeightA(int c, int height, std::uint8_t frequency);
double cosineBandsWeightB(int c, int height, std::uint8_t frequency);  // rounded to single

// Channel k is trunc(colourA_k * wA) + trunc(colourB_k * wB), cut to 255.
void generateCosineBands(int width, int height, const CosineBandsParams& block, std::uint8_t* out);

}  // namespace kvl::reference
