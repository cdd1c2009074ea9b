#include "engine/batch.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "engine/line_blocks.h"
#include "engine/pipeline.h"

namespace kvl {

bool generateTextures(std::span<Texture* const> textures, WorkControl* control, int threads) {
    auto one = [control](Texture& texture, bool parallel) {
        if (!generate(texture, LineRun{parallel, control})) return;
        if (control != nullptr) control->finishedOne();
    };
    auto stopped = [control] { return control != nullptr && control->cancelled(); };
    if (threads == 1) {
        // One core: plain loops on the calling thread, no tasks at all.
        for (Texture* texture : textures) {
            if (stopped()) return false;
            one(*texture, false);
        }
        return !stopped();
    }
    // Textures run side by side, and the lines of each texture are split as well, so that a
    // few large textures at the end still keep every core busy. Nested loops run in the arena
    // of the outer one and so keep to its number of threads.
    tbb::task_arena arena(threads > 1 ? threads : tbb::task_arena::automatic);
    arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, textures.size(), 1),
                          [&](const tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t i = range.begin(); i < range.end(); ++i) {
                                  if (stopped()) return;
                                  one(*textures[i], true);
                              }
                          });
    });
    return !stopped();
}

double estimateSeconds(std::span<const Texture* const> textures) {
    // A rough cost per layer pixel; refined per kind by the benchmarks.
    constexpr double kSecondsPerLayerPixel = 40e-9;
    double seconds = 0;
    for (const Texture* texture : textures) {
        const double pixels = static_cast<double>(texture->image.width) * texture->image.height;
        seconds += pixels * (1 + texture->layerCount) * kSecondsPerLayerPixel;
    }
    return seconds;
}

}  // namespace kvl
