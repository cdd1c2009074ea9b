#pragma once
// The plain engine: every generator and filter written as the most literal reading of its
// definition, one pixel at a time, on one thread. It is the oracle that the fast engine is
// tested and measured against, and is linked into tests and benchmarks only.
//
// The same stack, blend codes and edge cases as generate() in engine/pipeline.h: the image
// starts black; each generator layer fills a fresh zero layer image, which is scaled by the
// layer's intensity (mixed by it, in Mix) and blended byte by byte into the image so far; each
// filter layer reworks the image in place.
//
// It shares no generation code with the fast engine: its noise primitives, tables, weights,
// kernels, intensity and blend steps are its own, so that a fault in either engine shows up as
// a difference between them. It includes only the records (engine/layer.h, engine/texture.h,
// the lists of kinds and fields) and the text rasteriser (engine/text/), which stands for the
// drawing service; the test reference_includes_only_records holds it to that.

#include <cstdint>
#include <vector>

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl::reference {

// A generator: writes all 3*W*H bytes of a zero-filled layer image; never reads the texture.
using GeneratorFn = void (*)(int width, int height, const Layer& layer, std::uint8_t* out);

// The generator of a kind 0..8, or nullptr for kinds without one (9..99 and filters).
GeneratorFn generatorFor(LayerKind kind);

void generate(Texture& texture);

// Makes layerImage S = 3*W*H zero bytes, runs the layer's generator, then applies intensity
// (except for Mix, whose blend takes intensity as the opacity).
void generateLayer(const Layer& layer, const ImageBuffer& image,
                   std::vector<std::uint8_t>& layerImage);

}  // namespace kvl::reference
