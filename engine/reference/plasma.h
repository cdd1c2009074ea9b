#pragma once
// The plain plasma generator: the tables, then one walk over the pixels in storage order.

#include <cstdint>
#include <vector>

#include "engine/layer.h"

namespace kvl::reference {

// The two working tables of one call: `plasmaPeriods` periods across `width` entries, each
// entry the low 8 bits of its truncated value (so values outside 0 .. 255 wrap).
struct PlasmaTables {
    std::vector<std::uint8_t> sine;    // trunc(sin(theta) * (plasmaSineA + plasmaSineB) + 50)
    std::vector<std::uint8_t> cosine;  // trunc(cos(theta) * (plasmaCosineA + plasmaCosineB) + 25)
};

// theta = (i * 2pi) / P for entry i, with P = width / plasmaPeriods (infinite for 0 periods).
PlasmaTables buildPlasmaTables(int width, const PlasmaParams& block);

// The tables read at four walks (two along the pixels, two along the lines), summed with the
// offset, folded into 0 .. 255 and mapped from the start to the end colour.
void generatePlasma(int width, int height, const PlasmaParams& block, std::uint8_t* out);

}  // namespace kvl::reference
