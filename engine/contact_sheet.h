#pragma once
// A contact sheet: one picture of every texture of a library in a grid, each over its index,
// for reviews and READMEs.
//
// Layout:
// - every texture is drawn as the preview shows it (the first stored row at the bottom: the
//   sheet is stored as an image is, and its rows are the texture's stored rows as they are),
//   pixel for pixel, never scaled, in a cell as wide as the widest texture and as
//   high as the highest, so that textures of mixed sizes keep their proportions: centred
//   across the cell and standing on its bottom edge, right over the label;
// - under each cell, its index in decimal with at least three digits, as in the name of its
//   picture (texture-007.png shows "007"), centred, in a built-in 5 x 7 digit font drawn at a
//   whole scale (1 for cells narrower than 128 pixels, 2 below 192, else 3) so that it stays
//   crisp and legible beside the picture;
// - a gap of 4 pixels per step of that scale around every cell and its label, and at the
//   edges; the label is 2 pixels per step below its cell;
// - as many columns as make the whole sheet nearest to square (fewer columns on a tie), the
//   textures in library order from left to right, then top to bottom;
// - everything else is SheetBackground, the digits SheetInk.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/texture_library.h"

namespace kvl {

inline constexpr std::uint8_t SheetBackground[3] = {40, 40, 40};
inline constexpr std::uint8_t SheetInk[3] = {230, 230, 230};

// Where everything of a contact sheet lies; x to the right and y downward from the top-left
// corner of the sheet.
struct SheetLayout {
    int count = 0;  // textures
    int columns = 0;
    int rows = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int digitScale = 1;  // each digit is 5 * digitScale wide and 7 * digitScale high
    int gap = 0;
    int width = 0;  // of the whole sheet
    int height = 0;

    int cellLeft(int index) const;
    int cellTop(int index) const;
    // The box the label of a cell is drawn in: its digits fill it.
    int labelLeft(int index) const;
    int labelTop(int index) const;
    int labelWidth(int index) const;
    int labelHeight() const { return 7 * digitScale; }
};

// The text of a cell's label: "000", "001", ... "1000".
std::string sheetLabel(int index);

// The layout for textures of these sizes (width, height), in library order.
SheetLayout contactSheetLayout(const std::vector<std::pair<int, int>>& sizes);

// The sheet itself, an image stored as a texture's is (the first stored row is the bottom
// one), so that previewRows and the PNG encoder show it as they show any texture. At most 255
// textures of at most 512 pixels a side keep it under 9000 pixels a side, well within an
// image's 16-bit sizes.
class ContactSheet {
  public:
    // The sheet for textures of these sizes, in library order: the background and every label
    // drawn, no picture yet. A sheet too large for an image, or of no texture, has no pixels.
    explicit ContactSheet(const std::vector<std::pair<int, int>>& sizes);

    // Draws texture `index` as the preview shows it in its cell. False when the sheet has no
    // pixels, or the image none or not the size given for it. Cells do not overlap: different
    // indices may be drawn at the same time on different threads, so that a texture can be
    // drawn as soon as it is generated and its image given back.
    bool draw(int index, const ImageBuffer& image);

    const SheetLayout& layout() const { return layout_; }
    const ImageBuffer& image() const { return image_; }
    // The image, moved out: the sheet has no pixels after.
    ImageBuffer takeImage() { return std::move(image_); }

  private:
    SheetLayout layout_;
    std::vector<std::pair<int, int>> sizes_;
    ImageBuffer image_;
};

// The sizes (width, height) of the library's textures, as a sheet of
// them is laid out.
std::vector<std::pair<int, int>> textureSizes(const TextureLibrary& library);

// The sheet of the library's textures, which must all be generated.
// False, with `sheet` untouched, when there is no texture or one has no image.
bool composeContactSheet(const TextureLibrary& library, ImageBuffer& sheet);

}  // namespace kvl
