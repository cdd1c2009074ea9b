#include "engine/texture_library.h"

#include <algorithm>
#include <vector>

#include "engine/batch.h"

namespace kvl {

Texture& TextureLibrary::append() { return textures.emplace_back(); }

void TextureLibrary::removeAt(int i) { textures.erase(textures.begin() + i); }

void TextureLibrary::clear() { textures.clear(); }

void TextureLibrary::regenerateAll(int threads) {
    const int count = size();
    std::vector<Texture*> batch;
    for (int i = 0; i < count; ++i) batch.push_back(&textures[static_cast<std::size_t>(i)]);
    generateTextures(batch, nullptr, threads);
}

}  // namespace kvl
