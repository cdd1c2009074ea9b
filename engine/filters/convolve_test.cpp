#include "engine/filters/convolve.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/reference/convolve.h"
#include "testsupport/engines.h"
#include "testsupport/images.h"
namespace kvl {
namespace {

using ConvolveFn = void (*)(const std::int8_t*, std::uint8_t, std::uint8_t, std::uint8_t,
                            ImageBuffer&);

class Convolve : public testing::TestWithParam<EngineCase<ConvolveFn>> {
  protected:
    void convolve(const std::int8_t* kernel, std::uint8_t n, std::uint8_t divisor,
                  std::uint8_t bias, ImageBuffer& image) const {
        GetParam().run(kernel, n, divisor, bias, image);
    }
};

INSTANTIATE_TEST_SUITE_P(
    Engines, Convolve,
    testing::Values(EngineCase<ConvolveFn>{"Fast", static_cast<ConvolveFn>(kvl::convolve)},
                    EngineCase<ConvolveFn>{"Plain", reference::convolve}),
    EngineCaseName{});

// A W x H image whose every byte differs from its neighbours: channel c of pixel (u, v) is
// 40u + 7v + c (W, H small enough to stay below 256).
ImageBuffer patterned(int width, int height) {
    ImageBuffer image;
    image.width = static_cast<std::uint16_t>(width);
    image.height = static_cast<std::uint16_t>(height);
    image.pixels.resize(image.byteCount());
    for (int u = 0; u < width; ++u) {
        for (int v = 0; v < height; ++v) {
            for (int c = 0; c < 3; ++c) {
                image.pixels[3 * (u * height + v) + c] =
                    static_cast<std::uint8_t>(40 * u + 7 * v + c);
            }
        }
    }
    return image;
}

int wrap(int x, int m) { return ((x % m) + m) % m; }

// A kernel with a single weight 1 at (i, j) copies, to pixel (u, v), the pixel
// (u + i - half, v + j - half) taken modulo the image: this fixes the orientation of rows and
// columns and the wrap at all four edges, also for kernels wider than the image.
TEST_P(Convolve, SingleWeightShiftsTheImageWithWrapAround) {
    struct Case {
        int n, width, height;
    } cases[] = {{3, 4, 3}, {5, 6, 5}, {9, 3, 2}, {1, 2, 5}};
    for (const Case& c : cases) {
        const int half = c.n / 2;
        const ImageBuffer source = patterned(c.width, c.height);
        for (int i = 0; i < c.n; ++i) {
            for (int j = 0; j < c.n; ++j) {
                std::vector<std::int8_t> kernel(static_cast<std::size_t>(c.n * c.n), 0);
                kernel[static_cast<std::size_t>(i * c.n + j)] = 1;
                ImageBuffer image = source;
                convolve(kernel.data(), static_cast<std::uint8_t>(c.n), 1, 0, image);
                for (int u = 0; u < c.width; ++u) {
                    for (int v = 0; v < c.height; ++v) {
                        const int su = wrap(u + i - half, c.width);
                        const int sv = wrap(v + j - half, c.height);
                        for (int ch = 0; ch < 3; ++ch) {
                            ASSERT_EQ(image.pixels[3 * (u * c.height + v) + ch],
                                      source.pixels[3 * (su * c.height + sv) + ch])
                                << "n " << c.n << " weight (" << i << ", " << j << ") pixel (" << u
                                << ", " << v << ") channel " << ch;
                        }
                    }
                }
            }
        }
    }
}

TEST_P(Convolve, EdgeReadsOfAThreeByThreeKernel) {
    const ImageBuffer source = patterned(4, 3);
    // Row 0 alone: pixel (0, v) reads line W-1.
    const std::int8_t row0[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    ImageBuffer image = source;
    convolve(row0, 3, 1, 0, image);
    EXPECT_EQ(image.pixels[3 * (0 * 3 + 1)], source.pixels[3 * (3 * 3 + 1)]);
    // Column 2 alone: pixel (u, H-1) reads position 0.
    const std::int8_t column2[9] = {0, 0, 0, 0, 0, 1, 0, 0, 0};
    image = source;
    convolve(column2, 3, 1, 0, image);
    EXPECT_EQ(image.pixels[3 * (2 * 3 + 2)], source.pixels[3 * (2 * 3 + 0)]);
}

// A side-1 kernel: one pixel value times the weight, so the divisor's reciprocal shows plainly.
TEST_P(Convolve, ReciprocalBiasAndClamp) {
    struct Case {
        int weight, divisor, bias, value, expected;
    } cases[] = {
        {1, 1, 0, 200, 200},                        // side 1, weight 1, divisor 1: identity
        {1, 25, 0, 25, 0},                          // single(1/25) lies below 1/25
        {1, 25, 0, 50, 1},    {1, 25, 10, 25, 10},  // 0.99999998 + 10 truncates to 10
        {1, 29, 0, 29, 0},    {1, 9, 0, 9, 1},      // single(1/9) lies above 1/9
        {1, 13, 0, 13, 1},    {1, 81, 0, 162, 2},  {1, 8, 3, 20, 5},  // 2.5 + 3 truncates to 5
        {-1, 1, 0, 7, 0},                                             // negative sums clamp to 0
        {-1, 1, 100, 7, 93},  {2, 1, 0, 200, 255},  // above 255 * divisor clamps to 255
        {127, 9, 0, 19, 255},                       // 2413 / 9 = 268
        {1, 1, 255, 1, 255},
    };
    for (const Case& c : cases) {
        ImageBuffer image = uniform(2, 3, static_cast<std::uint8_t>(c.value));
        const std::int8_t kernel[1] = {static_cast<std::int8_t>(c.weight)};
        convolve(kernel, 1, static_cast<std::uint8_t>(c.divisor), static_cast<std::uint8_t>(c.bias),
                 image);
        EXPECT_EQ(image.pixels[0], c.expected) << "weight " << c.weight << " divisor " << c.divisor
                                               << " bias " << c.bias << " value " << c.value;
        for (std::uint8_t b : image.pixels) ASSERT_EQ(b, image.pixels[0]);
    }
}

TEST_P(Convolve, DefaultKernelLeavesEveryUniformImageUnchanged) {
    const ConvolutionParams defaults;
    for (int p = 0; p < 256; ++p) {
        ImageBuffer image = uniform(4, 3, static_cast<std::uint8_t>(p));
        convolve(defaults.convKernel, 3, defaults.convDivisor, defaults.convBias, image);
        for (std::uint8_t b : image.pixels) ASSERT_EQ(b, p);
    }
}

// The reciprocal of 0 is infinite: every channel is 0 whatever the sums and the bias.
TEST_P(Convolve, DivisorZeroMakesTheImageBlack) {
    const std::int8_t kernels[][9] = {{1, 1, 1, 1, 1, 1, 1, 1, 1},
                                      {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                      {-1, -1, -1, -1, -1, -1, -1, -1, -1}};
    for (const auto& kernel : kernels) {
        ImageBuffer image = patterned(5, 4);
        convolve(kernel, 3, 0, 200, image);
        for (std::uint8_t b : image.pixels) ASSERT_EQ(b, 0);
    }
}

// The channels are summed separately.
TEST_P(Convolve, ChannelsStayApart) {
    ImageBuffer image;
    image.width = 2;
    image.height = 2;
    image.pixels = {10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30};
    const std::int8_t kernel[9] = {0, 0, 0, 0, 2, 0, 0, 0, 0};
    convolve(kernel, 3, 1, 1, image);
    const std::vector<std::uint8_t> expected = {21, 41, 61, 21, 41, 61, 21, 41, 61, 21, 41, 61};
    EXPECT_EQ(image.pixels, expected);
}

// A random image of the given size: the same bytes for the same seed.
ImageBuffer randomImage(int width, int height, std::uint32_t seed) {
    ImageBuffer image = uniform(width, height, 0);
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::uint8_t& b : image.pixels) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return image;
}

// The fast convolution, with every vector unit this processor has, against the plain one: every
// kernel side up to 9 and beyond the image, extreme and zero weights, divisors whose
// reciprocal is exact, above or below the exact value, and 0, biases at both ends.
TEST(ConvolveDifferential, EdgeKernelsDivisorsAndSizes) {
    const int sizes[][2] = {{32, 32}, {64, 32}, {32, 64}, {33, 47}, {3, 5}, {1, 1}, {2, 9}};
    const int divisors[] = {0, 1, 2, 8, 9, 13, 25, 81, 255};
    std::uint32_t seed = 0;
    for (int n : {0, 1, 2, 3, 5, 9, 11}) {
        for (int pattern = 0; pattern < 5; ++pattern) {
            std::vector<std::int8_t> kernel(static_cast<std::size_t>(n * n));
            for (std::size_t k = 0; k < kernel.size(); ++k) {
                const int choices[5][4] = {{1, 1, 1, 1},
                                           {-128, 127, 0, -1},
                                           {0, 0, 0, 3},
                                           {127, 127, 127, 127},
                                           {-1, -1, 8, 0}};
                kernel[k] = static_cast<std::int8_t>(choices[pattern][(k * 7 + k / 3) % 4]);
            }
            for (int divisor : divisors) {
                for (int bias : {0, 128, 255}) {
                    for (const auto& size : sizes) {
                        const ImageBuffer source = randomImage(size[0], size[1], ++seed);
                        ImageBuffer expected = source;
                        reference::convolve(kernel.data(), static_cast<std::uint8_t>(n),
                                            static_cast<std::uint8_t>(divisor),
                                            static_cast<std::uint8_t>(bias), expected);
                        for (VectorUnits units : vectorUnitsOfThisProcessor()) {
                            const VectorUnitsAtMost limited(units);
                            ImageBuffer image = source;
                            kvl::convolve(kernel.data(), static_cast<std::uint8_t>(n),
                                          static_cast<std::uint8_t>(divisor),
                                          static_cast<std::uint8_t>(bias), image);
                            ASSERT_EQ(image.pixels, expected.pixels)
                                << "n " << n << " pattern " << pattern << " divisor " << divisor
                                << " bias " << bias << " " << size[0] << "x" << size[1] << " "
                                << vectorUnitsName(units);
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace kvl
