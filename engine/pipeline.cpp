#include "engine/pipeline.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/filters/filter.h"
#include "engine/generators/cell_noise.h"
#include "engine/generators/cosine_bands.h"
#include "engine/generators/plasma.h"
#include "engine/generators/radial_glow.h"
#include "engine/generators/simple.h"
#include "engine/generators/text.h"
#include "engine/generators/value_noise.h"

namespace kvl {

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

// Indexed by kind code: entry i is the generator of code i.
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
};

// Every generator kind of the list has its entry, at the index of its code.
constexpr bool generatorTableIsComplete() {
    int generators = 0;
    for (const LayerKindEntry& entry : LayerKinds) {
        if (isFilter(entry.kind)) continue;
        const int code = kindCode(entry.kind);
        if (code >= static_cast<int>(std::size(kGenerators)) ||
            kGenerators[code].kind != entry.kind)
            return false;
        ++generators;
    }
    return generators == static_cast<int>(std::size(kGenerators));
}
static_assert(generatorTableIsComplete());

// (1.0 / 255.0) / 255.0 in double precision: bit pattern 0x3EF0203040506070.
const double kMultiplyScale = (1.0 / 255.0) / 255.0;

}  // namespace

GeneratorFn generatorFor(LayerKind kind) {
    const auto code = static_cast<std::size_t>(kindCode(kind));
    return code < std::size(kGenerators) ? kGenerators[code].run : nullptr;
}

std::uint8_t blendByte(BlendMode mode, std::uint8_t a, std::uint8_t b) {
    int r = 0;
    switch (mode) {
        case BlendMode::Add:
            r = a + b;
            break;
        case BlendMode::Subtract:
            r = a - b;
            break;
        case BlendMode::Average:
            r = static_cast<int>((a + b) * 0.5);
            break;
        case BlendMode::Multiply: {
            const double p = static_cast<double>(a * b);
            const double scaled = p * kMultiplyScale;
            r = static_cast<int>(scaled * 255.0);
            break;
        }
        case BlendMode::Minimum:
            r = std::min(a, b);
            break;
        case BlendMode::Maximum:
            r = std::max(a, b);
            break;
        case BlendMode::QuadraticMean:
            r = static_cast<int>(std::sqrt(static_cast<double>(a * a + b * b)) / std::sqrt(2.0));
            break;
        case BlendMode::And:
            r = a & b;
            break;
        case BlendMode::Or:
            r = a | b;
            break;
        case BlendMode::Xor:
            r = a ^ b;
            break;
        default:
            r = 0;
            break;
    }
    return static_cast<std::uint8_t>(std::clamp(r, 0, 255));
}

void applyIntensity(int width, int height, std::uint8_t intensity, std::uint8_t* buffer) {
    const std::size_t count =
        std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t k = 0; k < count; ++k) {
        buffer[k] = static_cast<std::uint8_t>(buffer[k] * intensity / 255);
    }
}

void generateLayer(const Layer& layer, const ImageBuffer& image,
                   std::vector<std::uint8_t>& layerImage) {
    layerImage.assign(image.byteCount(), 0);
    if (GeneratorFn generator = generatorFor(layer.kind)) {
        generator(image.width, image.height, layer, layerImage.data());
    }
    applyIntensity(image.width, image.height, layer.intensity, layerImage.data());
}

void generate(Texture& texture) {
    ImageBuffer& image = texture.image;
    // The image is made here, black, whatever the texture held before.
    image.pixels.assign(image.byteCount(), 0);
    std::vector<std::uint8_t> layerImage;
    for (const Layer& layer : texture.layers) {
        if (isFilter(layer.kind)) {
            applyFilter(layer, image);
            continue;
        }
        generateLayer(layer, image, layerImage);
        for (std::size_t j = 0; j < image.pixels.size(); ++j) {
            image.pixels[j] = blendByte(layer.blendMode, image.pixels[j], layerImage[j]);
        }
    }
}

}  // namespace kvl
