#pragma once
// The Text generator: one line of text in one colour on black, anti-aliased.

#include <cstdint>
#include <memory>

#include "engine/generators/line_generator.h"
#include "engine/layer.h"

namespace kvl {

// The typeface a textFont code names (TextFontNames): 1 "Verdana", 2 "Courier", any other value
// "Arial".
const char* textTypeface(std::uint8_t textFont);

// Draws textString (up to its first 0 byte, at most 255 bytes) at (textX, textY) with cell
// height textHeight. The canvas is H pixels wide and W pixels high, so the layer's line u is
// canvas row W-1-u (the text stands upright with line 0 shown lowest) and position v is
// canvas column v; every one of the 3*W*H bytes is written. When no face can be found the
// layer stays black.
void generateText(int width, int height, const TextParams& block, std::uint8_t* out);
// The rasteriser draws the whole canvas at once: preparing draws it, and the lines are copied
// from that drawing.
std::unique_ptr<LineGenerator> prepareText(int width, int height, const TextParams& block);

}  // namespace kvl
