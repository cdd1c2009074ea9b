#pragma once
// Drawing one line of text onto a black RGB canvas with FreeType, as the Text generator needs
// it. The canvas is canvasWidth x canvasHeight pixels, x to the right and y downward from the
// top-left corner; the output is the canvas bottom row first, each row left to right, 3 bytes
// (red, green, blue) per pixel: exactly 3 * canvasWidth * canvasHeight bytes.
//
// Layout: the layer asks for a cell height, and the text is laid out in cells of that height:
// - the cell height is the face's ascent plus descent as its OS/2 table gives them
//   (usWinAscent + usWinDescent; hhea ascender - descender when there is none), and the face is set
//   to the largest whole pixels-per-em whose cell does not exceed the requested height;
// - (x, y) is the top-left corner of the first character cell: the pen starts at x and the
//   baseline lies at y plus the scaled ascent;
// - one line, kerned where the face has kerning, clipped at the canvas edges, never wrapped;
//   control characters are not interpreted but drawn as whatever glyph the face maps them to;
// - outlines are unhinted and placed at fractional positions, rendered as 8-bit coverage;
//   where glyphs overlap the larger coverage wins, and each channel is the colour weighted by
//   coverage: the exact colour at full coverage, 0 where there is none.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/text/font_lookup.h"
#include "engine/windows1252.h"

namespace kvl {

struct TextColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// The cell height used when a height of 0 (or less) asks for the default.
inline constexpr int DefaultCellHeight = 16;

// Draws text (Windows-1252 bytes, all of them; the caller cuts it at its terminator) in the
// face that fontconfig resolves for the typeface name. Returns false when no face could be
// found or opened; the output is then all black.
bool renderText(int x, int y, int cellHeight, std::string_view text, const std::string& typeface,
                TextColour colour, std::uint8_t* output, int canvasWidth, int canvasHeight);

// The same for text already given as code points, in a given face.
bool renderCodePoints(int x, int y, int cellHeight, std::u32string_view text, const FontFace& face,
                      TextColour colour, std::uint8_t* output, int canvasWidth, int canvasHeight);

}  // namespace kvl
