#pragma once
// Table plasma: a sine table and a cosine table of W bytes each are read at four walking
// positions, the entries and an offset are summed, the sum is folded into a triangle wave
// 0 .. 255, and the fold value is mapped linearly from the start colour to the end colour.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/generators/line_generator.h"
#include "engine/layer.h"

namespace kvl {

// The two working tables: `plasmaPeriods` periods across `width` entries, each entry the low 8
// bits of its truncated value (so values outside 0 .. 255 wrap).
struct PlasmaTables {
    std::vector<std::uint8_t> sine;    // trunc(sin(theta) * (plasmaSineA + plasmaSineB) + 50)
    std::vector<std::uint8_t> cosine;  // trunc(cos(theta) * (plasmaCosineA + plasmaCosineB) + 25)
};

PlasmaTables buildPlasmaTables(int width, const PlasmaParams& block);

// Pixel k = u*H + v reads the sine table at (plasmaPhaseA + 2k) mod W and (plasmaPhaseB + k)
// mod W, and the cosine table at the line walks: plasmaPhaseA and plasmaPhaseB on line 0,
// then (plasmaPhaseA + u) mod H and (plasmaPhaseB + 2u) mod H, each taken modulo W.
std::unique_ptr<LineGenerator> preparePlasma(int width, int height, const PlasmaParams& block);
inline constexpr auto generatePlasma = generateWholeLayer<PlasmaParams, preparePlasma>;

}  // namespace kvl
