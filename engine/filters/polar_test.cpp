#include "engine/filters/polar.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "engine/line_blocks.h"
#include "engine/reference/polar.h"
#include "testsupport/engines.h"

namespace kvl {
namespace {

struct PolarEngine {
    void (*apply)(ImageBuffer&);
    PolarSource (*source)(int, int, int, int);
};

// The plain source in the fast record's shape.
PolarSource plainSource(int width, int height, int u, int v) {
    const reference::PolarSource from = reference::polarSource(width, height, u, v);
    return {from.line, from.position};
}

using ApplyPolarFn = void (*)(ImageBuffer&);

class Polar : public testing::TestWithParam<EngineCase<PolarEngine>> {
  protected:
    void applyPolar(ImageBuffer& image) const { GetParam().run.apply(image); }
    PolarSource polarSource(int width, int height, int u, int v) const {
        return GetParam().run.source(width, height, u, v);
    }
};

INSTANTIATE_TEST_SUITE_P(
    Engines, Polar,
    testing::Values(EngineCase<PolarEngine>{"Fast",
                                            {static_cast<ApplyPolarFn>(kvl::applyPolar),
                                             kvl::polarSource}},
                    EngineCase<PolarEngine>{"Plain", {reference::applyPolar, plainSource}}),
    EngineCaseName{});

// Every pixel names its own place: (u, v, 77).
ImageBuffer coordinates(int width, int height) {
    ImageBuffer image;
    image.width = static_cast<std::uint16_t>(width);
    image.height = static_cast<std::uint16_t>(height);
    image.pixels.resize(image.byteCount());
    for (int u = 0; u < width; ++u) {
        for (int v = 0; v < height; ++v) {
            const std::size_t k = 3 * (static_cast<std::size_t>(u) * height + v);
            image.pixels[k] = static_cast<std::uint8_t>(u);
            image.pixels[k + 1] = static_cast<std::uint8_t>(v);
            image.pixels[k + 2] = 77;
        }
    }
    return image;
}

std::array<int, 3> at(const ImageBuffer& image, int u, int v) {
    const std::size_t k = 3 * (static_cast<std::size_t>(u) * image.height + v);
    return {image.pixels[k], image.pixels[k + 1], image.pixels[k + 2]};
}

TEST_P(Polar, Identities) {
    struct Size {
        int width, height;
    } sizes[] = {{64, 64}, {32, 64}, {128, 128}};
    for (const Size& s : sizes) {
        const int cu = s.width / 2, cv = s.height / 2;
        ImageBuffer image = coordinates(s.width, s.height);
        applyPolar(image);
        // The centre: angle 0, distance 0.
        EXPECT_EQ(at(image, cu, cv), (std::array<int, 3>{cu, 0, 77})) << s.width << "x" << s.height;
        for (int u = 0; u < s.width; ++u) {
            // Angle pi (u < cu) maps to line W-1, never W; angle 0 (u > cu) to line cu.
            const std::array<int, 3> expected = u < cu ? std::array<int, 3>{s.width - 1, cu - u, 77}
                                                       : std::array<int, 3>{cu, u - cu, 77};
            EXPECT_EQ(at(image, u, cv), expected) << s.width << "x" << s.height << " u " << u;
        }
    }
}

TEST_P(Polar, SourcesOfASquareImageStayInside) {
    for (int u = 0; u < 256; ++u) {
        for (int v = 0; v < 256; ++v) {
            const PolarSource from = polarSource(256, 256, u, v);
            ASSERT_LT(from.line, 256);
            ASSERT_LT(from.position, 256);
        }
    }
    // The corner (0, 0): distance sqrt(2) * 128 = 181.
    EXPECT_EQ(polarSource(256, 256, 0, 0).position, 181);
}

// Much wider than high: distances beyond the line take its last position.
TEST_P(Polar, DistancesBeyondTheLineTakeItsLastPosition) {
    ImageBuffer image = coordinates(128, 32);
    applyPolar(image);
    EXPECT_EQ(at(image, 0, 16), (std::array<int, 3>{127, 31, 77}));   // distance 64
    EXPECT_EQ(at(image, 100, 16), (std::array<int, 3>{64, 31, 77}));  // distance 36
    EXPECT_EQ(at(image, 90, 16), (std::array<int, 3>{64, 26, 77}));   // distance 26
}

// The source map of a size is kept for later passes. A pass stopped while it builds the map
// keeps nothing half-built, and passes on several threads at once share the kept map: every
// later pass gives the plain filter's bytes.
TEST(PolarSourceMaps, AStoppedPassKeepsNoHalfBuiltMapAndThreadsShareTheKeptOne) {
    const int width = 37, height = 61;  // a size that no other pass uses
    ImageBuffer expected = coordinates(width, height);
    reference::applyPolar(expected);

    WorkControl stop;
    stop.cancel();
    for (bool parallel : {false, true}) {
        ImageBuffer stopped = coordinates(width, height);
        EXPECT_FALSE(applyPolar(stopped, LineRun{parallel, &stop}));
    }

    std::vector<ImageBuffer> images(8, coordinates(width, height));
    std::vector<std::thread> threads;
    for (ImageBuffer& image : images) threads.emplace_back([&image] { applyPolar(image); });
    for (std::thread& thread : threads) thread.join();
    for (const ImageBuffer& image : images) EXPECT_EQ(image.pixels, expected.pixels);
    ImageBuffer again = coordinates(width, height);
    applyPolar(again);
    EXPECT_EQ(again.pixels, expected.pixels);
}

}  // namespace
}  // namespace kvl
