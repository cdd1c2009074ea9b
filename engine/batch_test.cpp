#include "engine/batch.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/pipeline.h"
#include "engine/reference/pipeline.h"
#include "testsupport/random_texture.h"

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
TEST(GenerateTextures, EveryNumberOfThreadsGivesThePlainBytes) {
    Rng rng(8);
    std::vector<Texture> expected;
    for (int i = 0; i < 24; ++i) expected.push_back(randomTexture(rng, 5, 4, i % 2 == 1));
    const std::vector<Texture> descriptions = expected;
    for (Texture& t : expected) reference::generate(t);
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

}  // namespace
}  // namespace kvl
