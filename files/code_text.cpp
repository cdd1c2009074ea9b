#include "files/code_text.h"

#include "files/library_file.h"
#include "files/status.h"
#include "files/texture_file.h"

namespace kvl {

// The array holds b[i0] .. b[len-1]; counting the line breaks from the first header byte means
// the header's presence shifts nothing.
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
    // A 16 library keeps its header: without one the runtime reads the array as version 15.
    result.header = includeHeader || bytes[1] != FormatVersion;
    const std::size_t first = result.header ? 0 : 2;
    result.text = "unsigned char TEX_LIB[" + std::to_string(length - first) + "]={";
    result.text.reserve(result.text.size() + 4 * length + 2 * (length / 30 + 1));
    for (std::size_t i = first; i < length; ++i) {
        result.text += std::to_string(bytes[i]);
        result.text += i < length - 1 ? "," : "};";
        if (i % 30 == 0) result.text += "\r\n";
    }
    result.length = static_cast<int>(length);
    return result;
}

}  // namespace kvl
