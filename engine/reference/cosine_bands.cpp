#include "engine/reference/cosine_bands.h"

#include <cmath>

#include "engine/reference/pixel_loop.h"

namespace kvl::reference {

namespace {

// 2 pi rounded to single precision, derived here rather than typed in: a little above 2 pi,
// which keeps wave A just short of 1 at its crests.
constexpr double kTwoPiSingle = static_cast<float>(6.283185307179586);
static_assert(kTwoPiSingle == 6.2831854820251465);

}  // namespace

void generateCosineBands(int width, int height, const CosineBandsParams& block, std::uint8_t* out) {
    const int colourA[3] = {block.bandsRedA, block.bandsGreenA, block.bandsBlueA};
    const int colourB[3] = {block.bandsRedB, block.bandsGreenB, block.bandsBlueB};
    forEachPixel(width, height, out, [&](int u, int v, std::uint8_t* rgb) {
        const int cA = block.bandsAlongA != 0 ? v : u;
        const int cB = block.bandsAlongB != 0 ? v : u;
        const double angleA =
            static_cast<double>(cA) / height * kTwoPiSingle * block.bandsFrequencyA;
        const double wA = 0.5 - 0.5 * std::cos(angleA);
        const double angleB =
            static_cast<double>(cB) / height * kTwoPiSingle * block.bandsFrequencyB;
        const float wB = static_cast<float>((std::cos(angleB) + 1.0) * 0.5);
        for (int k = 0; k < 3; ++k) {
            // Both weights lie in 0 .. 1: each truncated term is a byte before the sum.
            const int termA = static_cast<int>(colourA[k] * wA);
            const int termB = static_cast<int>(colourB[k] * static_cast<double>(wB));
            const int x = termA + termB;
            rgb[k] = static_cast<std::uint8_t>(x > 255 ? 255 : x);
        }
    });
}

}  // namespace kvl::reference
