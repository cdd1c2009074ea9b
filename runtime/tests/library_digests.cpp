// Prints the digests of the images kvl's engine makes of a library, as the reference
// libraries' digest files hold them: one line "SHA256  texture-NNN  WxH" per texture, then
// "SHA256  all" for every image in library order (the bytes `kvl render --raw` writes).
//   library_digests LIBRARY.kvl > LIBRARY.sha256

#include <cstdio>
#include <string>
#include <vector>

#include "engine/texture_library.h"
#include "files/library_file.h"
#include "files/whole_file.h"
#include "testsupport/sha256.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: library_digests LIBRARY.kvl\n");
        return 2;
    }
    std::vector<std::uint8_t> bytes;
    kvl::TextureLibrary textures;
    kvl::LibraryFile file("", textures);
    if (kvl::readWholeFile(argv[1], bytes) < 0 || file.decode(bytes) != kvl::StatusOk) {
        std::fprintf(stderr, "library_digests: cannot read %s\n", argv[1]);
        return 1;
    }
    textures.regenerateAll();
    kvl::testing::Sha256 all;
    for (int i = 0; i < textures.size(); ++i) {
        const kvl::Texture& texture = textures.at(i);
        const std::vector<std::uint8_t>& pixels = texture.image.pixels;
        kvl::testing::Sha256 one;
        one.update(pixels.data(), pixels.size());
        all.update(pixels.data(), pixels.size());
        std::printf("%s  texture-%03d  %dx%d\n", one.hex().c_str(), i, texture.image.width,
                    texture.image.height);
    }
    std::printf("%s  all\n", all.hex().c_str());
    return 0;
}
