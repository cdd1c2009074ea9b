#include "engine/generators/simple.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/generators/channels.h"
#include "engine/vector_units.h"

namespace kvl {

namespace {

class SolidColorLines final : public LineGenerator {
  public:
    SolidColorLines(int height, const SolidColorParams& block)
        : height_(height), colour_{block.solidRed, block.solidGreen, block.solidBlue} {}

    void lines(int first, int end, std::uint8_t* out) const override {
        const std::size_t bytes = 3 * static_cast<std::size_t>(end - first) * height_;
        if (bytes == 0) return;
        // One pixel, then the filled part copied onto what follows it, doubling each time.
        std::memcpy(out, colour_, 3);
        for (std::size_t filled = 3; filled < bytes; filled *= 2) {
            std::memcpy(out + filled, out, std::min(filled, bytes - filled));
        }
    }

  private:
    int height_;
    std::uint8_t colour_[3];
};

// The hash byte of every position of a line: argument u + v * step.
KVL_LOOP_BODY void hashPlaneBody(int u, std::uint32_t step, int height, std::uint8_t* plane) {
    for (int v = 0; v < height; ++v) {
        plane[v] = hashNoiseByte(static_cast<std::int32_t>(static_cast<std::uint32_t>(u) +
                                                           static_cast<std::uint32_t>(v) * step));
    }
}

class HashNoiseLines final : public LineGenerator {
  public:
    HashNoiseLines(int height, const HashNoiseParams& block)
        : height_(height), steps_{block.hashStepRed, block.hashStepGreen, block.hashStepBlue} {
        for (int c = 0; c < 3; ++c) source_[c] = firstWithSetting(steps_, c);
    }

    void lines(int first, int end, std::uint8_t* out) const override {
        const std::size_t h = static_cast<std::size_t>(height_);
        std::vector<std::uint8_t> planes(3 * h);
        for (int u = first; u < end; ++u, out += 3 * h) {
            for (int c = 0; c < 3; ++c) {
                if (source_[c] != c) continue;
                // The argument u + v * step grows by the step along the line; with sides below
                // 2^16 and steps below 2^8 it never leaves the range of int.
                runLoopBody<hashPlaneBody>(u, steps_[c], height_, planes.data() + c * h);
            }
            interleaveChannels(planes.data() + source_[0] * h, planes.data() + source_[1] * h,
                               planes.data() + source_[2] * h, h, out);
        }
    }

  private:
    int height_;
    std::uint8_t steps_[3];
    int source_[3];
};

// The XOR byte of every position of a line, in all three channels of the colour.
KVL_LOOP_BODY void xorLineBody(int u, int height, const std::uint8_t* colour,
                               std::uint8_t* planes) {
    std::uint8_t* red = planes;
    std::uint8_t* green = planes + height;
    std::uint8_t* blue = planes + 2 * height;
    for (int v = 0; v < height; ++v) {
        const std::uint8_t c = static_cast<std::uint8_t>((u ^ v) & 0xFF);
        red[v] = colour[0] ^ c;
        green[v] = colour[1] ^ c;
        blue[v] = colour[2] ^ c;
    }
}

class XorPatternLines final : public LineGenerator {
  public:
    XorPatternLines(int height, const XorPatternParams& block)
        : height_(height), colour_{block.xorRed, block.xorGreen, block.xorBlue} {}

    void lines(int first, int end, std::uint8_t* out) const override {
        const std::size_t h = static_cast<std::size_t>(height_);
        std::vector<std::uint8_t> planes(3 * h);
        for (int u = first; u < end; ++u, out += 3 * h) {
            runLoopBody<xorLineBody>(u, height_, colour_, planes.data());
            interleaveChannels(planes.data(), planes.data() + h, planes.data() + 2 * h, h, out);
        }
    }

  private:
    int height_;
    std::uint8_t colour_[3];
};

}  // namespace

std::unique_ptr<LineGenerator> prepareSolidColor(int, int height, const SolidColorParams& block) {
    return std::make_unique<SolidColorLines>(height, block);
}

std::unique_ptr<LineGenerator> prepareHashNoise(int, int height, const HashNoiseParams& block) {
    return std::make_unique<HashNoiseLines>(height, block);
}

std::unique_ptr<LineGenerator> prepareXorPattern(int, int height, const XorPatternParams& block) {
    return std::make_unique<XorPatternLines>(height, block);
}

}  // namespace kvl
