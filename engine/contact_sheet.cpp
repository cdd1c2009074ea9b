#include "engine/contact_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

// Paints a box of the sheet, given from the top-left corner with y downward.
void fill(ImageBuffer& sheet, int x, int y, int width, int height, const std::uint8_t colour[3]) {
    for (int row = y; row < y + height; ++row) {
        const std::size_t stored = static_cast<std::size_t>(sheet.height - 1 - row);
        std::uint8_t* p = &sheet.pixels[(stored * sheet.width + x) * 3];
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

ContactSheet::ContactSheet(const std::vector<std::pair<int, int>>& sizes)
    : layout_(contactSheetLayout(sizes)), sizes_(sizes) {
    const SheetLayout& l = layout_;
    if (l.count == 0 || l.width > UINT16_MAX || l.height > UINT16_MAX) return;
    image_.width = static_cast<std::uint16_t>(l.width);
    image_.height = static_cast<std::uint16_t>(l.height);
    image_.pixels.resize(image_.byteCount());
    fill(image_, 0, 0, l.width, l.height, SheetBackground);
    const int s = l.digitScale;
    for (int i = 0; i < l.count; ++i) {
        const std::string label = sheetLabel(i);
        for (std::size_t d = 0; d < label.size(); ++d) {
            const int left = l.labelLeft(i) + static_cast<int>(d) * (GlyphWidth + 1) * s;
            for (int gy = 0; gy < GlyphHeight; ++gy) {
                for (int gx = 0; gx < GlyphWidth; ++gx) {
                    if ((Digits[label[d] - '0'][gy] >> (GlyphWidth - 1 - gx) & 1) == 0) continue;
                    fill(image_, left + gx * s, l.labelTop(i) + gy * s, s, s, SheetInk);
                }
            }
        }
    }
}

bool ContactSheet::draw(int index, const ImageBuffer& image) {
    if (image_.pixels.empty() || index < 0 || index >= layout_.count) return false;
    const auto [width, height] = sizes_[static_cast<std::size_t>(index)];
    if (image.width != width || image.height != height || image.bytesPerPixel != 3 ||
        image.pixels.size() < image.byteCount()) {
        return false;
    }
    const SheetLayout& l = layout_;
    // Centred across the cell and standing on its bottom edge; the stored rows run upward
    // from the cell's bottom row as the texture's run upward from its own.
    const int left = l.cellLeft(index) + (l.cellWidth - width) / 2;
    const int bottom = image_.height - (l.cellTop(index) + l.cellHeight);
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    for (int r = 0; r < height; ++r) {
        const std::size_t stored = static_cast<std::size_t>(bottom + r);
        std::memcpy(&image_.pixels[(stored * image_.width + left) * 3], &image.pixels[r * rowBytes],
                    rowBytes);
    }
    return true;
}

std::vector<std::pair<int, int>> textureSizes(const TextureLibrary& library) {
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < library.size(); ++i) {
        sizes.emplace_back(library.at(i).image.width, library.at(i).image.height);
    }
    return sizes;
}

bool composeContactSheet(const TextureLibrary& library, ImageBuffer& sheet) {
    ContactSheet made(textureSizes(library));
    if (made.image().pixels.empty()) return false;
    for (int i = 0; i < library.size(); ++i) {
        if (!made.draw(i, library.at(i).image)) return false;
    }
    sheet = made.takeImage();
    return true;
}

}  // namespace kvl
