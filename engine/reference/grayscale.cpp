#include "engine/reference/grayscale.h"

namespace kvl::reference {

namespace {

// One third rounded to single precision, derived here rather than typed in: a little above 1/3,
// so that the truncated product is the integer division for every channel sum 0 .. 765.
constexpr double kThirdSingle = static_cast<float>(1.0 / 3.0);
static_assert(kThirdSingle == 0.3333333432674408);

}  // namespace

void applyGrayscale(ImageBuffer& image) {
    const std::size_t pixels =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.pixels.size() < 3 * pixels) return;
    for (std::size_t k = 0; k < pixels; ++k) {
        std::uint8_t* p = image.pixels.data() + 3 * k;
        const int sum = p[0] + p[1] + p[2];
        const std::uint8_t g = static_cast<std::uint8_t>(static_cast<int>(sum * kThirdSingle));
        p[0] = g;
        p[1] = g;
        p[2] = g;
    }
}

}  // namespace kvl::reference
