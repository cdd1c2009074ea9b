// Any bytes read as a library entry (no header) and, when they describe a texture of at most
// 64 x 64, generated: every generator and filter must cope with any parameters.

#include <cstddef>
#include <cstdint>

#include "engine/pipeline.h"
#include "files/texture_file.h"
#include "fuzz/fuzz_check.h"

using namespace kvl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Texture texture;
    TextureFile reader("", texture);
    reader.hasHeader = 0;
    if (reader.decode({data, size}) != StatusOk) return 0;
    if (texture.image.width > 64 || texture.image.height > 64) return 0;
    generate(texture);
    kvl::fuzz::check(texture.image.pixels.size() == texture.image.byteCount(),
                     "generation makes pixel storage of the texture's size");
    return 0;
}
