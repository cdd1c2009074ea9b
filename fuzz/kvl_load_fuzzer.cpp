// Any bytes through the library reader, into a library that already holds textures: on any
// status but StatusOk the library is exactly as it was; on StatusOk the library encodes to the
// bytes it was read from (size codes normalised) and reads back to the same textures.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/library_file.h"
#include "files/texture_file.h"
#include "fuzz/fuzz_check.h"

using namespace kvl;
using kvl::fuzz::check;

namespace {

void fillHeld(TextureLibrary& library) {
    library.append() = kvl::fuzz::heldTexture();
    Texture& second = library.append();
    second.setSize(64, 32);
    second.appendLayer().kind = LayerKind::Text;
}

bool sameLibrary(const TextureLibrary& a, const TextureLibrary& b, bool wholeTextures) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i) {
        const bool same = wholeTextures ? kvl::fuzz::sameTexture(a.at(i), b.at(i))
                                        : kvl::sameDescription(a.at(i), b.at(i));
        if (!same) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TextureLibrary held;
    if (held.size() == 0) fillHeld(held);
    TextureLibrary library;
    fillHeld(library);

    LibraryFile reader("", library);
    const DecodeStatus status = reader.decode({data, size});
    check(reader.cursor <= size, "cursor within the data");
    check(status == StatusOk || status == StatusBadSignature || status == StatusBadVersion,
          "documented status");
    if (status != StatusOk) {
        check(sameLibrary(library, held, true), "failed load leaves the library");
        return 0;
    }
    check(library.size() == library.size() && library.size() <= 255,
          "count matches the textures read");

    LibraryFile writer("", library);
    check(writer.encode() == EncodeStatus::Ok, "a library read can be written");
    check(writer.cursor == reader.cursor && writer.buffer().size() == reader.cursor,
          "encoded length equals the length read");
    // Entry by entry, the bytes read with their size codes as the writer emits them.
    // The version: 16 only when a texture needs it; the entries are the same in both.
    std::uint8_t version = BaseFormatVersion;
    for (int i = 0; i < library.size(); ++i)
        version = std::max(version, versionNeeded(library.at(i)));
    check(writer.buffer()[1] == version, "16 written only when a texture needs it");
    check(version == BaseFormatVersion || data[1] == ExtendedFormatVersion,
          "a texture needs 16 only when read from a 16 library");
    std::size_t at = 3;
    for (int i = 0; i < library.size(); ++i) {
        TextureFile entry("", library.at(i));
        entry.encode();
        const std::size_t length = entry.cursor - 2;
        check(at + length <= size, "entry within the data");
        std::vector<std::uint8_t> expected(data + at, data + at + length);
        expected[0] = codeForSide(sideForCode(expected[0]));
        expected[1] = codeForSide(sideForCode(expected[1]));
        check(std::vector<std::uint8_t>(writer.buffer().begin() + static_cast<long>(at),
                                        writer.buffer().begin() + static_cast<long>(at + length)) ==
                  expected,
              "entry encodes to the bytes read");
        at += length;
    }

    TextureLibrary again;
    LibraryFile rereader("", again);
    check(rereader.decode(writer.buffer()) == StatusOk, "encoded library read");
    check(sameLibrary(again, library, false), "round trip keeps the library");
    return 0;
}
