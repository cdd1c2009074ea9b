#include "engine/contact_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/preview.h"

namespace kvl {

namespace {

constexpr int GlyphWidth = 5;
constexpr int GlyphHeight = 7;

// The digits 0-9, one row of 5 pixels per byte (bit 4 the left pixel), top row first.
constexpr std::uint8_t Digits[10][GlyphHeight] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
};

// Digits are one step of the scale apart.
int textWidth(std::size_t digits, int scale) {
    const int n = static_cast<int>(digits);
    return n * GlyphWidth * scale + (n - 1) * scale;
}

// How far the sheet is from square: 1 for a square, more the longer one side is.
double squareness(long width, long height) {
    return width > height ? static_cast<double>(width) / height
                          : static_cast<double>(height) / width;
}

void fill(std::vector<std::uint8_t>& rows, int sheetWidth, int x, int y, int width, int height,
          const std::uint8_t colour[3]) {
    for (int row = y; row < y + height; ++row) {
        std::uint8_t* p = &rows[(static_cast<std::size_t>(row) * sheetWidth + x) * 3];
        for (int i = 0; i < width; ++i, p += 3) std::memcpy(p, colour, 3);
    }
}

}  // namespace

std::string sheetLabel(int index) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", index);
    return text;
}

int SheetLayout::cellLeft(int index) const { return gap + (index % columns) * (cellWidth + gap); }

int SheetLayout::cellTop(int index) const {
    const int pitch = cellHeight + 2 * digitScale + labelHeight() + gap;
    return gap + (index / columns) * pitch;
}

int SheetLayout::labelLeft(int index) const {
    return cellLeft(index) + (cellWidth - labelWidth(index)) / 2;
}

int SheetLayout::labelTop(int index) const { return cellTop(index) + cellHeight + 2 * digitScale; }

int SheetLayout::labelWidth(int index) const {
    return textWidth(sheetLabel(index).size(), digitScale);
}

SheetLayout contactSheetLayout(const std::vector<std::pair<int, int>>& sizes) {
    SheetLayout l;
    l.count = static_cast<int>(sizes.size());
    if (l.count == 0) return l;
    for (const auto& [width, height] : sizes) {
        l.cellWidth = std::max(l.cellWidth, width);
        l.cellHeight = std::max(l.cellHeight, height);
    }
    l.digitScale = std::clamp(l.cellWidth / 64, 1, 3);
    l.gap = 4 * l.digitScale;
    l.cellWidth = std::max(l.cellWidth, textWidth(sheetLabel(l.count - 1).size(), l.digitScale));
    const long pitchX = l.cellWidth + l.gap;
    const long pitchY = l.cellHeight + 2 * l.digitScale + l.labelHeight() + l.gap;
    double best = 0;
    for (int columns = 1; columns <= l.count; ++columns) {
        const int rows = (l.count + columns - 1) / columns;
        const double s = squareness(l.gap + columns * pitchX, l.gap + rows * pitchY);
        if (columns == 1 || s < best) {
            best = s;
            l.columns = columns;
            l.rows = rows;
        }
    }
    l.width = static_cast<int>(l.gap + l.columns * pitchX);
    l.height = static_cast<int>(l.gap + l.rows * pitchY);
    return l;
}

bool composeContactSheet(const TextureLibrary& library, ContactSheet& sheet) {
    const int count = library.textureCount;
    if (count <= 0) return false;
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < count; ++i)
        sizes.emplace_back(library.at(i).image.width, library.at(i).image.height);

    ContactSheet made;
    const SheetLayout& l = made.layout = contactSheetLayout(sizes);
    made.rows.resize(static_cast<std::size_t>(l.width) * l.height * 3);
    fill(made.rows, l.width, 0, 0, l.width, l.height, SheetBackground);
    for (int i = 0; i < count; ++i) {
        const auto [width, height] = sizes[static_cast<std::size_t>(i)];
        // One picture at a time: the sheet is as large as all the images together.
        const std::vector<std::uint8_t> picture = previewRows(library.at(i).image);
        if (picture.empty()) return false;
        const int left = l.cellLeft(i) + (l.cellWidth - width) / 2;
        const int top = l.cellTop(i) + l.cellHeight - height;
        const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
        for (int y = 0; y < height; ++y) {
            std::memcpy(&made.rows[(static_cast<std::size_t>(top + y) * l.width + left) * 3],
                        &picture[y * rowBytes], rowBytes);
        }

        const std::string label = sheetLabel(i);
        const int s = l.digitScale;
        for (std::size_t d = 0; d < label.size(); ++d) {
            const int x0 = l.labelLeft(i) + static_cast<int>(d) * (GlyphWidth + 1) * s;
            for (int gy = 0; gy < GlyphHeight; ++gy) {
                for (int gx = 0; gx < GlyphWidth; ++gx) {
                    if ((Digits[label[d] - '0'][gy] >> (GlyphWidth - 1 - gx) & 1) == 0) continue;
                    fill(made.rows, l.width, x0 + gx * s, l.labelTop(i) + gy * s, s, s, SheetInk);
                }
            }
        }
    }
    sheet = std::move(made);
    return true;
}

}  // namespace kvl
