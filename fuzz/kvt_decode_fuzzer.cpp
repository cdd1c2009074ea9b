// Any bytes through the texture description reader, with the header, and without it as a
// version-15 and as a version-16 library entry: the status is one the reader documents, a
// failure leaves the texture untouched, and a description that was read encodes to the bytes
// it was read from (size codes outside the table normalised to 8, the version the one the
// texture needs: 16 only with a kind or blend mode that only 16 has) and reads back to the same
// texture.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/texture_file.h"
#include "fuzz/fuzz_check.h"

using namespace kvl;
using kvl::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Texture held = kvl::fuzz::heldTexture();
    const struct {
        std::uint8_t hasHeader;
        std::uint8_t version;  // of a description without header
    } passes[] = {{1, 0}, {0, BaseFormatVersion}, {0, ExtendedFormatVersion}};
    for (const auto [hasHeader, version] : passes) {
        Texture texture = held;
        TextureFile reader("", texture);
        reader.hasHeader = hasHeader;
        if (!hasHeader) reader.version = version;
        const DecodeStatus status = reader.decode({data, size});
        check(reader.cursor <= size, "cursor within the data");
        if (hasHeader) {
            check(status == StatusOk || status == StatusBadSignature || status == StatusBadVersion,
                  "documented status");
        } else {
            check(status == StatusOk || status == StatusBadSignature, "documented status");
        }
        if (status != StatusOk) {
            check(kvl::fuzz::sameTexture(texture, held), "failed decode leaves the texture");
            continue;
        }
        check(texture.layerCount() >= 0 && texture.layerCount() <= 255, "at most 255 layers");
        check(texture.image.pixels.capacity() == 0, "decoding makes no pixel storage");
        check(!texture.baseCodes || reader.version == BaseFormatVersion,
              "only a 15 description marks a texture");
        check(layersNeeding16(texture).empty() || reader.version == ExtendedFormatVersion,
              "only a 16 description gives a texture that needs 16");

        // The bytes read, as the writer emits them: header first, size codes in the table.
        std::vector<std::uint8_t> expected;
        if (!hasHeader) expected = {TextureSignature, version};
        expected.insert(expected.end(), data, data + reader.cursor);
        expected[1] = versionNeeded(texture);
        expected[2] = codeForSide(sideForCode(expected[2]));
        expected[3] = codeForSide(sideForCode(expected[3]));

        TextureFile writer("", texture);
        writer.encode();
        check(writer.buffer() == expected, "encode gives back the bytes read");

        Texture again;
        TextureFile rereader("", again);
        check(rereader.decode(writer.buffer()) == StatusOk, "encoded bytes read");
        check(rereader.cursor == writer.buffer().size(), "encoded bytes read whole");
        check(kvl::sameDescription(again, texture), "round trip keeps the texture");
    }
    return 0;
}
