#include "engine/generators/plasma.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace kvl {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The single-precision value nearest 1/255.
constexpr double kInv255Single = 0.0039215688593685627;

// The table values stay far inside the range of int: |sin| <= 1 and the amplitude is at most
// 2 * 65535.
std::uint8_t lowByte(double value) {
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(value) & 0xFF);
}

// The walks of one pass, reduced to where each pixel reads:
// - pixel k reads the sine table at a = (phaseA + 2k) mod W and b = (phaseB + k) mod W, so the
//   two sine entries and the offset depend on k mod W alone: pair[k mod W];
// - line u reads the cosine table at ra and rb, which start at the phases and then step
//   modulo H; every read takes its index modulo W.
// The sum s = SIN[a] + offset + SIN[b] + lineSum is folded through (2s) mod 512 = 2 (s mod
// 256), so the colour depends on s mod 256 alone: colour[s mod 256].
class PlasmaLines final : public LineGenerator {
  public:
    PlasmaLines(int width, int height, const PlasmaParams& block)
        : width_(width), height_(height), phaseA_(block.plasmaPhaseA), phaseB_(block.plasmaPhaseB) {
        PlasmaTables tables = buildPlasmaTables(width, block);
        cosine_ = std::move(tables.cosine);
        pairLow_.resize(static_cast<std::size_t>(width));
        for (int m = 0; m < width; ++m) {
            const std::size_t a = static_cast<std::size_t>((phaseA_ + 2 * std::int64_t{m}) % width);
            const std::size_t b = static_cast<std::size_t>((phaseB_ + std::int64_t{m}) % width);
            pairLow_[static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(
                (tables.sine[a] + block.plasmaOffset + tables.sine[b]) & 0xFF);
        }
        const int start[3] = {block.plasmaStartRed, block.plasmaStartGreen, block.plasmaStartBlue};
        const int end[3] = {block.plasmaEndRed, block.plasmaEndGreen, block.plasmaEndBlue};
        double scale[3];
        for (int c = 0; c < 3; ++c) scale[c] = (end[c] - start[c]) * kInv255Single;
        for (int s = 0; s < 256; ++s) {
            const int f = (2 * s) % 512;
            const int t = f < 255 ? f : 511 - f;
            for (int c = 0; c < 3; ++c) {
                // |t * scale| <= 255, so the conversion is always in range.
                const int value = static_cast<int>(t * scale[c]) + start[c];
                reinterpret_cast<std::uint8_t*>(colour_ + s)[c] =
                    static_cast<std::uint8_t>(value & 0xFF);
            }
        }
    }

    void lines(int first, int end, std::uint8_t* out) const override {
        // Locals, so that the stores through `out` cannot make the compiler read them again.
        const int width = width_;
        const int height = height_;
        const std::uint8_t* pairLow = pairLow_.data();
        const std::uint32_t* colour = colour_;
        if (height <= 0) return;  // lines without pixels: nothing to write, not even a last one
        for (int u = first; u < end; ++u) {
            const std::int64_t ra = u == 0 ? phaseA_ : (phaseA_ + u) % height;
            const std::int64_t rb = u == 0 ? phaseB_ : (phaseB_ + 2 * std::int64_t{u}) % height;
            const unsigned lineSum = cosine_[static_cast<std::size_t>(ra % width)] +
                                     cosine_[static_cast<std::size_t>(rb % width)];
            int m = static_cast<int>((static_cast<std::int64_t>(u) * height) % width);
            // Four bytes per pixel, the fourth overwritten by the next pixel; the line's last
            // pixel takes its three alone, so that nothing is written past the lines asked for.
            for (int v = 0; v < height - 1; ++v, out += 3) {
                std::memcpy(out, colour + ((pairLow[m] + lineSum) & 0xFF), 4);
                if (++m == width) m = 0;
            }
            std::memcpy(out, colour + ((pairLow[m] + lineSum) & 0xFF), 3);
            out += 3;
        }
    }

  private:
    int width_;
    int height_;
    std::int64_t phaseA_;
    std::int64_t phaseB_;
    std::vector<std::uint8_t> cosine_;
    // The low byte of SIN[a] + offset + SIN[b] of every pixel k with k mod W = m: the colour
    // depends on the sum's low byte alone, and that on the low bytes of its terms alone.
    std::vector<std::uint8_t> pairLow_;
    std::uint32_t colour_[256] = {};  // the three bytes of each colour, then a zero byte
};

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

std::unique_ptr<LineGenerator> preparePlasma(int width, int height, const PlasmaParams& block) {
    return std::make_unique<PlasmaLines>(width, height, block);
}

}  // namespace kvl
