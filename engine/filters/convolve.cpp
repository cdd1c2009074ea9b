#include "engine/filters/convolve.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/line_blocks.h"
#include "engine/scratch_memory.h"
#include "engine/vector_units.h"

namespace kvl {

namespace {

// The true modulo, in 0 .. m-1 also for negative x.
int wrap(int x, int m) {
    const int r = x % m;
    return r < 0 ? r + m : r;
}

// The image as it was before the pass, with `half` pixels of wrap-around added on every side:
// padded line p is image line (p - half) mod W, and its position q is image position
// (q - half) mod H. Kernel row i of output line u then reads padded line u + i, and kernel
// column j of output position v reads padded position v + j: no modulo per tap.
class Padded {
  public:
    Padded(const ImageBuffer& image, int half, const LineRun& run)
        : height_(image.height),
          positions_(image.height + 2 * half),
          bytes_(3 * static_cast<std::size_t>(image.width + 2 * half) * positions_) {
        const int width = image.width;
        const std::uint8_t* source = image.pixels.data();
        const std::size_t lineBytes = 3 * static_cast<std::size_t>(height_);
        complete_ = forEachLineBlock(
            width + 2 * half, linesPerBlock(positions_), run, [&](int first, int end) {
                for (int p = first; p < end; ++p) {
                    const std::uint8_t* from = source + lineBytes * wrap(p - half, width);
                    std::uint8_t* to = line(p);
                    for (int q = 0; q < half; ++q) {
                        std::memcpy(to + 3 * q, from + 3 * wrap(q - half, height_), 3);
                    }
                    std::memcpy(to + 3 * half, from, lineBytes);
                    for (int q = half + height_; q < positions_; ++q) {
                        std::memcpy(to + 3 * q, from + 3 * wrap(q - half, height_), 3);
                    }
                }
            });
    }

    bool complete() const { return complete_; }
    int positions() const { return positions_; }
    const std::uint8_t* line(int p) const {
        return bytes_.data() + 3 * static_cast<std::size_t>(p) * positions_;
    }

  private:
    std::uint8_t* line(int p) {
        return bytes_.data() + 3 * static_cast<std::size_t>(p) * positions_;
    }

    int height_;
    int positions_;
    ScratchBuffer bytes_;  // every byte is written before it is read
    bool complete_ = false;
};

// A non-zero weight: kernel row `row`, and the byte offset 3 * column within a padded line.
struct Tap {
    int row;
    int offset;
    int weight;
};

// The sums of one output line from its taps: count bytes, channel by channel alike. The sums are
// exact integers, so the order in which the taps are added does not matter.
template <typename Sum>
KVL_LOOP_BODY void sumTaps(const std::vector<Tap>& taps, const Padded& padded, int u,
                           std::size_t count, Sum* sums) {
    std::fill(sums, sums + count, Sum{0});
    for (const Tap& tap : taps) {
        const std::uint8_t* source = padded.line(u + tap.row) + tap.offset;
        if (tap.weight == 1) {
            for (std::size_t x = 0; x < count; ++x) sums[x] = static_cast<Sum>(sums[x] + source[x]);
        } else if (tap.weight == -1) {
            for (std::size_t x = 0; x < count; ++x) sums[x] = static_cast<Sum>(sums[x] - source[x]);
        } else {
            const Sum w = static_cast<Sum>(tap.weight);
            for (std::size_t x = 0; x < count; ++x) {
                sums[x] = static_cast<Sum>(sums[x] + w * source[x]);
            }
        }
    }
}

// clamp(trunc(S * r + bias), 0, 255) for every sum. The conversion is in range: |S| stays far
// below 2^31 and r is at most 1. With divisor 1, r is exactly 1 and S * r + bias is the exact
// integer S + bias.
template <typename Sum>
KVL_LOOP_BODY void storeSums(const Sum* sums, std::size_t count, double r, int bias,
                             std::uint8_t* out) {
    if (r == 1.0) {
        for (std::size_t x = 0; x < count; ++x) {
            out[x] = static_cast<std::uint8_t>(std::clamp(sums[x] + bias, 0, 255));
        }
        return;
    }
    for (std::size_t x = 0; x < count; ++x) {
        const int q = static_cast<int>(sums[x] * r + bias);
        out[x] = static_cast<std::uint8_t>(std::clamp(q, 0, 255));
    }
}

template <typename Sum>
KVL_LOOP_BODY void convolveLinesBody(const std::vector<Tap>& taps, bool box, int n,
                                     const Padded& padded, int first, int end, int height, double r,
                                     int bias, std::uint8_t* pixels, Sum* sums, Sum* columns) {
    const std::size_t count = 3 * static_cast<std::size_t>(height);
    if (!box) {
        for (int u = first; u < end; ++u) {
            sumTaps(taps, padded, u, count, sums);
            storeSums(sums, count, r, bias, pixels + count * u);
        }
        return;
    }
    // All n x n weights 1: the sums of n padded lines, position by position, slid from line to
    // line; then each output byte adds n of those column sums.
    const std::size_t wide = 3 * static_cast<std::size_t>(padded.positions());
    std::fill(columns, columns + wide, Sum{0});
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* line = padded.line(first + i);
        for (std::size_t x = 0; x < wide; ++x) columns[x] = static_cast<Sum>(columns[x] + line[x]);
    }
    for (int u = first; u < end; ++u) {
        if (u > first) {
            const std::uint8_t* leaving = padded.line(u - 1);
            const std::uint8_t* entering = padded.line(u - 1 + n);
            for (std::size_t x = 0; x < wide; ++x) {
                columns[x] = static_cast<Sum>(columns[x] + entering[x] - leaving[x]);
            }
        }
        std::fill(sums, sums + count, Sum{0});
        for (int j = 0; j < n; ++j) {
            const Sum* column = columns + 3 * j;
            for (std::size_t x = 0; x < count; ++x) sums[x] = static_cast<Sum>(sums[x] + column[x]);
        }
        storeSums(sums, count, r, bias, pixels + count * u);
    }
}

template <typename Sum>
void convolveLines(const std::vector<Tap>& taps, bool box, int n, const Padded& padded, int first,
                   int end, int height, double r, int bias, std::uint8_t* pixels) {
    std::vector<Sum> sums(3 * static_cast<std::size_t>(height));
    std::vector<Sum> columns(box ? 3 * static_cast<std::size_t>(padded.positions()) : 0);
    runLoopBody<convolveLinesBody<Sum>>(taps, box, n, padded, first, end, height, r, bias, pixels,
                                        sums.data(), columns.data());
}

}  // namespace

bool convolve(const std::int8_t* kernel, std::uint8_t n, std::uint8_t divisor, std::uint8_t bias,
              ImageBuffer& image, const LineRun& run) {
    const int width = image.width;
    const int height = image.height;
    const std::size_t bytes =
        std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (bytes == 0 || image.pixels.size() < bytes) return !run.cancelled();
    // The reciprocal of 0 is infinite, and an infinite or undefined product must not reach the
    // integer conversion: every channel is 0.
    if (divisor == 0) {
        std::fill(image.pixels.begin(), image.pixels.begin() + static_cast<std::ptrdiff_t>(bytes),
                  std::uint8_t{0});
        return !run.cancelled();
    }
    const double r = static_cast<float>(1.0 / divisor);
    const int half = n / 2;

    std::vector<Tap> taps;
    int magnitude = 0;
    bool box = n > 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int w = kernel[i * n + j];
            box = box && w == 1;
            if (w == 0) continue;
            taps.push_back({i, 3 * j, w});
            magnitude += w < 0 ? -w : w;
        }
    }
    const Padded padded(image, half, run);
    if (!padded.complete()) return false;
    std::uint8_t* pixels = image.pixels.data();
    // Partial sums never exceed 255 times the sum of the weights' magnitudes; the narrow sums
    // do twice the work per instruction.
    const bool narrow = 255 * magnitude <= 32767;
    return forEachLineBlock(width, linesPerBlock(height), run, [&](int first, int end) {
        if (narrow) {
            convolveLines<std::int16_t>(taps, box, n, padded, first, end, height, r, bias, pixels);
        } else {
            convolveLines<std::int32_t>(taps, box, n, padded, first, end, height, r, bias, pixels);
        }
    });
}

void convolve(const std::int8_t* kernel, std::uint8_t n, std::uint8_t divisor, std::uint8_t bias,
              ImageBuffer& image) {
    convolve(kernel, n, divisor, bias, image, LineRun{});
}

}  // namespace kvl
