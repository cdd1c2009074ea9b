#include "editor/code_view.h"

#include "editor/format_text.h"
#include "files/library_file.h"
#include "files/status.h"
#include "files/texture_file.h"

namespace kvl {

// The array holds b[i0] .. b[len-1]; a line break follows every value whose index, counted
// from the first header byte, is a multiple of 30, so the header's presence shifts nothing.
CodeText buildCodeText(TextureLibrary& library, bool includeHeader) {
    // Only encoded in memory: the name is never opened.
    LibraryFile file("temp.kvt", library);
    CodeText result;
    if (file.encode() == EncodeStatus::TooManyTextures) {
        // A count byte that cannot hold the library would print a wrong array; say why instead.
        result.text = MessageTooManyTexturesToShow;
        return result;
    }
    const std::vector<std::uint8_t>& bytes = file.buffer();
    const std::size_t length = file.cursor;
    if (length < 2 || length > bytes.size()) {
        result.text = "Texture ERROR!";
        return result;
    }
    const std::size_t first = includeHeader ? 0 : 2;
    result.text = formatText("unsigned char TEX_LIB[%d]={", static_cast<int>(length - first));
    result.text.reserve(result.text.size() + 4 * length + 2 * (length / 30 + 1));
    for (std::size_t i = first; i < length; ++i) {
        result.text += std::to_string(bytes[i]);
        result.text += i < length - 1 ? "," : "};";
        if (i % 30 == 0) result.text += "\r\n";
    }
    result.length = static_cast<int>(length);
    return result;
}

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

std::string kvtVersionText() { return formatText("KVT file version: %d", FormatVersion); }

std::string kvlVersionText() { return formatText("KVL file version: %d", FormatVersion); }

}  // namespace kvl
