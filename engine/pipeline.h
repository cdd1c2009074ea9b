#pragma once
// Generation: turns a texture's layer stack into its RGB image. The image starts black; each
// generator layer fills a fresh zero layer image, which is scaled by the layer's intensity and
// blended byte by byte into the image so far (Mix instead mixes it by the intensity, its
// opacity); each filter layer reworks the image in place.
//
// Each layer is one pass over the image, split by lines: a generator computes any line from
// its parameters alone, and a filter reads a copy of the image taken before its pass, so the
// bytes do not depend on how the lines are shared out.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/generators/line_generator.h"
#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl {

struct LineRun;

// The generator of a layer, prepared for a W x H image; nullptr for kinds without one (9..99)
// and for filters.
std::unique_ptr<LineGenerator> prepareGenerator(const Layer& layer, int width, int height);

// Makes the texture's pixel storage (3*W*H bytes, black) and generates the image into it, on
// every core of the current TBB arena.
void generate(Texture& texture);
// The same, split by lines as the run allows, with a look at the run's stop between layers and
// between blocks of lines. False when it was stopped; the image is then unspecified.
bool generate(Texture& texture, const LineRun& run);
// Goes on with a generation part way through: the texture's pixels hold the image after its
// layers 0 .. first-1 (black for first = 0), exactly as generate() leaves it after them, and
// layers first .. end-1 are applied to it. The bytes are then those generate() has after layer
// end-1, so a generation may stop after any layer, keep the image, and later go on from there.
// False when it was stopped; the image is then unspecified.
bool generateLayers(Texture& texture, std::size_t first, std::size_t end, const LineRun& run);

// buffer[k] = buffer[k] * intensity div 255 for the first 3*W*H bytes.
void applyIntensity(int width, int height, std::uint8_t intensity, std::uint8_t* buffer);

// Combines the image byte a with the layer byte b, which intensity has scaled; the result is
// clamped to 0..255. Mix, whose intensity is its opacity, gives b here: the mix at opacity 255.
std::uint8_t blendByte(BlendMode mode, std::uint8_t a, std::uint8_t b);

// The whole step for one byte: the image byte a and the layer byte b as the generator drew it.
// Mix gives (a * (255 - intensity) + b * intensity + 127) div 255; every other mode
// blendByte(mode, a, b * intensity div 255).
std::uint8_t layerBlendByte(BlendMode mode, std::uint8_t intensity, std::uint8_t a, std::uint8_t b);

// What blending a layer image of zeros (a kind without a generator, or intensity 0) at this
// intensity does to the image: nothing (Add, Subtract, Maximum, Or, Xor, Screen, Difference,
// Mix at 0), one value for every byte (Multiply, Minimum, And, Mix at 255 and the codes without
// a mode), or a value of its own for each byte (Average, QuadraticMean, Overlay, Mix between).
// Only Mix depends on the intensity.
enum class ZeroLayerBlend { Unchanged, OneValue, PerByte };
ZeroLayerBlend zeroLayerBlend(BlendMode mode, std::uint8_t intensity);

// image[k] = layerBlendByte(mode, intensity, image[k], layer[k]) for k < count: the intensity
// step and the blend of a layer, fused.
void blendLayer(BlendMode mode, std::uint8_t intensity, const std::uint8_t* layer,
                std::uint8_t* image, std::size_t count);

}  // namespace kvl
