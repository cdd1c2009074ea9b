#pragma once
// The generators whose whole work is one expression per pixel. Each writes all 3*W*H bytes
// of the layer image, pixel (u, v) at offset 3 * (u * H + v).

#include <cstdint>
#include <memory>

#include "engine/generators/line_generator.h"
#include "engine/layer.h"
#include "engine/noise.h"

namespace kvl {

// Every pixel is (solidRed, solidGreen, solidBlue).
std::unique_ptr<LineGenerator> prepareSolidColor(int width, int height,
                                                 const SolidColorParams& block);
inline constexpr auto generateSolidColor = generateWholeLayer<SolidColorParams, prepareSolidColor>;

// Channel c of pixel (u, v) is trunc(hashUnit(u + v * step_c) * 255): 0 .. 254.
std::unique_ptr<LineGenerator> prepareHashNoise(int width, int height,
                                                const HashNoiseParams& block);
inline constexpr auto generateHashNoise = generateWholeLayer<HashNoiseParams, prepareHashNoise>;

// trunc(hashUnit(n) * 255) in 32-bit integer arithmetic. hashUnit(n) is k / 2^31 for the 31-bit
// k = hashBits(n), and k * 255 / 2^31 needs at most 39 significant bits, so the double product
// is exact and its truncation is (k * 255) >> 31. With k = a * 2^23 + b (a < 2^8, b < 2^23)
// that is floor((255a + 255b / 2^23) / 2^8) = (255a + ((255b) >> 23)) >> 8, since adding the
// whole part of a non-negative number to an integer does not change the floor of the quotient;
// every step fits 32 bits, so vector units compute it lane by lane.
inline std::uint8_t hashNoiseByte(std::int32_t n) {
    const std::uint32_t k = hashBits(n);
    const std::uint32_t a = k >> 23, b = k & 0x7FFFFFu;
    return static_cast<std::uint8_t>((255u * a + ((255u * b) >> 23)) >> 8);
}

// Pixel (u, v) is the colour XOR ((u XOR v) AND 0xFF) in every channel.
std::unique_ptr<LineGenerator> prepareXorPattern(int width, int height,
                                                 const XorPatternParams& block);
inline constexpr auto generateXorPattern = generateWholeLayer<XorPatternParams, prepareXorPattern>;

}  // namespace kvl
