#pragma once
// kvl render's generation under watch: a progress line on a terminal while long work runs,
// and a time limit after which the work stops and nothing is written.

#include <chrono>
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
    int threads = 0;  // 0: every core
};

// The progress line is shown only on a terminal, and only once the work has run a second:
// short renders and logs stay clean.
inline constexpr double ProgressLineAfterSeconds = 1.0;
bool showsProgressLine(bool errIsTerminal, double elapsedSeconds);

// "kvl: 12 of 128 textures done", with ", about 2 minutes in all" when the work is expected
// to be long.
std::string progressLine(int done, int total, double expectedSeconds);

// True when the time limit has passed.
bool pastTimeLimit(const RenderWatch& watch);

// "Stopped after 5 seconds.": the message of a render that ran out of time.
std::string stoppedMessage(double timeoutSeconds);

// How a batch of textures is generated: generateTextures, or a stand-in of known pace in tests.
using GenerateBatch = bool (*)(std::span<Texture* const> textures, WorkControl* control,
                               int threads);

// Generates the textures at positions 0 .. textureCount - 1 as regenerateAll does, showing
// progress on `err` where it should. False when the time limit stopped the work; the images
// are then unspecified.
bool generateWatched(TextureLibrary& library, const RenderWatch& watch, std::ostream& err,
                     GenerateBatch generate = generateTextures);

}  // namespace kvl
