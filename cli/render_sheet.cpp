#include "cli/render_sheet.h"

#include <filesystem>

#include "engine/contact_sheet.h"
#include "files/png_file.h"

namespace kvl {

namespace fs = std::filesystem;

bool sheetAllowed(Context& c, const SheetTarget& t) {
    if (!outputAllowed(c, {t.sheet, {t.input}, Guard::Descriptions, t.force, "a contact sheet"})) {
        return false;
    }
    if (t.output.empty()) return true;
    // The real place of a name, through links, whether or not the file exists yet.
    const auto place = [](const std::string& name) {
        std::error_code ec;
        fs::path p = fs::weakly_canonical(fs::absolute(name, ec), ec).lexically_normal();
        return p.has_filename() ? p : p.parent_path();
    };
    bool clash = false;
    if (t.sheet == "-" || t.output == "-") {
        clash = t.sheet == t.output;
    } else if (t.folder) {
        // A name of the pictures' form would be replaced or swept by the render.
        const std::string name = fs::path(t.sheet).filename().string();
        clash = place(t.sheet) == place(t.output) ||
                (place(t.sheet).parent_path() == place(t.output) && name.starts_with("texture-") &&
                 name.ends_with(".png"));
    } else {
        clash = place(t.sheet) == place(t.output);
    }
    if (clash && t.sheet == "-") {
        return failOutput(c,
                          "receives the output of -o already; write the contact sheet to a file"),
               false;
    }
    if (clash) {
        return fail(c, t.sheet,
                    t.folder ? "is the output folder or a picture's name in it; give the contact "
                               "sheet another name"
                             : "is also the output; give the contact sheet another name"),
               false;
    }
    return true;
}

bool makeSheetPng(Context& c, const std::string& input, const TextureLibrary& library,
                  const RenderWatch& watch, Bytes& png) {
    ImageBuffer sheet;
    if (!composeContactSheet(library, sheet)) return failNoSheet(c, input);
    return encodeSheetPng(c, input, sheet, watch, png);
}

bool failNoSheet(Context& c, const std::string& input) {
    return fail(c, input, "holds no texture; a contact sheet needs one at least"), false;
}

bool encodeSheetPng(Context& c, const std::string& input, const ImageBuffer& sheet,
                    const RenderWatch& watch, Bytes& png) {
    if (!encodePreviewPng(sheet, png)) {
        return fail(c, input, "Could not encode the contact sheet as PNG."), false;
    }
    if (pastTimeLimit(watch)) return fail(c, input, stoppedMessage(watch.timeoutSeconds)), false;
    return true;
}

}  // namespace kvl
