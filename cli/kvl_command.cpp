#include "cli/kvl_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/layer_info.h"
#include "cli/render_watch.h"
#include "cli/runtime_config.h"
#include "engine/texture_library.h"
#include "files/code_text.h"
#include "files/library_file.h"
#include "files/png_file.h"
#include "files/texture_file.h"
#include "files/whole_file.h"

namespace kvl {

namespace {

namespace fs = std::filesystem;

// A failure of one command: the file it concerns and the text that explains it.
struct Failure {
    std::string file;
    std::string message;
};

int fail(std::ostream& err, const Failure& f) {
    err << "kvl: " << f.file << ": " << f.message << '\n';
    return ExitFailed;
}

enum class InputKind { Texture, Library };

// Reads a texture description (first byte 'K') or, where `libraries` allows it, a library
// (first byte 'L') into `library`, with textureCount published. The file is read once and its
// bytes decoded once.
bool readInput(const std::string& path, TextureLibrary& library, InputKind& kind, Failure& failure,
               bool libraries = true) {
    std::vector<std::uint8_t> bytes;
    const std::int32_t result = readWholeFile(path, bytes);
    if (result < 0) {
        failure = {path, decodeStatusMessage(readFailureStatus(result))};
        return false;
    }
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
    } else if (libraries && !bytes.empty() && bytes[0] == LibrarySignature) {
        kind = InputKind::Library;
        status = LibraryFile(path, library).decode(bytes);
    }
    if (status != StatusOk) {
        failure = {path, decodeStatusMessage(status)};
        return false;
    }
    return true;
}

// Writes whole files, or none: if one write fails, the files this command already wrote are
// removed again, and so is a folder it created.
class AllOrNothingWriter {
  public:
    bool createFolder(const fs::path& folder) {
        std::error_code ec;
        if (fs::is_directory(folder, ec)) return true;
        if (!fs::create_directories(folder, ec) || ec) return false;
        createdFolder_ = folder;
        return true;
    }
    WriteResult write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
        const WriteResult result = replaceFileContents(file.string(), bytes);
        if (result) written_.push_back(file);
        return result;
    }
    void rollBack() {
        std::error_code ec;
        for (const fs::path& file : written_) fs::remove(file, ec);
        if (!createdFolder_.empty()) fs::remove(createdFolder_, ec);
        written_.clear();
    }

  private:
    std::vector<fs::path> written_;
    fs::path createdFolder_;
};

std::string textureFileName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "texture-%03d.png", index);
    return name;
}

bool writeStream(std::ostream& out, const std::vector<std::uint8_t>& bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return static_cast<bool>(out);
}

int renderCommand(const std::string& input, const std::string& output, bool raw,
                  const RenderWatch& watch, std::ostream& out, std::ostream& err) {
    TextureLibrary library;
    InputKind kind = InputKind::Texture;
    Failure failure;
    if (!readInput(input, library, kind, failure)) return fail(err, failure);
    if (!generateWatched(library, watch, err)) {
        return fail(err, {input, stoppedMessage(watch.timeoutSeconds)});
    }

    if (raw) {
        // Each image is released as soon as its bytes are in the output, which is reserved
        // whole: growing it by doubling would hold an old and a new copy at once.
        std::size_t total = 0;
        for (int i = 0; i < library.textureCount; ++i) total += library.at(i).image.pixels.size();
        std::vector<std::uint8_t> bytes;
        bytes.reserve(total);
        for (int i = 0; i < library.textureCount; ++i) {
            ImageBuffer& image = library.at(i).image;
            bytes.insert(bytes.end(), image.pixels.begin(), image.pixels.end());
            image.releasePixels();
        }
        if (output == "-") {
            if (!writeStream(out, bytes))
                return fail(err, {"standard output", MessageCannotCreate});
        } else if (const WriteResult written = replaceFileContents(output, bytes); !written) {
            return fail(err, {output, writeStatusMessage(written.status)});
        }
        return ExitOk;
    }

    // Every picture is encoded before anything is written; each image is released once its
    // picture is made.
    std::vector<std::vector<std::uint8_t>> pictures(static_cast<std::size_t>(library.textureCount));
    for (int i = 0; i < library.textureCount; ++i) {
        ImageBuffer& image = library.at(i).image;
        if (!encodePreviewPng(image, pictures[static_cast<std::size_t>(i)])) {
            return fail(err, {input, "Could not encode texture " + std::to_string(i) + " as PNG."});
        }
        image.releasePixels();
    }
    if (pastTimeLimit(watch)) return fail(err, {input, stoppedMessage(watch.timeoutSeconds)});
    AllOrNothingWriter writer;
    if (kind == InputKind::Texture) {
        if (const WriteResult written = writer.write(output, pictures.front()); !written)
            return fail(err, {output, writeStatusMessage(written.status)});
        return ExitOk;
    }
    if (!writer.createFolder(output)) return fail(err, {output, MessageCannotCreateFolder});
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const fs::path file = fs::path(output) / textureFileName(static_cast<int>(i));
        if (const WriteResult written = writer.write(file, pictures[i]); !written) {
            writer.rollBack();
            return fail(err, {file.string(), writeStatusMessage(written.status)});
        }
    }
    return ExitOk;
}

int packCommand(const std::string& output, const std::vector<std::string>& inputs,
                std::ostream& err) {
    // Refused before any input is opened: a library cannot hold more, and reading thousands
    // of inputs only to refuse them costs time and memory.
    if (inputs.size() > static_cast<std::size_t>(MaxLibraryTextures)) {
        return fail(err, {output, MessageTooManyTextures});
    }
    TextureLibrary library;
    for (const std::string& input : inputs) {
        TextureLibrary one;
        InputKind kind = InputKind::Texture;
        Failure failure;
        if (!readInput(input, one, kind, failure, false)) return fail(err, failure);
        library.append() = std::move(one.at(0));
    }
    library.publishCount();
    LibraryFile file(output, library);
    if (!file.save()) {
        const char* message = encodeStatusMessage(file.encodeStatus());
        return fail(err, {output, message ? message : writeStatusMessage(file.writeStatus())});
    }
    return ExitOk;
}

int codeCommand(const std::string& input, bool header, bool runtimeConfig, std::ostream& out,
                std::ostream& err) {
    TextureLibrary library;
    LibraryFile file(input, library);
    const DecodeStatus status = file.load();
    if (status != StatusOk) return fail(err, {input, decodeStatusMessage(status)});
    const CodeText code = buildCodeText(library, header);
    if (code.length == 0) return fail(err, {input, code.text});
    out << (runtimeConfig ? runtimeConfigText(library) : code.text);
    out.flush();
    if (!out) return fail(err, {"standard output", MessageCannotCreate});
    return ExitOk;
}

int infoCommand(const std::string& input, std::ostream& out, std::ostream& err) {
    TextureLibrary library;
    InputKind kind = InputKind::Texture;
    Failure failure;
    if (!readInput(input, library, kind, failure)) return fail(err, failure);
    out << quotedBytes(input.data(), input.size()) << ": "
        << (kind == InputKind::Texture ? "texture description" : "library") << ", "
        << library.textureCount << (library.textureCount == 1 ? " texture\n" : " textures\n");
    for (int i = 0; i < library.textureCount; ++i) {
        const Texture& t = library.at(i);
        out << "texture " << i << ": " << t.image.width << " x " << t.image.height << ", "
            << t.layerCount << (t.layerCount == 1 ? " layer\n" : " layers\n");
        for (int j = 0; j < t.layerCount; ++j) {
            out << "  layer " << j << ": " << describeLayer(t.layer(j)) << '\n';
        }
    }
    return ExitOk;
}

}  // namespace

int runKvl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool errIsTerminal) {
    CLI::App app{
        "kvl: renders, packs and inspects procedural texture descriptions (KVT) and "
        "texture libraries (KVL).",
        "kvl"};
    app.require_subcommand(1);
    app.set_help_all_flag("--help-all", "Describe every command and option.");

    std::string input, output;
    bool raw = false;
    CLI::App* render = app.add_subcommand(
        "render", "Generate the images of a KVT file or of every texture of a KVL library.");
    render
        ->add_option("INPUT", input,
                     "A KVT file (first byte 'K') or a KVL library ('L'); - reads standard input.")
        ->required();
    render
        ->add_option("-o,--output", output,
                     "Without --raw: a PNG file for a KVT input, a folder (created if missing) "
                     "receiving texture-000.png, texture-001.png, ... for a library. With --raw: "
                     "a file, or - for standard output.")
        ->required();
    render->add_flag("--raw", raw,
                     "Write every texture's image bytes in storage order (3*W*H bytes each, "
                     "textures in library order) instead of PNG pictures.");
    RenderWatch watch;
    watch.errIsTerminal = errIsTerminal;
    render
        ->add_option("--timeout", watch.timeoutSeconds,
                     "Stop, writing nothing, if the render has not ended after SECONDS seconds.")
        ->option_text("SECONDS")
        ->check(CLI::PositiveNumber);
    render
        ->add_option("-j,--jobs", watch.threads,
                     "Generate on N threads (default: every core); the images are the same.")
        ->option_text("N")
        ->check(CLI::NonNegativeNumber);

    std::string packOutput;
    std::vector<std::string> packInputs;
    CLI::App* pack = app.add_subcommand(
        "pack", "Write the library of the given KVT files, in order, as Save Library writes it.");
    pack->add_option("OUTPUT", packOutput, "The KVL file to write.")->required();
    pack->add_option("INPUT", packInputs,
                     "KVT files, in library order (at most 255); - reads standard input.")
        ->required();

    std::string codeInput;
    bool header = false;
    CLI::App* code = app.add_subcommand(
        "code", "Print the library as the C array text of the code view (\\r\\n line breaks).");
    code->add_option("INPUT", codeInput, "A KVL library; - reads standard input.")->required();
    CLI::Option* headerFlag =
        code->add_flag("--header", header, "Include the two header bytes in the array.");
    bool runtimeConfig = false;
    code->add_flag("--runtime-config", runtimeConfig,
                   "Print instead the #define lines that leave every operator the library does "
                   "not use out of runtime/kvl_runtime.h.")
        ->excludes(headerFlag);

    std::string infoInput;
    CLI::App* info = app.add_subcommand(
        "info", "List each texture's size and its layers with their parameters.");
    info->add_option("INPUT", infoInput, "A KVT file or a KVL library; - reads standard input.")
        ->required();

    std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    std::reverse(rest.begin(), rest.end());  // CLI11 takes a vector in reverse order
    try {
        app.parse(rest);
    } catch (const CLI::CallForHelp&) {
        // "kvl --help" describes every command; "kvl COMMAND --help" that command.
        out << (app.get_subcommands().empty() ? app.help("", CLI::AppFormatMode::All) : app.help());
        return ExitOk;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return ExitOk;
    } catch (const CLI::ParseError& e) {
        err << "kvl: " << e.what() << '\n';
        err << "usage: kvl render INPUT -o OUTPUT [--raw] [-j N] | kvl pack OUTPUT.kvl "
               "INPUT.kvt... | "
               "kvl code INPUT.kvl [--header] | kvl info INPUT  (kvl --help for more)\n";
        return ExitUsage;
    }

    if (render->parsed()) return renderCommand(input, output, raw, watch, out, err);
    if (pack->parsed()) return packCommand(packOutput, packInputs, err);
    if (code->parsed()) return codeCommand(codeInput, header, runtimeConfig, out, err);
    return infoCommand(infoInput, out, err);
}

}  // namespace kvl
