#include "engine/reference/cell_noise.h"

#include <algorithm>
#include <cmath>

#include "engine/noise.h"
#include "engine/reference/pixel_loop.h"

namespace kvl::reference {

double euclideanDistance(double x, double y, double px, double py) {
    const double dx = x - px;
    const double dy = y - py;
    return std::sqrt(dx * dx + dy * dy);
}

// The truncating measures cut each axis difference toward zero before combining, so their
// distances are whole numbers. std::trunc keeps the value a double: no integer conversion,
// whatever the operands.
double manhattanDistance(double x, double y, double px, double py) {
    return std::fabs(std::trunc(x - px)) + std::fabs(std::trunc(y - py));
}

double chebyshevDistance(double x, double y, double px, double py) {
    return std::max(std::trunc(std::fabs(x - px)), std::trunc(std::fabs(y - py)));
}

std::optional<double> cellValue(float x, float y, std::int32_t size, std::int32_t d,
                                std::int32_t seed, std::int32_t metric) {
    if (d < 1) return std::nullopt;
    double (*distance)(double, double, double, double) = euclideanDistance;
    if (metric == static_cast<int>(CellMetric::Manhattan)) distance = manhattanDistance;
    if (metric == static_cast<int>(CellMetric::Chebyshev)) distance = chebyshevDistance;

    const double side = d;
    double f1 = 2.0 * side, f2 = f1, f3 = f1;
    // The step of the hash argument from one line of cells to the next.
    const std::int32_t lineStep = size / d + 1;
    const double sideSingle = static_cast<float>(d);
    const double cellX = static_cast<double>(x) / sideSingle;
    const double cellY = static_cast<double>(y) / sideSingle;
    // Far outside any image (or not a number) there is no cell to number.
    constexpr double kCellLimit = 1 << 30;
    if (!(std::fabs(cellX) < kCellLimit && std::fabs(cellY) < kCellLimit)) return std::nullopt;
    const std::int32_t cx = static_cast<std::int32_t>(cellX);
    const std::int32_t cy = static_cast<std::int32_t>(cellY);

    for (std::int32_t j = cy - 1; j <= cy + 1; ++j) {
        for (std::int32_t i = cx - 1; i <= cx + 1; ++i) {
            const std::int32_t h = wrapAdd(wrapAdd(seed, wrapMul(j, lineStep)), i);
            const double px = hashUnit(h) * side + static_cast<double>(i) * side;
            const double py = hashUnit(wrapAdd(h, 10)) * side + static_cast<double>(j) * side;
            const double dist = distance(x, y, px, py);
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
    const double denominator = f3 + f2;
    if (denominator == 0.0) return std::nullopt;
    return (f1 * 510.0) / denominator;
}

void generateCellNoise(int width, int height, const CellNoiseParams& block, std::uint8_t* out) {
    auto channel = [width, &block](float x, float y, std::uint8_t d, std::uint8_t seed) {
        // F1 <= F2 <= F3 keeps the value within 0 .. 255.
        const std::optional<double> value = cellValue(x, y, width, d, seed, block.cellMetric);
        return value ? static_cast<std::uint8_t>(static_cast<int>(*value)) : std::uint8_t{0};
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
