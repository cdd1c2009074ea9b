#pragma once
// The plain solid colour, hash noise and XOR pattern generators, one pixel at a time.

#include <cstdint>

#include "engine/layer.h"

namespace kvl::reference {

// Every pixel is (solidRed, solidGreen, solidBlue).
void generateSolidColor(int width, int height, const SolidColorParams& block, std::uint8_t* out);

// Channel c of pixel (u, v) is trunc(hashUnit(u + v * step_c) * 255): 0 .. 254.
void generateHashNoise(int width, int height, const HashNoiseParams& block, std::uint8_t* out);

// Pixel (u, v) is the colour XOR ((u XOR v) AND 0xFF) in every channel.
void generateXorPattern(int width, int height, const XorPatternParams& block, std::uint8_t* out);

}  // namespace kvl::reference
