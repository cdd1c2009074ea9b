#pragma once
// For tests: byte strings written as lists, texture comparisons with a readable failure, and
// small libraries.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/texture.h"
#include "engine/texture_library.h"

namespace kvl {

using Bytes = std::vector<std::uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The same size and layers, each named on failure.
inline void expectSameDescription(const Texture& actual, const Texture& expected) {
    EXPECT_EQ(actual.image.width, expected.image.width);
    EXPECT_EQ(actual.image.height, expected.image.height);
    EXPECT_EQ(actual.layerCount(), expected.layerCount());
    ASSERT_EQ(actual.layers.size(), expected.layers.size());
    for (std::size_t i = 0; i < actual.layers.size(); ++i) {
        EXPECT_TRUE(actual.layers[i] == expected.layers[i]) << "layer " << i;
    }
}

// The same description and pixels.
inline void expectSameTexture(const Texture& actual, const Texture& expected) {
    expectSameDescription(actual, expected);
    EXPECT_EQ(actual.image.pixels, expected.image.pixels);
}

// Appends a texture of `filters` one-byte filter layers (an entry of 3 + filters bytes).
inline void appendFilterTexture(TextureLibrary& library, int filters) {
    Texture& texture = library.append();
    for (int i = 0; i < filters; ++i) texture.appendLayer().kind = LayerKind::Grayscale;
}

}  // namespace kvl
