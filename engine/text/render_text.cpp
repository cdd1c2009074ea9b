#include "engine/text/render_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <memory>
#include <vector>

namespace kvl {

namespace {

// Far beyond any canvas (at most 512 pixels a side); keeps a face with absurd metrics from
// asking for glyph bitmaps of gigabytes.
constexpr long kMaxPixelsPerEm = 2048;

struct LibraryCloser {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryHandle = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;
using FaceHandle = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// The face's cell (ascent plus descent) and ascent in font units, from the OS/2 table's usWin
// metrics (hhea when there is none).
bool cellMetrics(FT_Face face, long& cellUnits, long& ascentUnits) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF) {
        cellUnits = long{os2->usWinAscent} + long{os2->usWinDescent};
        ascentUnits = os2->usWinAscent;
        if (cellUnits > 0) return true;
    }
    cellUnits = long{face->ascender} - long{face->descender};
    ascentUnits = face->ascender;
    return cellUnits > 0;
}

// A coverage map of the canvas, top row first.
class Coverage {
  public:
    Coverage(int width, int height)
        : width_(width),
          height_(height),
          values_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {}

    // Lays an 8-bit glyph bitmap with its top-left pixel at (left, top); overlapping glyphs
    // keep the larger coverage, so no pixel ever goes beyond full.
    void add(const FT_Bitmap& bitmap, long left, long top) {
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) return;
        const long rows = bitmap.rows;
        const long columns = bitmap.width;
        const long pitch = bitmap.pitch;
        for (long r = 0; r < rows; ++r) {
            const long y = top + r;
            if (y < 0 || y >= height_) continue;
            // A negative pitch means the rows are stored bottom first.
            const unsigned char* line =
                bitmap.buffer + (pitch >= 0 ? r * pitch : (rows - 1 - r) * -pitch);
            for (long c = 0; c < columns; ++c) {
                const long x = left + c;
                if (x < 0 || x >= width_) continue;
                std::uint8_t& value = values_[static_cast<std::size_t>(y * width_ + x)];
                value = std::max(value, static_cast<std::uint8_t>(line[c]));
            }
        }
    }

    // Writes the canvas bottom row first, each channel colour * coverage / 255, rounded.
    void write(TextColour colour, std::uint8_t* output) const {
        auto weigh = [](std::uint8_t c, std::uint8_t coverage) {
            return static_cast<std::uint8_t>((c * coverage + 127) / 255);
        };
        std::uint8_t* out = output;
        for (long row = height_ - 1; row >= 0; --row) {
            const std::uint8_t* line = values_.data() + row * width_;
            for (long x = 0; x < width_; ++x) {
                *out++ = weigh(colour.red, line[x]);
                *out++ = weigh(colour.green, line[x]);
                *out++ = weigh(colour.blue, line[x]);
            }
        }
    }

  private:
    long width_;
    long height_;
    std::vector<std::uint8_t> values_;
};

// Draws the glyphs into coverage; false when the face cannot be opened or sized.
bool drawGlyphs(int x, int y, int cellHeight, std::u32string_view text, const FontFace& font,
                Coverage& coverage, int canvasWidth) {
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) return false;
    LibraryHandle library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), font.file.c_str(), font.index, &rawFace) != 0) return false;
    FaceHandle face(rawFace);
    if (!FT_IS_SCALABLE(face.get()) || face->units_per_EM == 0) return false;

    long cellUnits = 0;
    long ascentUnits = 0;
    if (!cellMetrics(face.get(), cellUnits, ascentUnits)) return false;
    const long unitsPerEm = face->units_per_EM;
    // The largest whole size whose cell fits the height asked: a text never outgrows its cell.
    const long pixelsPerEm =
        std::clamp(static_cast<long>(cellHeight) * unitsPerEm / cellUnits, 1L, kMaxPixelsPerEm);
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixelsPerEm)) != 0) return false;

    // Positions in 26.6 fixed point (1/64 pixel), y downward on the canvas.
    const FT_Pos ascent = (ascentUnits * pixelsPerEm * 64 + unitsPerEm / 2) / unitsPerEm;
    const FT_Pos baseline = static_cast<FT_Pos>(y) * 64 + ascent;
    const FT_Pos baselineRow = baseline >> 6;
    const FT_Pos baselineFraction = baseline & 63;
    FT_Pos pen = static_cast<FT_Pos>(x) * 64;

    const bool kerning = FT_HAS_KERNING(face.get());
    bool hasPrevious = false;
    FT_UInt previous = 0;
    for (char32_t codePoint : text) {
        const FT_UInt glyph = FT_Get_Char_Index(face.get(), codePoint);
        if (kerning && hasPrevious) {
            FT_Vector delta{0, 0};
            if (FT_Get_Kerning(face.get(), previous, glyph, FT_KERNING_UNFITTED, &delta) == 0) {
                pen += delta.x;
            }
        }
        hasPrevious = false;
        if (FT_Load_Glyph(face.get(), glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
            continue;
        }
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Rendering happens at a whole-pixel origin; shift the outline by the fractions.
            FT_Outline_Translate(&slot->outline, pen & 63, -baselineFraction);
            FT_BBox box;
            FT_Outline_Get_CBox(&slot->outline, &box);
            const bool onCanvas = (pen >> 6) + (box.xMin >> 6) < canvasWidth;
            if (onCanvas && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
                coverage.add(slot->bitmap, (pen >> 6) + slot->bitmap_left,
                             baselineRow - slot->bitmap_top);
            }
        }
        pen += (slot->linearHoriAdvance + 512) >> 10;  // 16.16 -> 26.6
        previous = glyph;
        hasPrevious = true;
    }
    return true;
}

}  // namespace

bool renderCodePoints(int x, int y, int cellHeight, std::u32string_view text, const FontFace& face,
                      TextColour colour, std::uint8_t* output, int canvasWidth, int canvasHeight) {
    if (canvasWidth <= 0 || canvasHeight <= 0) return true;
    Coverage coverage(canvasWidth, canvasHeight);
    bool drawn = true;
    if (!text.empty()) {
        const int height = cellHeight > 0 ? cellHeight : DefaultCellHeight;
        drawn = !face.file.empty() && drawGlyphs(x, y, height, text, face, coverage, canvasWidth);
        if (!drawn) coverage = Coverage(canvasWidth, canvasHeight);
    }
    coverage.write(colour, output);
    return drawn;
}

bool renderText(int x, int y, int cellHeight, std::string_view text, const std::string& typeface,
                TextColour colour, std::uint8_t* output, int canvasWidth, int canvasHeight) {
    std::u32string codePoints;
    codePoints.reserve(text.size());
    for (char c : text) {
        codePoints.push_back(codePointFromWindows1252(static_cast<std::uint8_t>(c)));
    }
    // An empty text draws nothing, so it needs no face.
    const FontFace face = codePoints.empty() ? FontFace{} : resolveFontFace(typeface);
    return renderCodePoints(x, y, cellHeight, codePoints, face, colour, output, canvasWidth,
                            canvasHeight);
}

}  // namespace kvl
