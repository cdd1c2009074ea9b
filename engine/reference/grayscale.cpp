#include "engine/reference/grayscale.h"

namespace kvl::reference {

void applyGrayscale(ImageBuffer& image) {
    const std::size_t pixels =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.pixels.size() < 3 * pixels) return;
    std::uint8_t* p = image.pixels.data();
    for (std::size_t k = 0; k < pixels; ++k, p += 3) {
        // Truncating sum * single(1/3) gives this same integer division for every sum 0..765.
        const std::uint8_t g = static_cast<std::uint8_t>((p[0] + p[1] + p[2]) / 3);
        p[0] = g;
        p[1] = g;
        p[2] = g;
    }
}

}  // namespace kvl::reference
