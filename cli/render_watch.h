#pragma once
// kvl render under watch: a progress line on a terminal while long work runs, the time it is
// expected to take, and a time limit after which the work stops and nothing is written. The
// watch covers the whole render: generation, PNG encoding and writing.

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "engine/batch.h"
#include "engine/texture_library.h"

namespace kvl {

struct RenderWatch {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double timeoutSeconds = 0;  // 0: no limit
    bool errIsTerminal = false;
    int threads = 0;  // 0: every CPU the process may use
};

// The progress line is shown only on a terminal, and only once the work has run a second:
// short renders and logs stay clean.
inline constexpr double ProgressLineAfterSeconds = 1.0;
bool showsProgressLine(bool errIsTerminal, double elapsedSeconds);

// "kvl: 12 of 128 textures done", with ", 10 written" for work that writes (written 0 or
// more) and ", about 2 minutes in all" when the work is expected to be long.
std::string progressLine(int done, int total, double expectedSeconds, int written = -1);

// True when the time limit has passed.
bool pastTimeLimit(const RenderWatch& watch);

// When the time limit ends, if there is one (a limit beyond any render's length is none).
std::optional<std::chrono::steady_clock::time_point> timeLimitEnd(const RenderWatch& watch);

// "Stopped after 5 seconds.": the message of a render that ran out of time.
std::string stoppedMessage(double timeoutSeconds);

// The parts of a render's time on one core, in seconds: generating the images (the engine's
// cost model), encoding them as PNG pictures (none for raw bytes; files/png_file.h), and
// writing the output (files/write_cost.h); and the longest encoding of one picture, which no
// number of threads shortens.
struct RenderCost {
    double generate = 0;
    double encode = 0;
    double write = 0;
    double longestEncode = 0;
    int pictures = 0;  // encoded
};
RenderCost renderCost(std::span<const Texture* const> textures, bool pictures);

// What a render costs beyond its work, as a whole process measures it on the machine kind the
// costs come from (bench/whole-process): the program's start (loading its libraries, reading
// the input, writing its first pages), and on more than one thread the thread pool's start
// (each thread created and its first work buffers and image storage taken from the system, all
// threads at once).
inline constexpr double ProcessStartSeconds = 0.006;
inline constexpr double ThreadPoolStartSeconds = 0.008;

// The wall time of a render of that cost on `threads` threads (0: every CPU the process may
// use), from the program's start. Generating and encoding are shared among the threads as far
// as they scale on this machine kind (engine/work_time.h). A picture is encoded on one thread,
// so the last ones keep a few threads busy after the others have run out of work: about the
// longest encoding shared over the pictures each thread makes, and never less than the longest
// encoding. Writing is done in order, one texture at a time.
double expectedRenderSeconds(const RenderCost& cost, int threads);

// Runs `work` on this thread, `total` textures whose progress it reports through the control
// (done(), and written() when `counts` says so), with the progress line drawn on `err` where it
// should be and the control cancelled once the time limit has passed. The line stays until
// the work returns and is then cleared. False when the work failed or the time limit stopped
// it (control.cancelled() tells which).
bool runWatched(int total, double expectedSeconds, bool countsWritten, const RenderWatch& watch,
                std::ostream& err, const std::function<bool(WorkControl& control)>& work,
                WorkControl& control);

// How a batch of textures is generated: generateTextures, or a stand-in of known pace in tests.
using GenerateBatch = bool (*)(std::span<Texture* const> textures, WorkControl* control,
                               int threads);

// Generates every texture of the library as regenerateAll does, under
// runWatched. False when the time limit stopped the work; the images are then unspecified.
bool generateWatched(TextureLibrary& library, const RenderWatch& watch, std::ostream& err,
                     GenerateBatch generate = generateTextures);

}  // namespace kvl
