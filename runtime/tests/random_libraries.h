#pragma once
// Random texture libraries for checking the runtime against the engine: the test support's
// random layers (testsupport/random_texture.h) of every kind but text, their fields favouring
// edge values, written by the description codec; sizes mostly small, often not square, now and
// then a code outside the table. The same seed always gives the same bytes.
//
// A version-16 library draws from every kind and blend mode of the lists, those of 16 among
// them. A version-15 library uses the codes that 16 assigns as well (an eighth of its layers):
// there they have their base meaning, so their records are the base format's (a generator's
// intensity and blend mode, a filter's nothing), written here as the codec would not.

#include <cstdint>
#include <vector>

#include "engine/texture_library.h"

namespace kvl {

// A library with its header ('L', version, count) of `textures` random entries (at most 255).
// With `onlyKind` 0..255 every layer is of that kind and every texture has at least one layer.
std::vector<std::uint8_t> randomLibrary(std::uint32_t seed, int textures, int onlyKind = -1,
                                        int version = 15);

// The engine's textures of the same library (its images not made): of version 15 as the codec
// reads the bytes; of version 16 the textures drawn, which is what those bytes mean.
void randomLibraryTextures(std::uint32_t seed, int textures, int onlyKind, int version,
                           TextureLibrary& out);

}  // namespace kvl
