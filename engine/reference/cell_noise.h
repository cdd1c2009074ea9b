#pragma once
// The plain cell noise generator: for every channel of every pixel, the nine cells around it,
// two hashes and a distance each, nothing cached.

#include <cstdint>
#include <optional>

#include "engine/layer.h"

namespace kvl::reference {

// The three distances between the pixel (x, y) and the point (px, py): metric 1 (Manhattan)
// |trunc(x - px)| + |trunc(y - py)|, metric 2 (Chebyshev) the larger of trunc(|x - px|) and
// trunc(|y - py|), any other metric (Euclidean) the square root of the sum of squares.
double euclideanDistance(double x, double y, double px, double py);
double manhattanDistance(double x, double y, double px, double py);
double chebyshevDistance(double x, double y, double px, double py);

// The value 0 .. 255 of the pixel (x, y) for cells of side d on an image of `size` positions
// along x, or no value when F2 + F3 is 0 (several points at distance 0, as the truncating
// measures give on cells of side 1). A side below 1 also gives no value: its cells hold no
// points to measure. So does a pixel far outside any image (or not a number), which lies in no
// cell that a 32-bit integer numbers.
std::optional<double> cellValue(float x, float y, std::int32_t size, std::int32_t d,
                                std::int32_t seed, std::int32_t metric);

// Channel c of pixel (u, v) is trunc(cellValue(u, v, W, size_c, seed_c, cellMetric)), or 0
// where there is no value (including a cell size of 0).
void generateCellNoise(int width, int height, const CellNoiseParams& block, std::uint8_t* out);

}  // namespace kvl::reference
