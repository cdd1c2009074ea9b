#include "engine/reference/plasma.h"

#include <cmath>
#include <limits>

namespace kvl::reference {

namespace {

// The low 8 bits of the integer nearer zero: a negative entry wraps (-7 is stored as 249).
std::uint8_t lowEightBits(double value) {
    // |sin| and |cos| are at most 1 and the amplitude at most 2 * 65535: an int holds it.
    const int whole = static_cast<int>(value);
    return static_cast<std::uint8_t>(whole & 0xFF);
}

}  // namespace

PlasmaTables buildPlasmaTables(int width, const PlasmaParams& block) {
    const double twoPi = 6.283185307179586;
    // No periods: an infinite period, so that every angle is 0. (Written out rather than left to
    // a division by zero.)
    double period = std::numeric_limits<double>::infinity();
    if (block.plasmaPeriods != 0) {
        period = static_cast<double>(width) / static_cast<double>(block.plasmaPeriods);
    }
    const int sineAmplitude = block.plasmaSineA + block.plasmaSineB;
    const int cosineAmplitude = block.plasmaCosineA + block.plasmaCosineB;
    PlasmaTables tables;
    for (int i = 0; i < width; ++i) {
        const double theta = (i * twoPi) / period;
        tables.sine.push_back(lowEightBits(std::sin(theta) * sineAmplitude + 50.0));
        tables.cosine.push_back(lowEightBits(std::cos(theta) * cosineAmplitude + 25.0));
    }
    return tables;
}

void generatePlasma(int width, int height, const PlasmaParams& block, std::uint8_t* out) {
    // Without lines or positions there is no pixel, and no modulus for the walks.
    if (width < 1 || height < 1) return;
    const PlasmaTables tables = buildPlasmaTables(width, block);
    // Every lookup takes its index modulo W.
    auto sine = [&tables, width](int index) { return int{tables.sine[index % width]}; };
    auto cosine = [&tables, width](int index) { return int{tables.cosine[index % width]}; };

    const int start[3] = {block.plasmaStartRed, block.plasmaStartGreen, block.plasmaStartBlue};
    const int end[3] = {block.plasmaEndRed, block.plasmaEndGreen, block.plasmaEndBlue};
    double scale[3];
    for (int c = 0; c < 3; ++c) {
        // The single-precision value nearest 1/255.
        scale[c] = (end[c] - start[c]) * 0.0039215688593685627;
    }

    int a = block.plasmaPhaseA;
    int b = block.plasmaPhaseB;
    int ra = block.plasmaPhaseA;
    int rb = block.plasmaPhaseB;
    for (int u = 0; u < width; ++u) {
        const int lineSum = cosine(ra) + cosine(rb);
        for (int v = 0; v < height; ++v) {
            const std::size_t k = static_cast<std::size_t>(u) * static_cast<std::size_t>(height) +
                                  static_cast<std::size_t>(v);
            const int s = sine(a) + block.plasmaOffset + sine(b) + lineSum;
            const int f = (2 * s) % 512;
            const int t = f < 255 ? f : 511 - f;
            for (int c = 0; c < 3; ++c) {
                // t * scale lies within -255 .. 255, so its conversion is always in range.
                const int value = static_cast<int>(t * scale[c]) + start[c];
                out[3 * k + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(value & 0xFF);
            }
            // The pixel walks run on across line ends.
            b = (b + 1) % width;
            a = (a + 2) % width;
        }
        ra = (ra + 1) % height;
        rb = (rb + 2) % height;
    }
}

}  // namespace kvl::reference
