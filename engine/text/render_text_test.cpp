#include "engine/text/render_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kvl {
namespace {

// A rendered canvas, read back in canvas coordinates (x right, y down from the top).
struct Canvas {
    Canvas(int w, int h) : width(w), height(h), bytes(std::size_t{3} * w * h, 0xAB) {}

    const std::uint8_t* at(int x, int y) const {
        return bytes.data() + 3 * (static_cast<std::size_t>(height - 1 - y) * width + x);
    }
    bool lit(int x, int y) const {
        const std::uint8_t* p = at(x, y);
        return p[0] != 0 || p[1] != 0 || p[2] != 0;
    }
    bool allBlack() const {
        for (std::uint8_t b : bytes) {
            if (b != 0) return false;
        }
        return true;
    }

    int width;
    int height;
    std::vector<std::uint8_t> bytes;
};

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    bool empty() const { return right < 0; }
};

Box litBox(const Canvas& canvas) {
    Box box;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            if (!canvas.lit(x, y)) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

constexpr TextColour kWhite{255, 255, 255};

Canvas draw(const std::string& text, int x, int y, int cellHeight, int w, int h,
            TextColour colour = kWhite) {
    Canvas canvas(w, h);
    EXPECT_TRUE(renderText(x, y, cellHeight, text, "Arial", colour, canvas.bytes.data(), w, h));
    return canvas;
}

TEST(RenderText, DecodesWindows1252BeforeTheGlyphLookup) {
    const FontFace face = resolveFontFace("Arial");
    const struct {
        const char* bytes;
        char32_t codePoint;
    } cases[] = {{"\x80", U'\u20AC'}, {"\xE9", U'\u00E9'}, {"\x8A", U'\u0160'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Canvas fromBytes = draw(c.bytes, 4, 2, 40, 48, 44);
        Canvas fromCodePoint(48, 44);
        ASSERT_TRUE(renderCodePoints(4, 2, 40, std::u32string(1, c.codePoint), face, kWhite,
                                     fromCodePoint.bytes.data(), 48, 44));
        EXPECT_FALSE(fromBytes.allBlack());
        EXPECT_EQ(fromBytes.bytes, fromCodePoint.bytes);
    }
}

TEST(RenderText, LiesInsideTheCellBottomRowFirst) {
    // A tall narrow canvas: a row/column mix-up or a top-down read-back puts the glyph elsewhere.
    const Canvas canvas = draw("A", 3, 7, 30, 40, 64);
    const Box box = litBox(canvas);
    ASSERT_FALSE(box.empty());
    EXPECT_GE(box.top, 7);
    EXPECT_LE(box.bottom, 7 + 29);
    EXPECT_GE(box.left, 3);
    EXPECT_LE(box.right, 3 + 29);
    // "A" stands on the baseline, which lies below the middle of the cell.
    EXPECT_GT(box.bottom, 7 + 15);
    EXPECT_LT(box.top, 7 + 15);
}

TEST(RenderText, HeightZeroTakesTheDefaultCell) {
    const Box box = litBox(draw("H", 0, 10, 0, 40, 40));
    ASSERT_FALSE(box.empty());
    EXPECT_GE(box.top, 10);
    EXPECT_LE(box.bottom, 10 + DefaultCellHeight - 1);
    EXPECT_GT(box.bottom - box.top, DefaultCellHeight / 3);
}

TEST(RenderText, EachChannelIsTheColourWeightedByCoverage) {
    const TextColour colour{200, 100, 0};
    const Canvas canvas = draw("Hg", 2, 2, 60, 80, 64, colour);
    int full = 0;
    int partial = 0;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const std::uint8_t* p = canvas.at(x, y);
            // Some coverage must give all three channels at once.
            bool consistent = false;
            for (int coverage = 0; coverage <= 255 && !consistent; ++coverage) {
                consistent = p[0] == (200 * coverage + 127) / 255 &&
                             p[1] == (100 * coverage + 127) / 255 && p[2] == 0;
            }
            ASSERT_TRUE(consistent) << x << "," << y << ": " << int{p[0]} << " " << int{p[1]};
            if (p[0] == 200) ++full;
            if (p[0] != 0 && p[0] != 200) ++partial;
        }
    }
    EXPECT_GT(full, 50);  // stems of a 50-pixel glyph are fully covered
    EXPECT_GT(partial, 0);
}

TEST(RenderText, ControlCharactersDoNotBreakTheLine) {
    const Box one = litBox(draw("A", 0, 0, 20, 120, 60));
    const Box broken = litBox(draw("A\nA\tA\rA", 0, 0, 20, 120, 60));
    ASSERT_FALSE(broken.empty());
    EXPECT_LE(broken.bottom, 19);
    EXPECT_GT(broken.right, 3 * (one.right + 1));  // four glyphs side by side
}

TEST(RenderText, NothingToDrawGivesBlack) {
    EXPECT_TRUE(draw("", 0, 0, 50, 64, 32).allBlack());
    EXPECT_TRUE(draw("WM", 0, 0, 50, 64, 32, TextColour{0, 0, 0}).allBlack());
    EXPECT_TRUE(draw("WM", 0, 200, 50, 64, 32).allBlack());  // below the canvas
}

TEST(RenderText, AFaceThatCannotBeOpenedLeavesTheCanvasBlack) {
    Canvas canvas(32, 16);
    const FontFace missing{"/nonexistent/kvl-no-such-font.ttf", 0};
    EXPECT_FALSE(renderCodePoints(0, 0, 10, U"AB", missing, kWhite, canvas.bytes.data(), 32, 16));
    EXPECT_TRUE(canvas.allBlack());
    EXPECT_FALSE(
        renderCodePoints(0, 0, 10, U"AB", FontFace{}, kWhite, canvas.bytes.data(), 32, 16));
    EXPECT_TRUE(canvas.allBlack());
}

}  // namespace
}  // namespace kvl
