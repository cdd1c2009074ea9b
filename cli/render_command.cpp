// kvl render: the images of a texture description, or of every texture of a library.

#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "cli/command.h"
#include "cli/output_files.h"
#include "cli/render_sheet.h"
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

// The most threads -j takes: far more than any machine has cores, and few enough that the
// thread pool can always be set up.
constexpr int MaxJobs = 1024;

// -j N: a whole number of threads from 1 to MaxJobs, in decimal digits.
const CLI::Validator JobCount(
    [](std::string& text) -> std::string {
        const bool digits = !text.empty() && text.size() <= 4 &&
                            std::all_of(text.begin(), text.end(),
                                        [](unsigned char ch) { return std::isdigit(ch) != 0; });
        if (digits && std::stoi(text) >= 1 && std::stoi(text) <= MaxJobs) return "";
        return "the number of threads is a whole number from 1 to " + std::to_string(MaxJobs) +
               ", not \"" + escapedBytes(text) + "\" (leave -j out to use every core)";
    },
    "1.." + std::to_string(MaxJobs));

// --timeout SECONDS: a finite number of seconds, at least one.
const CLI::Validator TimeLimit(
    [](std::string& text) -> std::string {
        char* end = nullptr;
        const double seconds = std::strtod(text.c_str(), &end);
        if (!text.empty() && *end == 0 && std::isfinite(seconds) && seconds >= 1) return "";
        return "the time limit is a number of seconds, 1 or more, not \"" + escapedBytes(text) +
               "\"";
    },
    "1 or more");

struct RenderOptions {
    std::string input;
    std::string output;
    std::string sheet;
    Bytes sheetPng;  // made while the images are held, written last
    bool raw = false;
    bool force = false;
    RenderWatch watch;
};

void addRender(CLI::App& render, RenderOptions& o) {
    render
        .add_option("INPUT", o.input,
                    "A KVT file (first byte 'K') or a KVL library ('L'); - reads standard input.")
        ->type_name("KVT|KVL")
        ->required();
    render
        .add_option("-o,--output", o.output,
                    "A KVT input: the PNG file, or - for standard output. A library: the folder "
                    "that receives texture-000.png, texture-001.png, ... (its other pictures "
                    "of that name removed). With --raw: a file, or - for standard output. "
                    "Missing folders are created.")
        ->type_name("PNG|FOLDER");
    render.add_flag("--raw", o.raw,
                    "Write every texture's image bytes in storage order (3*W*H bytes each, "
                    "textures in library order) instead of PNG pictures.");
    render.add_flag("--force", o.force,
                    "Replace OUTPUT, or a picture of the folder, even when it reads as a KVT, "
                    "KVL or JSON description.");
    render
        .add_option("--timeout", o.watch.timeoutSeconds,
                    "Stop, writing nothing, if the render has not ended after SECONDS seconds.")
        ->option_text("SECONDS")
        ->check(TimeLimit);
    render
        .add_option("-j,--jobs", o.watch.threads,
                    "Generate on N threads, 1 to " + std::to_string(MaxJobs) +
                        " (default: every core); the images are the same.")
        ->option_text("N")
        ->check(JobCount);
    render
        .add_option("--sheet", o.sheet,
                    "Also write a contact sheet: one PNG of every texture as the editor shows "
                    "it, unscaled, in a grid about square of cells of the largest size, each "
                    "over its index (000 is texture-000.png). Without -o only the sheet is "
                    "written; with it, the sheet is written once OUTPUT is in place. - writes "
                    "it to standard output.")
        ->type_name("PNG");
    render.final_callback([&o] {
        if (o.output.empty() && o.sheet.empty()) throw CLI::RequiredError("-o or --sheet");
    });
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
    if (o.output.empty()) {
        // --sheet alone: the sheet is the only output.
    } else if (folder) {
        for (int i = 0; i < library.textureCount; ++i) {
            const std::string picture = (fs::path(o.output) / pictureFileName(i)).string();
            if (!outputAllowed(c,
                               {picture, {o.input}, Guard::Descriptions, o.force, "a picture"})) {
                return ExitFailed;
            }
        }
    } else if (!outputAllowed(c, {o.output,
                                  {o.input},
                                  Guard::Descriptions,
                                  o.force,
                                  o.raw ? "image bytes" : "a picture"})) {
        return ExitFailed;
    }
    if (!o.sheet.empty() && !sheetAllowed(c, {o.sheet, o.input, o.output, folder, o.force})) {
        return ExitFailed;
    }

    // More threads than the process has cores to run them on change nothing but the thread
    // pool's complaint on standard error.
    o.watch.threads = std::min(o.watch.threads, tbb::info::default_concurrency());
    warnMissingFonts(c, o.input, library);
    o.watch.errIsTerminal = c.system.errorIsTerminal;
    if (!generateWatched(library, o.watch, c.err)) {
        return fail(c, o.input, stoppedMessage(o.watch.timeoutSeconds));
    }
    if (!o.sheet.empty() && !makeSheetPng(c, o.input, library, o.watch, o.sheetPng)) {
        return ExitFailed;
    }
    if (o.output.empty()) return ExitOk;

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

// The sheet is written last, once OUTPUT is in place, so that a render that fails on its way
// writes neither (a sheet that cannot be written still fails the command, OUTPUT written).
int runRenderAndSheet(Context& c, RenderOptions& o) {
    const int status = runRender(c, o);
    if (status != ExitOk || o.sheet.empty()) return status;
    return writeOutput(c, o.sheet, o.sheetPng);
}

}  // namespace

extern const Command RenderCommand{
    "render", "Generate the images of a KVT file or of every texture of a KVL library.",
    attach<RenderOptions, addRender, runRenderAndSheet>};

}  // namespace kvl
