#pragma once
// The plain tiling cell generator: for every pixel, the 25 cells of the wrapped lattice around
// it, a hash and a distance each, nothing cached.

#include <cstdint>

#include "engine/layer.h"
#include "engine/reference/format_hash.h"

namespace kvl::reference {

// The largest r with r * r <= q, by bisection on integers.
std::uint32_t integerSquareRoot(std::uint32_t q);

// Pixel (u, v) is drawn from the two smallest distances, in 1/4096 of a cell, between the pixel
// and the points of the 5 x 5 cells around its own (docs/format-16.md, section 3.3).
void generateTilingCells(int width, int height, const TilingCellsParams& block, std::uint8_t* out);

}  // namespace kvl::reference
