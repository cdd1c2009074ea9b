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
    // Destroys every texture; textureCount keeps its value.
    void clear();
    // Generates the textures at positions 0 .. textureCount - 1, as generate() one after the
    // other would; on `threads` threads (0: every core).
    void regenerateAll(int threads = 0);

    // Publishes the number of textures held as textureCount.
    void publishCount() { textureCount = size(); }

    // The count as last published: by publishCount (after every change of the number of
    // textures) and by the library reader. Not kept up to date by the operations above.
    std::int32_t textureCount = 0;

  private:
    // A deque keeps references to other textures valid while one is appended.
    std::deque<Texture> textures;
};

}  // namespace kvl
