#include "engine/texture_library.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

Texture tagged(std::uint8_t tag) {
    Texture t;
    t.setSize(32, 32);
    t.appendLayer().solidColor.solidRed = tag;
    return t;
}

TEST(TextureLibrary, AppendRemoveClearAndPublishedCount) {
    TextureLibrary lib;
    EXPECT_EQ(lib.size(), 0);
    EXPECT_EQ(lib.textureCount, 0);
    lib.regenerateAll();

    for (std::uint8_t tag : {1, 2, 3}) lib.append() = tagged(tag);
    lib.removeAt(1);
    ASSERT_EQ(lib.size(), 2);
    EXPECT_EQ(lib.at(1).layer(0).solidColor.solidRed, 3);

    lib.textureCount = 2;
    lib.clear();
    EXPECT_EQ(lib.size(), 0);
    EXPECT_EQ(lib.textureCount, 2);
}

TEST(TextureLibrary, RegenerateAllStopsAtThePublishedCount) {
    TextureLibrary lib;
    for (std::uint8_t tag : {10, 20, 30}) lib.append() = tagged(tag);
    lib.textureCount = 2;
    lib.regenerateAll();
    EXPECT_EQ(lib.at(0).image.pixels[0], 10);
    EXPECT_EQ(lib.at(1).image.pixels[0], 20);
    EXPECT_TRUE(lib.at(2).image.pixels.empty());  // never generated: no image at all
}

}  // namespace
}  // namespace kvl
