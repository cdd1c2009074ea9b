// Any bytes through the JSON text reader: a failure leaves the library untouched and says
// where, at a line and column inside the text, in printable ASCII; a text that was read
// builds bytes whose text reads back to the same bytes and the same text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/library_file.h"
#include "files/text_form.h"
#include "fuzz/fuzz_check.h"

using namespace kvl;
using kvl::fuzz::check;

namespace {

std::vector<std::uint8_t> libraryBytes(TextureLibrary& library) {
    LibraryFile file("", library);
    check(file.encode() == EncodeStatus::Ok, "a library read encodes");
    return file.buffer();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Texture held = kvl::fuzz::heldTexture();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TextureLibrary library;
    library.append() = held;
    TextShape shape = TextShape::Library;
    TextError error;
    if (!readText(text, library, shape, error)) {
        check(library.size() == 1 && library.size() == 1 &&
                  kvl::fuzz::sameTexture(library.at(0), held),
              "a failed read leaves the library");
        check(error.line >= 1 && error.column >= 1, "an error has a place");
        check(static_cast<std::size_t>(error.line) <= size + 1, "the place is in the text");
        check(!error.message.empty(), "an error says why");
        for (char c : error.field + error.message) {
            check(c >= 0x20 && c < 0x7F, "an error is printable");
        }
        return 0;
    }
    check(library.size() <= 255, "at most 255 textures");
    check(shape == TextShape::Library || library.size() == 1, "a texture text holds one");

    const std::vector<std::uint8_t> bytes = libraryBytes(library);
    const std::string written = libraryText(library);
    TextureLibrary again;
    TextShape againShape = TextShape::Texture;
    check(readText(written, again, againShape, error), "what was written reads");
    check(againShape == TextShape::Library, "a library text reads as a library");
    check(libraryBytes(again) == bytes, "the text builds the same bytes");
    check(libraryText(again) == written, "the text of what was built is the same text");
    return 0;
}
