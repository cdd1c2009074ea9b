// Writes the example texture descriptions (one KVT file each, and its JSON text beside it) and
// the library made of them (examples.kvl and examples.json) into a folder. Every texture is
// built here in code, so the examples can be made again from nothing:
// `make_examples OUTPUT_FOLDER`.

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "engine/texture_library.h"
#include "files/library_file.h"
#include "files/text_form.h"
#include "files/texture_file.h"
#include "files/whole_file.h"

namespace {

using kvl::BlendMode;
using kvl::Layer;
using kvl::LayerKind;
using kvl::Texture;

Layer& add(Texture& t, LayerKind kind, BlendMode blend = BlendMode::Add, int intensity = 255) {
    Layer& l = t.appendLayer();
    l.kind = kind;
    l.blendMode = blend;
    l.intensity = static_cast<std::uint8_t>(intensity);
    return l;
}

void setText(Layer& l, const char* text) {
    const std::size_t n = std::strlen(text);
    std::memcpy(l.text.textString, text, n);
    l.text.textString[n] = 0;
    l.text.textLength = static_cast<std::uint8_t>(n + 1);
}

// Flagstones that tile: every layer is periodic across the picture (solid colours and tiling
// cells, blended pixel by pixel).
void seamlessStone(Texture& t) {
    t.setSize(256, 256);
    add(t, LayerKind::SolidColor).solidColor = {196, 182, 158};
    // A flat grey per stone darkens some more than others.
    add(t, LayerKind::TilingCells, BlendMode::Subtract, 45).tilingCells = {6, 0, 3, 64, 3};
    // Darker towards each stone's rim, as if rounded.
    add(t, LayerKind::TilingCells, BlendMode::Subtract, 40).tilingCells = {6, 0, 0, 24, 3};
    // Fine grit in the surface.
    add(t, LayerKind::TilingCells, BlendMode::Subtract, 28).tilingCells = {64, 0, 3, 64, 5};
    // The joints: the same cells' borders, black at the joint and white a twelfth of a
    // cell in.
    add(t, LayerKind::TilingCells, BlendMode::Multiply).tilingCells = {6, 0, 1, 200, 3};
    // Mortar: nothing darker than a grey-brown.
    add(t, LayerKind::SolidColor, BlendMode::Maximum).solidColor = {62, 58, 52};
}

struct Example {
    const char* name;
    std::function<void(Texture&)> build;
};

const std::vector<Example> kExamples = {
    {"checker-tint",  // an XOR pattern tinted by multiplying with a solid colour
     [](Texture& t) {
         t.setSize(256, 256);
         add(t, LayerKind::XorPattern).xorPattern = {0, 0, 0};
         add(t, LayerKind::SolidColor, BlendMode::Multiply).solidColor = {255, 170, 60};
     }},
    {"hash-streaks",  // hash noise streaks averaged over a dark blue
     [](Texture& t) {
         t.setSize(128, 128);
         add(t, LayerKind::SolidColor).solidColor = {10, 20, 90};
         add(t, LayerKind::HashNoise, BlendMode::Average).hashNoise = {1, 3, 200};
     }},
    {"clouds",  // grey value-noise clouds on a sky blue, lifted by Maximum
     [](Texture& t) {
         t.setSize(256, 256);
         add(t, LayerKind::SolidColor).solidColor = {40, 90, 200};
         add(t, LayerKind::ValueNoise, BlendMode::Maximum).valueNoise = {5, 5, 5, 7, 7, 7};
     }},
    {"cells",  // cell noise in three sizes, softened by a blur
     [](Texture& t) {
         t.setSize(256, 256);
         Layer& c = add(t, LayerKind::CellNoise);
         c.cellNoise = {0, 32, 16, 64, 1, 2, 3};
         add(t, LayerKind::Blur);
     }},
    {"plasma",  // a table plasma from deep purple to orange
     [](Texture& t) {
         t.setSize(256, 256);
         Layer& p = add(t, LayerKind::Plasma);
         p.plasma.plasmaPhaseA = 10;
         p.plasma.plasmaPhaseB = 40;
         p.plasma.plasmaSineA = 40;
         p.plasma.plasmaSineB = 24;
         p.plasma.plasmaCosineA = 30;
         p.plasma.plasmaCosineB = 18;
         p.plasma.plasmaOffset = 3;
         p.plasma.plasmaPeriods = 2;
         p.plasma.plasmaStartRed = 40;
         p.plasma.plasmaStartGreen = 0;
         p.plasma.plasmaStartBlue = 80;
         p.plasma.plasmaEndRed = 255;
         p.plasma.plasmaEndGreen = 160;
         p.plasma.plasmaEndBlue = 20;
     }},
    {"glow-bands",  // a radial glow over soft cosine bands, kept by Maximum
     [](Texture& t) {
         t.setSize(256, 256);
         Layer& b = add(t, LayerKind::CosineBands);
         b.cosineBands = {0, 60, 120, 20, 0, 40, 1, 0, 3, 2};
         Layer& g = add(t, LayerKind::RadialGlow, BlendMode::Maximum);
         g.radialGlow = {255, 220, 140, 0, 0, 128, 1};
     }},
    {"rings",  // the reciprocal glow's colour rings, XORed with a pattern
     [](Texture& t) {
         t.setSize(128, 128);
         add(t, LayerKind::RadialGlow).radialGlow = {200, 100, 50, 0, 1, 90, 1};
         add(t, LayerKind::XorPattern, BlendMode::Xor, 96).xorPattern = {0, 0, 0};
     }},
    {"stone",  // embossed grey noise, tinted by multiplying
     [](Texture& t) {
         t.setSize(256, 256);
         add(t, LayerKind::ValueNoise).valueNoise = {5, 5, 5, 3, 3, 3};
         add(t, LayerKind::CellNoise, BlendMode::QuadraticMean, 160).cellNoise = {1, 24, 24, 24,
                                                                                  9, 9,  9};
         add(t, LayerKind::Emboss);
         add(t, LayerKind::Grayscale);
         add(t, LayerKind::SolidColor, BlendMode::Multiply).solidColor = {230, 210, 180};
     }},
    {"marble",  // thin bands bent into veins by Warp, clouded by tiling noise: seamless
     [](Texture& t) {
         t.setSize(256, 256);
         // Bands multiplied by themselves: the higher the power, the thinner the bright lines.
         const kvl::CosineBandsParams bands = {255, 255, 255, 0, 0, 0, 0, 0, 3, 0};
         add(t, LayerKind::CosineBands).cosineBands = bands;
         for (int k = 0; k < 5; ++k) {
             add(t, LayerKind::CosineBands, BlendMode::Multiply).cosineBands = bands;
         }
         add(t, LayerKind::Warp).warp = {110, 2, 5, 4};
         add(t, LayerKind::TilingNoise, BlendMode::Add, 80).tilingNoise = {4, 5, 150, 8, 8, 8};
         // Inverted: white with dark veins and clouds; then halfway to a warm pale stone colour.
         add(t, LayerKind::Invert);
         add(t, LayerKind::SolidColor, BlendMode::Average).solidColor = {236, 228, 214};
     }},
    {"seamless-stone", seamlessStone},
    {"seamless-stone-normals",  // the stone's brightness as height: a normal map that tiles too
     [](Texture& t) {
         seamlessStone(t);
         add(t, LayerKind::NormalMap).normalMap = {6};
     }},
    {"polar-xor",  // an XOR pattern remapped about the centre
     [](Texture& t) {
         t.setSize(256, 256);
         add(t, LayerKind::XorPattern).xorPattern = {0, 80, 160};
         add(t, LayerKind::Polar);
         add(t, LayerKind::Sharpen);
     }},
    {"label",  // text over clouds
     [](Texture& t) {
         t.setSize(256, 256);
         add(t, LayerKind::ValueNoise).valueNoise = {4, 4, 5, 1, 1, 2};
         Layer& l = add(t, LayerKind::Text, BlendMode::Add);
         l.text.textRed = 255;
         l.text.textGreen = 230;
         l.text.textBlue = 120;
         l.text.textX = 12;
         l.text.textY = 100;
         l.text.textFont = 1;
         l.text.textHeight = 44;
         setText(l, "kvl 0.96");
     }},
    {"brick-wall",  // bricks in running bond, darkened in blotches by noise and grained by hash
     [](Texture& t) {
         t.setSize(256, 256);
         Layer& b = add(t, LayerKind::Bricks);
         b.bricks = {4, 8, 3, 128, 168, 74, 52, 196, 190, 178, 28, 5};
         add(t, LayerKind::ValueNoise, BlendMode::Subtract, 60).valueNoise = {5, 5, 5, 4, 4, 4};
         add(t, LayerKind::HashNoise, BlendMode::Subtract, 30).hashNoise = {97, 97, 97};
     }},
};

// Writes a file through a temporary file, as every output is written; false after saying why.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (kvl::replaceFileContents(path, bytes)) return true;
    std::fprintf(stderr, "make_examples: %s: %s\n", path.c_str(), kvl::MessageCannotCreate);
    return false;
}

bool writeText(const std::string& path, const std::string& text) {
    return writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_examples OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    kvl::TextureLibrary library;
    for (const Example& example : kExamples) {
        Texture& texture = library.append();
        example.build(texture);
        kvl::TextureFile file("", texture);
        file.encode();  // the buffer holds exactly the description's bytes
        if (!writeFile(folder + "/" + example.name + ".kvt", file.buffer()) ||
            !writeText(folder + "/" + example.name + ".json", kvl::textureText(texture))) {
            return 1;
        }
    }
    kvl::LibraryFile file(folder + "/examples.kvl", library);
    if (!file.save()) {
        std::fprintf(stderr, "make_examples: %s/examples.kvl: %s\n", folder.c_str(),
                     kvl::MessageCannotCreate);
        return 1;
    }
    return writeText(folder + "/examples.json", kvl::libraryText(library)) ? 0 : 1;
}
