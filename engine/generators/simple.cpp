#include "engine/generators/simple.h"

#include <algorithm>
#include <cstring>

namespace kvl {

namespace {

class SolidColorLines final : public LineGenerator {
  public:
    SolidColorLines(int height, const SolidColorParams& block)
        : height_(height), colour_{block.solidRed, block.solidGreen, block.solidBlue} {}

    void lines(int first, int end, std::uint8_t* out) const override {
        const std::size_t pixels = static_cast<std::size_t>(end - first) * height_;
        for (std::size_t k = 0; k < pixels; ++k, out += 3) std::memcpy(out, colour_, 3);
    }

  private:
    int height_;
    std::uint8_t colour_[3];
};

class HashNoiseLines final : public LineGenerator {
  public:
    HashNoiseLines(int height, const HashNoiseParams& block)
        : height_(height), steps_{block.hashStepRed, block.hashStepGreen, block.hashStepBlue} {}

    void lines(int first, int end, std::uint8_t* out) const override {
        for (int u = first; u < end; ++u, out += 3 * static_cast<std::size_t>(height_)) {
            for (int c = 0; c < 3; ++c) {
                // A channel with the step of an earlier one is a copy of it.
                const int same = c > 0 && steps_[c] == steps_[0]   ? 0
                                 : c > 1 && steps_[c] == steps_[1] ? 1
                                                                   : -1;
                if (same >= 0) {
                    for (int v = 0; v < height_; ++v) out[3 * v + c] = out[3 * v + same];
                    continue;
                }
                // The argument u + v * step grows by the step along the line; with sides below
                // 2^16 and steps below 2^8 it never leaves the range of int.
                const std::uint32_t step = steps_[c];
                std::uint32_t n = static_cast<std::uint32_t>(u);
                for (int v = 0; v < height_; ++v, n += step) {
                    out[3 * v + c] = hashNoiseByte(static_cast<std::int32_t>(n));
                }
            }
        }
    }

  private:
    int height_;
    std::uint8_t steps_[3];
};

class XorPatternLines final : public LineGenerator {
  public:
    XorPatternLines(int height, const XorPatternParams& block)
        : height_(height), colour_{block.xorRed, block.xorGreen, block.xorBlue} {}

    void lines(int first, int end, std::uint8_t* out) const override {
        for (int u = first; u < end; ++u) {
            for (int v = 0; v < height_; ++v, out += 3) {
                const std::uint8_t c = static_cast<std::uint8_t>((u ^ v) & 0xFF);
                out[0] = colour_[0] ^ c;
                out[1] = colour_[1] ^ c;
                out[2] = colour_[2] ^ c;
            }
        }
    }

  private:
    int height_;
    std::uint8_t colour_[3];
};

}  // namespace

std::uint8_t hashNoiseByte(std::int32_t n) {
    const std::uint32_t x = static_cast<std::uint32_t>(n);
    const std::uint32_t m = x ^ (x << 13);
    const std::uint32_t k = (m * m * 15731u - 770381838u) & 0x7FFFFFFFu;
    return static_cast<std::uint8_t>((std::uint64_t{k} * 255u) >> 31);
}

std::unique_ptr<LineGenerator> prepareSolidColor(int, int height, const SolidColorParams& block) {
    return std::make_unique<SolidColorLines>(height, block);
}

std::unique_ptr<LineGenerator> prepareHashNoise(int, int height, const HashNoiseParams& block) {
    return std::make_unique<HashNoiseLines>(height, block);
}

std::unique_ptr<LineGenerator> prepareXorPattern(int, int height, const XorPatternParams& block) {
    return std::make_unique<XorPatternLines>(height, block);
}

void generateSolidColor(int width, int height, const SolidColorParams& block, std::uint8_t* out) {
    SolidColorLines(height, block).lines(0, width, out);
}

void generateHashNoise(int width, int height, const HashNoiseParams& block, std::uint8_t* out) {
    HashNoiseLines(height, block).lines(0, width, out);
}

void generateXorPattern(int width, int height, const XorPatternParams& block, std::uint8_t* out) {
    XorPatternLines(height, block).lines(0, width, out);
}

}  // namespace kvl
