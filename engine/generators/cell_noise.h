#pragma once
// Cellular noise: every square cell of side d holds one pseudo-random point, and a pixel's
// value is 510 * F1 / (F2 + F3) from the three smallest distances F1 <= F2 <= F3 to the points
// of the 3 x 3 cells around it: 0 on a point, rising towards the borders between points.

#include <cstdint>
#include <memory>

#include "engine/generators/line_generator.h"
#include "engine/layer.h"

namespace kvl {

// The distance measure of the cellNoise block. Every value other than 1 and 2 measures
// Euclidean distance.
enum class CellMetric : std::uint8_t {
    Euclidean = 0,
    Manhattan = 1,  // |trunc(dx)| + |trunc(dy)|
    Chebyshev = 2,  // max(trunc(|dx|), trunc(|dy|))
};

// Channel c of pixel (u, v) is trunc(510 * F1 / (F2 + F3)) for cells of side size_c, the hash
// of cell (i, j) taken at seed_c + j * (W div size_c + 1) + i, or 0 where F2 + F3 is 0 or the
// cell size is 0.
std::unique_ptr<LineGenerator> prepareCellNoise(int width, int height,
                                                const CellNoiseParams& block);
inline constexpr auto generateCellNoise = generateWholeLayer<CellNoiseParams, prepareCellNoise>;

}  // namespace kvl
