// kvl info: each texture's size and layers.

#include "cli/command.h"
#include "cli/layer_info.h"

namespace kvl {

namespace {

struct InfoOptions {
    std::string input;
};

void addInfo(CLI::App& info, InfoOptions& o) {
    info.add_option("INPUT", o.input, "A KVT file or a KVL library; - reads standard input.")
        ->required();
}

int runInfo(Context& c, InfoOptions& o) {
    TextureLibrary library;
    InputKind kind = InputKind::Texture;
    if (!readInput(c, o.input, library, kind)) return ExitFailed;
    warnMissingFonts(c, o.input, library);
    c.out << quotedName(o.input) << ": "
          << (kind == InputKind::Texture ? "texture description" : "library") << ", "
          << library.textureCount << (library.textureCount == 1 ? " texture\n" : " textures\n");
    for (int i = 0; i < library.textureCount; ++i) {
        const Texture& t = library.at(i);
        c.out << "texture " << i << ": " << t.image.width << " x " << t.image.height << ", "
              << t.layerCount << (t.layerCount == 1 ? " layer\n" : " layers\n");
        for (int j = 0; j < t.layerCount; ++j) {
            c.out << "  layer " << j << ": " << describeLayer(t.layer(j)) << '\n';
        }
    }
    return ExitOk;
}

}  // namespace

extern const Command InfoCommand{"info",
                                 "List each texture's size and its layers with their parameters.",
                                 attach<InfoOptions, addInfo, runInfo>};

}  // namespace kvl
