#include "engine/filters/filter.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/filters/grayscale.h"
#include "engine/filters/kernel_filters.h"
#include "engine/filters/polar.h"
#include "engine/pipeline.h"
#include "engine/reference/filter.h"
#include "testsupport/engines.h"
#include "testsupport/random_texture.h"
namespace kvl {
namespace {

// A non-square image whose bytes all differ from their neighbours.
ImageBuffer patterned() {
    ImageBuffer image;
    image.width = 8;
    image.height = 4;
    image.pixels.resize(image.byteCount());
    for (std::size_t k = 0; k < image.pixels.size(); ++k) {
        image.pixels[k] = static_cast<std::uint8_t>((k * 37 + 11) % 251);
    }
    return image;
}

Layer filterLayer(LayerKind kind) {
    Layer layer;
    layer.kind = kind;
    return layer;
}

TEST(ApplyFilter, EachKindReachesItsFilter) {
    using Direct = void (*)(ImageBuffer&);
    struct Case {
        LayerKind kind;
        Direct direct;
    } cases[] = {
        {LayerKind::Grayscale, applyGrayscale},
        {LayerKind::Polar, applyPolar},
        {LayerKind::Sharpen, [](ImageBuffer& i) { applyKernelFilter(LayerKind::Sharpen, i); }},
        {LayerKind::BlurWide, [](ImageBuffer& i) { applyKernelFilter(LayerKind::BlurWide, i); }},
        {LayerKind::Convolution, [](ImageBuffer& i) { applyConvolution(ConvolutionParams{}, i); }},
    };
    for (const Case& c : cases) {
        ImageBuffer viaTable = patterned();
        applyFilter(filterLayer(c.kind), viaTable);
        ImageBuffer direct = patterned();
        c.direct(direct);
        EXPECT_EQ(viaTable.pixels, direct.pixels) << "kind " << kindCode(c.kind);
        EXPECT_NE(viaTable.pixels, patterned().pixels) << "kind " << kindCode(c.kind);
    }
    // Every built-in kernel kind goes to its own kernel.
    for (int k = 102; k <= 112; ++k) {
        const LayerKind kind = static_cast<LayerKind>(k);
        ImageBuffer viaTable = patterned();
        applyFilter(filterLayer(kind), viaTable);
        ImageBuffer direct = patterned();
        applyKernelFilter(kind, direct);
        EXPECT_EQ(viaTable.pixels, direct.pixels) << "kind " << k;
    }
}

TEST(ApplyFilter, KindsOutsideTheTableChangeNothing) {
    const std::vector<LayerKind> unnamed = unnamedKinds(FirstFilterCode, 255);
    ASSERT_FALSE(unnamed.empty());
    for (LayerKind kind : unnamed) {
        ImageBuffer image = patterned();
        applyFilter(filterLayer(kind), image);
        EXPECT_EQ(image.pixels, patterned().pixels) << "kind " << kindCode(kind);
    }
}

// The pipeline starts from black: a lone filter changes it only where a bias applies.
TEST(ApplyFilter, FilterOnlyTextures) {
    Layer convolution = filterLayer(LayerKind::Convolution);
    convolution.convolution.convBias = 42;
    convolution.convolution.convDivisor = 5;
    Layer noDivisor = convolution;
    noDivisor.convolution.convDivisor = 0;
    struct Case {
        Layer layer;
        int expected;
    } cases[] = {
        {filterLayer(LayerKind::Emboss), 128},
        {filterLayer(LayerKind::EmbossWide), 128},
        {convolution, 42},
        {noDivisor, 0},
        {filterLayer(LayerKind::Sharpen), 0},
        {filterLayer(LayerKind::Polar), 0},
    };
    for (const Case& c : cases) {
        Texture texture;
        texture.setSize(64, 32);
        texture.appendLayer() = c.layer;
        generate(texture);
        for (std::uint8_t b : texture.image.pixels) {
            ASSERT_EQ(b, c.expected) << "kind " << kindCode(c.layer.kind);
        }
    }
}

// The second filter sees the first one's output. The order matters because of the clamp:
// grey 100 doubled is 200, while (255 clamped, 200, 0) greyed is 151.
TEST(ApplyFilter, TwoFiltersInARow) {
    Layer doubling = filterLayer(LayerKind::Convolution);
    for (std::int8_t& w : doubling.convolution.convKernel) w = 0;
    doubling.convolution.convKernel[4] = 2;
    doubling.convolution.convDivisor = 1;
    struct Case {
        bool grayscaleFirst;
        int expected;
    } cases[] = {{true, 200}, {false, 151}};
    for (const Case& c : cases) {
        Texture texture;
        texture.setSize(32, 64);
        texture.appendLayer().solidColor = {200, 100, 0};
        if (c.grayscaleFirst) {
            texture.appendLayer() = filterLayer(LayerKind::Grayscale);
            texture.appendLayer() = doubling;
        } else {
            texture.appendLayer() = doubling;
            texture.appendLayer() = filterLayer(LayerKind::Grayscale);
        }
        generate(texture);
        for (std::uint8_t b : texture.image.pixels) ASSERT_EQ(b, c.expected);
    }
}

// Every filter kind of the table, and kinds without an effect, on random images of the edge
// sizes: the fast dispatch against the plain one.
TEST(FilterDifferential, EveryKindOnEveryEdgeSize) {
    std::uint32_t x = 99;
    for (const auto& size : EdgeSizes) {
        ImageBuffer source;
        source.width = static_cast<std::uint16_t>(size[0]);
        source.height = static_cast<std::uint16_t>(size[1]);
        source.pixels.resize(source.byteCount());
        for (std::uint8_t& b : source.pixels) {
            x = x * 1664525u + 1013904223u;
            b = static_cast<std::uint8_t>(x >> 24);
        }
        for (int kind = 100; kind < 256; ++kind) {
            Layer layer;
            layer.kind = static_cast<LayerKind>(kind);
            layer.convolution.convKernel[4] = static_cast<std::int8_t>(kind);
            layer.convolution.convDivisor = static_cast<std::uint8_t>(kind % 17);
            layer.convolution.convBias = static_cast<std::uint8_t>(kind * 3);
            ImageBuffer expected = source;
            reference::applyFilter(layer, expected);
            for (VectorUnits units : vectorUnitsOfThisProcessor()) {
                const VectorUnitsAtMost limited(units);
                ImageBuffer image = source;
                applyFilter(layer, image);
                ASSERT_EQ(image.pixels, expected.pixels)
                    << "kind " << kind << " " << size[0] << "x" << size[1] << " "
                    << vectorUnitsName(units);
            }
        }
    }
}

}  // namespace
}  // namespace kvl
