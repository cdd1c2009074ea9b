#pragma once
// The program's one ordered list of textures.

#include <cstdint>
#include <deque>

#include "engine/texture.h"

namespace kvl {

class TextureLibrary {
  public:
    TextureLibrary() = default;
    TextureLibrary(const TextureLibrary&) = delete;
    TextureLibrary& operator=(const TextureLibrary&) = delete;
    virtual ~TextureLibrary() = default;

    std::int32_t size() const { return static_cast<std::int32_t>(textures.size()); }
    Texture& at(int i) { return textures[static_cast<std::size_t>(i)]; }
    const Texture& at(int i) const { return textures[static_cast<std::size_t>(i)]; }
    // Adds a default texture (no layers, 256 x 256, black) at the end.
    Texture& append();
    void removeAt(int i);
    // Destroys every texture.
    void clear();
    // Generates every texture, as generate() one after the other would; on `threads` threads
    // (0: every core).
    void regenerateAll(int threads = 0);

  private:
    // A deque keeps references to other textures valid while one is appended.
    std::deque<Texture> textures;
};

}  // namespace kvl
