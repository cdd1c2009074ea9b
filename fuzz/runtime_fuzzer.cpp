// Any bytes as a library for the embeddable runtime (built as C), read as the engine reads the
// same library: the runtime must give a documented status, agree with the engine's reader on
// whether the library is valid, on its count and on every size, and regenerate every texture
// of at most 64 x 64 exactly as the engine does (texts aside: without a hook they draw
// nothing). Buffers are exactly as large as the calls may use.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/pipeline.h"
#include "engine/texture_library.h"
#include "files/library_file.h"
#include "fuzz/fuzz_check.h"
#include "runtime/kvl_runtime.h"

using namespace kvl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<unsigned char[]> lib(new unsigned char[size]);
    if (size != 0) std::memcpy(lib.get(), data, size);
    const int count = kvl_count(lib.get(), size);
    fuzz::check(count >= 0 || count == KVL_E_INVALID || count == KVL_E_VERSION,
                "kvl_count gives a count or a documented status");

    // The runtime reads a header where the bytes begin with 'L' and no size code follows; the
    // engine's reader always wants one.
    const bool header = size != 0 && data[0] == 'L' && (size < 2 || data[1] < 5 || data[1] > 9);
    std::vector<std::uint8_t> withHeader;
    if (!header) withHeader = {'L', 15};
    withHeader.insert(withHeader.end(), data, data + size);
    TextureLibrary textures;
    LibraryFile file("", textures);
    const DecodeStatus status = file.decode(withHeader);
    fuzz::check((count >= 0) == (status == StatusOk),
                "the runtime and the engine agree on validity");
    fuzz::check((count == KVL_E_VERSION) == (status == StatusBadVersion),
                "the runtime and the engine agree on the version");
    if (count < 0) return 0;
    fuzz::check(count == textures.size(), "the runtime and the engine agree on the count");

    int width = 0, height = 0;
    fuzz::check(kvl_size(lib.get(), size, count, &width, &height) == KVL_E_INDEX,
                "no texture past the last");
    for (int i = 0; i < count; ++i) {
        const Texture& texture = textures.at(i);
        fuzz::check(kvl_size(lib.get(), size, i, &width, &height) == KVL_OK &&
                        width == texture.image.width && height == texture.image.height,
                    "kvl_size gives the engine's sizes");
        if (width > 64 || height > 64) continue;
        const std::size_t bytes = 3u * static_cast<std::size_t>(width) * height;
        std::unique_ptr<unsigned char[]> rgb(new unsigned char[bytes]);
        std::unique_ptr<unsigned char[]> scratch(new unsigned char[bytes]);
        fuzz::check(kvl_generate(lib.get(), size, i, rgb.get(), scratch.get()) == KVL_OK,
                    "kvl_generate regenerates every valid texture");
        bool text = false;
        for (const Layer& layer : texture.layers) text = text || layer.kind == LayerKind::Text;
        if (text) continue;
        Texture engine = texture;
        generate(engine);
        fuzz::check(std::memcmp(rgb.get(), engine.image.pixels.data(), bytes) == 0,
                    "the runtime gives the engine's bytes");
    }
    return 0;
}
