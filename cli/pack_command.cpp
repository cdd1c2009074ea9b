// kvl pack: a library made of texture descriptions.

#include "cli/command.h"
#include "files/library_file.h"

namespace kvl {

namespace {

struct PackOptions {
    std::string output;
    std::vector<std::string> inputs;
    bool force = false;
};

void addPack(CLI::App& pack, PackOptions& o) {
    pack.add_option("OUTPUT", o.output,
                    "The KVL file to write, or - for standard output. Missing folders are "
                    "created; a texture or JSON description is not replaced without --force.")
        ->type_name("KVL")
        ->required();
    pack.add_option("INPUT", o.inputs,
                    "KVT files, in library order (at most 255); - reads standard input.")
        ->type_name("KVT")
        ->required();
    pack.add_flag("--force", o.force,
                  "Replace OUTPUT even when it is a texture or JSON description.");
}

int runPack(Context& c, PackOptions& o) {
    // Refused before any input is opened: a library cannot hold more, and reading thousands
    // of inputs only to refuse them costs time and memory.
    if (o.inputs.size() > static_cast<std::size_t>(MaxLibraryTextures)) {
        return fail(c, o.output,
                    std::to_string(o.inputs.size()) + " KVT files given; a library holds at most " +
                        std::to_string(MaxLibraryTextures) + " textures");
    }
    TextureLibrary library;
    for (const std::string& input : o.inputs) {
        TextureLibrary one;
        InputKind kind = InputKind::Texture;
        if (!readInput(c, input, one, kind, false)) return ExitFailed;
        library.append() = std::move(one.at(0));
    }
    LibraryFile file("", library);
    if (file.encode() != EncodeStatus::Ok) {
        return fail(c, o.output, encodeStatusMessage(file.encodeStatus()));
    }
    if (!outputAllowed(c, {o.output, o.inputs, Guard::TexturesAndText, o.force, "a library"}))
        return ExitFailed;
    return writeOutput(c, o.output, file.buffer());
}

}  // namespace

extern const Command PackCommand{
    "pack", "Write the library of the given KVT files, in order, as Save Library writes it.",
    attach<PackOptions, addPack, runPack>};

}  // namespace kvl
