#include "engine/filters/grayscale.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/reference/grayscale.h"
#include "testsupport/engines.h"

namespace kvl {
namespace {

TEST(Grayscale, IntegerMeanOfTheChannels) {
    struct Case {
        int r, g, b, expected;
    } cases[] = {
        {255, 255, 254, 254}, {1, 1, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 0},
        {0, 0, 255, 85},      {2, 0, 0, 0}, {100, 200, 3, 101},
    };
    ImageBuffer image;
    image.width = 1;
    image.height = static_cast<std::uint16_t>(std::size(cases));
    for (const Case& c : cases) {
        image.pixels.insert(image.pixels.end(),
                            {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                             static_cast<std::uint8_t>(c.b)});
    }
    using GrayscaleFn = void (*)(ImageBuffer&);
    const EngineCase<GrayscaleFn> engines[] = {{"Fast", static_cast<GrayscaleFn>(applyGrayscale)},
                                               {"Plain", reference::applyGrayscale}};
    for (const auto& engine : engines) {
        ImageBuffer grey = image;
        engine.run(grey);
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            const Case& c = cases[k];
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_EQ(grey.pixels[3 * k + ch], c.expected)
                    << engine.name << " " << c.r << " " << c.g << " " << c.b;
            }
        }
    }
}

}  // namespace
}  // namespace kvl
