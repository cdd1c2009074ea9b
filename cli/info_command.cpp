// kvl info: each texture's size and layers.

#include "cli/command.h"
#include "cli/layer_info.h"
#include "files/terminal_text.h"

namespace kvl {

namespace {

int runInfo(Context& c, OneInput& o) {
    TextureLibrary library;
    InputKind kind = InputKind::Texture;
    if (!readInput(c, o.input, library, kind)) return ExitFailed;
    warnMissingFonts(c, o.input, library);
    c.out << quotedBytes(o.input) << ": "
          << (kind == InputKind::Texture ? "texture description" : "library") << ", "
          << library.size() << (library.size() == 1 ? " texture\n" : " textures\n");
    for (int i = 0; i < library.size(); ++i) {
        const Texture& t = library.at(i);
        c.out << "texture " << i << ": " << t.image.width << " x " << t.image.height << ", "
              << t.layerCount() << (t.layerCount() == 1 ? " layer\n" : " layers\n");
        for (int j = 0; j < t.layerCount(); ++j) {
            c.out << "  layer " << j << ": " << describeLayer(t.layer(j)) << '\n';
        }
    }
    return ExitOk;
}

}  // namespace

extern const Command InfoCommand{"info",
                                 "List each texture's size and its layers with their parameters.",
                                 attach<OneInput, addOneInput, runInfo>};

}  // namespace kvl
