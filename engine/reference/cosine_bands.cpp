#include "engine/reference/cosine_bands.h"

#include <algorithm>
#include <cmath>

#include "engine/reference/pixel_loop.h"

namespace kvl::reference {

namespace {

// 2 pi rounded to single precision. Being slightly above 2 pi, it keeps wave A just short of
// 1 at its crests.
constexpr double kTwoPiSingle = 6.2831854820251465;

}  // namespace

// Both waves divide by the height, also when they follow the line u.
double cosineBandsWeightA(int c, int height, std::uint8_t frequency) {
    return 0.5 - 0.5 * std::cos(static_cast<double>(c) / height * kTwoPiSingle * frequency);
}

double cosineBandsWeightB(int c, int height, std::uint8_t frequency) {
    const double w =
        (std::cos(static_cast<double>(c) / height * kTwoPiSingle * frequency) + 1.0) * 0.5;
    return static_cast<float>(w);
}

void generateCosineBands(int width, int height, const CosineBandsParams& block, std::uint8_t* out) {
    const int colourA[3] = {block.bandsRedA, block.bandsGreenA, block.bandsBlueA};
    const int colourB[3] = {block.bandsRedB, block.bandsGreenB, block.bandsBlueB};
    forEachPixel(width, height, out, [&](int u, int v, std::uint8_t* rgb) {
        const int cA = block.bandsAlongA != 0 ? v : u;
        const int cB = block.bandsAlongB != 0 ? v : u;
        const double wA = cosineBandsWeightA(cA, height, block.bandsFrequencyA);
        const double wB = cosineBandsWeightB(cB, height, block.bandsFrequencyB);
        for (int c = 0; c < 3; ++c) {
            // Both weights lie in 0 .. 1, so each product fits a byte before the sum.
            const int x = static_cast<int>(colourA[c] * wA) + static_cast<int>(colourB[c] * wB);
            rgb[c] = static_cast<std::uint8_t>(std::min(x, 255));
        }
    });
}

}  // namespace kvl::reference
