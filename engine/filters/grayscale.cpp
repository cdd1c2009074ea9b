#include "engine/filters/grayscale.h"

#include "engine/line_blocks.h"

namespace kvl {

bool applyGrayscale(ImageBuffer& image, const LineRun& run) {
    const std::size_t height = image.height;
    if (image.pixels.size() < 3 * height * image.width) return !run.cancelled();
    std::uint8_t* pixels = image.pixels.data();
    // Each pixel reads only itself, so no copy is needed.
    return forEachLineBlock(image.width, linesPerBlock(image.height), run, [&](int first, int end) {
        std::uint8_t* p = pixels + 3 * height * first;
        const std::size_t count = height * (end - first);
        for (std::size_t k = 0; k < count; ++k, p += 3) {
            // Truncating sum * single(1/3) gives this same integer division for every sum 0..765.
            const std::uint8_t g = static_cast<std::uint8_t>((p[0] + p[1] + p[2]) / 3);
            p[0] = g;
            p[1] = g;
            p[2] = g;
        }
    });
}

void applyGrayscale(ImageBuffer& image) { applyGrayscale(image, LineRun{}); }

}  // namespace kvl
