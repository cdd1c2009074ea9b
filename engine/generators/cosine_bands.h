#pragma once
// Two colours, each weighted by a raised-cosine wave: colour A by a wave that is 0 at the
// origin and 1 half a period later, colour B by one that is 1 at the origin. Each wave follows
// either the line u or the position v, with a whole number of periods per H pixels.

#include <cstdint>
#include <memory>

#include "engine/generators/line_generator.h"
#include "engine/layer.h"

namespace kvl {

// The two weights at coordinate c (u or v, whichever the wave follows).
double cosineBandsWeightA(int c, int height, std::uint8_t frequency);
double cosineBandsWeightB(int c, int height, std::uint8_t frequency);  // rounded to single

// Channel k is trunc(colourA_k * wA) + trunc(colourB_k * wB), cut to 255.
std::unique_ptr<LineGenerator> prepareCosineBands(int width, int height,
                                                  const CosineBandsParams& block);
inline constexpr auto generateCosineBands =
    generateWholeLayer<CosineBandsParams, prepareCosineBands>;

}  // namespace kvl
