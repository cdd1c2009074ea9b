#pragma once
// Splitting the work on one image by lines. Every generator computes a line from the layer's
// parameters alone, and every filter reads a copy of the image taken before its pass, so the
// lines of one pass can be done in any order, on any thread, and give the same bytes.

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstddef>

#include "engine/work_control.h"

namespace kvl {

// How the passes over one image run: split over the cores of the current TBB arena, or on the
// calling thread alone; and who may ask them to stop.
struct LineRun {
    bool parallel = true;
    const WorkControl* control = nullptr;

    bool cancelled() const { return control != nullptr && control->cancelled(); }
};

// Lines per block for lines of `height` pixels: about 16,384 pixels a block, so that a block is
// worth a task and a stop is seen within a small part of a pass.
inline int linesPerBlock(int height) { return std::max(1, 16384 / std::max(1, height)); }

// Calls body(first, end) for consecutive blocks of lines covering 0 .. lines-1, each block at
// most `grain` lines. Blocks that start after a stop was asked for are skipped; the result is
// then false.
template <typename Body>
bool forEachLineBlock(int lines, int grain, const LineRun& run, const Body& body) {
    if (lines <= 0) return !run.cancelled();
    grain = std::max(1, grain);
    if (!run.parallel || lines <= grain) {
        for (int first = 0; first < lines; first += grain) {
            if (run.cancelled()) return false;
            body(first, std::min(lines, first + grain));
        }
        return !run.cancelled();
    }
    // The partitioner may hand out ranges of several blocks; each block still sees a stop.
    tbb::parallel_for(tbb::blocked_range<int>(0, lines, grain),
                      [grain, &run, &body](const tbb::blocked_range<int>& range) {
                          for (int first = range.begin(); first < range.end(); first += grain) {
                              if (run.cancelled()) return;
                              body(first, std::min(range.end(), first + grain));
                          }
                      });
    return !run.cancelled();
}

}  // namespace kvl
