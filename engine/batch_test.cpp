#include "engine/batch.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/pipeline.h"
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
