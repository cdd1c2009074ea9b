#include "engine/filters/picture_filters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/filters/filter.h"
#include "engine/filters/kernel_filters.h"
#include "engine/layer_fields.h"
#include "engine/line_blocks.h"
#include "engine/preview.h"
#include "engine/reference/filter.h"
#include "engine/vector_units.h"
#include "testsupport/random_texture.h"
#include "testsupport/vector_units_limit.h"

namespace kvl {
namespace {

ImageBuffer randomImage(int width, int height, std::uint32_t seed) {
    ImageBuffer image;
    image.width = static_cast<std::uint16_t>(width);
    image.height = static_cast<std::uint16_t>(height);
    image.pixels.resize(image.byteCount());
    Rng rng(seed);
    rng.fill(image.pixels.data(), image.pixels.size());
    return image;
}

// Picture pixel (x, y) of an image as the editor shows it (y from the top), through the
// preview's own rows.
std::vector<std::uint8_t> shown(const ImageBuffer& image) { return previewRows(image); }
int shownByte(const std::vector<std::uint8_t>& rows, int width, int x, int y, int c) {
    return rows[3 * (static_cast<std::size_t>(y) * width + x) + c];
}

Layer layerOf(LayerKind kind) {
    Layer layer;
    layer.kind = kind;
    return layer;
}

Layer transformLayer(int shiftX, int shiftY, int across, int down, int turn, int mirror) {
    Layer layer = layerOf(LayerKind::Transform);
    layer.transform = {static_cast<std::uint16_t>(shiftX), static_cast<std::uint16_t>(shiftY),
                       static_cast<std::uint8_t>(across),  static_cast<std::uint8_t>(down),
                       static_cast<std::uint8_t>(turn),    static_cast<std::uint8_t>(mirror)};
    return layer;
}

ImageBuffer filtered(const Layer& layer, ImageBuffer image) {
    applyFilter(layer, image);
    return image;
}

// The wrapping shift of the picture by (dx, dy) pixels, right and down.
ImageBuffer shifted(const ImageBuffer& image, int dx, int dy) {
    return filtered(transformLayer(dx, dy, 1, 1, 0, 0), image);
}

struct Size {
    int width;
    int height;
};
constexpr Size kSizes[] = {{32, 32}, {64, 32}, {32, 128}, {256, 256}};

TEST(Transform, StartingValuesAndEquivalentValuesKeepEveryByte) {
    const Layer starting = newLayer(LayerKind::Transform);
    const Layer cases[] = {starting,
                           layerOf(LayerKind::Transform),  // the default record
                           transformLayer(0, 0, 0, 0, 0, 0), transformLayer(0, 0, 1, 1, 4, 4)};
    for (const Size size : kSizes) {
        const ImageBuffer image = randomImage(size.width, size.height, 7);
        for (const Layer& layer : cases) {
            EXPECT_EQ(filtered(layer, image).pixels, image.pixels)
                << size.width << "x" << size.height;
        }
        // A shift by whole sides is none either.
        EXPECT_EQ(filtered(transformLayer(size.width, 2 * size.height, 1, 1, 0, 0), image).pixels,
                  image.pixels);
    }
}

// Shift right and down, the turns and the mirrors as the editor shows the picture.
TEST(Transform, MovesThePictureAsShown) {
    const ImageBuffer image = randomImage(64, 32, 3);
    const std::vector<std::uint8_t> before = shown(image);
    struct Case {
        Layer layer;
        // Result pixel (x, y) shows source pixel from(x, y).
        int (*fromX)(int x, int y);
        int (*fromY)(int x, int y);
        const char* what;
    };
    const Case cases[] = {
        {transformLayer(5, 0, 1, 1, 0, 0), [](int x, int) { return (x + 64 - 5) % 64; },
         [](int, int y) { return y; }, "right by 5"},
        {transformLayer(0, 3, 1, 1, 0, 0), [](int x, int) { return x; },
         [](int, int y) { return (y + 32 - 3) % 32; }, "down by 3"},
        {transformLayer(0, 0, 1, 1, 0, 1), [](int x, int) { return 63 - x; },
         [](int, int y) { return y; }, "mirrored left to right"},
        {transformLayer(0, 0, 1, 1, 0, 2), [](int x, int) { return x; },
         [](int, int y) { return 31 - y; }, "mirrored top to bottom"},
        {transformLayer(0, 0, 1, 1, 2, 0), [](int x, int) { return 63 - x; },
         [](int, int y) { return 31 - y; }, "half turn"},
        {transformLayer(0, 0, 2, 4, 0, 0), [](int x, int) { return (2 * x) % 64; },
         [](int, int y) { return (4 * y) % 32; }, "2 across, 4 down"},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> after = shown(filtered(c.layer, image));
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 64; ++x) {
                for (int ch = 0; ch < 3; ++ch) {
                    ASSERT_EQ(shownByte(after, 64, x, y, ch),
                              shownByte(before, 64, c.fromX(x, y), c.fromY(x, y), ch))
                        << c.what << " at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(Transform, QuarterTurnsOfASquareAreExactTurns) {
    const ImageBuffer image = randomImage(32, 32, 4);
    const std::vector<std::uint8_t> before = shown(image);
    const std::vector<std::uint8_t> clockwise =
        shown(filtered(transformLayer(0, 0, 1, 1, 1, 0), image));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The top-left corner goes to the top-right: result (x, y) shows (y, 31 - x).
            ASSERT_EQ(shownByte(clockwise, 32, x, y, 0), shownByte(before, 32, y, 31 - x, 0));
        }
    }
    // Four quarter turns, either way, and a clockwise then an anticlockwise one give it back.
    ImageBuffer turned = image;
    for (int i = 0; i < 4; ++i) turned = filtered(transformLayer(0, 0, 1, 1, 1, 0), turned);
    EXPECT_EQ(turned.pixels, image.pixels);
    turned = filtered(transformLayer(0, 0, 1, 1, 3, 0),
                      filtered(transformLayer(0, 0, 1, 1, 1, 0), image));
    EXPECT_EQ(turned.pixels, image.pixels);
}

// A quarter turn of a picture that is not square stretches it back to its size: a picture
// constant along x (rows of one colour each) becomes one constant along y after it.
TEST(Transform, QuarterTurnOfAnOblongStretchesItBack) {
    ImageBuffer image = randomImage(64, 32, 5);
    for (int r = 0; r < 32; ++r) {
        for (int x = 1; x < 64; ++x) {
            for (int c = 0; c < 3; ++c) {
                image.pixels[3 * (r * 64 + x) + c] = image.pixels[3 * (r * 64) + c];
            }
        }
    }
    const std::vector<std::uint8_t> before = shown(image);
    const std::vector<std::uint8_t> after =
        shown(filtered(transformLayer(0, 0, 1, 1, 1, 0), image));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Column x shows source row 31 - (x * 32) div 64.
            ASSERT_EQ(shownByte(after, 64, x, y, 1), shownByte(before, 64, 0, 31 - x / 2, 1));
        }
    }
}

// Values outside the ranges act as the document says.
TEST(Transform, OutOfRangeValues) {
    const ImageBuffer image = randomImage(64, 32, 6);
    const struct {
        Layer value;
        Layer sameAs;
    } cases[] = {
        {transformLayer(0, 0, 0, 3, 0, 0), transformLayer(0, 0, 1, 3, 0, 0)},
        {transformLayer(0, 0, 17, 255, 0, 0), transformLayer(0, 0, 16, 16, 0, 0)},
        {transformLayer(0, 0, 1, 1, 5, 0), transformLayer(0, 0, 1, 1, 1, 0)},
        {transformLayer(0, 0, 1, 1, 255, 0), transformLayer(0, 0, 1, 1, 3, 0)},
        {transformLayer(0, 0, 1, 1, 0, 6), transformLayer(0, 0, 1, 1, 0, 2)},
        {transformLayer(65535, 65535, 1, 1, 0, 0), transformLayer(63, 31, 1, 1, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filtered(c.value, image).pixels, filtered(c.sameAs, image).pixels);
    }
}

Layer normalMapLayer(int strength) {
    Layer layer = layerOf(LayerKind::NormalMap);
    layer.normalMap.normalStrength = static_cast<std::uint8_t>(strength);
    return layer;
}

TEST(NormalMap, FlatPictureOrNoStrengthFacesTheViewer) {
    ImageBuffer flat = randomImage(64, 32, 1);
    for (std::size_t k = 0; k < flat.pixels.size(); ++k) flat.pixels[k] = k % 3 == 0 ? 90 : 30;
    const ImageBuffer noisy = randomImage(32, 64, 2);
    for (const ImageBuffer& result :
         {filtered(normalMapLayer(255), flat), filtered(normalMapLayer(0), noisy)}) {
        for (std::size_t k = 0; k < result.pixels.size(); k += 3) {
            ASSERT_EQ(result.pixels[k], 128);
            ASSERT_EQ(result.pixels[k + 1], 128);
            ASSERT_EQ(result.pixels[k + 2], 255);
        }
    }
}

// Brightness rising to the right tilts the normal left (red below 128), rising upwards (as the
// picture is shown) tilts it down (green below 128); a steady slope of one level per pixel at
// strength 32 tilts it by 45 degrees.
TEST(NormalMap, SlopesAsShown) {
    for (const bool rightwards : {true, false}) {
        ImageBuffer image;
        image.width = 64;
        image.height = 64;
        image.pixels.resize(image.byteCount());
        for (int r = 0; r < 64; ++r) {
            for (int x = 0; x < 64; ++x) {
                // Stored row r is shown 63 - r from the top: r counts upwards.
                const int level = 100 + (rightwards ? x : r);
                for (int c = 0; c < 3; ++c) {
                    image.pixels[3 * (r * 64 + x) + c] = static_cast<std::uint8_t>(level);
                }
            }
        }
        const ImageBuffer result = filtered(normalMapLayer(32), image);
        // Away from the wrap of the ramp: a = -32 * 2048 = -c, the normal (-1, 0, 1) / sqrt 2.
        const std::size_t at = 3 * (20 * 64 + 20);
        // 127 * (-1 / sqrt 2) + 128.5 = 38.69..., 127 / sqrt 2 + 128.5 = 218.30...
        const int tilted = 38;
        EXPECT_EQ(result.pixels[at + (rightwards ? 0 : 1)], tilted);
        EXPECT_EQ(result.pixels[at + (rightwards ? 1 : 0)], 128);
        EXPECT_EQ(result.pixels[at + 2], 218);
    }
}

// A filter whose reads wrap at the picture's edges commutes with the wrapping shift: shifting
// first and filtering gives the filtered picture shifted, also where the shift brings the
// picture's edges into its middle. That is what keeps a seamless picture seamless.
TEST(PictureFilters, CommuteWithTheWrappingShift) {
    Layer own = layerOf(LayerKind::WrappedKernel);
    own.wrappedKernel.wrapKernel = 0;
    const std::int8_t weights[9] = {1, -2, 3, 0, 4, -1, 2, 0, -3};
    std::copy(std::begin(weights), std::end(weights), own.wrappedKernel.wrapWeights);
    own.wrappedKernel.wrapDivisor = 3;
    own.wrappedKernel.wrapBias = 100;
    std::vector<Layer> layers = {normalMapLayer(16), normalMapLayer(255), own};
    for (int k = 1; k <= 11; ++k) {
        Layer layer = layerOf(LayerKind::WrappedKernel);
        layer.wrappedKernel.wrapKernel = static_cast<std::uint8_t>(k);
        layers.push_back(layer);
    }
    for (const Size size : kSizes) {
        const ImageBuffer image = randomImage(size.width, size.height, 11);
        for (const Layer& layer : layers) {
            EXPECT_EQ(filtered(layer, shifted(image, 13, 7)).pixels,
                      shifted(filtered(layer, image), 13, 7).pixels)
                << layerKindName(layer.kind) << " " << int{layer.wrappedKernel.wrapKernel} << " "
                << size.width << "x" << size.height;
        }
    }
}

// On a square picture the picture's rows are the storage lines: each built-in kernel, and the
// own kernel, give every byte of the base filter with that kernel.
TEST(WrappedKernel, SquarePicturesGiveTheBaseFiltersBytes) {
    for (const int side : {32, 128}) {
        const ImageBuffer image = randomImage(side, side, 12);
        for (int k = 1; k <= 11; ++k) {
            Layer wrapped = layerOf(LayerKind::WrappedKernel);
            wrapped.wrappedKernel.wrapKernel = static_cast<std::uint8_t>(k);
            const Layer base = layerOf(static_cast<LayerKind>(101 + k));
            EXPECT_EQ(filtered(wrapped, image).pixels, filtered(base, image).pixels) << k;
        }
        for (const int choice : {0, 12, 255}) {
            Layer wrapped = layerOf(LayerKind::WrappedKernel);
            wrapped.wrappedKernel.wrapKernel = static_cast<std::uint8_t>(choice);
            const std::int8_t weights[9] = {-128, 5, 0, 1, 127, -3, 0, 2, -1};
            std::copy(std::begin(weights), std::end(weights), wrapped.wrappedKernel.wrapWeights);
            wrapped.wrappedKernel.wrapDivisor = 25;
            wrapped.wrappedKernel.wrapBias = 77;
            Layer base = layerOf(LayerKind::Convolution);
            std::copy(std::begin(weights), std::end(weights), base.convolution.convKernel);
            base.convolution.convDivisor = 25;
            base.convolution.convBias = 77;
            EXPECT_EQ(filtered(wrapped, image).pixels, filtered(base, image).pixels) << choice;
        }
    }
}

// Kernel row 0 weights the row below each pixel as shown, column 0 the pixel on its left; a
// divisor of 0 gives black.
TEST(WrappedKernel, OwnKernelOrientationAndZeroDivisor) {
    const ImageBuffer image = randomImage(64, 32, 13);
    const std::vector<std::uint8_t> before = shown(image);
    Layer layer = layerOf(LayerKind::WrappedKernel);
    layer.wrappedKernel.wrapKernel = 0;
    const std::int8_t pickBelowLeft[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(std::begin(pickBelowLeft), std::end(pickBelowLeft), layer.wrappedKernel.wrapWeights);
    layer.wrappedKernel.wrapDivisor = 1;
    layer.wrappedKernel.wrapBias = 0;
    const std::vector<std::uint8_t> after = shown(filtered(layer, image));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(shownByte(after, 64, x, y, 2),
                      shownByte(before, 64, (x + 63) % 64, (y + 1) % 32, 2));
        }
    }
    layer.wrappedKernel.wrapDivisor = 0;
    const ImageBuffer black = filtered(layer, image);
    EXPECT_EQ(black.pixels, std::vector<std::uint8_t>(black.pixels.size(), 0));
}

// The fast engine against the plain one on a table of blocks and sizes, at every vector level,
// on one thread and split by lines.
TEST(PictureFilters, FastIsPlainAtEveryVectorLevel) {
    std::vector<Layer> layers = {
        newLayer(LayerKind::Transform),
        transformLayer(70, 3, 3, 1, 1, 1),
        transformLayer(65535, 9, 16, 5, 3, 3),
        transformLayer(1, 0, 0, 7, 2, 2),
        transformLayer(17, 40, 2, 2, 1, 0),
        transformLayer(5, 9, 1, 3, 0, 2),
        transformLayer(30, 1, 1, 1, 2, 1),
        normalMapLayer(0),
        normalMapLayer(16),
        normalMapLayer(255),
        newLayer(LayerKind::NormalMap),
        newLayer(LayerKind::WrappedKernel),
    };
    Rng rng(21);
    for (int i = 0; i < 12; ++i)
        layers.push_back(randomLayerOfKind(rng, LayerKind::WrappedKernel, true));
    for (int i = 0; i < 6; ++i)
        layers.push_back(randomLayerOfKind(rng, LayerKind::Transform, true));
    const Size sizes[] = {{32, 32}, {64, 32}, {32, 512}, {512, 64}};
    for (const VectorUnits level : vectorUnitsOfThisProcessor()) {
        SCOPED_TRACE(vectorUnitsName(level));
        const VectorUnitsAtMost atMost(level);
        for (const Size size : sizes) {
            const ImageBuffer image = randomImage(size.width, size.height, 31);
            for (const Layer& layer : layers) {
                ImageBuffer plain = image;
                reference::applyFilter(layer, plain);
                for (const bool parallel : {false, true}) {
                    ImageBuffer fast = image;
                    ASSERT_TRUE(applyFilter(layer, fast, LineRun{parallel, nullptr}));
                    ASSERT_EQ(fast.pixels, plain.pixels)
                        << layerKindName(layer.kind) << " " << size.width << "x" << size.height;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kvl
