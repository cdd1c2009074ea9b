// Writes what the runtime's checks compare against: random libraries of every kind but text
// and, for them and for the given libraries, the engine's image bytes.
//   make_runtime_corpus FOLDER [LIBRARY.kvl ...]
// writes FOLDER/random-00.kvl, random-01.kvl, ... of version 15 (as many as the build names in
// KVL_RANDOM_LIBRARIES, of 250 textures each) and random-v16-00.kvl, ... of version 16 (half as
// many) with their .raw files, and
// FOLDER/NAME.raw for each LIBRARY (NAME its file name without the extension). A .raw file
// holds every texture's image, in library order, as `kvl render --raw` writes it.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/format_version.h"
#include "engine/texture_library.h"
#include "files/library_file.h"
#include "files/whole_file.h"
#include "runtime/tests/random_libraries.h"

namespace {

constexpr int RandomLibraries = KVL_RANDOM_LIBRARIES;
constexpr int TexturesPerLibrary = 250;

bool writeEngineBytes(kvl::TextureLibrary& textures, const std::string& rawPath) {
    textures.regenerateAll();
    std::vector<std::uint8_t> raw;
    for (int i = 0; i < textures.size(); ++i) {
        const std::vector<std::uint8_t>& pixels = textures.at(i).image.pixels;
        raw.insert(raw.end(), pixels.begin(), pixels.end());
    }
    return static_cast<bool>(kvl::replaceFileContents(rawPath, raw));
}

bool writeEngineBytes(const std::vector<std::uint8_t>& library, const std::string& rawPath) {
    kvl::TextureLibrary textures;
    kvl::LibraryFile file("", textures);
    if (file.decode(library) != kvl::StatusOk) return false;
    return writeEngineBytes(textures, rawPath);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_runtime_corpus FOLDER [LIBRARY.kvl ...]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (int i = 0; i < RandomLibraries + RandomLibraries / 2; ++i) {
        const bool extended = i >= RandomLibraries;
        const int version = extended ? kvl::ExtendedFormatVersion : kvl::BaseFormatVersion;
        const auto seed = static_cast<std::uint32_t>(extended ? 3000 + i : 1000 + i);
        char stem[32];
        std::snprintf(stem, sizeof stem, extended ? "random-v16-%02d" : "random-%02d",
                      extended ? i - RandomLibraries : i);
        const std::vector<std::uint8_t> library =
            kvl::randomLibrary(seed, TexturesPerLibrary, -1, version);
        kvl::TextureLibrary textures;
        kvl::randomLibraryTextures(seed, TexturesPerLibrary, -1, version, textures);
        const std::string base = (folder / stem).string();
        if (!kvl::replaceFileContents(base + ".kvl", library) ||
            !writeEngineBytes(textures, base + ".raw")) {
            std::fprintf(stderr, "make_runtime_corpus: cannot write %s\n", base.c_str());
            return 1;
        }
    }
    for (int a = 2; a < argc; ++a) {
        std::vector<std::uint8_t> library;
        const std::filesystem::path input = argv[a];
        const std::string raw = (folder / input.stem()).string() + ".raw";
        if (kvl::readWholeFile(input.string(), library) < 0 || !writeEngineBytes(library, raw)) {
            std::fprintf(stderr, "make_runtime_corpus: cannot make %s\n", raw.c_str());
            return 1;
        }
    }
    return 0;
}
