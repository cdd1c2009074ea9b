// Checks the example's pictures against the engine:
//   compare_ppm LIBRARY.kvl ENGINE.raw PICTURE.ppm...
// ENGINE.raw is `kvl render --raw` of the library; each picture must be the next texture's
// image as the editor shows it (its texture's width and height as the library gives them, the
// first stored row at the bottom), and the pictures together must use every byte of ENGINE.raw.
// The sizes come from the library, since the bytes alone cannot tell a 64 x 128 picture from a
// 128 x 64 one.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/texture_library.h"
#include "files/library_file.h"

namespace {

std::vector<unsigned char> readAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: compare_ppm LIBRARY.kvl ENGINE.raw PICTURE.ppm...\n");
        return 2;
    }
    kvl::TextureLibrary library;
    if (kvl::LibraryFile(argv[1], library).load() != kvl::StatusOk) {
        std::fprintf(stderr, "%s: not a library\n", argv[1]);
        return 1;
    }
    if (library.size() != argc - 3) {
        std::fprintf(stderr, "%d pictures for the library's %d textures\n", argc - 3,
                     library.size());
        return 1;
    }
    const std::vector<unsigned char> raw = readAll(argv[2]);
    std::size_t at = 0;
    for (int a = 3; a < argc; ++a) {
        const kvl::ImageBuffer& image = library.at(a - 3).image;
        const std::vector<unsigned char> ppm = readAll(argv[a]);
        int w = 0, h = 0, depth = 0, used = 0;
        const std::string head(ppm.begin(), ppm.begin() + std::min<std::size_t>(ppm.size(), 32));
        // The header ends in one whitespace byte after the maximum value: the pixels follow it,
        // and may begin with bytes that read as whitespace too.
        if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &w, &h, &depth, &used) != 3 ||
            depth != 255 || w <= 0 || h <= 0 || static_cast<std::size_t>(used) >= head.size() ||
            !std::isspace(static_cast<unsigned char>(head[used]))) {
            std::fprintf(stderr, "%s: not a binary PPM picture\n", argv[a]);
            return 1;
        }
        ++used;
        if (w != image.width || h != image.height) {
            std::fprintf(stderr, "%s: %d x %d, where the texture is %d x %d\n", argv[a], w, h,
                         image.width, image.height);
            return 1;
        }
        const std::size_t row = 3u * static_cast<std::size_t>(w);
        const std::size_t bytes = row * static_cast<std::size_t>(h);
        if (ppm.size() != static_cast<std::size_t>(used) + bytes || raw.size() - at < bytes) {
            std::fprintf(stderr, "%s: %d x %d does not fit what the engine made\n", argv[a], w, h);
            return 1;
        }
        for (int r = 0; r < h; ++r) {
            // Picture row r (from the top) is stored row h - 1 - r.
            if (std::memcmp(ppm.data() + used + r * row, raw.data() + at + (h - 1 - r) * row,
                            row) != 0) {
                std::fprintf(stderr, "%s: row %d differs from the engine\n", argv[a], r);
                return 1;
            }
        }
        at += bytes;
    }
    if (at != raw.size()) {
        std::fprintf(stderr, "the pictures hold %zu of the engine's %zu bytes\n", at, raw.size());
        return 1;
    }
    std::printf("%d pictures equal the engine's images\n", argc - 3);
    return 0;
}
