// kvl render: the images of a texture description, or of every texture of a library.

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>

#include "cli/command.h"
#include "cli/output_files.h"
#include "cli/render_watch.h"
#include "files/png_file.h"

namespace kvl {

namespace {

namespace fs = std::filesystem;

bool endsWithPng(const std::string& name) {
    std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : name;
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return tail == ".png";
}

struct RenderOptions {
    std::string input;
    std::string output;
    bool raw = false;
    RenderWatch watch;
};

void addRender(CLI::App& render, RenderOptions& o) {
    render
        .add_option("INPUT", o.input,
                    "A KVT file (first byte 'K') or a KVL library ('L'); - reads standard input.")
        ->required();
    render
        .add_option("-o,--output", o.output,
                    "A KVT input: the PNG file, or - for standard output. A library: the folder "
                    "that receives texture-000.png, texture-001.png, ... (its other pictures "
                    "of that name removed). With --raw: a file, or - for standard output. "
                    "Missing folders are created.")
        ->required();
    render.add_flag("--raw", o.raw,
                    "Write every texture's image bytes in storage order (3*W*H bytes each, "
                    "textures in library order) instead of PNG pictures.");
    render
        .add_option("--timeout", o.watch.timeoutSeconds,
                    "Stop, writing nothing, if the render has not ended after SECONDS seconds.")
        ->option_text("SECONDS")
        ->check(CLI::PositiveNumber);
    render
        .add_option("-j,--jobs", o.watch.threads,
                    "Generate on N threads (default: every core); the images are the same.")
        ->option_text("N")
        ->check(CLI::NonNegativeNumber);
}

int runRender(Context& c, RenderOptions& o) {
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

}  // namespace

extern const Command RenderCommand{
    "render", "Generate the images of a KVT file or of every texture of a KVL library.",
    attach<RenderOptions, addRender, runRender>};

}  // namespace kvl
