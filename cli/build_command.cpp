// kvl build: the description or library that a JSON text describes.

#include <string_view>

#include "cli/command.h"
#include "files/library_file.h"
#include "files/text_form.h"
#include "files/texture_file.h"
#include "files/whole_file.h"

namespace kvl {

namespace {

struct BuildOptions {
    std::string input;
    std::string output;
    bool texture = false;
    bool library = false;
    bool force = false;
};

void addBuild(CLI::App& build, BuildOptions& o) {
    build.add_option("INPUT", o.input, "The JSON text; - reads standard input.")
        ->type_name("JSON")
        ->required();
    build
        .add_option("-o,--output", o.output,
                    "The file to write, or - for standard output. Missing folders are created; "
                    "a JSON description is replaced only with --force, and a texture "
                    "description by a library only with --force.")
        ->type_name("KVT|KVL")
        ->required();
    CLI::Option* texture = build.add_flag("--texture", o.texture,
                                          "Write a KVT file (the default for one texture object).");
    build
        .add_flag("--library", o.library,
                  "Write a KVL library (the default for {\"textures\": [...]}).")
        ->excludes(texture);
    build.add_flag("--force", o.force,
                   "Replace OUTPUT even when it is a JSON description, or with a library when it "
                   "is a texture description.");
}

int runBuild(Context& c, BuildOptions& o) {
    Bytes bytes;
    const std::int32_t read = readWholeFile(o.input, bytes);
    if (read < 0) return fail(c, o.input, decodeStatusMessage(readFailureStatus(read)));
    TextureLibrary library;
    TextShape shape = TextShape::Texture;
    TextError error;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!readText(text, library, shape, error)) {
        return failAt(c, o.input, error.line, error.column,
                      (error.field.empty() ? "" : error.field + ": ") + error.message);
    }
    const bool asTexture = o.texture || (shape == TextShape::Texture && !o.library);
    if (asTexture && library.size() != 1) {
        return fail(c, o.input,
                    "holds " + std::to_string(library.size()) +
                        " textures; a texture description (--texture) holds one");
    }
    Bytes encoded;
    if (asTexture) {
        TextureFile file("", library.at(0));
        file.encode();
        encoded = file.buffer();
    } else {
        LibraryFile file("", library);
        file.encode();
        encoded = file.buffer();
    }
    // A description built over a description is how a script rebuilds its assets; a library
    // in place of a texture description would lose one, and either in place of a JSON text
    // would lose the source the user edits.
    if (!outputAllowed(c, {o.output,
                           {o.input},
                           asTexture ? Guard::Text : Guard::TexturesAndText,
                           o.force,
                           asTexture ? "a texture description" : "a library"})) {
        return ExitFailed;
    }
    return writeOutput(c, o.output, encoded);
}

}  // namespace

extern const Command BuildCommand{
    "build",
    "Write the KVT file or KVL library that a JSON text (as kvl text prints it) describes.",
    attach<BuildOptions, addBuild, runBuild>};

}  // namespace kvl
