#pragma once
// For tests that hold both engines to the same cases: the fast operation and the plain one of
// engine/reference/, side by side as the parameter of a TEST_P, and a fast generator's layer
// compared with the plain one's.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "testsupport/vector_units_limit.h"

namespace kvl {

template <typename Fn>
struct EngineCase {
    const char* name;  // "Fast" or "Plain"
    Fn run;
};

// Prints a case by its engine's name, so that test listings carry no bytes of its function
// pointer (which change from build to build).
template <typename Fn>
void PrintTo(const EngineCase<Fn>& c, std::ostream* os) {
    *os << c.name;
}

// Names the instantiations after the engine: Suite/Test/Fast and Suite/Test/Plain.
struct EngineCaseName {
    template <typename Fn>
    std::string operator()(const testing::TestParamInfo<EngineCase<Fn>>& info) const {
        return info.param.name;
    }
};

// The W x H layer image a generator draws from a block.
template <typename Block, typename Fn>
std::vector<std::uint8_t> drawnLayer(Fn fn, int w, int h, const Block& block) {
    std::vector<std::uint8_t> out(std::size_t{3} * w * h, 0);
    fn(w, h, block, out.data());
    return out;
}

// The offset of pixel (u, v) in an image whose lines are h pixels long.
inline std::size_t pixelOffset(int h, int u, int v) {
    return 3 * (static_cast<std::size_t>(u) * h + v);
}

// A W x H layer from the fast generator, with and without the wide vector units, against the
// plain generator's bytes; the failure names the first pixel that differs.
template <typename Block>
testing::AssertionResult sameLayerAsPlain(void (*fast)(int, int, const Block&, std::uint8_t*),
                                          void (*plain)(int, int, const Block&, std::uint8_t*),
                                          int width, int height, const Block& block) {
    const std::size_t bytes = 3 * static_cast<std::size_t>(width) * height;
    std::vector<std::uint8_t> expected(bytes, 0);
    plain(width, height, block, expected.data());
    for (bool wide : {true, false}) {
        std::optional<WithoutWideVectors> narrow;
        if (!wide) narrow.emplace();
        std::vector<std::uint8_t> actual(bytes, 0);
        fast(width, height, block, actual.data());
        for (std::size_t k = 0; k < bytes; ++k) {
            if (actual[k] == expected[k]) continue;
            return testing::AssertionFailure()
                   << width << "x" << height << (wide ? " wide" : " narrow") << ": pixel ("
                   << k / 3 / height << ", " << k / 3 % height << ") channel " << k % 3 << " is "
                   << int{actual[k]} << ", the plain generator gives " << int{expected[k]};
        }
    }
    return testing::AssertionSuccess();
}

// Sides where the arithmetic is most particular: square, far from square either way, odd.
inline constexpr int EdgeSizes[][2] = {{32, 32},  {64, 32}, {32, 64}, {512, 32},
                                       {32, 512}, {33, 47}, {3, 5},   {1, 1}};

}  // namespace kvl
