#include "engine/texture_library.h"

#include <algorithm>
#include <vector>

#include "engine/batch.h"

namespace kvl {

Texture& TextureLibrary::append() { return textures.emplace_back(); }

void TextureLibrary::removeAt(int i) { textures.erase(textures.begin() + i); }

void TextureLibrary::clear() { textures.clear(); }

void TextureLibrary::regenerateAll() {
    // textureCount is published equal to size before every command; the bound keeps a stale
    // count from reaching past the end.
    const int count = std::min(textureCount, size());
    std::vector<Texture*> batch;
    for (int i = 0; i < count; ++i) batch.push_back(&textures[static_cast<std::size_t>(i)]);
    generateTextures(batch);
}

}  // namespace kvl
