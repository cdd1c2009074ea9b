#include "cli/kvl_command.h"

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <set>
#include <string_view>

#include "cli/layer_info.h"
#include "cli/output_files.h"
#include "cli/render_watch.h"
#include "cli/runtime_config.h"
#include "engine/generators/text.h"
#include "engine/text/font_lookup.h"
#include "engine/texture_library.h"
#include "files/code_text.h"
#include "files/library_file.h"
#include "files/png_file.h"
#include "files/text_form.h"
#include "files/texture_file.h"
#include "files/whole_file.h"
#include "generated/version.h"

namespace kvl {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* CommandList = "render, pack, code, info, text, build and help";
constexpr const char* Usage =
    "usage: kvl render INPUT -o OUTPUT [--raw] | kvl pack OUTPUT.kvl INPUT.kvt... [--force] | "
    "kvl code INPUT.kvl [--header|--runtime-config] | kvl info INPUT | kvl text INPUT | "
    "kvl build INPUT.json -o OUTPUT [--texture|--library] [--force]  (kvl help for more)\n";
constexpr const char* StandardOutput = "standard output";  // how messages name "-"
constexpr const char* MessageCannotWrite = "Could not write.";

// What every subcommand works with.
struct Context {
    std::ostream& out;
    std::ostream& err;
    const KvlSystem& system;
};

// A name as error lines show it: quoted, every byte that could act on a terminal escaped.
std::string quoted(const std::string& name) { return quotedBytes(name.data(), name.size()); }

// An input as messages name it: "-" is standard input.
std::string inputLabel(const std::string& name) {
    return name == "-" ? "standard input" : quoted(name);
}

// "kvl: "FILE": MESSAGE", the one form of an error about a file.
int fail(Context& c, const std::string& file, const std::string& message) {
    c.err << "kvl: " << inputLabel(file) << ": " << message << '\n';
    return ExitFailed;
}

// The same about standard output, which has no file name.
int failOutput(Context& c, const std::string& message) {
    c.err << "kvl: " << StandardOutput << ": " << message << '\n';
    return ExitFailed;
}

// Text from the command line or a library, made safe for a terminal.
std::string printable(const std::string& text) {
    const std::string q = quotedBytes(text.data(), text.size());
    return q.substr(1, q.size() - 2);
}

enum class InputKind { Texture, Library };

// Reads a texture description (first byte 'K') or, where `libraries` allows it, a library
// (first byte 'L') into `library`, with textureCount published. The file is read once and its
// bytes decoded once; `keep`, where given, receives them.
bool readInput(Context& c, const std::string& path, TextureLibrary& library, InputKind& kind,
               bool libraries = true, Bytes* keep = nullptr) {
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

// Text layers whose typeface has no font render black: say so once per typeface.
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
                  << quoted(face) << "; its text layers render black\n";
        }
    }
}

// One file a command writes: how it is checked before any work and how it is written.
struct OneOutput {
    std::string name;                 // "-" for standard output
    std::vector<std::string> inputs;  // what the command reads: never written over
    bool guardDescriptions = false;   // refuse to replace a texture description...
    bool force = false;               // ...unless told to
    const char* replacedBy = "";      // what would replace it, for the message
};

// Checks an output before the command does its work. False, with the error said, when it
// must not be written: binary bytes to a terminal, an input of the command, or (unless
// forced) a texture description that the output would replace.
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

// Writes one output: to standard output for "-" (runKvl checks that it arrived), else through
// a temporary file, creating the folders above it (and removing them again when the write
// fails).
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

bool endsWithPng(const std::string& name) {
    std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : name;
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return tail == ".png";
}

// ---- render ----------------------------------------------------------------------------

struct RenderOptions {
    std::string input;
    std::string output;
    bool raw = false;
    RenderWatch watch;
};

CLI::App* addRender(CLI::App& app, RenderOptions& o) {
    CLI::App* render = app.add_subcommand(
        "render", "Generate the images of a KVT file or of every texture of a KVL library.");
    render
        ->add_option("INPUT", o.input,
                     "A KVT file (first byte 'K') or a KVL library ('L'); - reads standard input.")
        ->required();
    render
        ->add_option("-o,--output", o.output,
                     "A KVT input: the PNG file, or - for standard output. A library: the folder "
                     "that receives texture-000.png, texture-001.png, ... (its other pictures "
                     "of that name removed). With --raw: a file, or - for standard output. "
                     "Missing folders are created.")
        ->required();
    render->add_flag("--raw", o.raw,
                     "Write every texture's image bytes in storage order (3*W*H bytes each, "
                     "textures in library order) instead of PNG pictures.");
    render
        ->add_option("--timeout", o.watch.timeoutSeconds,
                     "Stop, writing nothing, if the render has not ended after SECONDS seconds.")
        ->option_text("SECONDS")
        ->check(CLI::PositiveNumber);
    render
        ->add_option("-j,--jobs", o.watch.threads,
                     "Generate on N threads (default: every core); the images are the same.")
        ->option_text("N")
        ->check(CLI::NonNegativeNumber);
    return render;
}

int renderCommand(Context& c, RenderOptions& o) {
    TextureLibrary library;
    InputKind kind = InputKind::Texture;
    if (!readInput(c, o.input, library, kind)) return ExitFailed;
    const bool folder = kind == InputKind::Library && !o.raw;
    if (folder && o.output == "-") {
        return failOutput(c,
                          "a library renders to a folder of pictures; use --raw to write its "
                          "image bytes to standard output");
    }
    if (folder && endsWithPng(o.output)) {
        return fail(c, o.output,
                    "a library renders to a folder of pictures (texture-000.png, ...); give a "
                    "folder name that does not end in .png");
    }
    if (folder) {
        for (int i = 0; i < library.textureCount; ++i) {
            const std::string picture = (fs::path(o.output) / pictureFileName(i)).string();
            if (!outputAllowed(c, {picture, {o.input}})) return ExitFailed;
        }
    } else if (!outputAllowed(c, {o.output, {o.input}})) {
        return ExitFailed;
    }

    warnMissingFonts(c, o.input, library);
    o.watch.errIsTerminal = c.system.errorIsTerminal;
    if (!generateWatched(library, o.watch, c.err)) {
        return fail(c, o.input, stoppedMessage(o.watch.timeoutSeconds));
    }

    if (o.raw) {
        // Each image is released as soon as its bytes are in the output, which is reserved
        // whole: growing it by doubling would hold an old and a new copy at once.
        std::size_t total = 0;
        for (int i = 0; i < library.textureCount; ++i) total += library.at(i).image.pixels.size();
        Bytes bytes;
        bytes.reserve(total);
        for (int i = 0; i < library.textureCount; ++i) {
            ImageBuffer& image = library.at(i).image;
            bytes.insert(bytes.end(), image.pixels.begin(), image.pixels.end());
            image.releasePixels();
        }
        return writeOutput(c, o.output, bytes);
    }

    // Every picture is encoded before anything is written, on as many threads as generation
    // used (PNG compression costs more than generating); each image is released once its
    // picture is made.
    std::vector<Bytes> pictures(static_cast<std::size_t>(library.textureCount));
    std::atomic<int> firstFailed{library.textureCount};
    tbb::task_arena arena(o.watch.threads > 0 ? o.watch.threads : tbb::task_arena::automatic);
    arena.execute([&] {
        tbb::parallel_for(0, library.textureCount, [&](int i) {
            ImageBuffer& image = library.at(i).image;
            if (!encodePreviewPng(image, pictures[static_cast<std::size_t>(i)])) {
                int seen = firstFailed.load();
                while (i < seen && !firstFailed.compare_exchange_weak(seen, i)) {
                }
            }
            image.releasePixels();
        });
    });
    if (firstFailed < library.textureCount) {
        return fail(c, o.input,
                    "Could not encode texture " + std::to_string(firstFailed) + " as PNG.");
    }
    if (pastTimeLimit(o.watch)) return fail(c, o.input, stoppedMessage(o.watch.timeoutSeconds));
    if (!folder) return writeOutput(c, o.output, pictures.front());
    const FolderResult result = writePictureFolder(o.output, pictures);
    if (!result.ok) return fail(c, result.failed.string(), result.message);
    return ExitOk;
}

// ---- pack ------------------------------------------------------------------------------

struct PackOptions {
    std::string output;
    std::vector<std::string> inputs;
    bool force = false;
};

CLI::App* addPack(CLI::App& app, PackOptions& o) {
    CLI::App* pack = app.add_subcommand(
        "pack", "Write the library of the given KVT files, in order, as Save Library writes it.");
    pack->add_option("OUTPUT", o.output,
                     "The KVL file to write, or - for standard output. Missing folders are "
                     "created; a texture description is not replaced without --force.")
        ->required();
    pack->add_option("INPUT", o.inputs,
                     "KVT files, in library order (at most 255); - reads standard input.")
        ->required();
    pack->add_flag("--force", o.force, "Replace OUTPUT even when it is a texture description.");
    return pack;
}

int packCommand(Context& c, const PackOptions& o) {
    // Refused before any input is opened: a library cannot hold more, and reading thousands
    // of inputs only to refuse them costs time and memory.
    if (o.inputs.size() > static_cast<std::size_t>(MaxLibraryTextures)) {
        return fail(c, o.output, MessageTooManyTextures);
    }
    TextureLibrary library;
    for (const std::string& input : o.inputs) {
        TextureLibrary one;
        InputKind kind = InputKind::Texture;
        if (!readInput(c, input, one, kind, false)) return ExitFailed;
        library.append() = std::move(one.at(0));
    }
    library.publishCount();
    LibraryFile file("", library);
    if (file.encode() != EncodeStatus::Ok) {
        return fail(c, o.output, encodeStatusMessage(file.encodeStatus()));
    }
    if (!outputAllowed(c, {o.output, o.inputs, true, o.force, "a library"})) return ExitFailed;
    return writeOutput(c, o.output, file.buffer());
}

// ---- code ------------------------------------------------------------------------------

struct CodeOptions {
    std::string input;
    bool header = false;
    bool runtimeConfig = false;
};

CLI::App* addCode(CLI::App& app, CodeOptions& o) {
    CLI::App* code = app.add_subcommand(
        "code", "Print the library as the C array text of the code view (\\r\\n line breaks).");
    code->add_option("INPUT", o.input, "A KVL library; - reads standard input.")->required();
    CLI::Option* headerFlag =
        code->add_flag("--header", o.header, "Include the two header bytes in the array.");
    code->add_flag("--runtime-config", o.runtimeConfig,
                   "Print instead the #define lines that leave every operator the library does "
                   "not use out of runtime/kvl_runtime.h.")
        ->excludes(headerFlag);
    return code;
}

int codeCommand(Context& c, const CodeOptions& o) {
    TextureLibrary library;
    InputKind kind = InputKind::Library;
    if (!readInput(c, o.input, library, kind)) return ExitFailed;
    if (kind == InputKind::Texture) {
        return fail(c, o.input, "is a texture description, not a library; use kvl pack");
    }
    const CodeText code = buildCodeText(library, o.header);
    if (code.length == 0) return fail(c, o.input, code.text);
    c.out << (o.runtimeConfig ? runtimeConfigText(library) : code.text);
    return ExitOk;
}

// ---- info ------------------------------------------------------------------------------

struct InfoOptions {
    std::string input;
};

CLI::App* addInfo(CLI::App& app, InfoOptions& o) {
    CLI::App* info = app.add_subcommand(
        "info", "List each texture's size and its layers with their parameters.");
    info->add_option("INPUT", o.input, "A KVT file or a KVL library; - reads standard input.")
        ->required();
    return info;
}

int infoCommand(Context& c, const InfoOptions& o) {
    TextureLibrary library;
    InputKind kind = InputKind::Texture;
    if (!readInput(c, o.input, library, kind)) return ExitFailed;
    warnMissingFonts(c, o.input, library);
    c.out << quoted(o.input) << ": "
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

// ---- text ------------------------------------------------------------------------------

struct TextOptions {
    std::string input;
};

CLI::App* addText(CLI::App& app, TextOptions& o) {
    CLI::App* text = app.add_subcommand(
        "text", "Print a KVT file (one texture) or a KVL library (a list) as JSON text.");
    text->add_option("INPUT", o.input, "A KVT file or a KVL library; - reads standard input.")
        ->required();
    return text;
}

int textCommand(Context& c, const TextOptions& o) {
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

// ---- build -----------------------------------------------------------------------------

struct BuildOptions {
    std::string input;
    std::string output;
    bool texture = false;
    bool library = false;
    bool force = false;
};

CLI::App* addBuild(CLI::App& app, BuildOptions& o) {
    CLI::App* build = app.add_subcommand(
        "build",
        "Write the KVT file or KVL library that a JSON text (as kvl text prints it) "
        "describes.");
    build->add_option("INPUT", o.input, "The JSON text; - reads standard input.")->required();
    build
        ->add_option("-o,--output", o.output,
                     "The file to write, or - for standard output. Missing folders are created; "
                     "a texture description is replaced by a library only with --force.")
        ->required();
    CLI::Option* texture = build->add_flag(
        "--texture", o.texture, "Write a KVT file (the default for one texture object).");
    build
        ->add_flag("--library", o.library,
                   "Write a KVL library (the default for {\"textures\": [...]}).")
        ->excludes(texture);
    build->add_flag("--force", o.force,
                    "Replace OUTPUT with a library even when it is a texture description.");
    return build;
}

int buildCommand(Context& c, const BuildOptions& o) {
    Bytes bytes;
    const std::int32_t read = readWholeFile(o.input, bytes);
    if (read < 0) return fail(c, o.input, decodeStatusMessage(readFailureStatus(read)));
    TextureLibrary library;
    TextShape shape = TextShape::Texture;
    TextError error;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!readText(text, library, shape, error)) {
        c.err << "kvl: " << inputLabel(o.input) << ':' << error.line << ':' << error.column << ": "
              << (error.field.empty() ? "" : error.field + ": ") << error.message << '\n';
        return ExitFailed;
    }
    const bool asTexture = o.texture || (shape == TextShape::Texture && !o.library);
    if (asTexture && library.textureCount != 1) {
        return fail(c, o.input,
                    "holds " + std::to_string(library.textureCount) +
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
    // A description built over a description is how a script rebuilds its assets; only a
    // library in place of a description would lose one.
    if (!outputAllowed(c, {o.output, {o.input}, !asTexture, o.force, "a library"})) {
        return ExitFailed;
    }
    return writeOutput(c, o.output, encoded);
}

// ---- help and version ------------------------------------------------------------------

// The command of that name, or nullptr.
CLI::App* findCommand(CLI::App& app, const std::string& name) {
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
        if (sub->get_name() == name) return sub;
    }
    return nullptr;
}

struct HelpOptions {
    std::string command;
};

CLI::App* addHelp(CLI::App& app, HelpOptions& o) {
    CLI::App* help = app.add_subcommand("help", "Describe every command, or one.");
    help->add_option("COMMAND", o.command, "The command to describe.");
    return help;
}

int helpCommand(Context& c, CLI::App& app, const HelpOptions& o) {
    // The formatter directly: the app's own help() would describe the help command, which is
    // the one parsed.
    if (o.command.empty()) {
        c.out << app.get_formatter()->make_help(&app, "kvl", CLI::AppFormatMode::All);
        return ExitOk;
    }
    if (CLI::App* sub = findCommand(app, o.command)) {
        c.out << sub->help("kvl");
        return ExitOk;
    }
    c.err << "kvl: unknown command \"" << printable(o.command) << "\"; the commands are "
          << CommandList << '\n';
    return ExitUsage;
}

int versionCommand(Context& c) {
    c.out << "kvl " << ProgramVersion << " (KVT and KVL file format version "
          << static_cast<int>(FormatVersion) << ")\n";
    return ExitOk;
}

int runParsed(const std::vector<std::string>& args, Context& c) {
    CLI::App app{
        "kvl: renders, packs and inspects procedural texture descriptions (KVT) and "
        "texture libraries (KVL), and turns them into JSON text and back.",
        "kvl"};
    app.require_subcommand(1);
    app.set_help_all_flag("--help-all", "Describe every command and option.");
    bool version = false;  // listed in the help; answered before the parser runs
    app.add_flag("--version", version, "Print the version of kvl and of its file format.");

    RenderOptions render;
    PackOptions pack;
    CodeOptions code;
    InfoOptions info;
    TextOptions text;
    BuildOptions build;
    HelpOptions help;
    CLI::App* renderApp = addRender(app, render);
    CLI::App* packApp = addPack(app, pack);
    CLI::App* codeApp = addCode(app, code);
    CLI::App* infoApp = addInfo(app, info);
    CLI::App* textApp = addText(app, text);
    CLI::App* buildApp = addBuild(app, build);
    CLI::App* helpApp = addHelp(app, help);

    // Before the parser, which would only say that a command is required.
    const std::string first = args.size() > 1 ? args[1] : "";
    if (first == "--version") return versionCommand(c);
    if (!first.empty() && first[0] != '-' && findCommand(app, first) == nullptr) {
        c.err << "kvl: unknown command \"" << printable(first) << "\"; the commands are "
              << CommandList << '\n'
              << Usage;
        return ExitUsage;
    }
    if (first.empty()) {
        c.err << "kvl: a command is required: " << CommandList << '\n' << Usage;
        return ExitUsage;
    }

    std::vector<std::string> rest(args.begin() + 1, args.end());
    std::reverse(rest.begin(), rest.end());  // CLI11 takes a vector in reverse order
    try {
        app.parse(rest);
    } catch (const CLI::CallForHelp&) {
        // "kvl --help" describes every command; "kvl COMMAND --help" that command.
        c.out << (app.get_subcommands().empty() ? app.help("", CLI::AppFormatMode::All)
                                                : app.help());
        return ExitOk;
    } catch (const CLI::CallForAllHelp&) {
        c.out << app.help("", CLI::AppFormatMode::All);
        return ExitOk;
    } catch (const CLI::ParseError& e) {
        c.err << "kvl: " << printable(e.what()) << '\n' << Usage;
        return ExitUsage;
    }

    if (renderApp->parsed()) return renderCommand(c, render);
    if (packApp->parsed()) return packCommand(c, pack);
    if (codeApp->parsed()) return codeCommand(c, code);
    if (infoApp->parsed()) return infoCommand(c, info);
    if (textApp->parsed()) return textCommand(c, text);
    if (buildApp->parsed()) return buildCommand(c, build);
    if (helpApp->parsed()) return helpCommand(c, app, help);
    return ExitUsage;
}

}  // namespace

KvlSystem realSystem() {
    KvlSystem system;
    system.outputIsTerminal = isatty(STDOUT_FILENO) == 1;
    system.errorIsTerminal = isatty(STDERR_FILENO) == 1;
    system.fontFile = resolveFontFile;
    return system;
}

int runKvl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const KvlSystem& system) {
    Context c{out, err, system};
    const int status = runParsed(args, c);
    // Whatever went to standard output must have arrived there.
    out.flush();
    if (!out && status == ExitOk) {
        failOutput(c, MessageCannotWrite);
        return ExitFailed;
    }
    return status;
}

int runKvl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    KvlSystem system;
    system.fontFile = resolveFontFile;
    return runKvl(args, out, err, system);
}

}  // namespace kvl
