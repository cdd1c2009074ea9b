// Regenerating every texture of a library file, as Open Library and "Regenerate All Textures"
// do.
//
//   build/bench/library_bench [--library=PATH] [benchmark flags]
//
// PATH defaults to examples/examples.kvl of the source tree.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/texture_library.h"
#include "files/library_file.h"

namespace kvl {
namespace {

void regenerateLibrary(benchmark::State& state, TextureLibrary* library) {
    std::int64_t bytes = 0;
    for (int i = 0; i < library->textureCount; ++i) {
        bytes += static_cast<std::int64_t>(library->at(i).image.byteCount());
    }
    for (auto _ : state) {
        library->regenerateAll();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
    state.counters["textures"] = library->textureCount;
}

}  // namespace
}  // namespace kvl

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string path = KVL_SOURCE_DIR "/examples/examples.kvl";
    const std::string flag = "--library=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(flag, 0) == 0) {
            path = arg.substr(flag.size());
        } else {
            std::fprintf(stderr, "library_bench: unrecognized argument '%s'\n", argv[i]);
            return 1;
        }
    }

    kvl::TextureLibrary library;
    kvl::LibraryFile file(path, library);
    const kvl::DecodeStatus status = file.load();
    if (status != kvl::StatusOk) {
        // Nothing to measure, which is not a failure of what is being measured.
        std::printf("library_bench: skipped: %s %s\n", path.c_str(),
                    status == kvl::StatusNotOpened ? "does not exist or cannot be opened"
                                                   : "is not a valid library file");
        return 0;
    }
    const std::string name = "RegenerateAll/" + path.substr(path.find_last_of('/') + 1);
    benchmark::RegisterBenchmark(name.c_str(), kvl::regenerateLibrary, &library)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
