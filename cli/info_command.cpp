// kvl info: each texture's size and layers.

#include "cli/command.h"
#include "cli/layer_info.h"
#include "files/terminal_text.h"
#include "files/texture_file.h"

namespace kvl {

namespace {

// The longest file or texture description that every reader of the format takes: some keep
// lengths in 16 bits. kvl itself reads and writes longer ones.
constexpr std::size_t LongestForEveryReader = 65535;

// "  note: ..." about a file or description of `bytes` bytes that is longer than that.
std::string lengthNote(const char* what, std::size_t bytes) {
    return std::string(what) + " is " + std::to_string(bytes) +
           " bytes, longer than 65535: readers of the format that keep lengths in 16 bits "
           "cannot open it (kvl reads and writes it)\n";
}

int runInfo(Context& c, OneInput& o) {
    TextureLibrary library;
    InputKind kind = InputKind::Texture;
    Bytes bytes;
    if (!readInput(c, o.input, library, kind, true, &bytes)) return ExitFailed;
    warnMissingFonts(c, o.input, library);
    c.out << quotedBytes(o.input) << ": "
          << (kind == InputKind::Texture ? "texture description" : "library") << ", "
          << library.size() << (library.size() == 1 ? " texture\n" : " textures\n");
    if (bytes.size() > LongestForEveryReader)
        c.out << "note: " << lengthNote("the file", bytes.size());
    for (int i = 0; i < library.size(); ++i) {
        const Texture& t = library.at(i);
        c.out << "texture " << i << ": " << t.image.width << " x " << t.image.height << ", "
              << t.layerCount() << (t.layerCount() == 1 ? " layer, " : " layers, ")
              << formatVersionText(t) << '\n';
        if (kind == InputKind::Library) {
            // A texture of a library, as a description of its own (Export writes it so).
            TextureFile file("", library.at(i));
            file.encode();
            if (file.buffer().size() > LongestForEveryReader) {
                c.out << "  note: " << lengthNote("its description", file.buffer().size());
            }
        }
        for (int j = 0; j < t.layerCount(); ++j) {
            c.out << "  layer " << j << ": " << describeLayer(t.layer(j), t.baseCodes) << '\n';
        }
    }
    return ExitOk;
}

}  // namespace

extern const Command InfoCommand{"info",
                                 "List each texture's size and its layers with their parameters.",
                                 attach<OneInput, addOneInput, runInfo>};

}  // namespace kvl
