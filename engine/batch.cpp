#include "engine/batch.h"

#include "engine/pipeline.h"

namespace kvl {

bool generateTextures(std::span<Texture* const> textures, WorkControl* control, int threads) {
    (void)threads;  // one thread for now
    for (Texture* texture : textures) {
        if (control != nullptr && control->cancelled()) return false;
        generate(*texture);
        if (control != nullptr) control->finishedOne();
    }
    return control == nullptr || !control->cancelled();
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
