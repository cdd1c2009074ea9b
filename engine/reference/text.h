#pragma once
// The plain Text generator: the layer's text handed to the text rasteriser (the one drawing
// service both engines have, engine/text/), and the canvas copied into the layer.

#include <cstdint>

#include "engine/layer.h"

namespace kvl::reference {

// The typeface of textFont: 1 "Verdana", 2 "Courier", any other value "Arial".
const char* textTypeface(std::uint8_t textFont);

// Draws textString up to its first zero byte (at most 255 bytes: the field less its terminator)
// at (textX, textY) with cell height textHeight, in the layer's colour on black. The canvas is
// H pixels wide and W pixels high, its bottom row first, so layer line u is canvas row W-1-u
// and position v canvas column v. When no face can be found the layer stays black.
void generateText(int width, int height, const TextParams& block, std::uint8_t* out);

}  // namespace kvl::reference
