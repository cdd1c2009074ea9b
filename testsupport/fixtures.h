#pragma once
// For tests: byte strings written as lists or made long, texture comparisons with a readable
// failure, and small libraries.

#include <gtest/gtest.h>

#include <cstddef>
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

// Bytes that fill a pipe's buffer several times, so a write to a FIFO has to wait for its
// reader.
inline Bytes patterned(std::size_t length) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return bytes;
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
