#pragma once
// Work that may take long, as the editor hands it to its host, and what the host's progress
// dialog says about it.

#include <functional>
#include <string>

#include "engine/batch.h"

namespace kvl {

// Generating textures, or reading or writing a file that may be slow or never end (a FIFO). It runs
// on a worker thread and touches only what its function owns, never the library or the editor.
struct LongWork {
    // What the work is part of, as the progress dialog's title ("Open Library").
    std::string title;
    // Runs on the worker thread. Returns false when it stopped early because the control was
    // cancelled.
    std::function<bool(WorkControl& control)> run;
    // The textures it generates, counted by control.done(); 0 for work that is not counted
    // (reading files).
    int textures = 0;
    // The expected wall time in seconds; 0 when unknown.
    double expectedSeconds = 0;
    // Work that is not counted writes a file rather than reading one.
    bool writes = false;
};

// The progress dialog's text once `done` textures are finished: how many of how many, and the
// expected time when the work is long enough for it to matter.
std::string progressText(const LongWork& work, int done);

}  // namespace kvl
