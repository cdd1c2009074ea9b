#pragma once
// For tests: a texture or a library as the bytes its file would hold. Tests that include it
// link the file codecs (kvl_files).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/texture.h"
#include "engine/texture_library.h"
#include "files/library_file.h"
#include "files/texture_file.h"

namespace kvl {

// The KVT bytes of a texture's description.
inline std::vector<std::uint8_t> kvtBytes(const Texture& texture) {
    Texture copy = texture;
    TextureFile file("", copy);
    file.encode();
    return file.buffer();
}

// The KVL bytes of a library; a failure to encode fails the test.
inline std::vector<std::uint8_t> libraryBytes(const TextureLibrary& library) {
    std::vector<const Texture*> textures;
    for (int i = 0; i < library.size(); ++i) textures.push_back(&library.at(i));
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(encodeLibraryBytes(textures, bytes), EncodeStatus::Ok);
    return bytes;
}

}  // namespace kvl
