// kvl text: a description or a library as JSON text.

#include <sstream>

#include "cli/command.h"
#include "files/library_file.h"
#include "files/text_form.h"
#include "files/texture_file.h"

namespace kvl {

namespace {

struct TextOptions {
    std::string input;
    bool diff = false;
};

void addText(CLI::App& text, TextOptions& o) {
    text.add_option("INPUT", o.input, "A KVT file or a KVL library; - reads standard input.")
        ->type_name("KVT|KVL")
        ->required();
    text.add_flag("--diff", o.diff,
                  "For git's textconv (git config diff.kvl.textconv \"kvl text --diff\"): a "
                  "file that is no valid description prints the one line \"not a valid kvl "
                  "file: REASON\" and exits 0, so that a diff never fails; bytes the text does "
                  "not keep (after the description, or a size code other than 5..9) follow it "
                  "in hexadecimal, so that a change to them shows.");
}

// Bytes as lines of hexadecimal pairs, 32 to a line.
std::string hexLines(const Bytes& bytes, std::size_t from) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 15];
        text += (i - from) % 32 == 31 || i + 1 == bytes.size() ? '\n' : ' ';
    }
    return text;
}

// On standard error, beside the text: a texture that needs version 16 and the layers that make
// it so; a version-15 texture whose codes 16 assigns the text writes moved (docs/format-16.md),
// so that `kvl build` of it gives other bytes with the same picture.
void noteVersion(Context& c, const std::string& input, int index, const Texture& texture) {
    const std::string what = "kvl: " + inputLabel(input) + ": texture " + std::to_string(index);
    if (versionNeeded(texture) == ExtendedFormatVersion) {
        c.err << what << ": " << formatVersionText(texture) << '\n';
        return;
    }
    if (!texture.baseCodes) return;
    std::string layers;
    for (int j = 0; j < texture.layerCount(); ++j) {
        if (usesExtendedCode(texture.layer(j)))
            layers += (layers.empty() ? "" : ", ") + std::to_string(j);
    }
    if (layers.empty()) return;
    c.err << what << ": note: format 15, whose layers " << layers
          << " use codes that version 16 assigns; the text writes them as the codes that do the "
             "same in 16 (generator 99, filter 255, blend 255)\n";
}

int runText(Context& c, TextOptions& o) {
    TextureLibrary library;
    InputKind kind = InputKind::Texture;
    Bytes bytes;
    // For a diff the error is text like any other, on standard output, without the file's
    // name (git passes a temporary one): the other side of the diff still shows.
    std::ostringstream quiet;
    Context reading{c.out, o.diff ? quiet : c.err, c.system, c.app};
    if (!readInput(reading, o.input, library, kind, true, &bytes)) {
        if (!o.diff) return ExitFailed;
        std::string reason = quiet.str();
        const std::string prefix = "kvl: " + inputLabel(o.input) + ": ";
        if (reason.starts_with(prefix)) reason.erase(0, prefix.size());
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        if (bytes.empty() && reason == MessageNotValid) reason = "the file is empty";
        c.out << "not a valid kvl file: " << escapedBytes(reason) << '\n';
        return ExitOk;
    }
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
    if (!o.diff) {
        for (int i = 0; i < library.size(); ++i) noteVersion(c, o.input, i, library.at(i));
    }
    if (again == bytes) return ExitOk;
    if (o.diff) {
        const bool after =
            bytes.size() > again.size() && std::equal(again.begin(), again.end(), bytes.begin());
        if (after) {
            c.out << "bytes after the description (" << bytes.size() - again.size() << "):\n"
                  << hexLines(bytes, again.size());
        } else {
            c.out << "the file's bytes, which differ from those of the text (" << bytes.size()
                  << "):\n"
                  << hexLines(bytes, 0);
        }
        return ExitOk;
    }
    c.err << "kvl: " << inputLabel(o.input)
          << ": note: the file holds more than its description (bytes after it, or a size "
             "code other than 5..9); kvl build of this text writes the description alone\n";
    return ExitOk;
}

}  // namespace

extern const Command TextCommand{
    "text", "Print a KVT file (one texture) or a KVL library (a list) as JSON text.",
    attach<TextOptions, addText, runText>};

}  // namespace kvl
