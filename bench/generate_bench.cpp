// One benchmark per layer kind: a texture with a cheap base layer and the measured layer on
// top, generated whole (the measured generator with its intensity and blend, or the filter), by
// the plain engine and by the fast one on one core (with and without the wide vector units); then
// a 512 x 512 texture of five layers on one core and on every core. The program ends with the
// table of ratios.
//
//   build/release/bench/generate_bench [--benchmark_filter=CellNoise] [benchmark flags]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "engine/layer.h"
#include "engine/layer_fields.h"
#include "engine/line_blocks.h"
#include "engine/pipeline.h"
#include "engine/reference/pipeline.h"
#include "engine/texture.h"
#include "engine/vector_units.h"
#include "testsupport/five_layers.h"
#include "testsupport/vector_units_limit.h"

namespace kvl {
namespace {

struct Measured {
    const char* name;
    Layer layer;
};

// Parameters a texture artist would pick from a new layer, so that no generator takes a shortcut
// case (equal channels, for one, are computed once).
void artistParameters(Layer& layer) {
    switch (layer.kind) {
        case LayerKind::SolidColor:
            layer.solidColor = {200, 120, 40};
            break;
        case LayerKind::HashNoise:
            layer.hashNoise = {3, 7, 11};
            break;
        case LayerKind::ValueNoise:
            layer.valueNoise = {5, 4, 3, 1, 2, 3};
            break;
        case LayerKind::CellNoise:
            layer.cellNoise = {0, 16, 32, 64, 1, 2, 3};
            break;
        case LayerKind::Plasma:
            layer.plasma.plasmaPhaseA = 10;
            layer.plasma.plasmaPhaseB = 20;
            layer.plasma.plasmaPeriods = 3;
            layer.plasma.plasmaEndRed = 250;
            layer.plasma.plasmaEndGreen = 180;
            layer.plasma.plasmaEndBlue = 90;
            break;
        case LayerKind::RadialGlow:
            layer.radialGlow = {200, 100, 50, 0, 1, 128, 1};
            break;
        case LayerKind::CosineBands:
            layer.cosineBands = {255, 0, 0, 0, 0, 255, 1, 0, 3, 2};
            break;
        case LayerKind::Text:
            layer.text.textHeight = 60;
            layer.text.textX = 10;
            layer.text.textY = 40;
            std::strcpy(layer.text.textString, "kvl bench");
            layer.text.textLength =
                static_cast<std::uint8_t>(std::strlen(layer.text.textString) + 1);
            break;
        case LayerKind::XorPattern:
            layer.xorPattern = {10, 20, 30};
            break;
        case LayerKind::Transform:
            layer.transform = {10, 20, 3, 2, 1, 1};  // its starting values change nothing
        case LayerKind::TilingCells:
            layer.tilingCells = {8, 0, 1, 64, 0};
            break;
        default:
            break;  // the other filters keep their starting values
    }
}

// One measured layer of every kind of the list.
std::vector<Measured> measuredLayers() {
    std::vector<Measured> layers;
    for (const LayerKindEntry& entry : LayerKinds) {
        Layer layer = newLayer(entry.kind);
        artistParameters(layer);
        if (!isFilter(entry.kind)) {
            layer.blendMode = BlendMode::Multiply;
            layer.intensity = 200;
        }
        layers.push_back({entry.name, layer});
    }
    return layers;
}

void run(Engine engine, Texture& texture) {
    if (engine == Engine::Plain) {
        reference::generate(texture);
    } else if (engine == Engine::FastNarrow) {
        const WithoutWideVectors narrow;
        generate(texture, LineRun{false, nullptr});
    } else {
        generate(texture, LineRun{engine == Engine::FastEveryCore, nullptr});
    }
}

void generateTexture(benchmark::State& state, Texture texture, Engine engine) {
    for (auto _ : state) {
        run(engine, texture);
        benchmark::DoNotOptimize(texture.image.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(texture.image.byteCount()));
}

Texture withLayer(int side, const Layer& measured) {
    Texture texture;
    texture.setSize(static_cast<std::uint16_t>(side), static_cast<std::uint16_t>(side));
    Layer& base = texture.appendLayer();
    base.kind = LayerKind::XorPattern;
    base.xorPattern = {0, 64, 128};
    texture.appendLayer() = measured;
    return texture;
}

std::string name(const char* what, int side, Engine engine) {
    return std::string(what) + "/" + std::to_string(side) + "/" + engineName(engine);
}

}  // namespace
}  // namespace kvl

int main(int argc, char** argv) {
    using kvl::Engine;
    const std::vector<kvl::Measured> measured = kvl::measuredLayers();
    const int sides[] = {256, 512};
    for (const kvl::Measured& m : measured) {
        for (int side : sides) {
            for (Engine engine : {Engine::Plain, Engine::FastOneCore, Engine::FastNarrow}) {
                benchmark::RegisterBenchmark(kvl::name(m.name, side, engine).c_str(),
                                             kvl::generateTexture, kvl::withLayer(side, m.layer),
                                             engine)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
    }
    for (Engine engine : {Engine::Plain, Engine::FastOneCore, Engine::FastEveryCore}) {
        benchmark::RegisterBenchmark(kvl::name("FiveLayers", 512, engine).c_str(),
                                     kvl::generateTexture, kvl::fiveLayerTexture(), engine)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    kvl::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-16s %5s %10s %10s %8s %10s %8s\n", "layer", "side", "plain ms", "fast ms",
                "ratio", "narrow ms", "ratio");
    auto row = [&reporter](const char* what, int side) {
        const double plain = reporter.milliseconds(kvl::name(what, side, Engine::Plain));
        const double fast = reporter.milliseconds(kvl::name(what, side, Engine::FastOneCore));
        const double narrow = reporter.milliseconds(kvl::name(what, side, Engine::FastNarrow));
        if (plain < 0 && fast < 0) return;
        std::printf("%-16s %5d %10s %10s %8s %10s %8s\n", what, side, kvl::formatMs(plain).c_str(),
                    kvl::formatMs(fast).c_str(), kvl::formatRatio(plain, fast).c_str(),
                    kvl::formatMs(narrow).c_str(), kvl::formatRatio(plain, narrow).c_str());
    };
    for (const kvl::Measured& m : measured) {
        for (int side : sides) row(m.name, side);
    }
    row("FiveLayers", 512);
    const double plain = reporter.milliseconds(kvl::name("FiveLayers", 512, Engine::Plain));
    const double every = reporter.milliseconds(kvl::name("FiveLayers", 512, Engine::FastEveryCore));
    if (every >= 0) {
        std::printf("FiveLayers 512 on every core: %s ms, %s the plain engine on one core\n",
                    kvl::formatMs(every).c_str(), kvl::formatRatio(plain, every).c_str());
    }
    return 0;
}
