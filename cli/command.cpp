#include "cli/command.h"

#include <set>

#include "cli/layer_info.h"
#include "cli/output_files.h"
#include "engine/generators/text.h"
#include "files/library_file.h"
#include "files/texture_file.h"
#include "files/whole_file.h"

namespace kvl {

std::string quotedName(const std::string& name) { return quotedBytes(name.data(), name.size()); }

std::string inputLabel(const std::string& name) {
    return name == "-" ? "standard input" : quotedName(name);
}

int fail(Context& c, const std::string& file, const std::string& message) {
    c.err << "kvl: " << inputLabel(file) << ": " << message << '\n';
    return ExitFailed;
}

int failOutput(Context& c, const std::string& message) {
    c.err << "kvl: " << StandardOutput << ": " << message << '\n';
    return ExitFailed;
}

std::string printable(const std::string& text) {
    const std::string q = quotedBytes(text.data(), text.size());
    return q.substr(1, q.size() - 2);
}

bool readInput(Context& c, const std::string& path, TextureLibrary& library, InputKind& kind,
               bool libraries, Bytes* keep) {
    Bytes bytes;
    const std::int32_t read = readWholeFile(path, bytes);
    if (read < 0) return fail(c, path, decodeStatusMessage(readFailureStatus(read))), false;
    DecodeStatus status = StatusBadSignature;
    if (!bytes.empty() && bytes[0] == TextureSignature) {
        kind = InputKind::Texture;
        Texture scratch;
        status = TextureFile("", scratch).decode(bytes);
        if (status == StatusOk) {
            library.clear();
            library.append() = std::move(scratch);
            library.publishCount();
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
    if (status != StatusOk) return fail(c, path, decodeStatusMessage(status)), false;
    if (keep != nullptr) keep->swap(bytes);
    return true;
}

void warnMissingFonts(Context& c, const std::string& input, const TextureLibrary& library) {
    std::set<std::string> looked;
    for (int i = 0; i < library.textureCount; ++i) {
        const Texture& texture = library.at(i);
        for (int j = 0; j < texture.layerCount; ++j) {
            const Layer& layer = texture.layer(j);
            if (layer.kind != LayerKind::Text || layer.text.textString[0] == 0) continue;
            const std::string face = textTypeface(layer.text.textFont);
            if (!looked.insert(face).second || !c.system.fontFile(face).empty()) continue;
            c.err << "kvl: " << inputLabel(input) << ": no font found for the typeface "
                  << quotedName(face) << "; its text layers render black\n";
        }
    }
}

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
    for (const std::string& input : o.inputs) {
        // Standard input ("-") is read whole before anything is written.
        if (input != "-" && sameFile(o.name, input)) {
            fail(c, o.name, "is an input of this command; write the output to another file");
            return false;
        }
    }
    if (o.guardDescriptions && !o.force && readsAsTextureDescription(o.name)) {
        fail(c, o.name,
             std::string("is a texture description; ") + o.replacedBy +
                 " would replace it (use --force to allow that)");
        return false;
    }
    return true;
}

int writeOutput(Context& c, const std::string& output, const Bytes& bytes) {
    if (output == "-") {
        c.out.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
        return ExitOk;
    }
    CreatedFolders folders;
    if (!folders.createParentOf(output)) return fail(c, output, MessageCannotCreateFolder);
    if (const WriteResult written = replaceFileContents(output, bytes); !written) {
        folders.removeAll();
        return fail(c, output, writeStatusMessage(written.status));
    }
    return ExitOk;
}

}  // namespace kvl
