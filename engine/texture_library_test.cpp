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

TEST(TextureLibrary, AppendRemoveClear) {
    TextureLibrary lib;
    EXPECT_EQ(lib.size(), 0);
    lib.regenerateAll();

    for (std::uint8_t tag : {1, 2, 3}) lib.append() = tagged(tag);
    lib.removeAt(1);
    ASSERT_EQ(lib.size(), 2);
    EXPECT_EQ(lib.at(1).layer(0).solidColor.solidRed, 3);

    lib.clear();
    EXPECT_EQ(lib.size(), 0);
}

TEST(TextureLibrary, RegenerateAllGeneratesEveryTexture) {
    TextureLibrary lib;
    for (std::uint8_t tag : {10, 20, 30}) lib.append() = tagged(tag);
    lib.regenerateAll();
    EXPECT_EQ(lib.at(0).image.pixels[0], 10);
    EXPECT_EQ(lib.at(1).image.pixels[0], 20);
    EXPECT_EQ(lib.at(2).image.pixels[0], 30);
}

}  // namespace
}  // namespace kvl
