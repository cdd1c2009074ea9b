#include "engine/reference/cell_noise.h"

#include <cmath>

#include "engine/reference/noise.h"
#include "engine/reference/pixel_loop.h"

namespace kvl::reference {

namespace {

// The metric codes that do not measure in a straight line; every other code does.
constexpr std::int32_t kManhattan = 1;
constexpr std::int32_t kChebyshev = 2;

}  // namespace

double euclideanDistance(double x, double y, double px, double py) {
    return std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
}

// The truncating measures cut each axis difference toward zero before combining, so their
// distances are whole numbers. std::trunc keeps the value a double: no integer conversion,
// whatever the operands.
double manhattanDistance(double x, double y, double px, double py) {
    return std::fabs(std::trunc(x - px)) + std::fabs(std::trunc(y - py));
}

double chebyshevDistance(double x, double y, double px, double py) {
    const double across = std::trunc(std::fabs(x - px));
    const double along = std::trunc(std::fabs(y - py));
    return across > along ? across : along;
}

std::optional<double> cellValue(float x, float y, std::int32_t size, std::int32_t d,
                                std::int32_t seed, std::int32_t metric) {
    if (d < 1) return std::nullopt;
    // Beyond 2^30 cells (or for a coordinate that is not a number) no cell has a 32-bit number.
    const double limit = 1073741824.0;
    const double cellX = static_cast<double>(x) / static_cast<double>(static_cast<float>(d));
    const double cellY = static_cast<double>(y) / static_cast<double>(static_cast<float>(d));
    if (!(std::fabs(cellX) < limit) || !(std::fabs(cellY) < limit)) return std::nullopt;

    double f1 = 2.0 * d;
    double f2 = 2.0 * d;
    double f3 = 2.0 * d;
    const std::int32_t lineStep = size / d + 1;
    const std::int32_t cx = static_cast<std::int32_t>(cellX);
    const std::int32_t cy = static_cast<std::int32_t>(cellY);
    for (std::int32_t j = cy - 1; j <= cy + 1; ++j) {
        for (std::int32_t i = cx - 1; i <= cx + 1; ++i) {
            const std::int32_t h = add32(add32(seed, multiply32(j, lineStep)), i);
            // The product first, then the cell's corner added.
            const double px = hashUnit(h) * d + static_cast<double>(i) * d;
            const double py = hashUnit(add32(h, 10)) * d + static_cast<double>(j) * d;
            double dist;
            if (metric == kManhattan) {
                dist = manhattanDistance(x, y, px, py);
            } else if (metric == kChebyshev) {
                dist = chebyshevDistance(x, y, px, py);
            } else {
                dist = euclideanDistance(x, y, px, py);
            }
            if (dist < f1) {
                f3 = f2;
                f2 = f1;
                f1 = dist;
            } else if (dist < f2) {
                f3 = f2;
                f2 = dist;
            } else if (dist < f3) {
                f3 = dist;
            }
        }
    }
    if (f3 + f2 == 0.0) return std::nullopt;
    return (f1 * 510.0) / (f3 + f2);
}

void generateCellNoise(int width, int height, const CellNoiseParams& block, std::uint8_t* out) {
    auto channel = [width, &block](float x, float y, std::uint8_t d, std::uint8_t seed) {
        const std::optional<double> value = cellValue(x, y, width, d, seed, block.cellMetric);
        // F1 <= F2 <= F3 keeps the value within 0 .. 255.
        return value.has_value() ? static_cast<std::uint8_t>(static_cast<int>(*value))
                                 : std::uint8_t{0};
    };
    forEachPixel(width, height, out, [&block, channel](int u, int v, std::uint8_t* rgb) {
        const float x = static_cast<float>(u);
        const float y = static_cast<float>(v);
        rgb[0] = channel(x, y, block.cellSizeRed, block.cellSeedRed);
        rgb[1] = channel(x, y, block.cellSizeGreen, block.cellSeedGreen);
        rgb[2] = channel(x, y, block.cellSizeBlue, block.cellSeedBlue);
    });
}

}  // namespace kvl::reference
