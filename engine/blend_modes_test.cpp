// The blend modes of the list in both engines: Mix at its two ends on whole textures, and the
// fast engine's blend step against the plain engine's for every pair of bytes, every mode, at
// every vector level this processor has.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "engine/format_version.h"
#include "engine/pipeline.h"
#include "engine/reference/blend.h"
#include "engine/reference/pipeline.h"
#include "engine/vector_units.h"
#include "testsupport/random_texture.h"
#include "testsupport/vector_units_limit.h"

namespace kvl {
namespace {

// A picture so far that is far from flat: hashed noise in every channel over a glow.
Texture busyPicture(std::uint16_t width, std::uint16_t height) {
    Texture t;
    t.setSize(width, height);
    Layer& glow = t.appendLayer();
    glow.kind = LayerKind::RadialGlow;
    glow.radialGlow = {250, 120, 7, 0, 0, 90, 1};
    Layer& noise = t.appendLayer();
    noise.kind = LayerKind::HashNoise;
    noise.hashNoise = {3, 77, 200};
    noise.blendMode = BlendMode::Xor;
    return t;
}

// The layers laid over the picture: generators of several kinds, edge parameters, one kind
// without an operation (its layer image is all zero).
std::vector<Layer> overLayers() {
    std::vector<Layer> layers;
    Rng rng(5);
    for (LayerKind kind : {LayerKind::ValueNoise, LayerKind::CellNoise, LayerKind::Plasma,
                           LayerKind::XorPattern, LayerKind::SolidColor}) {
        layers.push_back(randomLayerOfKind(rng, kind, layers.size() % 2 == 1));
    }
    Layer none;
    none.kind = static_cast<LayerKind>(99);
    layers.push_back(none);
    return layers;
}

std::vector<std::uint8_t> fastImage(Texture t) {
    generate(t);
    return t.image.pixels;
}
std::vector<std::uint8_t> plainImage(Texture t) {
    reference::generate(t);
    return t.image.pixels;
}

// Mix at opacity 0 leaves the picture so far as it was whatever the layer; at 255 the picture
// is the layer's image as drawn, whatever was below. Both engines, every vector level.
TEST(MixBlend, OpacityZeroKeepsThePictureAndFullGivesTheLayer) {
    for (VectorUnits units : vectorUnitsOfThisProcessor()) {
        const VectorUnitsAtMost limited(units);
        for (const Layer& over : overLayers()) {
            SCOPED_TRACE(testing::Message()
                         << vectorUnitsName(units) << " kind " << kindCode(over.kind));
            const Texture below = busyPicture(64, 32);
            Texture alone;
            alone.setSize(64, 32);
            Layer drawn = over;
            drawn.blendMode = BlendMode::Add;
            drawn.intensity = 255;
            alone.appendLayer() = drawn;

            for (int opacity : {0, 255}) {
                Texture mixed = below;
                Layer& top = mixed.appendLayer() = over;
                top.blendMode = BlendMode::Mix;
                top.intensity = static_cast<std::uint8_t>(opacity);
                const std::vector<std::uint8_t> want =
                    opacity == 0 ? fastImage(below) : fastImage(alone);
                EXPECT_EQ(fastImage(mixed), want) << "opacity " << opacity;
                EXPECT_EQ(plainImage(mixed), want) << "plain, opacity " << opacity;
            }
        }
    }
    // The picture below really differs from a layer's image, so that the two ends tell.
    EXPECT_NE(fastImage(busyPicture(64, 32)), std::vector<std::uint8_t>(64 * 32 * 3, 0));
}

// The plain engine's step for one byte: Mix by its opacity, every other mode on the layer byte
// scaled by intensity.
std::uint8_t plainStep(BlendMode mode, int intensity, std::uint8_t a, std::uint8_t g) {
    const auto i = static_cast<std::uint8_t>(intensity);
    if (mode == BlendMode::Mix) return reference::mixByte(i, a, g);
    std::uint8_t pixel[3] = {g, g, g};
    reference::applyIntensity(1, 1, i, pixel);
    return reference::blendByte(mode, a, pixel[0]);
}

// The fast blend step (every vector copy, with an odd count for the loops' tails) gives the
// plain engine's byte for every pair of bytes and every mode of the list; Mix at every
// opacity, the others at intensities at and near the ends.
TEST(BlendModes, FastStepEqualsPlainForEveryPairOfBytes) {
    std::vector<std::uint8_t> image(65536 + 5), layer(65536 + 5);
    for (std::size_t k = 0; k < image.size(); ++k) {
        image[k] = static_cast<std::uint8_t>(k >> 8);
        layer[k] = static_cast<std::uint8_t>(k);
    }
    for (VectorUnits units : vectorUnitsOfThisProcessor()) {
        const VectorUnitsAtMost limited(units);
        for (const BlendModeEntry& entry : BlendModes) {
            std::vector<int> intensities = {255, 254, 200, 128, 127, 1, 0};
            if (entry.mode == BlendMode::Mix) {
                intensities.clear();
                for (int i = 0; i < 256; ++i) intensities.push_back(i);
            }
            for (int intensity : intensities) {
                std::vector<std::uint8_t> blended = image;
                blendLayer(entry.mode, static_cast<std::uint8_t>(intensity), layer.data(),
                           blended.data(), blended.size());
                for (std::size_t k = 0; k < blended.size(); ++k) {
                    if (blended[k] == plainStep(entry.mode, intensity, image[k], layer[k])) {
                        continue;
                    }
                    FAIL() << entry.name << " intensity " << intensity << " a " << int{image[k]}
                           << " g " << int{layer[k]} << " gives " << int{blended[k]} << ", plain "
                           << int{plainStep(entry.mode, intensity, image[k], layer[k])} << " "
                           << vectorUnitsName(units);
                }
            }
        }
    }
}

// The random textures of the differential tests draw the new modes, and Mix at both ends.
TEST(BlendModes, RandomLayersDrawEveryModeOfTheList) {
    Rng rng(3);
    std::vector<int> drawn(std::size(BlendModes), 0);
    int mixZero = 0, mixFull = 0;
    for (int i = 0; i < 4000; ++i) {
        const Layer l = randomLayerOfKind(rng, LayerKind::SolidColor, i % 2 == 1);
        if (!isNamedBlendMode(l.blendMode)) continue;
        ++drawn[static_cast<std::size_t>(l.blendMode)];
        mixZero += l.blendMode == BlendMode::Mix && l.intensity == 0;
        mixFull += l.blendMode == BlendMode::Mix && l.intensity == 255;
    }
    for (const BlendModeEntry& entry : BlendModes) {
        EXPECT_GT(drawn[static_cast<std::size_t>(entry.mode)], 50) << entry.name;
    }
    EXPECT_GT(mixZero, 3);
    EXPECT_GT(mixFull, 3);
}

// Every mode's row has its name, label, description and the intensity line; the codes from
// Mix on are version 16's.
TEST(BlendModes, TheListDescribesEveryMode) {
    for (const BlendModeEntry& entry : BlendModes) {
        for (const char* text : {entry.name, entry.label, entry.description, entry.intensity}) {
            ASSERT_NE(text, nullptr);
            EXPECT_FALSE(std::string(text).empty()) << static_cast<int>(entry.mode);
        }
        EXPECT_EQ(isExtendedBlendMode(entry.mode), static_cast<int>(entry.mode) >= 10)
            << entry.name;
    }
    EXPECT_STREQ(blendModeName(BlendMode::Mix), "Mix");
    EXPECT_STREQ(blendModeName(BlendMode::Screen), "Screen");
    EXPECT_STREQ(blendModeName(BlendMode::Overlay), "Overlay");
    EXPECT_STREQ(blendModeName(BlendMode::Difference), "Difference");
    EXPECT_EQ(static_cast<int>(BlendMode::Difference), 13);
    EXPECT_EQ(std::size(BlendModes), 14u);
}

}  // namespace
}  // namespace kvl
