#include "engine/generators/cosine_bands.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvl {

namespace {

// 2 pi rounded to single precision. Being slightly above 2 pi, it keeps wave A just short of
// 1 at its crests.
constexpr double kTwoPiSingle = 6.2831854820251465;

// Each wave depends on one coordinate, so each colour's term trunc(colour * w) is a table
// over that coordinate; a pixel adds the two terms of its coordinates.
class CosineBandsLines final : public LineGenerator {
  public:
    CosineBandsLines(int width, int height, const CosineBandsParams& block)
        : height_(height), alongA_(block.bandsAlongA != 0), alongB_(block.bandsAlongB != 0) {
        const int colourA[3] = {block.bandsRedA, block.bandsGreenA, block.bandsBlueA};
        const int colourB[3] = {block.bandsRedB, block.bandsGreenB, block.bandsBlueB};
        const int countA = alongA_ ? height : width;
        const int countB = alongB_ ? height : width;
        termA_.resize(3 * static_cast<std::size_t>(countA));
        termB_.resize(3 * static_cast<std::size_t>(countB));
        for (int c = 0; c < countA; ++c) {
            const double w = cosineBandsWeightA(c, height, block.bandsFrequencyA);
            // Both weights lie in 0 .. 1, so each product fits a byte before the sum.
            for (int k = 0; k < 3; ++k) termA_[3 * c + k] = static_cast<int>(colourA[k] * w);
        }
        for (int c = 0; c < countB; ++c) {
            const double w = cosineBandsWeightB(c, height, block.bandsFrequencyB);
            for (int k = 0; k < 3; ++k) termB_[3 * c + k] = static_cast<int>(colourB[k] * w);
        }
    }

    void lines(int first, int end, std::uint8_t* out) const override {
        for (int u = first; u < end; ++u) {
            for (int v = 0; v < height_; ++v, out += 3) {
                const int* a = termA_.data() + 3 * static_cast<std::size_t>(alongA_ ? v : u);
                const int* b = termB_.data() + 3 * static_cast<std::size_t>(alongB_ ? v : u);
                for (int k = 0; k < 3; ++k) {
                    out[k] = static_cast<std::uint8_t>(std::min(a[k] + b[k], 255));
                }
            }
        }
    }

  private:
    int height_;
    bool alongA_;
    bool alongB_;
    std::vector<int> termA_;
    std::vector<int> termB_;
};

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

std::unique_ptr<LineGenerator> prepareCosineBands(int width, int height,
                                                  const CosineBandsParams& block) {
    return std::make_unique<CosineBandsLines>(width, height, block);
}

void generateCosineBands(int width, int height, const CosineBandsParams& block, std::uint8_t* out) {
    CosineBandsLines(width, height, block).lines(0, width, out);
}

}  // namespace kvl
