#pragma once
// The plain intensity and blend steps of a generator layer, one byte at a time.

#include <cstdint>

#include "engine/layer.h"

namespace kvl::reference {

// buffer[k] = (buffer[k] * intensity) div 255 for the first 3*W*H bytes.
void applyIntensity(int width, int height, std::uint8_t intensity, std::uint8_t* buffer);

// The image byte a and the layer byte b combined by the mode, then clamped to 0 .. 255:
//   Add a + b, Subtract a - b, Average trunc((a + b) * 0.5),
//   Multiply trunc((a*b as a double) * ((1.0 / 255.0) / 255.0) * 255.0), left to right,
//   Minimum, Maximum, QuadraticMean trunc(sqrt(a^2 + b^2) / sqrt(2.0)), And, Or, Xor,
//   Mix b (at full opacity; see mixByte), Screen 255 - ((255 - a)(255 - b) + 127) div 255,
//   Overlay (2ab + 127) div 255 for a < 128, else 255 - (2(255 - a)(255 - b) + 127) div 255,
//   Difference |a - b|;
// a code without a mode (14 .. 255) gives 0.
std::uint8_t blendByte(BlendMode mode, std::uint8_t a, std::uint8_t b);

// Mix of the image byte a and the layer byte g as drawn, unscaled, at an opacity of intensity:
// (a * (255 - intensity) + g * intensity + 127) div 255.
std::uint8_t mixByte(std::uint8_t intensity, std::uint8_t a, std::uint8_t g);

}  // namespace kvl::reference
