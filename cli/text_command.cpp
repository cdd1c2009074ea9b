// kvl text: a description or a library as JSON text.

#include "cli/command.h"
#include "files/library_file.h"
#include "files/text_form.h"
#include "files/texture_file.h"

namespace kvl {

namespace {

int runText(Context& c, OneInput& o) {
    TextureLibrary library;
    InputKind kind = InputKind::Texture;
    Bytes bytes;
    if (!readInput(c, o.input, library, kind, true, &bytes)) return ExitFailed;
    Bytes again;
    if (kind == InputKind::Texture) {
        TextureFile file("", library.at(0));
        file.encode();
        again = file.buffer();
        c.out << textureText(library.at(0));
    } else {
        LibraryFile file("", library);
        file.encode();
        again = file.buffer();
        c.out << libraryText(library);
    }
    if (again != bytes) {
        c.err << "kvl: " << inputLabel(o.input)
              << ": note: the file holds more than its description (bytes after it, or a size "
                 "code other than 5..9); kvl build of this text writes the description alone\n";
    }
    return ExitOk;
}

}  // namespace

extern const Command TextCommand{
    "text", "Print a KVT file (one texture) or a KVL library (a list) as JSON text.",
    attach<OneInput, addOneInput, runText>};

}  // namespace kvl
