#include "engine/reference/pipeline.h"

#include <iterator>

#include "engine/reference/blend.h"
#include "engine/reference/bricks.h"
#include "engine/reference/cell_noise.h"
#include "engine/reference/cosine_bands.h"
#include "engine/reference/filter.h"
#include "engine/reference/plasma.h"
#include "engine/reference/radial_glow.h"
#include "engine/reference/simple.h"
#include "engine/reference/text.h"
#include "engine/reference/tiling_cells.h"
#include "engine/reference/tiling_noise.h"
#include "engine/reference/value_noise.h"

namespace kvl::reference {

namespace {

// Runs a generator on the layer's own parameter block.
template <auto Generator, auto Block>
void runOnBlock(int width, int height, const Layer& layer, std::uint8_t* out) {
    Generator(width, height, layer.*Block, out);
}

struct GeneratorEntry {
    LayerKind kind;
    GeneratorFn run;
};

// Indexed by kind code: entry i is the generator of code i. The check below holds it to the list
// of kinds (engine/kind_list.h): a generator added there and forgotten here does not compile.
constexpr GeneratorEntry kGenerators[] = {
    {LayerKind::SolidColor, runOnBlock<generateSolidColor, &Layer::solidColor>},
    {LayerKind::HashNoise, runOnBlock<generateHashNoise, &Layer::hashNoise>},
    {LayerKind::ValueNoise, runOnBlock<generateValueNoise, &Layer::valueNoise>},
    {LayerKind::CellNoise, runOnBlock<generateCellNoise, &Layer::cellNoise>},
    {LayerKind::Plasma, runOnBlock<generatePlasma, &Layer::plasma>},
    {LayerKind::RadialGlow, runOnBlock<generateRadialGlow, &Layer::radialGlow>},
    {LayerKind::CosineBands, runOnBlock<generateCosineBands, &Layer::cosineBands>},
    {LayerKind::Text, runOnBlock<generateText, &Layer::text>},
    {LayerKind::XorPattern, runOnBlock<generateXorPattern, &Layer::xorPattern>},
    {LayerKind::Bricks, runOnBlock<generateBricks, &Layer::bricks>},
    {LayerKind::TilingNoise, runOnBlock<generateTilingNoise, &Layer::tilingNoise>},
    {LayerKind::TilingCells, runOnBlock<generateTilingCells, &Layer::tilingCells>},
    {LayerKind::Gradient, runOnBlock<generateGradient, &Layer::gradient>},
};

static_assert(generatorTableIsComplete(kGenerators));

}  // namespace

GeneratorFn generatorFor(LayerKind kind) {
    const auto code = static_cast<std::size_t>(kindCode(kind));
    return code < std::size(kGenerators) ? kGenerators[code].run : nullptr;
}

void generateLayer(const Layer& layer, const ImageBuffer& image,
                   std::vector<std::uint8_t>& layerImage) {
    layerImage.assign(image.byteCount(), 0);
    if (GeneratorFn generator = generatorFor(layer.kind)) {
        generator(image.width, image.height, layer, layerImage.data());
    }
    // Mix's intensity is its opacity, which the blend applies: its layer stays as drawn.
    if (layer.blendMode != BlendMode::Mix) {
        reference::applyIntensity(image.width, image.height, layer.intensity, layerImage.data());
    }
}

void generate(Texture& texture) {
    ImageBuffer& image = texture.image;
    // The image is made here, black, whatever the texture held before.
    image.pixels.assign(image.byteCount(), 0);
    std::vector<std::uint8_t> layerImage;
    // A marked texture draws as it does once moved into version 16.
    for (const Layer& layer : layersInVersion16(texture)) {
        if (isFilter(layer.kind)) {
            reference::applyFilter(layer, image);
            continue;
        }
        reference::generateLayer(layer, image, layerImage);
        for (std::size_t j = 0; j < image.pixels.size(); ++j) {
            image.pixels[j] =
                layer.blendMode == BlendMode::Mix
                    ? reference::mixByte(layer.intensity, image.pixels[j], layerImage[j])
                    : reference::blendByte(layer.blendMode, image.pixels[j], layerImage[j]);
        }
    }
}

}  // namespace kvl::reference
