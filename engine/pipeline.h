#pragma once
// Generation: turns a texture's layer stack into its RGB image. The image starts black; each
// generator layer fills a fresh zero layer image, which is scaled by the layer's intensity and
// blended byte by byte into the image so far; each filter layer reworks the image in place.

#include <cstdint>
#include <vector>

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl {

// A generator: writes all 3*W*H bytes of a zero-filled layer image; never reads the texture.
using GeneratorFn = void (*)(int width, int height, const Layer& layer, std::uint8_t* out);

// The generator of a kind 0..8, or nullptr for kinds without one (9..99 and filters).
GeneratorFn generatorFor(LayerKind kind);

// Makes the texture's pixel storage (3*W*H bytes, black) and generates the image into it.
void generate(Texture& texture);

// Makes layerImage S = 3*W*H zero bytes, runs the layer's generator, then applies intensity.
void generateLayer(const Layer& layer, const ImageBuffer& image,
                   std::vector<std::uint8_t>& layerImage);

// buffer[k] = buffer[k] * intensity div 255 for the first 3*W*H bytes.
void applyIntensity(int width, int height, std::uint8_t intensity, std::uint8_t* buffer);

// Combines the image byte a with the layer byte b; the result is clamped to 0..255.
std::uint8_t blendByte(BlendMode mode, std::uint8_t a, std::uint8_t b);

}  // namespace kvl
