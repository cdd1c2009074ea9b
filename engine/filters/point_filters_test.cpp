#include "engine/filters/point_filters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/filters/filter.h"
#include "engine/layer_fields.h"
#include "engine/line_blocks.h"
#include "engine/reference/filter.h"
#include "engine/reference/point_filters.h"
#include "testsupport/vector_units_limit.h"

namespace kvl {
namespace {

// 512 lines of 96 pixels, several blocks of lines: every byte value in every channel, grey
// ramps and pseudo-random colours.
ImageBuffer everyByte() {
    ImageBuffer image;
    image.width = 512;
    image.height = 96;
    image.pixels.resize(image.byteCount());
    std::uint32_t x = 7;
    for (std::size_t k = 0; k < image.pixels.size(); ++k) {
        x = x * 1664525u + 1013904223u;
        image.pixels[k] = k < 3 * 256 ? static_cast<std::uint8_t>(k / 3) : x >> 24;
    }
    return image;
}

Layer filterLayer(LayerKind kind) {
    Layer layer;
    layer.kind = kind;
    return layer;
}

// What each engine's filter makes of the image.
struct Engine {
    const char* name;
    void (*apply)(const Layer&, ImageBuffer&);
};
const Engine kEngines[] = {
    {"Fast", [](const Layer& l, ImageBuffer& i) { applyFilter(l, i, LineRun{}); }},
    {"Plain", reference::applyFilter},
};

TEST(PointFilters, LevelsAtItsStartingValuesAndInvertTwiceChangeNothing) {
    const ImageBuffer source = everyByte();
    for (const Engine& engine : kEngines) {
        ImageBuffer levelled = source;
        engine.apply(newLayer(LayerKind::Levels), levelled);
        EXPECT_EQ(levelled.pixels, source.pixels) << engine.name;
        ImageBuffer inverted = source;
        engine.apply(newLayer(LayerKind::Invert), inverted);
        EXPECT_EQ(inverted.pixels[3 * 7], 255 - 7) << engine.name;
        engine.apply(newLayer(LayerKind::Invert), inverted);
        EXPECT_EQ(inverted.pixels, source.pixels) << engine.name;
    }
}

// A layer of the kind from its starting values, changed by `set`.
template <typename Set>
Layer layerOf(LayerKind kind, Set set) {
    Layer layer = newLayer(kind);
    set(layer);
    return layer;
}

// Every curve the document's rules give a plain meaning, in both engines: the table of bytes 0..255
// as each engine leaves the first 256 pixels' red.
TEST(PointFilters, LevelsEdgesAsTheDocumentSays) {
    struct Case {
        const char* what;
        LevelsParams block;
        int (*expected)(int x);
    } cases[] = {
        {"output black above white: the negative",
         {0, 255, 128, 255, 0},
         [](int x) { return 255 - x; }},
        {"input black = white: a step at the input black",
         {100, 100, 7, 20, 220},
         [](int x) { return x > 100 ? 220 : 20; }},
        {"input black above white: the same step",
         {200, 50, 250, 20, 220},
         [](int x) { return x > 200 ? 220 : 20; }},
        {"outside the input range: the output ends; inside, a slope of 1",
         {64, 192, 128, 0, 128},
         [](int x) { return x <= 64    ? 0
                            : x >= 192 ? 128
                                       : x - 64; }},
        {"a flat output", {0, 255, 200, 77, 77}, [](int) { return 77; }},
    };
    const ImageBuffer source = everyByte();
    for (const Case& c : cases) {
        for (const Engine& engine : kEngines) {
            ImageBuffer image = source;
            engine.apply(layerOf(LayerKind::Levels, [&](Layer& l) { l.levels = c.block; }), image);
            for (int x = 0; x < 256; ++x) {
                ASSERT_EQ(image.pixels[3 * x], c.expected(x))
                    << c.what << ", x = " << x << ", " << engine.name;
            }
        }
    }
}

TEST(PointFilters, MidtoneAboveTheMiddleBrightensAndBelowDarkens) {
    for (int midtone : {0, 1, 60, 127, 129, 200, 255}) {
        const std::array<std::uint8_t, 256> t =
            levelsTable({0, 255, static_cast<std::uint8_t>(midtone), 0, 255});
        EXPECT_EQ(t[0], 0);
        EXPECT_EQ(t[255], 255);
        for (int x = 1; x < 255; ++x) {
            ASSERT_LE(t[x - 1], t[x]) << midtone << " " << x;
            if (midtone > 128) ASSERT_GE(t[x], x) << midtone << " " << x;
            if (midtone < 128) ASSERT_LE(t[x], x) << midtone << " " << x;
        }
        EXPECT_NE(t[128], 128) << midtone;
    }
    EXPECT_EQ(levelsTable({0, 255, 0, 0, 255}), levelsTable({0, 255, 1, 0, 255}));
}

TEST(PointFilters, ThresholdStepsAndRamps) {
    for (int level : {0, 1, 128, 255}) {
        const auto hard = thresholdTable({static_cast<std::uint8_t>(level), 0});
        for (int x = 0; x < 256; ++x) ASSERT_EQ(hard[x], x >= level ? 255 : 0) << level << " " << x;
    }
    struct Case {
        int level, softness;
    } cases[] = {{128, 40}, {128, 1}, {100, 2}, {10, 255}, {250, 99}};
    for (const Case& c : cases) {
        const auto t = thresholdTable(
            {static_cast<std::uint8_t>(c.level), static_cast<std::uint8_t>(c.softness)});
        EXPECT_EQ(t[c.level], 128) << c.level << " " << c.softness;
        for (int x = 0; x < 256; ++x) {
            // Black up to half the softness below the level, white from half of it above.
            if (2 * (c.level - x) >= c.softness) ASSERT_EQ(t[x], 0) << c.level << " " << x;
            if (2 * (x - c.level) >= c.softness) ASSERT_EQ(t[x], 255) << c.level << " " << x;
            if (x > 0) ASSERT_LE(t[x - 1], t[x]);
        }
    }
}

TEST(PointFilters, ColorizeRampEndsAtItsColours) {
    struct Case {
        std::uint8_t on, at;
        int middle;  // the brightness that gives the middle colour, or -1 for none
    } cases[] = {{1, 128, 128}, {1, 0, 1},    {1, 1, 1},   {1, 255, 254},
                 {1, 254, 254}, {0, 128, -1}, {2, 128, -1}};
    for (const Case& c : cases) {
        const ColorizeParams block{1, 2, 3, 100, 150, 200, 250, 240, 230, c.on, c.at};
        const auto t = colorizeTable(block);
        const std::uint8_t dark[] = {1, 2, 3}, middle[] = {100, 150, 200},
                           light[] = {250, 240, 230};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t[k], dark[k]) << int{c.on} << " " << int{c.at};
            EXPECT_EQ(t[3 * 255 + k], light[k]) << int{c.on} << " " << int{c.at};
            if (c.middle >= 0) EXPECT_EQ(t[3 * c.middle + k], middle[k]) << int{c.at};
        }
        if (c.middle < 0) EXPECT_EQ(t[3 * 128], (1 * 127 + 250 * 128 + 127) / 255);
    }
}

// The fast filters against the plain ones, threaded, at every vector level, on parameter sets
// at and beyond the ends of their ranges.
TEST(PointFilters, FastIsPlainOnEveryLevel) {
    std::vector<Layer> layers = {newLayer(LayerKind::Levels), newLayer(LayerKind::Invert),
                                 newLayer(LayerKind::Threshold), newLayer(LayerKind::Colorize)};
    const LevelsParams levels[] = {{16, 240, 160, 10, 250}, {0, 255, 0, 0, 255},
                                   {0, 255, 255, 255, 0},   {255, 0, 128, 0, 255},
                                   {77, 78, 3, 200, 100},   {255, 255, 255, 255, 255}};
    for (const LevelsParams& b : levels)
        layers.push_back(layerOf(LayerKind::Levels, [&](Layer& l) { l.levels = b; }));
    const ThresholdParams thresholds[] = {{0, 0},   {255, 0},   {128, 40},
                                          {0, 255}, {255, 255}, {3, 1}};
    for (const ThresholdParams& b : thresholds)
        layers.push_back(layerOf(LayerKind::Threshold, [&](Layer& l) { l.threshold = b; }));
    const ColorizeParams colorizes[] = {{0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 128},
                                        {255, 0, 9, 1, 2, 3, 0, 255, 7, 1, 0},
                                        {255, 255, 255, 128, 64, 32, 0, 0, 0, 1, 255},
                                        {9, 8, 7, 6, 5, 4, 3, 2, 1, 255, 77}};
    for (const ColorizeParams& b : colorizes)
        layers.push_back(layerOf(LayerKind::Colorize, [&](Layer& l) { l.colorize = b; }));
    const ImageBuffer source = everyByte();
    for (const Layer& layer : layers) {
        ImageBuffer expected = source;
        reference::applyFilter(layer, expected);
        for (VectorUnits units : vectorUnitsOfThisProcessor()) {
            const VectorUnitsAtMost limited(units);
            ImageBuffer image = source;
            ASSERT_TRUE(applyFilter(layer, image, LineRun{}));
            ASSERT_EQ(image.pixels, expected.pixels)
                << layerKindName(layer.kind) << " " << vectorUnitsName(units);
        }
    }
}

}  // namespace
}  // namespace kvl
