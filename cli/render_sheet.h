#pragma once
// kvl render --sheet: where the contact sheet may go, and its PNG made from the generated
// images.

#include <string>

#include "cli/command.h"
#include "cli/render_watch.h"

namespace kvl {

// The render's outputs as the sheet's checks see them.
struct SheetTarget {
    std::string sheet;    // "-" for standard output
    std::string input;    // the render's input
    std::string output;   // -o: "" when the sheet is the only output
    bool folder = false;  // whether -o is a folder of pictures
    bool force = false;
};

// Checks the sheet before any work, as any output (binary to a terminal, an input, a
// description without --force) and against the render's other output: not the same file,
// not both standard output, not the folder nor a picture's name in it. False, with the error
// said, when it must not be written.
bool sheetAllowed(Context& c, const SheetTarget& target);

// The sheet of the generated library as PNG bytes, made while the images are still held.
// False, with the error said, when there is no texture, encoding failed or the time limit
// has passed.
bool makeSheetPng(Context& c, const std::string& input, const TextureLibrary& library,
                  const RenderWatch& watch, Bytes& png);

// The PNG bytes of a sheet drawn cell by cell while the render ran (engine/contact_sheet.h),
// encoded under the watch: the progress line goes on (with the counts `control` holds of
// `total` textures), and the time limit stops the encoding between rows. False, with the
// error said, when encoding failed or the time limit has passed.
bool encodeSheetPng(Context& c, const std::string& input, const ImageBuffer& sheet,
                    const RenderWatch& watch, WorkControl& control, int total, Bytes& png);

// The error of a sheet that cannot be made: the library holds no texture.
bool failNoSheet(Context& c, const std::string& input);

}  // namespace kvl
