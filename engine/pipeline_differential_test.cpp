// The fast engine against the plain one (engine/reference/), byte for byte, on random
// descriptions of every kind, blend code and size, many of them with edge parameters.
//
// Every CI run checks a few thousand small textures and a hundred of every size up to 512.
// More, or another sequence, from the environment:
//   KVL_DIFFERENTIAL_COUNT=N        small textures (default 4000)
//   KVL_DIFFERENTIAL_LARGE_COUNT=N  textures of every size (default 100)
//   KVL_DIFFERENTIAL_SEED=S         the random sequence (default 1)
// A mismatch prints the description as KVT bytes in hex; to check it again,
//   KVL_DIFFERENTIAL_REPLAY=<hex> build/release/engine/engine_tests --gtest_filter='Differential.*'

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/line_blocks.h"
#include "engine/pipeline.h"
#include "engine/reference/pipeline.h"
#include "engine/vector_units.h"
#include "files/texture_file.h"
#include "testsupport/random_texture.h"
#include "testsupport/vector_units_limit.h"

namespace kvl {
namespace {

std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char digits[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        text += digits;
    }
    return text;
}

std::vector<std::uint8_t> fromHex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The description as a KVT file holds it.
std::string kvtHex(const Texture& texture) {
    Texture copy = texture;
    TextureFile file("", copy);
    file.encode();
    return hex(file.buffer());
}

int fromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != 0 ? std::atoi(value) : fallback;
}

// Generates the description with both engines and names the first byte that differs.
testing::AssertionResult sameAsPlain(const Texture& description, const LineRun& run) {
    Texture fast = description;
    Texture plain = description;
    const bool finished = generate(fast, run);
    reference::generate(plain);
    if (!finished) return testing::AssertionFailure() << "the fast engine stopped";
    const std::vector<std::uint8_t>& a = fast.image.pixels;
    const std::vector<std::uint8_t>& b = plain.image.pixels;
    if (a == b) return testing::AssertionSuccess();
    std::size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    const std::size_t height = description.image.height;
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << description.image.width << "x" << height << ", " << description.layerCount()
            << " layers: ";
    if (k < a.size() && k < b.size()) {
        failure << "byte " << k << " (line " << k / 3 / height << ", position " << k / 3 % height
                << ", channel " << k % 3 << ") is " << int{a[k]} << ", the plain engine gives "
                << int{b[k]};
    } else {
        failure << "the images have " << a.size() << " and " << b.size() << " bytes";
    }
    return failure << "\n  description (KVT): " << kvtHex(description);
}

// Small textures: sides 32 and 64; every other texture favours edge parameters.
void randomSmallTextures(int count, std::uint32_t sequence) {
    const int seed = fromEnvironment("KVL_DIFFERENTIAL_SEED", 1);
    Rng rng(static_cast<std::uint32_t>(seed) + sequence);
    for (int i = 0; i < count; ++i) {
        const Texture texture = randomTexture(rng, 6, 2, i % 2 == 1);
        ASSERT_TRUE(sameAsPlain(texture, LineRun{})) << "texture " << i << " of seed " << seed;
    }
}

// Each side 32 .. 512, chosen apart: square and far from square.
void randomTexturesOfEverySize(int count, std::uint32_t sequence) {
    const int seed = fromEnvironment("KVL_DIFFERENTIAL_SEED", 1);
    Rng rng(static_cast<std::uint32_t>(seed) + sequence);
    for (int i = 0; i < count; ++i) {
        const Texture texture = randomTexture(rng, 4, 5, i % 2 == 1);
        ASSERT_TRUE(sameAsPlain(texture, LineRun{})) << "texture " << i << " of seed " << seed;
    }
}

TEST(Differential, RandomSmallTextures) {
    randomSmallTextures(fromEnvironment("KVL_DIFFERENTIAL_COUNT", 4000), 0);
}

TEST(Differential, RandomTexturesOfEverySize) {
    randomTexturesOfEverySize(fromEnvironment("KVL_DIFFERENTIAL_LARGE_COUNT", 100), 1000);
}

// The copies of the inner loops for processors with narrower vector units than this one (SSE2
// only, AVX2 without AVX-512), each on other sequences.
TEST(Differential, RandomTexturesWithNarrowerVectorUnits) {
    const std::vector<VectorUnits> levels = vectorUnitsOfThisProcessor();
    for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
        SCOPED_TRACE(vectorUnitsName(levels[i]));
        const VectorUnitsAtMost narrower(levels[i]);
        const auto seed = static_cast<std::uint32_t>(2000 + 2000 * i);
        randomSmallTextures(fromEnvironment("KVL_DIFFERENTIAL_COUNT", 4000) / 2, seed);
        randomTexturesOfEverySize(fromEnvironment("KVL_DIFFERENTIAL_LARGE_COUNT", 100) / 2,
                                  seed + 1000);
    }
}

// The lines of one pass may be shared out in any way: one thread, or every core.
TEST(Differential, OneThreadAndEveryCoreGiveTheSameBytes) {
    Rng rng(77);
    for (int i = 0; i < 60; ++i) {
        const Texture texture = randomTexture(rng, 6, 5, i % 2 == 1);
        Texture serial = texture, parallel = texture;
        ASSERT_TRUE(generate(serial, LineRun{false, nullptr}));
        ASSERT_TRUE(generate(parallel, LineRun{true, nullptr}));
        ASSERT_EQ(serial.image.pixels, parallel.image.pixels)
            << "texture " << i << ": " << kvtHex(texture);
    }
}

// Descriptions given in the environment (a reported mismatch), or else a few that hold every
// named kind at once on the sizes where the arithmetic is most particular.
TEST(Differential, ReplaysDescriptions) {
    std::vector<Texture> textures;
    if (const char* given = std::getenv("KVL_DIFFERENTIAL_REPLAY"); given != nullptr && *given) {
        Texture texture;
        ASSERT_EQ(TextureFile("", texture).decode(fromHex(given)), StatusOk) << given;
        textures.push_back(texture);
    } else {
        const std::uint16_t sizes[][2] = {{32, 512}, {512, 32}, {64, 64}};
        for (const auto& size : sizes) {
            Texture texture;
            texture.setSize(size[0], size[1]);
            for (const LayerKindEntry& entry : LayerKinds) {
                Layer& layer = texture.appendLayer();
                layer.kind = entry.kind;
                layer.blendMode = BlendMode::Xor;
                layer.intensity = 200;
                layer.cellNoise.cellSizeRed = 2;
                layer.cellNoise.cellSizeGreen = 5;
                layer.cellNoise.cellSizeBlue = 0;
                layer.valueNoise = {1, 3, 5, 7, 8, 9};
                layer.plasma.plasmaEndRed = 255;
                layer.plasma.plasmaPhaseA = 513;
                layer.radialGlow = {250, 120, 7, 0, 1, 200, 3};
                layer.cosineBands = {255, 128, 1, 3, 200, 255, 1, 0, 3, 7};
                layer.xorPattern = {1, 2, 3};
                layer.solidColor = {9, 99, 199};
                layer.hashNoise = {0, 1, 255};
                layer.tilingCells = {5, 1, 1, 200, 9};
                layer.bricks = {7, 5, 1, 90, 200, 10, 30, 90, 90, 90, 40, 3};
                layer.gradient = {2, 1, 3, 2, 0, 255, 10, 255, 0, 200};
            }
            textures.push_back(texture);
        }
    }
    for (const Texture& texture : textures) EXPECT_TRUE(sameAsPlain(texture, LineRun{}));
}

}  // namespace
}  // namespace kvl
