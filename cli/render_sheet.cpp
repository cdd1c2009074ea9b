#include "cli/render_sheet.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "cli/output_files.h"
#include "engine/contact_sheet.h"
#include "files/png_file.h"
#include "files/whole_file.h"

namespace kvl {

namespace fs = std::filesystem;

namespace {

// A name of the pictures' form, which the render would replace or sweep.
bool picturesForm(const std::string& name) {
    return name.starts_with("texture-") && name.ends_with(".png");
}

// Whether the sheet's place is a name of the pictures' form in the output folder, or a file
// that such a name in it reaches (another name of a picture, a link to one).
bool inPictureName(const Place& sheet, const Place& folder, const std::string& folderName) {
    if (!sheet.rest.empty()) {
        const std::size_t slash = sheet.rest.rfind('/');
        const std::string last =
            slash == std::string::npos ? sheet.rest : sheet.rest.substr(slash + 1);
        const Place above{sheet.base,
                          slash == std::string::npos ? "" : sheet.rest.substr(0, slash)};
        return above == folder && picturesForm(last);
    }
    if (!folder.rest.empty()) return false;  // no folder yet: the sheet is not in it
    const std::shared_ptr<const Folder> opened = Folder::open(folderName);
    if (opened == nullptr) return false;
    const int listed = dup(opened->descriptor());
    DIR* entries = listed < 0 ? nullptr : fdopendir(listed);
    if (entries == nullptr) {
        if (listed >= 0) close(listed);
        return false;
    }
    bool found = false;
    while (const dirent* entry = readdir(entries)) {
        struct stat info {};
        found = picturesForm(entry->d_name) &&
                fstatat(opened->descriptor(), entry->d_name, &info, 0) == 0 &&
                FileId{info.st_dev, info.st_ino} == sheet.base;
        if (found) break;
    }
    closedir(entries);
    return found;
}

}  // namespace

bool sheetAllowed(Context& c, const SheetTarget& t) {
    if (!outputAllowed(c, {t.sheet, {t.input}, Guard::Descriptions, t.force, "a contact sheet"})) {
        return false;
    }
    if (t.output.empty()) return true;
    bool clash = false;
    if (t.sheet == "-" || t.output == "-") {
        clash = t.sheet == t.output;
    } else {
        // Compared by the files the names reach, through links, not by their spelling.
        const std::optional<Place> sheet = placeOf(t.sheet);
        const std::optional<Place> output = placeOf(t.output);
        clash = sheet && output && *sheet == *output;
        if (sheet && output && t.folder && !clash) clash = inPictureName(*sheet, *output, t.output);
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
