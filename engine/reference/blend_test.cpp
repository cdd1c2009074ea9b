#include "engine/reference/blend.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kvl::reference {
namespace {

std::uint8_t blend(BlendMode mode, int a, int b) {
    return blendByte(mode, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
}

TEST(PlainBlendByte, TableOfCases) {
    struct Case {
        int mode, a, b, expected;
    } cases[] = {
        {0, 200, 100, 255},    {0, 3, 4, 7},        {1, 100, 200, 0},      {1, 200, 100, 100},
        {2, 255, 254, 254},    {2, 3, 4, 3},        {3, 128, 128, 64},     {3, 255, 255, 254},
        {3, 3, 255, 2},        {4, 7, 200, 7},      {5, 7, 200, 200},      {6, 255, 0, 180},
        {6, 255, 255, 255},    {6, 3, 3, 2},        {7, 0xF0, 0x3C, 0x30}, {8, 0xF0, 0x3C, 0xFC},
        {9, 0xF0, 0x3C, 0xCC}, {10, 200, 100, 100}, {11, 100, 200, 222},   {11, 100, 100, 161},
        {11, 77, 0, 77},       {11, 77, 255, 255},  {12, 100, 200, 157},   {12, 200, 100, 188},
        {12, 127, 255, 254},   {12, 128, 0, 1},     {12, 90, 128, 90},     {13, 100, 200, 100},
        {13, 100, 78, 22},     {13, 9, 255, 246},   {14, 200, 100, 0},     {255, 1, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blend(static_cast<BlendMode>(c.mode), c.a, c.b), c.expected)
            << "mode " << c.mode << " a " << c.a << " b " << c.b;
    }
}

// The double roundings of Multiply and QuadraticMean are part of the result: these counts
// differ from the exact rational formulas.
TEST(PlainBlendByte, RoundingCountsOfMultiplyAndQuadraticMean) {
    int multiplyByFullBelow = 0, multiplyBelowExact = 0, meanBelowExact = 0;
    for (int a = 0; a < 256; ++a) {
        if (blend(BlendMode::Multiply, a, 255) == a - 1) ++multiplyByFullBelow;
        for (int b = 0; b < 256; ++b) {
            if (blend(BlendMode::Multiply, a, b) == a * b / 255 - 1) ++multiplyBelowExact;
            int exact = 0;
            while ((exact + 1) * (exact + 1) * 2 <= a * a + b * b) ++exact;
            if (blend(BlendMode::QuadraticMean, a, b) == exact - 1) ++meanBelowExact;
        }
    }
    EXPECT_EQ(multiplyByFullBelow, 191);
    EXPECT_EQ(multiplyBelowExact, 1135);
    EXPECT_EQ(meanBelowExact, 188);
}

// Mix by its opacity, the layer byte as drawn: docs/format-16.md 5.1's worked examples and its
// two ends.
TEST(PlainMixByte, TableOfCases) {
    struct Case {
        int intensity, a, g, expected;
    } cases[] = {
        {128, 200, 100, 150}, {1, 0, 255, 1},   {128, 10, 11, 11},
        {127, 255, 0, 128},   {0, 37, 250, 37}, {255, 37, 250, 250},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mixByte(static_cast<std::uint8_t>(c.intensity), static_cast<std::uint8_t>(c.a),
                          static_cast<std::uint8_t>(c.g)),
                  c.expected)
            << c.intensity << " " << c.a << " " << c.g;
    }
    for (int a = 0; a < 256; ++a) {
        for (int g = 0; g < 256; ++g) {
            ASSERT_EQ(mixByte(0, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(g)), a);
            ASSERT_EQ(mixByte(255, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(g)), g);
        }
    }
}

// The integer division and the product with the single-precision value nearest 1/255 agree for
// every pair of bytes.
TEST(PlainApplyIntensity, IsTheIntegerDivisionAndTheSingleReciprocal) {
    for (int intensity = 0; intensity < 256; ++intensity) {
        std::uint8_t bytes[258];
        for (int b = 0; b < 258; ++b) bytes[b] = static_cast<std::uint8_t>(b % 256);
        applyIntensity(2, 43, static_cast<std::uint8_t>(intensity), bytes);
        for (int b = 0; b < 258; ++b) {
            const int byDivision = (b % 256) * intensity / 255;
            const int byProduct = static_cast<int>((b % 256) * intensity * 0.0039215688593685627);
            ASSERT_EQ(bytes[b], byDivision) << b << " at intensity " << intensity;
            ASSERT_EQ(bytes[b], byProduct) << b << " at intensity " << intensity;
        }
    }
}

}  // namespace
}  // namespace kvl::reference
