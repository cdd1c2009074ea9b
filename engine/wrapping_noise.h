#pragma once
// The wrapping noise field that Tiling noise and Warp draw on (docs/format-16.md, section
// 3.2.1), prepared once per layer and picture size: the lattice values of every octave, and
// for each line and each position its cell, the next lattice line and the smooth weight. A
// line's sums then take, per octave, one mix per lattice row and one per position, all in
// 32-bit integers that the vector units take eight or sixteen at a time.

#include <cstdint>
#include <vector>

#include "engine/format_hash.h"
#include "engine/generators/channels.h"

namespace kvl {

// What the fields of a block mean once brought into range: cells 1..16, octaves 1..6.
inline constexpr int WrappingNoiseMostCells = 16;
inline constexpr int WrappingNoiseMostOctaves = 6;
constexpr int wrappingNoiseCells(int cells) {
    return cells < 1 ? 1 : cells > WrappingNoiseMostCells ? WrappingNoiseMostCells : cells;
}
constexpr int wrappingNoiseOctaves(int octaves) {
    return octaves < 1                          ? 1
           : octaves > WrappingNoiseMostOctaves ? WrappingNoiseMostOctaves
                                                : octaves;
}

class WrappingNoiseField {
  public:
    // The field of seed word `seed` with the block's cells and octaves (any byte: brought into
    // range here) and roughness 0..255, on a width x height picture (sides of at least 1).
    WrappingNoiseField(std::uint32_t seed, int cells, int octaves, int roughness, int width,
                       int height);

    // sum[v] = S at (u, v) for v < height. rowValues has room for mostCells() values.
    void lineSums(int u, std::uint32_t* rowValues, std::uint32_t* sum) const;

    // The most lattice cells of an octave (the finest one's).
    int mostCells() const { return octaves_.empty() ? 0 : octaves_.back().cells; }

  private:
    struct Octave {
        int cells = 0;                       // m
        std::uint32_t weight = 0;            // w_k
        std::vector<std::uint16_t> lattice;  // L_k(i, j) at i * m + j
        std::vector<std::int32_t> cellU, nextU;
        std::vector<std::uint32_t> weightU;  // the smooth weight of each line
        std::vector<std::uint32_t> weightV;  // and of each position
        std::vector<RowRun> runs;            // positions grouped by their cell j
    };

    std::vector<Octave> octaves_;
};

}  // namespace kvl
