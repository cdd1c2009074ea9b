// Regenerating every texture of a library, as Open Library and "Regenerate All Textures" do:
// by the plain engine on one core, and by the fast one on one core and on every core. The
// libraries: testdata/public.kvl, testdata/large.kvl, and "synthetic", made here from a fixed
// seed the way large.kvl is stacked (the same kinds in about the same shares, the same sizes,
// three to six layers, parameters an artist would pick) but with other textures; and two more
// stacked the same way, one of 512 x 512 textures only and one of small textures only. The
// program ends with the table of ratios, and of estimateSeconds against the time on one core.
//
//   build/release/bench/library_bench [--library=PATH]... [benchmark flags]
//
// Each --library adds a library file to the three.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "engine/batch.h"
#include "engine/reference/pipeline.h"
#include "engine/texture_library.h"
#include "engine/vector_units.h"
#include "files/library_file.h"
#include "testsupport/random_texture.h"
#include "testsupport/vector_units_limit.h"

namespace kvl {
namespace {

struct Library {
    std::string name;
    std::vector<Texture> textures;
};

std::string benchmarkName(const Library& library, Engine engine) {
    return "RegenerateAll/" + library.name + "/" + engineName(engine);
}

void regenerate(benchmark::State& state, Library* library, Engine engine) {
    std::vector<Texture*> batch;
    std::int64_t bytes = 0;
    for (Texture& texture : library->textures) {
        batch.push_back(&texture);
        bytes += static_cast<std::int64_t>(texture.image.byteCount());
    }
    for (auto _ : state) {
        if (engine == Engine::Plain) {
            for (Texture* texture : batch) reference::generate(*texture);
        } else if (engine == Engine::FastNarrow) {
            const WithoutWideVectors narrow;
            generateTextures(batch, nullptr, 1);
        } else {
            generateTextures(batch, nullptr, engine == Engine::FastOneCore ? 1 : 0);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
    state.counters["textures"] = static_cast<double>(batch.size());
}

bool load(const std::string& path, Library& library) {
    TextureLibrary loaded;
    LibraryFile file(path, loaded);
    if (file.load() != StatusOk) return false;
    library.name = path.substr(path.find_last_of('/') + 1);
    for (int i = 0; i < loaded.size(); ++i) library.textures.push_back(loaded.at(i));
    return true;
}

Layer syntheticLayer(Rng& pick, bool first) {
    // The kinds of large.kvl, with their number of layers there.
    static constexpr LayerKind kKinds[] = {
        LayerKind::ValueNoise,     LayerKind::CellNoise,   LayerKind::RadialGlow,
        LayerKind::Plasma,         LayerKind::SolidColor,  LayerKind::CosineBands,
        LayerKind::HashNoise,      LayerKind::XorPattern,  LayerKind::Blur,
        LayerKind::Emboss,         LayerKind::Grayscale,   LayerKind::MotionBlur,
        LayerKind::BlurDiamond,    LayerKind::Convolution, LayerKind::Sharpen,
        LayerKind::Polar,          LayerKind::EmbossWide,  LayerKind::BlurWide,
        LayerKind::EdgeDetect,     LayerKind::SharpenWide, LayerKind::DiagonalEdges,
        LayerKind::ReverseSharpen, LayerKind::Text};
    static constexpr int kWeights[] = {103, 75, 67, 58, 48, 44, 33, 26, 22, 21, 17, 16,
                                       16,  15, 14, 14, 14, 12, 11, 10, 10, 3,  3};
    static_assert(std::size(kKinds) == std::size(kWeights));
    // The bottom layer is always a generator, as an artist starts from a picture.
    LayerKind kind;
    do {
        kind = kKinds[pick.weighted(kWeights)];
    } while (first && isFilter(kind));
    Layer layer = newLayer(kind);
    if (isFilter(layer.kind)) {
        if (layer.kind == LayerKind::Convolution) {
            for (std::int8_t& w : layer.convolution.convKernel) {
                w = static_cast<std::int8_t>(pick.between(-2, 3));
            }
            layer.convolution.convDivisor = static_cast<std::uint8_t>(pick.between(4, 16));
        }
        return layer;
    }
    static constexpr int kBlendWeights[] = {30, 8, 10, 14, 6, 12, 10, 3, 3, 4};
    layer.blendMode = first ? BlendMode::Add : static_cast<BlendMode>(pick.weighted(kBlendWeights));
    layer.intensity =
        first || pick.below(2) == 0 ? 255 : static_cast<std::uint8_t>(pick.between(60, 254));
    const bool grey = pick.below(4) != 0;
    auto colour = [&pick](std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
        r = pick.byte(), g = pick.byte(), b = pick.byte();
    };
    switch (layer.kind) {
        case LayerKind::SolidColor:
            colour(layer.solidColor.solidRed, layer.solidColor.solidGreen,
                   layer.solidColor.solidBlue);
            break;
        case LayerKind::HashNoise: {
            HashNoiseParams& h = layer.hashNoise;
            h.hashStepRed = pick.below(3) == 0 ? 0 : pick.byte();
            h.hashStepGreen = grey ? h.hashStepRed : pick.byte();
            h.hashStepBlue = grey ? h.hashStepRed : pick.byte();
            break;
        }
        case LayerKind::ValueNoise: {
            ValueNoiseParams& v = layer.valueNoise;
            v.noiseOctavesRed = static_cast<std::uint8_t>(pick.between(2, 5));
            v.noiseSeedRed = pick.byte();
            v.noiseOctavesGreen =
                grey ? v.noiseOctavesRed : static_cast<std::uint8_t>(pick.between(2, 5));
            v.noiseOctavesBlue =
                grey ? v.noiseOctavesRed : static_cast<std::uint8_t>(pick.between(2, 5));
            v.noiseSeedGreen = grey ? v.noiseSeedRed : pick.byte();
            v.noiseSeedBlue = grey ? v.noiseSeedRed : pick.byte();
            break;
        }
        case LayerKind::CellNoise: {
            static constexpr std::uint8_t kSizes[] = {8, 12, 16, 24, 32, 48, 64};
            static constexpr int kMetricWeights[] = {7, 2, 1};
            CellNoiseParams& c = layer.cellNoise;
            c.cellMetric = static_cast<std::uint8_t>(pick.weighted(kMetricWeights));
            c.cellSizeRed = kSizes[pick.below(std::size(kSizes))];
            c.cellSeedRed = pick.byte();
            c.cellSizeGreen = grey ? c.cellSizeRed : kSizes[pick.below(std::size(kSizes))];
            c.cellSizeBlue = grey ? c.cellSizeRed : kSizes[pick.below(std::size(kSizes))];
            c.cellSeedGreen = grey ? c.cellSeedRed : pick.byte();
            c.cellSeedBlue = grey ? c.cellSeedRed : pick.byte();
            break;
        }
        case LayerKind::Plasma: {
            PlasmaParams& p = layer.plasma;
            p.plasmaPhaseA = pick.byte();
            p.plasmaPhaseB = pick.byte();
            p.plasmaSineA = static_cast<std::uint16_t>(pick.between(1, 60));
            p.plasmaSineB = static_cast<std::uint16_t>(pick.between(1, 60));
            p.plasmaCosineA = static_cast<std::uint16_t>(pick.between(1, 60));
            p.plasmaCosineB = static_cast<std::uint16_t>(pick.between(1, 60));
            p.plasmaOffset = pick.byte();
            p.plasmaPeriods = static_cast<std::uint8_t>(pick.between(1, 4));
            colour(p.plasmaStartRed, p.plasmaStartGreen, p.plasmaStartBlue);
            colour(p.plasmaEndRed, p.plasmaEndGreen, p.plasmaEndBlue);
            break;
        }
        case LayerKind::RadialGlow: {
            RadialGlowParams& g = layer.radialGlow;
            colour(g.glowRed, g.glowGreen, g.glowBlue);
            g.glowInvert = pick.below(5) == 0 ? 1 : 0;
            g.glowReciprocal = pick.below(3) == 0 ? 1 : 0;
            g.glowFalloff = static_cast<std::uint8_t>(pick.between(40, 200));
            g.glowNumerator = static_cast<std::uint8_t>(pick.between(1, 5));
            break;
        }
        case LayerKind::CosineBands: {
            CosineBandsParams& b = layer.cosineBands;
            colour(b.bandsRedA, b.bandsGreenA, b.bandsBlueA);
            colour(b.bandsRedB, b.bandsGreenB, b.bandsBlueB);
            b.bandsAlongA = static_cast<std::uint8_t>(pick.below(2));
            b.bandsAlongB = static_cast<std::uint8_t>(pick.below(2));
            b.bandsFrequencyA = static_cast<std::uint8_t>(pick.between(1, 8));
            b.bandsFrequencyB = static_cast<std::uint8_t>(pick.between(1, 8));
            break;
        }
        case LayerKind::Text: {
            static const char* const kWords[] = {"kvl", "Stone", "GATE 7", "rust"};
            TextParams& t = layer.text;
            colour(t.textRed, t.textGreen, t.textBlue);
            t.textX = static_cast<std::uint8_t>(pick.between(0, 60));
            t.textY = static_cast<std::uint8_t>(pick.between(0, 60));
            t.textFont = static_cast<std::uint8_t>(pick.below(3));
            t.textHeight = static_cast<std::uint8_t>(pick.between(20, 80));
            std::strcpy(t.textString, kWords[pick.below(std::size(kWords))]);
            t.textLength = static_cast<std::uint8_t>(std::strlen(t.textString) + 1);
            break;
        }
        case LayerKind::XorPattern:
            colour(layer.xorPattern.xorRed, layer.xorPattern.xorGreen, layer.xorPattern.xorBlue);
            break;
        default:
            break;
    }
    return layer;
}

// A library stacked the way large.kvl is. The sizes: those of large.kvl with their counts there
// (the default), or all 512 x 512, or the small ones only.
enum class Sizes { LikeLarge, Largest, Small };

Library syntheticLibrary(const char* name, Sizes sizes, int count, std::uint32_t seed) {
    static constexpr std::uint16_t kSizes[][2] = {{256, 256}, {128, 128}, {512, 512}, {256, 128},
                                                  {128, 256}, {256, 512}, {512, 256}, {64, 64},
                                                  {32, 32},   {64, 32}};
    static constexpr int kLikeLarge[] = {89, 19, 10, 4, 2, 2, 1, 1, 0, 0};
    static constexpr int kLargest[] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    static constexpr int kSmall[] = {0, 4, 0, 0, 0, 0, 0, 4, 4, 2};
    Rng pick(seed);
    Library library{name, {}};
    for (int i = 0; i < count; ++i) {
        Texture texture;
        const auto& size = kSizes[sizes == Sizes::LikeLarge ? pick.weighted(kLikeLarge)
                                  : sizes == Sizes::Largest ? pick.weighted(kLargest)
                                                            : pick.weighted(kSmall)];
        texture.setSize(size[0], size[1]);
        const int layers = pick.between(3, 6);
        for (int j = 0; j < layers; ++j) texture.appendLayer() = syntheticLayer(pick, j == 0);
        library.textures.push_back(texture);
    }
    return library;
}

}  // namespace
}  // namespace kvl

int main(int argc, char** argv) {
    using kvl::Engine;
    benchmark::Initialize(&argc, argv);
    std::vector<std::string> paths = {KVL_SOURCE_DIR "/testdata/public.kvl",
                                      KVL_SOURCE_DIR "/testdata/large.kvl"};
    const std::string flag = "--library=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(flag, 0) == 0) {
            paths.push_back(arg.substr(flag.size()));
        } else {
            std::fprintf(stderr, "library_bench: unrecognized argument '%s'\n", argv[i]);
            return 1;
        }
    }
    std::vector<kvl::Library> libraries;
    for (const std::string& path : paths) {
        kvl::Library library;
        if (kvl::load(path, library)) {
            libraries.push_back(std::move(library));
        } else {
            // Nothing to measure, which is not a failure of what is being measured.
            std::printf("library_bench: skipped %s: no readable library there\n", path.c_str());
        }
    }
    libraries.push_back(kvl::syntheticLibrary("synthetic", kvl::Sizes::LikeLarge, 128, 20240611));
    libraries.push_back(kvl::syntheticLibrary("synth-512", kvl::Sizes::Largest, 24, 7));
    libraries.push_back(kvl::syntheticLibrary("synth-small", kvl::Sizes::Small, 256, 99));

    const Engine engines[] = {Engine::Plain, Engine::FastOneCore, Engine::FastNarrow,
                              Engine::FastEveryCore};
    for (kvl::Library& library : libraries) {
        for (Engine engine : engines) {
            benchmark::RegisterBenchmark(kvl::benchmarkName(library, engine).c_str(),
                                         kvl::regenerate, &library, engine)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    kvl::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-12s %8s %10s %10s %10s %10s %10s %10s %12s %9s\n", "library", "textures",
                "plain ms", "fast ms", "every ms", "fast/1", "every/1", "narrow/1", "estimate ms",
                "est/fast");
    for (const kvl::Library& library : libraries) {
        const double plain = reporter.milliseconds(kvl::benchmarkName(library, Engine::Plain));
        const double one = reporter.milliseconds(kvl::benchmarkName(library, Engine::FastOneCore));
        const double every =
            reporter.milliseconds(kvl::benchmarkName(library, Engine::FastEveryCore));
        std::vector<const kvl::Texture*> batch;
        for (const kvl::Texture& texture : library.textures) batch.push_back(&texture);
        const double estimate = kvl::estimateSeconds(batch) * 1e3;
        const double narrow =
            reporter.milliseconds(kvl::benchmarkName(library, Engine::FastNarrow));
        std::printf("%-12s %8zu %10s %10s %10s %10s %10s %10s %12s %9s\n", library.name.c_str(),
                    library.textures.size(), kvl::formatMs(plain).c_str(),
                    kvl::formatMs(one).c_str(), kvl::formatMs(every).c_str(),
                    kvl::formatRatio(plain, one).c_str(), kvl::formatRatio(plain, every).c_str(),
                    kvl::formatRatio(plain, narrow).c_str(), kvl::formatMs(estimate).c_str(),
                    kvl::formatRatio(estimate, one).c_str());
    }
    std::printf(
        "fast/1: the plain engine's time over the fast engine's on one core; every/1: "
        "over the fast engine's on every core\n");
    return 0;
}
