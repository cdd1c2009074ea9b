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
    if (!includeHeader_) n -= 2;
    sizeText_ = formatText("Library size: %d", n);
}

}  // namespace kvl
