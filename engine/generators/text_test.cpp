#include "engine/generators/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kvl {
namespace {

TextParams block(const std::string& text, int x, int y, int height, int font = 0) {
    TextParams p;
    std::memcpy(p.textString, text.data(), std::min<std::size_t>(text.size(), 255));
    p.textX = static_cast<std::uint8_t>(x);
    p.textY = static_cast<std::uint8_t>(y);
    p.textHeight = static_cast<std::uint8_t>(height);
    p.textFont = static_cast<std::uint8_t>(font);
    return p;
}

// A layer image of W lines of H positions; pixel (u, v) at 3 * (u * H + v).
struct LayerImage {
    LayerImage(int w, int h) : width(w), height(h), bytes(std::size_t{3} * w * h, 0) {}

    bool lit(int u, int v) const {
        const std::uint8_t* p = bytes.data() + 3 * (static_cast<std::size_t>(u) * height + v);
        return p[0] != 0 || p[1] != 0 || p[2] != 0;
    }
    bool allBlack() const {
        return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
    }

    int width;
    int height;
    std::vector<std::uint8_t> bytes;
};

LayerImage generated(int w, int h, const TextParams& p) {
    LayerImage image(w, h);
    generateText(w, h, p, image.bytes.data());
    return image;
}

struct Extent {
    int firstLine = 1 << 30, lastLine = -1, firstPosition = 1 << 30, lastPosition = -1;
    bool empty() const { return lastLine < 0; }
};

Extent litExtent(const LayerImage& image) {
    Extent e;
    for (int u = 0; u < image.width; ++u) {
        for (int v = 0; v < image.height; ++v) {
            if (!image.lit(u, v)) continue;
            e.firstLine = std::min(e.firstLine, u);
            e.lastLine = std::max(e.lastLine, u);
            e.firstPosition = std::min(e.firstPosition, v);
            e.lastPosition = std::max(e.lastPosition, v);
        }
    }
    return e;
}

TEST(TextGenerator, FontCodesNameTheirTypefaces) {
    const struct {
        int font;
        const char* typeface;
    } cases[] = {{0, "Arial"}, {1, "Verdana"}, {2, "Courier"}, {3, "Arial"}, {255, "Arial"}};
    for (const auto& c : cases) EXPECT_STREQ(textTypeface(c.font), c.typeface) << c.font;
}

TEST(TextGenerator, FontCodesOtherThanOneAndTwoAllDrawArial) {
    const LayerImage arial = generated(64, 64, block("Rag", 1, 1, 30, 0));
    ASSERT_FALSE(arial.allBlack());
    EXPECT_EQ(generated(64, 64, block("Rag", 1, 1, 30, 3)).bytes, arial.bytes);
    EXPECT_EQ(generated(64, 64, block("Rag", 1, 1, 30, 255)).bytes, arial.bytes);
    EXPECT_NE(generated(64, 64, block("Rag", 1, 1, 30, 1)).bytes, arial.bytes);
    EXPECT_NE(generated(64, 64, block("Rag", 1, 1, 30, 2)).bytes, arial.bytes);
}

TEST(TextGenerator, BlackWhenThereIsNothingToSee) {
    EXPECT_TRUE(generated(32, 32, TextParams{}).allBlack());  // the default: empty text
    TextParams black = block("Hello", 0, 0, 20);
    black.textRed = black.textGreen = black.textBlue = 0;
    EXPECT_TRUE(generated(32, 32, black).allBlack());
}

TEST(TextGenerator, CapitalAOccupiesTheTopLeftCell) {
    const Extent e = litExtent(generated(256, 256, block("A", 0, 0, 50)));
    ASSERT_FALSE(e.empty());
    EXPECT_GE(e.firstLine, 206);
    EXPECT_LE(e.lastLine, 255);
    EXPECT_GE(e.firstPosition, 0);
    EXPECT_LE(e.lastPosition, 49);
}

TEST(TextGenerator, ClipsAtTheRightEdgeWithoutWrapping) {
    const Extent e = litExtent(generated(256, 256, block("HHHH", 250, 0, 50)));
    ASSERT_FALSE(e.empty());
    EXPECT_GE(e.firstPosition, 250);
    EXPECT_GE(e.firstLine, 206);  // nothing on a second line
}

TEST(TextGenerator, TheLongestTextStaysOnOneLine) {
    const std::string longest(254, 'H');
    const LayerImage image = generated(256, 256, block(longest, 0, 0, 50));
    const Extent e = litExtent(image);
    ASSERT_FALSE(e.empty());
    EXPECT_GE(e.firstLine, 206);
    EXPECT_GE(e.lastPosition, 224);  // reaches the edge
    // Twelve capitals already run past the edge; the other 242 change nothing.
    EXPECT_EQ(generated(256, 256, block(std::string(12, 'H'), 0, 0, 50)).bytes, image.bytes);
}

TEST(TextGenerator, ReadsTheTextOnlyUpToItsTerminator) {
    TextParams p = block("H", 0, 0, 20);
    std::memcpy(p.textString + 2, "WWW", 3);  // after the 0 byte: not drawn
    EXPECT_EQ(generated(64, 64, p).bytes, generated(64, 64, block("H", 0, 0, 20)).bytes);
    // No terminator at all: the first 255 bytes count.
    TextParams full;
    std::memset(full.textString, 'H', sizeof full.textString);
    full.textHeight = 20;
    EXPECT_FALSE(generated(64, 64, full).allBlack());
}

TEST(TextGenerator, NonSquareLayersMapCanvasRowsToLinesBottomFirst) {
    const struct {
        int w, h, x, y, height;
    } cases[] = {
        {32, 128, 2, 3, 20},   // canvas 128 wide, 32 high
        {128, 32, 1, 60, 30},  // canvas 32 wide, 128 high
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const Extent e = litExtent(generated(c.w, c.h, block("AH", c.x, c.y, c.height)));
        ASSERT_FALSE(e.empty());
        // Canvas row r is line W-1-r; the cell covers rows y .. y+height-1.
        EXPECT_GE(e.firstLine, c.w - 1 - (c.y + c.height - 1));
        EXPECT_LE(e.lastLine, c.w - 1 - c.y);
        EXPECT_GE(e.firstPosition, c.x);
        EXPECT_LE(e.lastPosition, c.h - 1);
    }
}

}  // namespace
}  // namespace kvl
