#include "engine/pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "engine/line_blocks.h"
#include "engine/vector_units.h"
#include "testsupport/random_texture.h"
#include "testsupport/vector_units_limit.h"

namespace kvl {
namespace {

// The first blend code after the table of modes: it blends to 0, as every later one does.
constexpr BlendMode FirstUnnamedBlend = static_cast<BlendMode>(std::size(BlendModes));

// Every blend code of the table, then codes after it: the first two, one between and the last.
std::vector<int> blendCodesAndBeyond() {
    std::vector<int> codes;
    for (const BlendModeEntry& entry : BlendModes) codes.push_back(static_cast<int>(entry.mode));
    const int first = static_cast<int>(FirstUnnamedBlend);
    for (int code : {first, first + 1, 200, 255}) codes.push_back(code);
    return codes;
}

std::uint8_t blend(BlendMode m, int a, int b) {
    return blendByte(m, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
}

TEST(BlendByte, TableOfCases) {
    struct Case {
        BlendMode mode;
        int a, b, expected;
    } cases[] = {
        {BlendMode::Add, 200, 100, 255},
        {BlendMode::Subtract, 100, 200, 0},
        {BlendMode::Average, 255, 254, 254},
        {BlendMode::Multiply, 128, 128, 64},
        {BlendMode::Multiply, 255, 255, 254},
        {BlendMode::Multiply, 3, 255, 2},
        {BlendMode::Minimum, 7, 200, 7},
        {BlendMode::Maximum, 7, 200, 200},
        {BlendMode::QuadraticMean, 255, 0, 180},
        {BlendMode::QuadraticMean, 255, 255, 255},
        {BlendMode::QuadraticMean, 3, 3, 2},
        {BlendMode::And, 0xF0, 0x3C, 0x30},
        {BlendMode::Or, 0xF0, 0x3C, 0xFC},
        {BlendMode::Xor, 0xF0, 0x3C, 0xCC},
        // Mix of a layer byte at full opacity is that byte; docs/format-16.md section 5.
        {BlendMode::Mix, 200, 100, 100},
        {BlendMode::Mix, 0, 255, 255},
        {BlendMode::Screen, 100, 200, 222},
        {BlendMode::Screen, 100, 100, 161},
        {BlendMode::Screen, 77, 0, 77},
        {BlendMode::Screen, 77, 255, 255},
        {BlendMode::Overlay, 100, 200, 157},
        {BlendMode::Overlay, 200, 100, 188},
        {BlendMode::Overlay, 127, 255, 254},
        {BlendMode::Overlay, 128, 0, 1},
        {BlendMode::Overlay, 128, 255, 255},
        {BlendMode::Overlay, 90, 128, 90},
        {BlendMode::Difference, 100, 200, 100},
        {BlendMode::Difference, 100, 78, 22},
        {BlendMode::Difference, 9, 255, 246},
        {BlendMode::Difference, 9, 0, 9},
        {FirstUnnamedBlend, 200, 100, 0},
        {static_cast<BlendMode>(255), 1, 1, 0},
    };
    // Every mode of the table has a case.
    for (const BlendModeEntry& entry : BlendModes) {
        EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                                [&](const Case& c) { return c.mode == entry.mode; }))
            << entry.name << " has no case";
    }
    for (const Case& c : cases) {
        EXPECT_EQ(blend(c.mode, c.a, c.b), c.expected)
            << "mode " << static_cast<int>(c.mode) << " a " << c.a << " b " << c.b;
    }
}

// The double roundings of Multiply and QuadraticMean are part of the result: these counts
// differ from the exact rational formulas.
TEST(BlendByte, RoundingCountsOfMultiplyAndQuadraticMean) {
    int multiplyByFullBelow = 0, multiplyBelowExact = 0, meanBelowExact = 0;
    for (int a = 0; a < 256; ++a) {
        if (blend(BlendMode::Multiply, a, 255) == a - 1) ++multiplyByFullBelow;
        for (int b = 0; b < 256; ++b) {
            if (blend(BlendMode::Multiply, a, b) == a * b / 255 - 1) ++multiplyBelowExact;
            int exact = 0;
            while ((exact + 1) * (exact + 1) * 2 <= a * a + b * b) ++exact;
            if (blend(BlendMode::QuadraticMean, a, b) == exact - 1) ++meanBelowExact;
        }
    }
    EXPECT_EQ(multiplyByFullBelow, 191);
    EXPECT_EQ(multiplyBelowExact, 1135);
    EXPECT_EQ(meanBelowExact, 188);
}

TEST(ApplyIntensity, ScalesByIntegerDivision) {
    std::uint8_t bytes[6] = {255, 1, 0, 200, 128, 254};
    applyIntensity(1, 2, 128, bytes);
    const std::uint8_t expected[6] = {128, 0, 0, 100, 64, 127};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 6));
    applyIntensity(1, 2, 0, bytes);
    for (std::uint8_t b : bytes) EXPECT_EQ(b, 0);
}

Texture filledTexture(std::uint8_t value);

// The fused intensity and blend of a layer against the two steps one byte at a time: every
// pair of bytes, every blend code of the table and beyond, intensities at and between the
// ends; both copies of the loops.
TEST(BlendLayer, EqualsBlendByteOfTheScaledLayerByteOrTheMix) {
    std::vector<std::uint8_t> layer(65536), image(65536);
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            image[static_cast<std::size_t>(a * 256 + b)] = static_cast<std::uint8_t>(a);
            layer[static_cast<std::size_t>(a * 256 + b)] = static_cast<std::uint8_t>(b);
        }
    }
    for (VectorUnits units : vectorUnitsOfThisProcessor()) {
        const VectorUnitsAtMost limited(units);
        for (int mode : blendCodesAndBeyond()) {
            for (int intensity : {255, 254, 200, 128, 127, 2, 1, 0}) {
                std::vector<std::uint8_t> blended = image;
                // An odd count leaves a tail for the loops' last few bytes.
                blendLayer(static_cast<BlendMode>(mode), static_cast<std::uint8_t>(intensity),
                           layer.data(), blended.data(), blended.size() - 3);
                for (std::size_t k = 0; k < blended.size(); ++k) {
                    const std::uint8_t scaled =
                        static_cast<std::uint8_t>(layer[k] * intensity / 255);
                    // Mix takes the layer byte as drawn, with intensity as its opacity.
                    const std::uint8_t step =
                        static_cast<BlendMode>(mode) == BlendMode::Mix
                            ? static_cast<std::uint8_t>(
                                  (image[k] * (255 - intensity) + layer[k] * intensity + 127) / 255)
                            : blendByte(static_cast<BlendMode>(mode), image[k], scaled);
                    const std::uint8_t expected = k < blended.size() - 3 ? step : image[k];
                    ASSERT_EQ(blended[k], expected)
                        << "mode " << mode << " intensity " << intensity << " a " << int{image[k]}
                        << " b " << int{layer[k]} << " " << vectorUnitsName(units);
                }
            }
        }
    }
}

// A prepared generator writes any block of lines as the whole pass writes it, whatever the
// order of the blocks: the lines of one pass can be shared out among threads. 800 random layers,
// so that well over 100 of them are generators while the list has more filters than generators.
TEST(PrepareGenerator, BlocksOfLinesInAnyOrderMatchTheWholeImage) {
    Rng rng(31);
    int generators = 0;
    for (int i = 0; i < 800; ++i) {
        const Layer layer = randomLayer(rng, i % 2 == 1);
        const int width = 32 << rng.below(4), height = 32 << rng.below(4);
        const std::unique_ptr<LineGenerator> generator = prepareGenerator(layer, width, height);
        EXPECT_EQ(generator == nullptr, isFilter(layer.kind) || !isNamedKind(layer.kind))
            << "kind " << kindCode(layer.kind);
        if (generator == nullptr) continue;
        ++generators;
        const std::size_t line = 3 * static_cast<std::size_t>(height);
        std::vector<std::uint8_t> whole(line * width), blocks(line * width);
        generator->lines(0, width, whole.data());
        // Blocks of 1 .. 40 lines, from the last line backwards.
        for (int end = width; end > 0;) {
            const int first = std::max(0, end - 1 - static_cast<int>(rng.below(40)));
            generator->lines(first, end, blocks.data() + line * first);
            end = first;
        }
        ASSERT_EQ(blocks, whole) << "kind " << kindCode(layer.kind) << " " << width << "x"
                                 << height;
    }
    EXPECT_GT(generators, 100);
}

// An intensity of 0 skips the generator: its layer bytes all scale to 0.
TEST(Generate, IntensityZeroBlendsZeros) {
    for (int mode : {0, 2, 3, 6}) {
        Texture t = filledTexture(200);
        Layer& layer = t.appendLayer();
        layer.kind = LayerKind::HashNoise;
        layer.hashNoise = {3, 5, 7};
        layer.intensity = 0;
        layer.blendMode = static_cast<BlendMode>(mode);
        generate(t);
        EXPECT_EQ(t.image.pixels[7], blendByte(static_cast<BlendMode>(mode), 200, 0)) << mode;
    }
}

// A stop asked for before the work starts: nothing is generated and the result says so.
TEST(Generate, AStoppedRunReportsIt) {
    Texture t;
    t.setSize(512, 512);
    t.appendLayer().kind = LayerKind::BlurWide;
    WorkControl control;
    control.cancel();
    EXPECT_FALSE(generate(t, LineRun{true, &control}));
    EXPECT_FALSE(generate(t, LineRun{false, &control}));
    EXPECT_TRUE(generate(t, LineRun{false, nullptr}));
}

Texture filledTexture(std::uint8_t value) {
    Texture t;
    t.setSize(32, 64);
    Layer& base = t.appendLayer();
    base.solidColor = {value, value, value};
    return t;
}

// A kind without an operation blends an all-zero layer image.
TEST(Generate, KindWithoutOperationBlendsZeros) {
    struct Case {
        int mode;
        int expected;
    } cases[] = {{0, 255},  {1, 255},  {2, 127}, {3, 0},
                 {4, 0},    {5, 255},  {6, 180}, {7, 0},
                 {8, 255},  {9, 255},  {10, 0},  {11, 255},
                 {12, 255}, {13, 255}, {200, 0}, {static_cast<int>(FirstUnnamedBlend), 0}};
    // Every mode of the table has a case.
    for (const BlendModeEntry& entry : BlendModes) {
        EXPECT_TRUE(
            std::any_of(std::begin(cases), std::end(cases),
                        [&](const Case& c) { return c.mode == static_cast<int>(entry.mode); }))
            << entry.name << " has no case";
    }
    const std::vector<LayerKind> unnamed = unnamedKinds(0, FirstFilterCode - 1);
    for (const Case& c : cases) {
        Texture t = filledTexture(255);
        Layer& empty = t.appendLayer();
        empty.kind = unnamed[static_cast<std::size_t>(c.mode) % unnamed.size()];
        empty.blendMode = static_cast<BlendMode>(c.mode);
        generate(t);
        EXPECT_EQ(t.image.pixels.front(), c.expected) << "blend " << c.mode;
        EXPECT_EQ(t.image.pixels.back(), c.expected) << "blend " << c.mode;
    }
}

// What a layer image of zeros does, by blend code: the pipeline's shortcut and the cost model
// both go by it.
TEST(ZeroLayerBlend, SortsEveryBlendCode) {
    using Z = ZeroLayerBlend;
    // At intensity 255, Mix's zero layer is opaque black.
    const Z expected[] = {Z::Unchanged, Z::Unchanged, Z::PerByte,  Z::OneValue,  Z::OneValue,
                          Z::Unchanged, Z::PerByte,   Z::OneValue, Z::Unchanged, Z::Unchanged,
                          Z::OneValue,  Z::Unchanged, Z::PerByte,  Z::Unchanged};
    // One for every mode of the table; the codes after them blend to 0.
    ASSERT_EQ(std::size(expected), std::size(BlendModes));
    for (int mode = 0; mode < 256; ++mode) {
        const Z want = mode < static_cast<int>(std::size(expected)) ? expected[mode] : Z::OneValue;
        EXPECT_EQ(zeroLayerBlend(static_cast<BlendMode>(mode), 255), want) << "blend " << mode;
        // Only Mix depends on the intensity.
        if (static_cast<BlendMode>(mode) != BlendMode::Mix) {
            for (int intensity : {0, 1, 128, 254}) {
                EXPECT_EQ(zeroLayerBlend(static_cast<BlendMode>(mode),
                                         static_cast<std::uint8_t>(intensity)),
                          want)
                    << "blend " << mode << " at " << intensity;
            }
        }
    }
    EXPECT_EQ(zeroLayerBlend(BlendMode::Mix, 0), Z::Unchanged);
    for (int intensity : {1, 128, 254}) {
        EXPECT_EQ(zeroLayerBlend(BlendMode::Mix, static_cast<std::uint8_t>(intensity)), Z::PerByte)
            << intensity;
    }
}

// The whole step of one byte, layer byte as drawn: docs/format-16.md section 5's worked
// examples and edges, with the base modes' scaling for comparison.
TEST(LayerBlendByte, TableOfCases) {
    struct Case {
        BlendMode mode;
        int intensity, a, g, expected;
    } cases[] = {
        {BlendMode::Mix, 128, 200, 100, 150},        {BlendMode::Mix, 1, 0, 255, 1},
        {BlendMode::Mix, 128, 10, 11, 11},           {BlendMode::Mix, 0, 37, 250, 37},
        {BlendMode::Mix, 255, 37, 250, 250},         {BlendMode::Mix, 127, 255, 0, 128},
        {BlendMode::Screen, 255, 100, 200, 222},     {BlendMode::Screen, 128, 100, 200, 161},
        {BlendMode::Screen, 0, 100, 200, 100},       {BlendMode::Overlay, 255, 100, 200, 157},
        {BlendMode::Overlay, 255, 200, 100, 188},    {BlendMode::Overlay, 128, 60, 255, 60},
        {BlendMode::Overlay, 0, 60, 255, 0},         {BlendMode::Overlay, 0, 200, 255, 145},
        {BlendMode::Difference, 255, 100, 200, 100}, {BlendMode::Difference, 100, 100, 200, 22},
        {BlendMode::Difference, 0, 100, 200, 100},   {BlendMode::Add, 128, 100, 200, 200},
        {BlendMode::Average, 0, 201, 200, 100},      {FirstUnnamedBlend, 128, 100, 200, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layerBlendByte(c.mode, static_cast<std::uint8_t>(c.intensity),
                                 static_cast<std::uint8_t>(c.a), static_cast<std::uint8_t>(c.g)),
                  c.expected)
            << "mode " << static_cast<int>(c.mode) << " intensity " << c.intensity << " a " << c.a
            << " g " << c.g;
    }
}

TEST(Generate, StartsBlackAndTakesAFromTheImageSoFar) {
    Texture t;
    generate(t);
    EXPECT_EQ(t.image.pixels.size(), 196608u);
    for (std::uint8_t b : t.image.pixels) ASSERT_EQ(b, 0);

    Texture s = filledTexture(90);
    Layer& white = s.appendLayer();
    white.solidColor = {255, 255, 255};
    white.blendMode = BlendMode::Subtract;
    generate(s);
    for (std::uint8_t b : s.image.pixels) ASSERT_EQ(b, 0);

    Texture d = filledTexture(90);
    d.appendLayer().blendMode = BlendMode::Subtract;  // a default layer: black
    generate(d);
    for (std::uint8_t b : d.image.pixels) ASSERT_EQ(b, 90);
}

TEST(Generate, RewritesEveryByteOfALargeTexture) {
    Texture t;
    t.setSize(512, 512);
    t.image.pixels.assign(t.image.byteCount(), 7);  // an earlier image
    Layer& l = t.appendLayer();
    l.solidColor = {1, 2, 3};
    l.intensity = 255;
    generate(t);
    ASSERT_EQ(t.image.pixels.size(), 786432u);
    for (std::size_t k = 0; k < t.image.pixels.size(); ++k) ASSERT_EQ(t.image.pixels[k], k % 3 + 1);
}

// Generation makes the pixel storage to the texture's size, from none or from an image of
// another size.
TEST(Generate, MakesPixelStorageOfTheTexturesSize) {
    struct Case {
        std::uint16_t width, height;
        std::size_t earlierBytes;  // what the texture held before
    } cases[] = {{32, 64, 0}, {512, 32, 0}, {64, 64, 196608}, {128, 256, 12}};
    for (const Case& c : cases) {
        Texture t = filledTexture(40);
        t.setSize(c.width, c.height);
        t.image.pixels.assign(c.earlierBytes, 99);
        generate(t);
        ASSERT_EQ(t.image.pixels.size(), std::size_t{3} * c.width * c.height) << c.width;
        for (std::uint8_t b : t.image.pixels) ASSERT_EQ(b, 40);
    }
}

}  // namespace
}  // namespace kvl
