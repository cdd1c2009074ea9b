#include "engine/batch.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/pipeline.h"
#include "engine/reference/pipeline.h"
#include "engine/texture_library.h"
#include "engine/vector_units.h"
#include "files/library_file.h"
#include "testsupport/five_layers.h"
#include "testsupport/random_texture.h"
#include "testsupport/vector_units_limit.h"

namespace kvl {
namespace {

TEST(GenerateTextures, GivesWhatGenerateGivesAndCountsEachTexture) {
    Rng rng(5);
    std::vector<Texture> textures, expected;
    for (int i = 0; i < 12; ++i) textures.push_back(randomTexture(rng, 6));
    expected = textures;
    for (Texture& t : expected) generate(t);
    std::vector<Texture*> batch;
    for (Texture& t : textures) batch.push_back(&t);
    WorkControl control;
    EXPECT_TRUE(generateTextures(batch, &control));
    EXPECT_EQ(control.done(), 12);
    for (std::size_t i = 0; i < textures.size(); ++i) {
        EXPECT_EQ(textures[i].image.pixels, expected[i].image.pixels) << "texture " << i;
    }
}

// One thread, every core or a few: the same bytes as the plain engine, every texture counted.
// Random descriptions and their images by the plain engine.
struct PlainBatch {
    std::vector<Texture> descriptions, expected;
};

PlainBatch plainBatch(std::uint32_t seed, int count, int maxLayers, int textEvery) {
    Rng rng(seed);
    PlainBatch batch;
    for (int i = 0; i < count; ++i) {
        batch.descriptions.push_back(
            randomTexture(rng, maxLayers, 4, i % textEvery == textEvery - 1));
    }
    batch.expected = batch.descriptions;
    for (Texture& t : batch.expected) reference::generate(t);
    return batch;
}

TEST(GenerateTextures, EveryNumberOfThreadsGivesThePlainBytes) {
    const auto [descriptions, expected] = plainBatch(8, 24, 5, 2);
    for (int threads : {1, 0, 3, 64}) {
        std::vector<Texture> textures = descriptions;
        std::vector<Texture*> batch;
        for (Texture& t : textures) batch.push_back(&t);
        WorkControl control;
        EXPECT_TRUE(generateTextures(batch, &control, threads));
        EXPECT_EQ(control.done(), 24) << threads << " threads";
        for (std::size_t i = 0; i < textures.size(); ++i) {
            ASSERT_EQ(textures[i].image.pixels, expected[i].image.pixels)
                << "texture " << i << " on " << threads << " threads";
        }
    }
}

// A stop asked for from another thread while the work runs: the batch ends early, reports it,
// and counts only the textures it finished. The batch is far longer than the wait for the
// first finished texture, so the stop always lands in the middle.
TEST(GenerateTextures, AStopFromAnotherThreadEndsTheWorkEarly) {
    for (int threads : {1, 0}) {
        std::vector<Texture> textures(200);
        for (Texture& t : textures) {
            for (int i = 0; i < 60; ++i) t.appendLayer().kind = LayerKind::BlurWide;
        }
        std::vector<Texture*> batch;
        for (Texture& t : textures) batch.push_back(&t);
        WorkControl control;
        bool finished = true;
        std::thread work([&] { finished = generateTextures(batch, &control, threads); });
        while (control.done() == 0) std::this_thread::yield();
        control.cancel();
        work.join();
        EXPECT_FALSE(finished) << threads << " threads";
        EXPECT_GE(control.done(), 1);
        EXPECT_LT(control.done(), 200) << threads << " threads";
    }
}

TEST(GenerateTextures, ACancelledBatchReportsIt) {
    Texture texture;
    Texture* batch[] = {&texture, &texture};
    WorkControl control;
    control.cancel();
    EXPECT_FALSE(generateTextures(batch, &control));
    EXPECT_LT(control.done(), 2);
}

// Each texture is finished with its plain bytes and delivered in library order, on every
// number of threads; a failed step stops the batch, and nothing after it is delivered.
TEST(GenerateTexturesInOrder, DeliversThePlainBytesInLibraryOrder) {
    const auto [descriptions, expected] = plainBatch(13, 40, 4, 3);
    for (int threads : {1, 0, 3}) {
        for (int failAt : {-1, 17}) {
            for (bool readsImage : {true, false}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, failing at " +
                             std::to_string(failAt) + (readsImage ? "" : ", delivering no image"));
                std::vector<Texture> textures = descriptions;
                std::vector<Texture*> batch;
                for (Texture& t : textures) batch.push_back(&t);
                std::vector<int> finished, delivered;
                std::mutex mutex;
                BatchOutput output;
                output.finish = [&](int i) {
                    const std::lock_guard<std::mutex> lock(mutex);
                    finished.push_back(i);
                    return textures[i].image.pixels == expected[i].image.pixels;
                };
                output.deliver = [&](int i) {
                    // Without the image, its storage has already gone to a later texture.
                    if (readsImage) {
                        EXPECT_EQ(textures[i].image.pixels, expected[i].image.pixels) << i;
                    }
                    delivered.push_back(i);
                    return i != failAt;
                };
                output.deliverReadsImage = readsImage;
                WorkControl control;
                EXPECT_EQ(generateTexturesInOrder(batch, output, &control, threads), failAt < 0);
                const int count = failAt < 0 ? 40 : failAt + 1;
                std::vector<int> inOrder(static_cast<std::size_t>(count));
                for (int i = 0; i < count; ++i) inOrder[static_cast<std::size_t>(i)] = i;
                EXPECT_EQ(delivered, inOrder);
                if (failAt < 0) {
                    EXPECT_EQ(control.done(), 40);
                }
                EXPECT_GE(static_cast<int>(finished.size()), count);
                // Delivered images give their storage to later textures.
                if (failAt < 0) {
                    EXPECT_TRUE(textures[5].image.pixels.empty());
                }
            }
        }
    }
}

TEST(EstimateSeconds, GrowsWithSizeAndLayers) {
    Texture small, large;
    small.setSize(32, 32);
    small.appendLayer();
    large.setSize(512, 512);
    for (int i = 0; i < 5; ++i) large.appendLayer();
    const Texture* one[] = {&small};
    const Texture* other[] = {&large};
    EXPECT_GT(estimateSeconds(other), estimateSeconds(one));
    EXPECT_EQ(estimateSeconds(std::span<const Texture* const>{}), 0.0);
}

double estimateOf(const Texture& texture) {
    const Texture* batch[] = {&texture};
    return estimateSeconds(batch);
}

Texture withLayer(int side, Layer layer) {
    Texture texture;
    texture.setSize(static_cast<std::uint16_t>(side), static_cast<std::uint16_t>(side));
    texture.appendLayer() = layer;
    return texture;
}

// More work is never estimated as less: more pixels, more octaves, more distinct channels,
// smaller cells, more kernel taps, a blend in doubles.
TEST(EstimateSeconds, MoreWorkIsEstimatedLonger) {
    Layer clouds;
    clouds.kind = LayerKind::ValueNoise;
    clouds.valueNoise = {3, 3, 3, 7, 7, 7};
    EXPECT_GT(estimateOf(withLayer(512, clouds)), 3.5 * estimateOf(withLayer(256, clouds)));
    Layer deeper = clouds;
    deeper.valueNoise = {5, 5, 5, 7, 7, 7};
    EXPECT_GT(estimateOf(withLayer(256, deeper)), estimateOf(withLayer(256, clouds)));
    Layer coloured = clouds;
    coloured.valueNoise = {3, 3, 3, 7, 8, 9};
    EXPECT_GT(estimateOf(withLayer(256, coloured)), 1.5 * estimateOf(withLayer(256, clouds)));

    Layer cells;
    cells.kind = LayerKind::CellNoise;
    double previous = 0;
    for (int side : {255, 64, 16, 8, 4, 2, 1}) {
        cells.cellNoise = {0,
                           static_cast<std::uint8_t>(side),
                           static_cast<std::uint8_t>(side),
                           static_cast<std::uint8_t>(side),
                           0,
                           0,
                           0};
        const double estimate = estimateOf(withLayer(256, cells));
        EXPECT_GT(estimate, previous) << "cell size " << side;
        previous = estimate;
    }

    Layer multiply = clouds;
    multiply.blendMode = BlendMode::Multiply;
    EXPECT_GT(estimateOf(withLayer(256, multiply)), estimateOf(withLayer(256, clouds)));
    // Overlay's two halves cost more than Screen, Screen more than Add; Mix below full
    // opacity more than at it; a zero layer mixed at half opacity is a pass over every byte.
    Layer screen = clouds, overlay = clouds, mix = clouds, halfMix = clouds, emptyMix;
    screen.blendMode = BlendMode::Screen;
    overlay.blendMode = BlendMode::Overlay;
    mix.blendMode = halfMix.blendMode = emptyMix.blendMode = BlendMode::Mix;
    halfMix.intensity = emptyMix.intensity = 128;
    emptyMix.kind = static_cast<LayerKind>(50);
    EXPECT_GT(estimateOf(withLayer(256, screen)), estimateOf(withLayer(256, clouds)));
    EXPECT_GT(estimateOf(withLayer(256, overlay)), estimateOf(withLayer(256, screen)));
    EXPECT_GT(estimateOf(withLayer(256, halfMix)), estimateOf(withLayer(256, mix)));
    EXPECT_GT(estimateOf(withLayer(256, emptyMix)), 1.5 * estimateOf(Texture{}));

    Layer blur, blurWide, sharpenWide;
    blur.kind = LayerKind::Blur;
    blurWide.kind = LayerKind::BlurWide;
    sharpenWide.kind = LayerKind::SharpenWide;
    EXPECT_GT(estimateOf(withLayer(256, blurWide)), estimateOf(withLayer(256, blur)));
    EXPECT_GT(estimateOf(withLayer(256, sharpenWide)), estimateOf(withLayer(256, blur)));
}

// Layers that leave the image as it is cost next to nothing; an empty batch nothing at all.
TEST(EstimateSeconds, LayersWithoutWorkCostNextToNothing) {
    Texture empty;
    Layer none;
    none.kind = static_cast<LayerKind>(50);
    Layer silent;
    silent.kind = LayerKind::CellNoise;
    silent.intensity = 0;
    Layer noFilter;
    noFilter.kind = static_cast<LayerKind>(200);
    // Mix at opacity 0 draws nothing, whatever the generator.
    Layer invisible;
    invisible.kind = LayerKind::ValueNoise;
    invisible.blendMode = BlendMode::Mix;
    invisible.intensity = 0;
    for (const Layer& layer : {none, silent, noFilter, invisible}) {
        EXPECT_LT(estimateOf(withLayer(256, layer)), 1.1 * estimateOf(empty))
            << "kind " << kindCode(layer.kind);
    }
    EXPECT_EQ(estimateSeconds(std::span<const Texture* const>{}), 0.0);
}

// The copies for narrower vector units take longer, and the estimate says so.
TEST(EstimateSeconds, NarrowerVectorUnitsAreEstimatedLonger) {
    const Texture five = fiveLayerTexture();
    std::vector<VectorUnits> levels = vectorUnitsOfThisProcessor();
    double wider = 0;
    for (auto units = levels.rbegin(); units != levels.rend(); ++units) {
        const VectorUnitsAtMost limited(*units);
        const double estimate = estimateOf(five);
        EXPECT_GT(estimate, wider) << vectorUnitsName(*units);
        wider = estimate;
    }
}

// Against times measured on the machine the costs were calibrated on (15-core AMD EPYC, the fast
// engine on one core with its AVX-512 copies, bench/library_bench and bench/generate_bench):
// within a factor of 2. The times are recorded numbers; nothing is timed here.
TEST(EstimateSeconds, WithinAFactorOfTwoOfRecordedTimes) {
    TextureLibrary large;
    LibraryFile file(KVL_TESTDATA_DIR "/large.kvl", large);
    ASSERT_EQ(file.load(), StatusOk);
    std::vector<const Texture*> batch;
    for (int i = 0; i < large.size(); ++i) batch.push_back(&large.at(i));
    const double largeSeconds = 0.113;  // large.kvl, 128 textures
    EXPECT_GT(estimateSeconds(batch), largeSeconds / 2);
    EXPECT_LT(estimateSeconds(batch), largeSeconds * 2);

    // generate_bench's FiveLayers/512.
    const Texture five = fiveLayerTexture();
    const double fiveSeconds = 0.0071;
    EXPECT_GT(estimateOf(five), fiveSeconds / 2);
    EXPECT_LT(estimateOf(five), fiveSeconds * 2);
}

}  // namespace
}  // namespace kvl
