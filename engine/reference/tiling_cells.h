#pragma once
// The plain tiling cell generator: for every pixel, the 25 cells of the wrapped lattice around
// it, a hash and a distance each, nothing cached.

#include <cstdint>

#include "engine/layer.h"

namespace kvl::reference {

// hash(x) and hash3(s, i, j) of the operators of version 16 (docs/format-16.md, section 2).
std::uint32_t hash16(std::uint32_t x);
std::uint32_t hash16Lattice(std::uint32_t seed, std::uint32_t i, std::uint32_t j);

// The largest r with r * r <= q, by bisection on integers.
std::uint32_t integerSquareRoot(std::uint32_t q);

// Pixel (u, v) is drawn from the two smallest distances, in 1/4096 of a cell, between the pixel
// and the points of the 5 x 5 cells around its own (docs/format-16.md, section 3.3).
void generateTilingCells(int width, int height, const TilingCellsParams& block, std::uint8_t* out);

}  // namespace kvl::reference
