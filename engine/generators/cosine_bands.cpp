#include "engine/generators/cosine_bands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/vector_units.h"

namespace kvl {

namespace {

// 2 pi rounded to single precision. Being slightly above 2 pi, it keeps wave A just short of
// 1 at its crests.
constexpr double kTwoPiSingle = 6.2831854820251465;

// Each wave depends on one coordinate, so each colour's term trunc(colour * w) is a table over
// that coordinate, kept as RGB triples; a line adds the two terms of its pixels' coordinates.
// Each term lies in 0 .. 255, so the sum cut to 255 is the saturating byte sum.
KVL_LOOP_BODY void addTermsBody(const std::uint8_t* a, const std::uint8_t* b, std::size_t count,
                                std::uint8_t* out) {
    for (std::size_t x = 0; x < count; ++x) {
        out[x] = static_cast<std::uint8_t>(std::min(a[x] + b[x], 255));
    }
}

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
            for (int k = 0; k < 3; ++k) {
                termA_[3 * c + k] = static_cast<std::uint8_t>(static_cast<int>(colourA[k] * w));
            }
        }
        for (int c = 0; c < countB; ++c) {
            const double w = cosineBandsWeightB(c, height, block.bandsFrequencyB);
            for (int k = 0; k < 3; ++k) {
                termB_[3 * c + k] = static_cast<std::uint8_t>(static_cast<int>(colourB[k] * w));
            }
        }
    }

    void lines(int first, int end, std::uint8_t* out) const override {
        const std::size_t count = 3 * static_cast<std::size_t>(height_);
        // A wave that follows the line gives the same term to every pixel of it.
        std::vector<std::uint8_t> lineA(alongA_ ? 0 : count), lineB(alongB_ ? 0 : count);
        for (int u = first; u < end; ++u, out += count) {
            const std::uint8_t* a = alongA_ ? termA_.data() : repeated(termA_, u, lineA);
            const std::uint8_t* b = alongB_ ? termB_.data() : repeated(termB_, u, lineB);
            runLoopBody<addTermsBody>(a, b, count, out);
        }
    }

  private:
    // The triple of coordinate u repeated along a line.
    static const std::uint8_t* repeated(const std::vector<std::uint8_t>& terms, int u,
                                        std::vector<std::uint8_t>& line) {
        const std::uint8_t* triple = terms.data() + 3 * static_cast<std::size_t>(u);
        for (std::size_t x = 0; x < line.size(); x += 3) std::memcpy(line.data() + x, triple, 3);
        return line.data();
    }

    int height_;
    bool alongA_;
    bool alongB_;
    std::vector<std::uint8_t> termA_;
    std::vector<std::uint8_t> termB_;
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

}  // namespace kvl
