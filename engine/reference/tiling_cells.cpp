#include "engine/reference/tiling_cells.h"

#include <cstdlib>

#include "engine/reference/pixel_loop.h"

namespace kvl::reference {

std::uint32_t integerSquareRoot(std::uint32_t q) {
    // Invariant: low * low <= q < high * high.
    std::uint64_t low = 0, high = 65536;
    while (high - low > 1) {
        const std::uint64_t mid = (low + high) / 2;
        if (mid * mid <= q) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return static_cast<std::uint32_t>(low);
}

namespace {

constexpr std::int64_t kOne = 4096;  // one cell, in position units

std::int64_t wrapInto(std::int64_t a, std::int64_t b) {
    const std::int64_t r = a % b;
    return r < 0 ? r + b : r;
}

struct Nearest {
    std::int64_t f1 = -1, f2 = -1;  // -1: none yet
    std::uint32_t hash = 0;         // of the nearest cell
};

Nearest search(int width, int height, int n, int m, int metric, std::uint32_t seed, int u, int v) {
    const std::int64_t x = (static_cast<std::int64_t>(u) * n * kOne) / width;
    const std::int64_t y = (static_cast<std::int64_t>(v) * m * kOne) / height;
    const std::int64_t ci = x / kOne;
    const std::int64_t cj = y / kOne;
    Nearest nearest;
    for (std::int64_t dj = -2; dj <= 2; ++dj) {
        for (std::int64_t di = -2; di <= 2; ++di) {
            const std::int64_t cellI = ci + di;
            const std::int64_t cellJ = cj + dj;
            const std::uint32_t h =
                formatHash3(seed, static_cast<std::uint32_t>(wrapInto(cellI, n)),
                            static_cast<std::uint32_t>(wrapInto(cellJ, m)));
            const std::int64_t px = cellI * kOne + (h & 4095u);
            const std::int64_t py = cellJ * kOne + ((h >> 12) & 4095u);
            const std::int64_t dx = x - px;
            const std::int64_t dy = y - py;
            std::int64_t value;
            if (metric == 1) {
                value = std::llabs(dx) + std::llabs(dy);
            } else if (metric == 2) {
                value = std::llabs(dx) > std::llabs(dy) ? std::llabs(dx) : std::llabs(dy);
            } else {
                value = dx * dx + dy * dy;
            }
            if (nearest.f1 < 0 || value < nearest.f1) {
                nearest.f2 = nearest.f1;
                nearest.f1 = value;
                nearest.hash = h;
            } else if (nearest.f2 < 0 || value < nearest.f2) {
                nearest.f2 = value;
            }
        }
    }
    return nearest;
}

std::uint8_t gain(std::int64_t distance, int contrast) {
    const std::int64_t g = (distance * contrast) >> 8;
    return static_cast<std::uint8_t>(g > 255 ? 255 : g);
}

}  // namespace

void generateTilingCells(int width, int height, const TilingCellsParams& block, std::uint8_t* out) {
    const int n = block.tilingCellsAcross == 0   ? 1
                  : block.tilingCellsAcross > 64 ? 64
                                                 : block.tilingCellsAcross;
    const int rounded = (n * height + width / 2) / width;
    const int m = rounded < 1 ? 1 : rounded;
    const int metric = block.tilingCellsMetric <= 2 ? block.tilingCellsMetric : 0;
    const int draw = block.tilingCellsDraw <= 3 ? block.tilingCellsDraw : 0;
    forEachPixel(width, height, out, [&](int u, int v, std::uint8_t* rgb) {
        const Nearest nearest = search(width, height, n, m, metric, block.tilingCellsSeed, u, v);
        std::int64_t d1 = nearest.f1, d2 = nearest.f2;
        if (metric == 0) {
            d1 = integerSquareRoot(static_cast<std::uint32_t>(d1));
            d2 = integerSquareRoot(static_cast<std::uint32_t>(d2));
        }
        const std::uint32_t c = formatHash(nearest.hash);
        switch (draw) {
            case 1:
                rgb[0] = rgb[1] = rgb[2] = gain(d2 - d1, block.tilingCellsContrast);
                break;
            case 2:
                rgb[0] = static_cast<std::uint8_t>(c & 255u);
                rgb[1] = static_cast<std::uint8_t>((c >> 8) & 255u);
                rgb[2] = static_cast<std::uint8_t>((c >> 16) & 255u);
                break;
            case 3:
                rgb[0] = rgb[1] = rgb[2] = static_cast<std::uint8_t>(c & 255u);
                break;
            default:
                rgb[0] = rgb[1] = rgb[2] = gain(d1, block.tilingCellsContrast);
                break;
        }
    });
}

}  // namespace kvl::reference
