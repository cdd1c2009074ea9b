#include "engine/generators/radial_glow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace kvl {

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

// The distance scaled to t, before the clamp.
double scaledDistance(int width, const RadialGlowParams& block, int a, int b) {
    const double d = std::sqrt(static_cast<double>(a * a + b * b));
    return d / (width / 2) * block.glowFalloff / width;
}

// The strength at a t already clamped.
double strengthAt(double t, const RadialGlowParams& block) {
    double s = std::fabs(std::log10(t));
    if (block.glowInvert == 1) s = 1.0 - s;
    // The reciprocal of a zero strength is taken as infinite without dividing by zero; the
    // byte conversion turns it into 0.
    if (block.glowReciprocal == 1) {
        s = s == 0.0 ? std::numeric_limits<double>::infinity() : block.glowNumerator / s;
    }
    return s;
}

// The pixels of a quarter of the image, by |a| and |b|: every pixel takes its colour from the
// entry of its distances to the centre lines. Entries whose t reaches a clamp share the
// colour of that clamp, computed once from the clamped t.
class RadialGlowLines final : public LineGenerator {
  public:
    RadialGlowLines(int width, int height, const RadialGlowParams& block)
        : width_(width), height_(height) {
        const int halfWidth = width / 2, halfHeight = height / 2;
        maxA_ = std::max(halfWidth, width - 1 - halfWidth);
        maxB_ = std::max(halfHeight, height - 1 - halfHeight);
        const std::uint8_t colour[3] = {block.glowRed, block.glowGreen, block.glowBlue};
        auto bytesOf = [&colour](double s, std::uint8_t* rgb) {
            for (int c = 0; c < 3; ++c) rgb[c] = radialGlowByte(colour[c], s);
        };
        std::uint8_t far[3], near[3];
        bytesOf(strengthAt(1.0, block), far);
        bytesOf(strengthAt(0.1, block), near);
        const std::size_t columns = static_cast<std::size_t>(maxB_) + 1;
        quarter_.resize(3 * (static_cast<std::size_t>(maxA_) + 1) * columns);
        for (int a = 0; a <= maxA_; ++a) {
            for (int b = 0; b <= maxB_; ++b) {
                std::uint8_t* rgb =
                    quarter_.data() + 3 * (static_cast<std::size_t>(a) * columns + b);
                // The strength depends on a^2 + b^2 alone: an entry whose mirror image across
                // a = b is already known takes its colour.
                if (b < a && a <= maxB_) {
                    std::memcpy(
                        rgb, quarter_.data() + 3 * (static_cast<std::size_t>(b) * columns + a), 3);
                    continue;
                }
                const double t = scaledDistance(width, block, a, b);
                if (t >= 1.0) {
                    std::memcpy(rgb, far, 3);
                } else if (t < 0.1) {
                    std::memcpy(rgb, near, 3);
                } else {
                    bytesOf(strengthAt(t, block), rgb);
                }
            }
        }
    }

    void lines(int first, int end, std::uint8_t* out) const override {
        const std::size_t columns = static_cast<std::size_t>(maxB_) + 1;
        const int halfHeight = height_ / 2;
        for (int u = first; u < end; ++u) {
            const std::uint8_t* row =
                quarter_.data() + 3 * static_cast<std::size_t>(std::abs(width_ / 2 - u)) * columns;
            // Positions below the centre read the row backwards, from b = H div 2 down to 1;
            // the centre and the positions after it read it forwards.
            for (int v = 0; v < halfHeight; ++v, out += 3) {
                std::memcpy(out, row + 3 * static_cast<std::size_t>(halfHeight - v), 3);
            }
            const std::size_t rest = static_cast<std::size_t>(height_ - halfHeight);
            std::memcpy(out, row, 3 * rest);
            out += 3 * rest;
        }
    }

  private:
    int width_;
    int height_;
    int maxA_ = 0;
    int maxB_ = 0;
    std::vector<std::uint8_t> quarter_;
};

}  // namespace

std::uint8_t radialGlowByte(std::uint8_t colour, double strength) {
    const double y = colour * strength;
    // Written so that NaN fails the test as well: an infinite or undefined product must never
    // reach the integer conversion. The strength is never negative.
    if (!(y < kTwoTo63)) return 0;
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(y) & 0xFF);
}

double radialGlowStrength(int width, const RadialGlowParams& block, int a, int b) {
    double t = scaledDistance(width, block, a, b);
    if (t >= 1.0) {
        t = 1.0;
    } else if (t < 0.1) {
        t = 0.1;
    }
    return strengthAt(t, block);
}

std::unique_ptr<LineGenerator> prepareRadialGlow(int width, int height,
                                                 const RadialGlowParams& block) {
    return std::make_unique<RadialGlowLines>(width, height, block);
}

}  // namespace kvl
