#include "editor/code_view.h"

#include "editor/format_text.h"
#include "files/status.h"

namespace kvl {

CodeView::CodeView(TextureLibrary& library) : library_(library) {}

void CodeView::initialize() {
    includeHeader_ = false;
    rebuild();
}

void CodeView::includeHeaderClicked(bool ticked) {
    includeHeader_ = ticked;
    rebuild();
}

// The size line counts the values in the array. A library that could not be encoded has no
// array, and the line says so with the reason, rather than a size of 0 that no library has.
void CodeView::rebuild() {
    const CodeText code = buildCodeText(library_, includeHeader_);
    codeText_ = code.text;
    int n = code.length;
    if (n == 0) {
        sizeText_ = formatText("Library size: no array (%d textures, at most %d fit)",
                               library_.size(), MaxLibraryTextures);
        return;
    }
    if (!code.header) n -= 2;
    sizeText_ = formatText("Library size: %d", n);
    // The box cannot take the header off a 16 library's array: say why it is there.
    if (code.header && !includeHeader_) {
        sizeText_ +=
            " (a version 16 library: the array keeps its two header bytes, which the "
            "runtime needs to read it as 16)";
    }
}

}  // namespace kvl
