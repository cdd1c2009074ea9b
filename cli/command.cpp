#include "cli/command.h"

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>

#include "cli/output_files.h"
#include "engine/generators/text.h"
#include "files/library_file.h"
#include "files/text_form.h"
#include "files/texture_file.h"
#include "files/whole_file.h"

namespace kvl {

void addOneInput(CLI::App& parser, OneInput& o) {
    parser.add_option("INPUT", o.input, "A KVT file or a KVL library; - reads standard input.")
        ->type_name("KVT|KVL")
        ->required();
}

std::string inputLabel(const std::string& name) {
    return name == "-" ? "standard input" : shownFileName(name);
}

int fail(Context& c, const std::string& file, const std::string& message) {
    c.err << "kvl: " << inputLabel(file) << ": " << message << '\n';
    return ExitFailed;
}

int failAt(Context& c, const std::string& file, int line, int column, const std::string& message) {
    c.err << "kvl: " << inputLabel(file) << ':' << line << ':' << column << ": " << message << '\n';
    return ExitFailed;
}

int failOutput(Context& c, const std::string& message) {
    c.err << "kvl: " << StandardOutput << ": " << message << '\n';
    return ExitFailed;
}

bool readInput(Context& c, const std::string& path, TextureLibrary& library, InputKind& kind,
               bool libraries, Bytes* keep, const StopRequest& stop, const std::string& stopped) {
    Bytes bytes;
    const std::int32_t read = readWholeFile(path, bytes, stop);
    if (read == ReadStopped) return fail(c, path, stopped), false;
    if (read < 0) return fail(c, path, decodeStatusMessage(readFailureStatus(read))), false;
    DecodeStatus status = StatusBadSignature;
    if (!bytes.empty() && bytes[0] == TextureSignature) {
        kind = InputKind::Texture;
        Texture scratch;
        status = TextureFile("", scratch).decode(bytes);
        if (status == StatusOk) {
            library.clear();
            library.append() = std::move(scratch);
        }
    } else if (!bytes.empty() && bytes[0] == LibrarySignature) {
        kind = InputKind::Library;
        if (libraries) {
            status = LibraryFile(path, library).decode(bytes);
        } else {
            // Not what was asked for, but worth naming when it is a sound library.
            TextureLibrary scratch;
            if (LibraryFile(path, scratch).decode(bytes) == StatusOk) {
                return fail(c, path, "is a library, not a texture description; give KVT files"),
                       false;
            }
        }
    }
    if (keep != nullptr) keep->swap(bytes);
    if (status != StatusOk) return fail(c, path, decodeStatusMessage(status)), false;
    return true;
}

void warnMissingFonts(Context& c, const std::string& input, const TextureLibrary& library) {
    std::set<std::string> looked;
    for (int i = 0; i < library.size(); ++i) {
        const Texture& texture = library.at(i);
        for (int j = 0; j < texture.layerCount(); ++j) {
            const Layer& layer = texture.layer(j);
            if (layer.kind != LayerKind::Text || layer.text.textString[0] == 0) continue;
            const std::string face = textTypeface(layer.text.textFont);
            if (!looked.insert(face).second || !c.system.fontFile(face).empty()) continue;
            c.err << "kvl: " << inputLabel(input) << ": no font found for the typeface "
                  << quotedBytes(face) << "; its text layers render black\n";
        }
    }
}

Described describedBy(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return Described::Nothing;
    // Only a file that starts as a description can be one: a picture is not read whole.
    char first = 0;
    std::ifstream in(path, std::ios::binary);
    // A JSON text may begin with the UTF-8 byte-order mark that some editors write.
    char mark[3] = {};
    if (!in.read(mark, 3) || std::string_view(mark, 3) != "\xEF\xBB\xBF") {
        in.clear();
        in.seekg(0);
    }
    while (in.get(first) && std::isspace(static_cast<unsigned char>(first))) {
    }
    if (!in || (first != TextureSignature && first != LibrarySignature && first != '{')) {
        return Described::Nothing;
    }
    in.close();
    Bytes bytes;
    if (readWholeFile(path, bytes) <= 0) return Described::Nothing;
    if (bytes[0] == TextureSignature) {
        Texture scratch;
        return TextureFile("", scratch).decode(bytes) == StatusOk ? Described::Texture
                                                                  : Described::Nothing;
    }
    TextureLibrary library;
    if (bytes[0] == LibrarySignature) {
        return LibraryFile("", library).decode(bytes) == StatusOk ? Described::Library
                                                                  : Described::Nothing;
    }
    TextShape shape = TextShape::Texture;
    TextError error;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return readText(text, library, shape, error) ? Described::Text : Described::Nothing;
}

namespace {

// What stands at an output that the guard keeps, for the message: nullptr when nothing.
const char* guarded(const OneOutput& o) {
    if (o.force || o.guard == Guard::None) return nullptr;
    const Described described = describedBy(o.name);
    switch (described) {
        case Described::Nothing:
            return nullptr;
        case Described::Text:
            return "a JSON description of textures";
        case Described::Texture:
            return o.guard == Guard::Text ? nullptr : "a texture description";
        case Described::Library:
            return o.guard == Guard::Descriptions ? "a texture library" : nullptr;
    }
    return nullptr;
}

}  // namespace

bool outputAllowed(Context& c, const OneOutput& o) {
    if (o.name == "-") {
        if (c.system.outputIsTerminal) {
            failOutput(c,
                       "is a terminal, and this output is binary; redirect it to a file or a "
                       "pipe");
            return false;
        }
        return true;
    }
    if (c.system.isTerminal(o.name)) {
        fail(c, o.name, "is a terminal, and this output is binary; write it to a file");
        return false;
    }
    // By the file each name reaches, through links; standard input by the file it was
    // opened from. A file read whole before anything is written would still be lost.
    const std::optional<FileId> output = fileReached(o.name);
    for (const std::string& input : o.inputs) {
        if (output && inputFile(input) == output) {
            fail(c, o.name, "is an input of this command; write the output to another file");
            return false;
        }
    }
    if (const char* kept = guarded(o)) {
        fail(c, o.name,
             std::string("is ") + kept + "; " + o.replacedBy +
                 " would replace it (use --force to allow that)");
        return false;
    }
    return true;
}

int writeOutput(Context& c, const std::string& output, const Bytes& bytes) {
    return writeOutput(c, output, bytes, std::nullopt, "");
}

int writeOutput(Context& c, const std::string& output, const Bytes& bytes,
                const std::optional<WriteDeadline>& deadline, const std::string& stopped) {
    if (output == "-") {
        c.out.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
        return ExitOk;
    }
    CreatedFolders folders;
    if (!folders.createParentOf(output)) return fail(c, output, MessageCannotCreateFolder);
    const WriteResult written = deadline ? replaceFileContents(output, bytes, stopAt(*deadline))
                                         : replaceFileContents(output, bytes);
    if (!written) {
        folders.removeAll();
        if (deadline && std::chrono::steady_clock::now() >= *deadline) {
            // Only a device or a FIFO waits for its reader; a regular file is simply not
            // put in place once the limit has passed.
            struct stat reached {};
            const bool node = ::stat(output.c_str(), &reached) == 0 && !S_ISREG(reached.st_mode);
            return fail(c, output,
                        stopped + (node ? " It was not written whole: nothing read it in time."
                                        : " It was not written."));
        }
        return fail(c, output, writeStatusMessage(written.status));
    }
    folders.keep();
    return ExitOk;
}

}  // namespace kvl
