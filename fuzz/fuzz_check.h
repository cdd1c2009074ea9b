#pragma once
// What the fuzz targets share: a check that stops the run with a message, so that libFuzzer
// keeps the input, and comparisons of textures.

#include <cstdio>
#include <cstdlib>

#include "engine/texture.h"

namespace kvl::fuzz {

inline void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// Everything, the image and its id included.
inline bool sameTexture(const Texture& a, const Texture& b) {
    return sameDescription(a, b) && a.image.id == b.image.id && a.image.pixels == b.image.pixels &&
           a.image.bytesPerPixel == b.image.bytesPerPixel &&
           a.image.pixelFormat == b.image.pixelFormat;
}

// A texture no decode produces, to see whether a failed decode touched it.
inline Texture heldTexture() {
    Texture t;
    t.setSize(32, 512);
    t.appendLayer().kind = LayerKind::Sharpen;
    t.appendLayer().solidColor.solidRed = 5;
    t.image.pixels.assign(t.image.byteCount(), 0);
    t.image.pixels[7] = 99;
    t.image.id = 3;
    return t;
}

}  // namespace kvl::fuzz
