#include "engine/reference/plasma.h"

#include <cmath>
#include <limits>

namespace kvl::reference {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The single-precision value nearest 1/255.
constexpr double kInv255Single = 0.0039215688593685627;

// The table values stay far inside the range of int: |sin| <= 1 and the amplitude is at most
// 2 * 65535.
std::uint8_t lowByte(double value) {
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(value) & 0xFF);
}

}  // namespace

PlasmaTables buildPlasmaTables(int width, const PlasmaParams& block) {
    PlasmaTables tables;
    tables.sine.resize(static_cast<std::size_t>(width));
    tables.cosine.resize(static_cast<std::size_t>(width));
    // Periods 0 makes the period infinite and every angle 0.
    const double period = block.plasmaPeriods == 0 ? std::numeric_limits<double>::infinity()
                                                   : static_cast<double>(width) /
                                                         static_cast<double>(block.plasmaPeriods);
    const double sineAmplitude = static_cast<double>(block.plasmaSineA + block.plasmaSineB);
    const double cosineAmplitude = static_cast<double>(block.plasmaCosineA + block.plasmaCosineB);
    for (int i = 0; i < width; ++i) {
        const double theta = (static_cast<double>(i) * kTwoPi) / period;
        tables.sine[static_cast<std::size_t>(i)] = lowByte(std::sin(theta) * sineAmplitude + 50.0);
        tables.cosine[static_cast<std::size_t>(i)] =
            lowByte(std::cos(theta) * cosineAmplitude + 25.0);
    }
    return tables;
}

void generatePlasma(int width, int height, const PlasmaParams& block, std::uint8_t* out) {
    if (width <= 0 || height <= 0) return;
    const PlasmaTables tables = buildPlasmaTables(width, block);
    const std::uint8_t* sine = tables.sine.data();
    const std::uint8_t* cosine = tables.cosine.data();

    const int start[3] = {block.plasmaStartRed, block.plasmaStartGreen, block.plasmaStartBlue};
    const int end[3] = {block.plasmaEndRed, block.plasmaEndGreen, block.plasmaEndBlue};
    double scale[3];
    for (int c = 0; c < 3; ++c) scale[c] = (end[c] - start[c]) * kInv255Single;

    // Every lookup reads its table modulo W. The pixel walks run on across line ends; the line
    // walks advance once per line and are reduced modulo H.
    int a = block.plasmaPhaseA, b = block.plasmaPhaseB;
    int ra = block.plasmaPhaseA, rb = block.plasmaPhaseB;
    std::size_t k = 0;
    for (int u = 0; u < width; ++u) {
        const int lineSum = cosine[ra % width] + cosine[rb % width];
        for (int v = 0; v < height; ++v, ++k) {
            const int s = sine[a % width] + block.plasmaOffset + sine[b % width] + lineSum;
            const int f = (2 * s) % 512;
            const int t = f < 255 ? f : 511 - f;
            for (int c = 0; c < 3; ++c) {
                // |t * scale| <= 255, so the conversion is always in range.
                const int value = static_cast<int>(t * scale[c]) + start[c];
                out[3 * k + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(value & 0xFF);
            }
            b = (b + 1) % width;
            a = (a + 2) % width;
        }
        ra = (ra + 1) % height;
        rb = (rb + 2) % height;
    }
}

}  // namespace kvl::reference
