#include "editor/code_view.h"

#include "editor/format_text.h"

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

// The size line counts the values in the array; a library that could not be encoded shows 0.
void CodeView::rebuild() {
    const CodeText code = buildCodeText(library_, includeHeader_);
    codeText_ = code.text;
    int n = code.length;
    if (n > 0 && !includeHeader_) n -= 2;
    sizeText_ = formatText("Library size: %d", n);
}

}  // namespace kvl
