#pragma once
// The plain engine's wrapping noise field, which Tiling noise and Warp draw on
// (docs/format-16.md, section 3.2.1): O octaves of smoothly interpolated lattice values on a
// lattice of n * 2^k cells along each side that wraps at both edges, summed with weights that
// add up to 65536. Computed pixel by pixel, every lattice value hashed where it is read.

#include <cstdint>

#include "engine/reference/format_hash.h"

namespace kvl::reference {

// The field's settings after the block's fields are brought into range: cells 1..16, octaves
// 1..6, roughness 0..255.
struct WrappingNoise {
    std::uint32_t seed;
    int cells;
    int octaves;
    int roughness;
};

// The cells and octaves of a block's bytes: 0 acts as 1, and values above 16 (cells) or 6
// (octaves) as those.
WrappingNoise wrappingNoise(std::uint32_t seed, int cells, int octaves, int roughness);

// The sum S of the field at pixel (u, v) of a W x H picture: 0 .. 4095 * 65536.
std::int32_t wrappingNoiseSum(const WrappingNoise& noise, int u, int v, int width, int height);

}  // namespace kvl::reference
