// kvl render: the images of a texture description, or of every texture of a library.

#include <sys/stat.h>
#include <tbb/info.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "cli/command.h"
#include "cli/output_files.h"
#include "cli/render_sheet.h"
#include "cli/render_watch.h"
#include "engine/contact_sheet.h"
#include "files/png_file.h"
#include "files/whole_file.h"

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

// A file name given to an option: never empty, which would name no file and could pass
// for the option left out.
const CLI::Validator FileName(
    [](std::string& text) -> std::string {
        return text.empty() ? "a file name, or - for standard output; not an empty name" : "";
    },
    "");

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
                    "of that name removed), locked while the render runs: another render "
                    "into it fails at once. With --raw: a file, or - for standard output. "
                    "Missing folders are created.")
        ->type_name("PNG|FOLDER")
        ->check(FileName);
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
        ->type_name("PNG")
        ->check(FileName);
    render.final_callback([&o] {
        if (o.output.empty() && o.sheet.empty()) throw CLI::RequiredError("-o or --sheet");
    });
}

// Whether the output is a node written in place (a device, a FIFO, or a link to one): its
// bytes are held until the render has ended, so that a render stopped by its time limit
// writes nothing there either.
bool writesInPlace(const std::string& output) {
    struct stat info {};
    return stat(output.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// The bytes of a raw render: every image's.
std::size_t rawBytes(const std::vector<Texture*>& textures) {
    std::size_t total = 0;
    for (const Texture* texture : textures) total += texture->image.byteCount();
    return total;
}

// Generates, encodes and writes under one watch: each texture's picture or bytes go out in
// library order while later textures are being made, each image is given back as soon as it
// is out, and the time limit bounds all of it. Nothing is in place before the end: a folder's
// pictures wait under temporary names, a file's bytes in its temporary file, and bytes for
// standard output or a device in memory. With a sheet, each texture is drawn in its cell as
// soon as it is generated, so that it is generated once for both.
int renderWatched(Context& c, RenderOptions& o, TextureLibrary& library, bool folder,
                  ContactSheet* sheet) {
    const int count = library.size();
    std::vector<Texture*> textures;
    for (int i = 0; i < count; ++i) textures.push_back(&library.at(i));
    const bool pictures = !o.raw;
    const std::vector<const Texture*> estimated(textures.begin(), textures.end());
    const double expected = expectedRenderSeconds(renderCost(estimated, pictures), o.watch.threads);

    PictureFolder pictureFolder;
    FileReplacement file;
    const bool held = o.output == "-" || writesInPlace(o.output);
    Bytes kept;  // what standard output or a node receives at the end
    if (held && !pictures) kept.reserve(rawBytes(textures));
    CreatedFolders folders;
    if (folder) {
        const FolderResult opened = pictureFolder.open(o.output, textures.size(), {o.input});
        if (!opened.ok) return fail(c, opened.failed.string(), opened.message);
    } else if (!held) {
        if (!folders.createParentOf(o.output)) return fail(c, o.output, MessageCannotCreateFolder);
        const WriteStatus begun = file.begin(o.output);
        if (begun != WriteStatus::Ok) {
            folders.removeAll();
            return fail(c, o.output, writeStatusMessage(begun));
        }
    }

    std::vector<Bytes> encoded(textures.size());
    std::string failedFile;  // and why
    const char* failedMessage = nullptr;
    WorkControl control;
    BatchOutput output;
    bool sheetDrawn = true;  // false once a cell could not be drawn
    output.finish = [&](int i) {
        const ImageBuffer& image = textures[static_cast<std::size_t>(i)]->image;
        if (sheet != nullptr && !sheet->draw(i, image)) return sheetDrawn = false;
        return !pictures || encodePreviewPng(image, encoded[static_cast<std::size_t>(i)]);
    };
    output.deliverReadsImage = !pictures;
    output.deliver = [&](int i) {
        const auto index = static_cast<std::size_t>(i);
        const std::vector<std::uint8_t>& bytes =
            pictures ? encoded[index] : textures[index]->image.pixels;
        bool ok = true;
        if (folder) {
            const FolderResult staged = pictureFolder.stage(index, bytes);
            ok = staged.ok;
            if (!ok) failedFile = staged.failed.string(), failedMessage = staged.message;
        } else if (held) {
            kept.insert(kept.end(), bytes.begin(), bytes.end());
        } else if (!file.write(bytes)) {
            failedFile = o.output, failedMessage = MessageCannotCreate;
            ok = false;
        }
        Bytes().swap(encoded[index]);
        if (ok) control.wroteOne();
        return ok;
    };
    // Many threads make the images faster than one can find a memory file system's pages for
    // them as it writes: the file's space is set aside meanwhile, beside the work.
    std::thread reserving;
    if (!folder && !held && !pictures && o.watch.threads != 1) {
        reserving = file.reserveAhead(rawBytes(textures));
    }
    const bool completed = runWatched(
        count, expected, true, o.watch, c.err,
        [&](WorkControl& watched) {
            return generateTexturesInOrder(textures, output, &watched, o.watch.threads);
        },
        control);
    if (reserving.joinable()) reserving.join();
    if (!completed) {
        pictureFolder.abandon();
        file.abandon();
        folders.removeAll();
        if (control.cancelled()) return fail(c, o.input, stoppedMessage(o.watch.timeoutSeconds));
        if (failedMessage != nullptr) return fail(c, failedFile, failedMessage);
        if (!sheetDrawn) return failNoSheet(c, o.input), ExitFailed;
        return fail(c, o.input,
                    "Could not encode texture " + std::to_string(control.written()) + " as PNG.");
    }
    if (sheet != nullptr &&
        !encodeSheetPng(c, o.input, sheet->image(), o.watch, control, count, o.sheetPng)) {
        pictureFolder.abandon();
        file.abandon();
        folders.removeAll();
        return ExitFailed;
    }
    if (folder) {
        const FolderResult result = pictureFolder.commit();
        if (!result.ok) return fail(c, result.failed.string(), result.message);
        return ExitOk;
    }
    if (held) {
        return writeOutput(c, o.output, kept, timeLimitEnd(o.watch),
                           stoppedMessage(o.watch.timeoutSeconds));
    }
    if (const WriteResult written = file.finish(); !written) {
        folders.removeAll();
        return fail(c, o.output, writeStatusMessage(written.status));
    }
    return ExitOk;
}

int runRender(Context& c, RenderOptions& o) {
    TextureLibrary library;
    InputKind kind = InputKind::Texture;
    // The time limit holds from the start: an input that is slow to come (a FIFO without a
    // writer) is given up at it too.
    const auto limit = timeLimitEnd(o.watch);
    if (!readInput(c, o.input, library, kind, true, nullptr, limit ? stopAt(*limit) : StopRequest{},
                   stoppedMessage(o.watch.timeoutSeconds))) {
        return ExitFailed;
    }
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
        for (int i = 0; i < library.size(); ++i) {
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
    if (o.output.empty()) {
        // The sheet alone: every image is made and held for it.
        if (!generateWatched(library, o.watch, c.err)) {
            return fail(c, o.input, stoppedMessage(o.watch.timeoutSeconds));
        }
        return makeSheetPng(c, o.input, library, o.watch, o.sheetPng) ? ExitOk : ExitFailed;
    }
    if (o.sheet.empty()) return renderWatched(c, o, library, folder, nullptr);
    // Beside the output, the sheet's cells are drawn as the render makes each image.
    ContactSheet sheet(textureSizes(library));
    if (sheet.image().pixels.empty()) return failNoSheet(c, o.input), ExitFailed;
    return renderWatched(c, o, library, folder, &sheet);
}

// The sheet is written last, once OUTPUT is in place, so that a render that fails on its way
// writes neither (a sheet that cannot be written still fails the command, OUTPUT written).
int runRenderAndSheet(Context& c, RenderOptions& o) {
    const int status = runRender(c, o);
    if (status != ExitOk || o.sheet.empty()) return status;
    return writeOutput(c, o.sheet, o.sheetPng, timeLimitEnd(o.watch),
                       stoppedMessage(o.watch.timeoutSeconds));
}

}  // namespace

extern const Command RenderCommand{
    "render", "Generate the images of a KVT file or of every texture of a KVL library.",
    attach<RenderOptions, addRender, runRenderAndSheet>};

}  // namespace kvl
