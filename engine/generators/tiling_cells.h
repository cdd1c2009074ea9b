#pragma once
// Cells around random points on a lattice that wraps, so that the picture tiles: the distance
// to the nearest point, the borders between cells, or a flat random colour or grey per cell
// (docs/format-16.md, section 3.3).

#include <memory>

#include "engine/generators/line_generator.h"
#include "engine/layer.h"

namespace kvl {

std::unique_ptr<LineGenerator> prepareTilingCells(int width, int height,
                                                  const TilingCellsParams& block);
inline constexpr auto generateTilingCells =
    generateWholeLayer<TilingCellsParams, prepareTilingCells>;

}  // namespace kvl
