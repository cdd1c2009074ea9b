#include "engine/reference/convolve.h"

#include <algorithm>
#include <vector>

namespace kvl::reference {

namespace {

// The true modulo, in 0 .. m-1 also for negative x.
int wrap(int x, int m) {
    const int r = x % m;
    return r < 0 ? r + m : r;
}

}  // namespace

void convolve(const std::int8_t* kernel, std::uint8_t n, std::uint8_t divisor, std::uint8_t bias,
              ImageBuffer& image) {
    const int width = image.width;
    const int height = image.height;
    const std::size_t bytes =
        std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (bytes == 0 || image.pixels.size() < bytes) return;
    std::vector<std::uint8_t> scratch(bytes, 0);

    // The reciprocal of 0 is infinite, and an infinite or undefined product must not reach the
    // integer conversion: the zero-filled scratch is then the result.
    if (divisor != 0) {
        const double r = static_cast<float>(1.0 / divisor);
        const int half = n / 2;
        const std::uint8_t* source = image.pixels.data();
        std::size_t k = 0;
        for (int u = 0; u < width; ++u) {
            for (int v = 0; v < height; ++v, ++k) {
                // At most 255 * 255 weights of magnitude 128 times 255: 2,122,416,000 < 2^31.
                int sums[3] = {0, 0, 0};
                for (int i = 0; i < n; ++i) {
                    const std::size_t line = static_cast<std::size_t>(wrap(u + i - half, width)) *
                                             static_cast<std::size_t>(height);
                    for (int j = 0; j < n; ++j) {
                        const int weight = kernel[i * n + j];
                        const std::size_t at =
                            3 * (line + static_cast<std::size_t>(wrap(v + j - half, height)));
                        sums[0] += weight * source[at];
                        sums[1] += weight * source[at + 1];
                        sums[2] += weight * source[at + 2];
                    }
                }
                for (int c = 0; c < 3; ++c) {
                    // |S * r| stays below 2^32, so the truncation is in range.
                    const double x = sums[c] * r + bias;
                    const long long q = static_cast<long long>(x);
                    scratch[3 * k + static_cast<std::size_t>(c)] =
                        static_cast<std::uint8_t>(std::clamp(q, 0LL, 255LL));
                }
            }
        }
    }
    std::copy(scratch.begin(), scratch.end(), image.pixels.begin());
}

}  // namespace kvl::reference
