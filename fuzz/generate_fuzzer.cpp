// Any bytes read as a library entry (no header) of version 15 and of version 16 and, when they
// describe a texture of at most 64 x 64, generated: every generator and filter must cope with
// any parameters, and the fast engine must give the plain engine's bytes; a texture read as 15
// draws what its moved form (version 16) draws.

#include <cstddef>
#include <cstdint>

#include "engine/pipeline.h"
#include "engine/reference/pipeline.h"
#include "files/texture_file.h"
#include "fuzz/fuzz_check.h"

using namespace kvl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::uint8_t version : {BaseFormatVersion, ExtendedFormatVersion}) {
        Texture texture;
        TextureFile reader("", texture);
        reader.hasHeader = 0;
        reader.version = version;
        if (reader.decode({data, size}) != StatusOk) continue;
        if (texture.image.width > 64 || texture.image.height > 64) continue;
        Texture plain = texture;
        generate(texture);
        kvl::fuzz::check(texture.image.pixels.size() == texture.image.byteCount(),
                         "generation makes pixel storage of the texture's size");
        reference::generate(plain);
        kvl::fuzz::check(texture.image.pixels == plain.image.pixels,
                         "the fast engine gives the plain engine's bytes");
        if (texture.baseCodes) {
            Texture moved = plain;
            moveIntoVersion16(moved);
            generate(moved);
            kvl::fuzz::check(moved.image.pixels == plain.image.pixels,
                             "moving into version 16 keeps the picture");
        }
    }
    return 0;
}
