#include "engine/contact_sheet.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "engine/preview.h"

namespace kvl {
namespace {

using Rgb = std::array<std::uint8_t, 3>;
constexpr Rgb Red = {255, 0, 0};
constexpr Rgb Background = {SheetBackground[0], SheetBackground[1], SheetBackground[2]};
constexpr Rgb Ink = {SheetInk[0], SheetInk[1], SheetInk[2]};

// Sizes, columns and the whole sheet, worked out by hand from the layout rules.
TEST(ContactSheetLayout, CellsOfTheLargestSizeInAGridNearestToSquare) {
    using Sizes = std::vector<std::pair<int, int>>;
    struct Row {
        Sizes sizes;
        int columns, rows, cellWidth, cellHeight, scale, width, height;
    } rows[] = {
        // gap 4, a row 32 + 2 + 7 + 4 high
        {{{32, 32}}, 1, 1, 32, 32, 1, 40, 49},
        {{{32, 32}, {32, 32}}, 2, 1, 32, 32, 1, 76, 49},
        // 3 x 2 is 208 x 158; 2 x 3 would be 140 x 235
        {Sizes(5, {64, 64}), 3, 2, 64, 64, 1, 208, 158},
        // mixed sizes: cells 128 x 64 at scale 2, gap 8
        {{{32, 64}, {64, 32}, {128, 32}}, 2, 2, 128, 64, 2, 280, 188},
        // scale 3, gap 12: 4 x 3 is 1084 x 897; 3 x 4 would be 816 x 1192
        {Sizes(10, {256, 256}), 4, 3, 256, 256, 3, 1084, 897},
        {Sizes(255, {512, 512}), 16, 16, 512, 512, 3, 8396, 8828},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sizes.size());
        const SheetLayout l = contactSheetLayout(row.sizes);
        EXPECT_EQ(l.columns, row.columns);
        EXPECT_EQ(l.rows, row.rows);
        EXPECT_EQ(l.cellWidth, row.cellWidth);
        EXPECT_EQ(l.cellHeight, row.cellHeight);
        EXPECT_EQ(l.digitScale, row.scale);
        EXPECT_EQ(l.width, row.width);
        EXPECT_EQ(l.height, row.height);
    }
    // The fifth of five 64 x 64: second column, second row, its label centred below.
    const SheetLayout five = contactSheetLayout(Sizes(5, {64, 64}));
    EXPECT_EQ(five.cellLeft(4), 72);
    EXPECT_EQ(five.cellTop(4), 81);
    EXPECT_EQ(five.labelLeft(4), 72 + (64 - 17) / 2);
    EXPECT_EQ(five.labelTop(4), 81 + 64 + 2);
    EXPECT_EQ(sheetLabel(4), "004");
    EXPECT_EQ(sheetLabel(1234), "1234");
}

// A texture whose first stored row is red and the rest `colour`: the preview shows the red
// row at the bottom.
Texture solid(int width, int height, Rgb colour) {
    Texture t;
    t.setSize(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    t.image.pixels.resize(t.image.byteCount());
    for (std::size_t p = 0; p < t.image.pixels.size(); p += 3) {
        const Rgb& c = p < 3 * static_cast<std::size_t>(width) ? Red : colour;
        std::copy(c.begin(), c.end(), t.image.pixels.begin() + static_cast<std::ptrdiff_t>(p));
    }
    return t;
}

// Every pixel of the sheet is where the layout puts it: each texture's own colours centred
// across its cell and standing on its bottom edge, its first stored row at the bottom, the digits
// of its index in the box under it, the background everywhere else; the labels of different indices
// differ.
TEST(ContactSheet, EveryTextureInItsCellOverItsIndex) {
    struct Picture {
        int width, height;
        Rgb colour;
    } pictures[] = {{64, 64, {0, 0, 200}},
                    {32, 64, {0, 200, 0}},
                    {64, 32, {200, 200, 0}},
                    {64, 64, {10, 20, 30}},
                    {64, 64, {255, 255, 255}}};
    TextureLibrary library;
    std::vector<std::pair<int, int>> sizes;
    for (const Picture& p : pictures) {
        library.append() = solid(p.width, p.height, p.colour);
        sizes.emplace_back(p.width, p.height);
    }

    ImageBuffer sheet;
    ASSERT_TRUE(composeContactSheet(library, sheet));
    const SheetLayout l = contactSheetLayout(sizes);
    ASSERT_EQ(l.columns, 3);
    ASSERT_EQ(sheet.width, l.width);
    ASSERT_EQ(sheet.height, l.height);
    const std::vector<std::uint8_t> shown = previewRows(sheet);
    ASSERT_EQ(shown.size(), 3u * l.width * l.height);
    const auto at = [&](int x, int y) {
        const std::uint8_t* p = &shown[(static_cast<std::size_t>(y) * l.width + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    };

    std::vector<std::vector<bool>> labels(std::size(pictures));
    for (int y = 0; y < l.height; ++y) {
        for (int x = 0; x < l.width; ++x) {
            Rgb expected = Background;
            bool label = false;
            for (int i = 0; i < static_cast<int>(std::size(pictures)); ++i) {
                const Picture& p = pictures[i];
                const int left = l.cellLeft(i) + (64 - p.width) / 2;
                const int top = l.cellTop(i) + 64 - p.height;
                if (x >= left && x < left + p.width && y >= top && y < top + p.height) {
                    expected = y == top + p.height - 1 ? Red : p.colour;
                }
                if (x >= l.labelLeft(i) && x < l.labelLeft(i) + l.labelWidth(i) &&
                    y >= l.labelTop(i) && y < l.labelTop(i) + l.labelHeight()) {
                    label = true;
                    labels[static_cast<std::size_t>(i)].push_back(at(x, y) == Ink);
                }
            }
            if (label) {
                ASSERT_TRUE(at(x, y) == Ink || at(x, y) == Background) << x << ", " << y;
            } else {
                ASSERT_EQ(at(x, y), expected) << x << ", " << y;
            }
        }
    }
    // "000" reaches every edge of its box; every label has ink and its own pattern.
    const std::vector<bool>& zero = labels[0];
    const int w = l.labelWidth(0), h = l.labelHeight();
    bool left = false, right = false, top = false, bottom = false;
    for (int y = 0; y < h; ++y) {
        left = left || zero[static_cast<std::size_t>(y * w)];
        right = right || zero[static_cast<std::size_t>(y * w + w - 1)];
    }
    for (int x = 0; x < w; ++x) {
        top = top || zero[static_cast<std::size_t>(x)];
        bottom = bottom || zero[static_cast<std::size_t>((h - 1) * w + x)];
    }
    EXPECT_TRUE(left && right && top && bottom);
    const std::set<std::vector<bool>> distinct(labels.begin(), labels.end());
    EXPECT_EQ(distinct.size(), std::size(pictures));
    for (const std::vector<bool>& marks : labels) {
        EXPECT_NE(std::count(marks.begin(), marks.end(), true), 0);
    }
}

TEST(ContactSheet, RefusesAnEmptyLibraryAndImagesNotGeneratedOrOfAnotherSize) {
    ImageBuffer sheet;
    sheet.pixels = {1, 2, 3};
    TextureLibrary library;
    EXPECT_FALSE(composeContactSheet(library, sheet));
    library.append() = solid(32, 32, Red);
    library.append();  // never generated
    EXPECT_FALSE(composeContactSheet(library, sheet));
    EXPECT_EQ(sheet.pixels, std::vector<std::uint8_t>({1, 2, 3}));

    ContactSheet cells({{32, 32}, {64, 64}});
    EXPECT_TRUE(cells.draw(0, solid(32, 32, Red).image));
    EXPECT_FALSE(cells.draw(1, solid(32, 32, Red).image));
    EXPECT_FALSE(cells.draw(2, solid(32, 32, Red).image));
    EXPECT_TRUE(ContactSheet({}).image().pixels.empty());
}

}  // namespace
}  // namespace kvl
