#pragma once
// The point filters: Levels, Invert, Threshold and Colorize. Each pixel's new bytes depend on its
// own bytes alone, so each filter is a table built once from its block (256 bytes, or 256
// colours indexed by brightness for Colorize) and looked up in place, by blocks of lines.

#include <array>
#include <cstdint>

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl {

struct LineRun;

// t[x] = (ob * (den - num) + ow * num + den div 2) div den, num = A * T,
// den = A * T + B * (D - T): the midtone's rational curve (A = midtone, 0 acting as 1,
// B = 256 - A) from the input range D = iw - ib, T = x - ib clamped to 0..D; an input white at
// or below the input black is a step at the input black (D = 1, T = [x > ib]).
std::array<std::uint8_t, 256> levelsTable(const LevelsParams& block);
// S = 0: 255 at or above the level, else 0; S > 0: N = 255 * (2 * (x - L) + S) + S, 0 for
// N <= 0, else min(255, N div 2S).
std::array<std::uint8_t, 256> thresholdTable(const ThresholdParams& block);
// For every brightness Y = (77 r + 150 g + 29 b) >> 8 its colour, red, green, blue: the ramp
// dark -> light, or dark -> middle at P -> light (P clamped to 1..254), mixed with rounding half
// up.
std::array<std::uint8_t, 3 * 256> colorizeTable(const ColorizeParams& block);

// Each applies its filter to every pixel of the image in place; false when the run was stopped
// part way (the image is then unspecified).
bool applyLevels(const LevelsParams& block, ImageBuffer& image, const LineRun& run);
bool applyInvert(ImageBuffer& image, const LineRun& run);
bool applyThreshold(const ThresholdParams& block, ImageBuffer& image, const LineRun& run);
bool applyColorize(const ColorizeParams& block, ImageBuffer& image, const LineRun& run);

}  // namespace kvl
