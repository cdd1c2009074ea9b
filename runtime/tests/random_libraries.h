#pragma once
// Random texture libraries for checking the runtime against the engine: the test support's
// random layers (testsupport/random_texture.h) of every kind but text, their fields favouring
// edge values, written by the description codec; sizes mostly small, often not square, now and
// then a code outside the table. The same seed always gives the same bytes.

#include <cstdint>
#include <vector>

namespace kvl {

// A library with its header ('L', 15, count) of `textures` random entries (at most 255). With
// `onlyKind` 0..255 every layer is of that kind and every texture has at least one layer.
std::vector<std::uint8_t> randomLibrary(std::uint32_t seed, int textures, int onlyKind = -1);

}  // namespace kvl
