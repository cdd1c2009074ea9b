#include "engine/filters/kernel_filters.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/reference/kernel_filters.h"
#include "testsupport/engines.h"
#include "testsupport/images.h"

namespace kvl {
namespace {

struct KernelEngine {
    void (*kernelFilter)(LayerKind, ImageBuffer&);
    void (*convolution)(const ConvolutionParams&, ImageBuffer&);
};

class KernelFilters : public testing::TestWithParam<EngineCase<KernelEngine>> {
  protected:
    void applyKernelFilter(LayerKind kind, ImageBuffer& image) const {
        GetParam().run.kernelFilter(kind, image);
    }
    void applyConvolution(const ConvolutionParams& block, ImageBuffer& image) const {
        GetParam().run.convolution(block, image);
    }
};

using KernelFilterFn = void (*)(LayerKind, ImageBuffer&);
using ConvolutionFn = void (*)(const ConvolutionParams&, ImageBuffer&);

INSTANTIATE_TEST_SUITE_P(
    Engines, KernelFilters,
    testing::Values(EngineCase<KernelEngine>{"Fast",
                                             {static_cast<KernelFilterFn>(kvl::applyKernelFilter),
                                              static_cast<ConvolutionFn>(kvl::applyConvolution)}},
                    EngineCase<KernelEngine>{
                        "Plain", {reference::applyKernelFilter, reference::applyConvolution}}),
    EngineCaseName{});

// Flat areas: the blurs and sharpens have unit gain, the edge kernels give 0 and the emboss
// kernels 128.
TEST_P(KernelFilters, UniformImages) {
    struct Case {
        LayerKind kind;
        int expected;  // -1: unchanged
    } cases[] = {
        {LayerKind::BlurDiamond, -1},    {LayerKind::MotionBlur, -1}, {LayerKind::DiagonalEdges, 0},
        {LayerKind::EdgeDetect, 0},      {LayerKind::Sharpen, -1},    {LayerKind::SharpenWide, -1},
        {LayerKind::ReverseSharpen, -1}, {LayerKind::Emboss, 128},    {LayerKind::EmbossWide, 128},
        {LayerKind::Blur, -1},           {LayerKind::BlurWide, -1},
    };
    for (const Case& c : cases) {
        ASSERT_NE(builtInKernel(c.kind), nullptr) << kindCode(c.kind);
        for (int p = 0; p < 256; p += 15) {
            ImageBuffer image = uniform(12, 10, static_cast<std::uint8_t>(p));
            applyKernelFilter(c.kind, image);
            const int expected = c.expected < 0 ? p : c.expected;
            for (std::uint8_t b : image.pixels) {
                ASSERT_EQ(b, expected) << "kind " << kindCode(c.kind) << " value " << p;
            }
        }
    }
}

TEST(BuiltInKernels, OnlyTheKindsTheListGivesOneHaveOne) {
    int count = 0;
    for (int k = 0; k < 256; ++k) {
        const KernelFilter* filter = builtInKernel(static_cast<LayerKind>(k));
        // The plain engine's kernels, kept apart, are those of the same kinds.
        EXPECT_EQ(reference::hasBuiltInKernel(static_cast<LayerKind>(k)), filter != nullptr) << k;
        EXPECT_EQ(listedWithBuiltInKernel(static_cast<LayerKind>(k)), filter != nullptr) << k;
        if (filter == nullptr) continue;
        ++count;
        EXPECT_EQ(kindCode(filter->kind), k);
    }
    EXPECT_GT(count, 0);
}

TEST_P(KernelFilters, SharpenOfOneWhitePixel) {
    ImageBuffer image = uniform(8, 6, 0);
    for (int c = 0; c < 3; ++c) channel(image, 3, 4, c) = 255;
    applyKernelFilter(LayerKind::Sharpen, image);
    for (int u = 0; u < 8; ++u) {
        for (int v = 0; v < 6; ++v) {
            // 9 * 255 clamps to 255; the neighbours get -255, clamped to 0.
            const int expected = (u == 3 && v == 4) ? 255 : 0;
            ASSERT_EQ(channel(image, u, v, 0), expected) << u << ", " << v;
        }
    }
}

// Lines 0 .. 15 black and 16 .. 31 white: the step and the wrap-around step stand out.
TEST_P(KernelFilters, EmbossOfAStep) {
    ImageBuffer image = uniform(32, 32, 0);
    std::fill(image.pixels.begin() + 3 * 16 * 32, image.pixels.end(), std::uint8_t{255});
    applyKernelFilter(LayerKind::Emboss, image);
    for (int u = 0; u < 32; ++u) {
        const int expected = (u == 15 || u == 16) ? 255 : (u == 0 || u == 31) ? 0 : 128;
        for (int v = 0; v < 32; ++v) {
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(channel(image, u, v, c), expected) << "line " << u;
        }
    }
}

// The motion blur runs along the main diagonal: a lone pixel spreads to (pu + d, pv + d).
TEST_P(KernelFilters, MotionBlurSpreadsAlongTheMainDiagonal) {
    ImageBuffer image = uniform(16, 16, 0);
    channel(image, 8, 5, 1) = 180;
    applyKernelFilter(LayerKind::MotionBlur, image);
    for (int u = 0; u < 16; ++u) {
        for (int v = 0; v < 16; ++v) {
            const int d = u - 8;
            const bool onTrail = (v - 5 == d) && d >= -4 && d <= 4;
            ASSERT_EQ(channel(image, u, v, 1), onTrail ? 20 : 0) << u << ", " << v;
            ASSERT_EQ(channel(image, u, v, 0), 0);
        }
    }
}

TEST_P(KernelFilters, ConvolutionUsesTheLayersKernelDivisorAndBias) {
    ConvolutionParams block;
    for (std::int8_t& w : block.convKernel) w = 0;
    block.convKernel[1] = 3;  // row 0, column 1: line u - 1
    block.convDivisor = 2;
    block.convBias = 5;
    ImageBuffer image = uniform(3, 2, 0);
    for (int c = 0; c < 3; ++c) channel(image, 0, 1, c) = 10;
    applyConvolution(block, image);
    EXPECT_EQ(channel(image, 1, 1, 0), 20);  // 30 / 2 + 5
    EXPECT_EQ(channel(image, 0, 1, 2), 5);
    EXPECT_EQ(channel(image, 2, 1, 1), 5);

    block.convDivisor = 0;
    applyConvolution(block, image);
    for (std::uint8_t b : image.pixels) ASSERT_EQ(b, 0);
}

}  // namespace
}  // namespace kvl
