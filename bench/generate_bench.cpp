// One benchmark per layer kind: a texture with a cheap base layer and the measured layer on
// top, generated whole (the measured generator with its intensity and blend, or the filter).
//
//   build/bench/generate_bench --benchmark_filter=CellNoise

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/layer.h"
#include "engine/pipeline.h"
#include "engine/texture.h"

namespace kvl {
namespace {

struct Measured {
    const char* name;
    Layer layer;
};

Layer kind(LayerKind k) {
    Layer layer;
    layer.kind = k;
    return layer;
}

// Parameters a texture artist would pick, so that no generator takes a shortcut case.
std::vector<Measured> measuredLayers() {
    std::vector<Measured> layers;
    auto generator = [&layers](const char* name, Layer layer) {
        layer.blendMode = BlendMode::Multiply;
        layer.intensity = 200;
        layers.push_back({name, layer});
    };

    Layer solid = kind(LayerKind::SolidColor);
    solid.solidColor = {200, 120, 40};
    generator("SolidColor", solid);

    Layer hash = kind(LayerKind::HashNoise);
    hash.hashNoise = {3, 7, 11};
    generator("HashNoise", hash);

    Layer value = kind(LayerKind::ValueNoise);
    value.valueNoise = {5, 4, 3, 1, 2, 3};
    generator("ValueNoise", value);

    Layer cell = kind(LayerKind::CellNoise);
    cell.cellNoise = {0, 16, 32, 64, 1, 2, 3};
    generator("CellNoise", cell);

    Layer plasma = kind(LayerKind::Plasma);
    plasma.plasma.plasmaPhaseA = 10;
    plasma.plasma.plasmaPhaseB = 20;
    plasma.plasma.plasmaPeriods = 3;
    plasma.plasma.plasmaEndRed = 250;
    plasma.plasma.plasmaEndGreen = 180;
    plasma.plasma.plasmaEndBlue = 90;
    generator("Plasma", plasma);

    Layer glow = kind(LayerKind::RadialGlow);
    glow.radialGlow = {200, 100, 50, 0, 1, 128, 1};
    generator("RadialGlow", glow);

    Layer bands = kind(LayerKind::CosineBands);
    bands.cosineBands = {255, 0, 0, 0, 0, 255, 1, 0, 3, 2};
    generator("CosineBands", bands);

    Layer text = kind(LayerKind::Text);
    text.text.textHeight = 60;
    text.text.textX = 10;
    text.text.textY = 40;
    std::strcpy(text.text.textString, "kvl bench");
    text.text.textLength = static_cast<std::uint8_t>(std::strlen(text.text.textString) + 1);
    generator("Text", text);

    Layer xorPattern = kind(LayerKind::XorPattern);
    xorPattern.xorPattern = {10, 20, 30};
    generator("XorPattern", xorPattern);

    const struct {
        const char* name;
        LayerKind kind;
    } filters[] = {
        {"Grayscale", LayerKind::Grayscale},
        {"Polar", LayerKind::Polar},
        {"BlurDiamond", LayerKind::BlurDiamond},
        {"MotionBlur", LayerKind::MotionBlur},
        {"DiagonalEdges", LayerKind::DiagonalEdges},
        {"EdgeDetect", LayerKind::EdgeDetect},
        {"Sharpen", LayerKind::Sharpen},
        {"SharpenWide", LayerKind::SharpenWide},
        {"ReverseSharpen", LayerKind::ReverseSharpen},
        {"Emboss", LayerKind::Emboss},
        {"EmbossWide", LayerKind::EmbossWide},
        {"Blur", LayerKind::Blur},
        {"BlurWide", LayerKind::BlurWide},
        {"Convolution", LayerKind::Convolution},
    };
    for (const auto& f : filters) layers.push_back({f.name, kind(f.kind)});
    return layers;
}

void generateWithLayer(benchmark::State& state, const Layer& measured) {
    const auto side = static_cast<std::uint16_t>(state.range(0));
    Texture texture;
    texture.setSize(side, side);
    Layer& base = texture.appendLayer();
    base.kind = LayerKind::XorPattern;
    base.xorPattern = {0, 64, 128};
    texture.appendLayer() = measured;
    for (auto _ : state) {
        generate(texture);
        benchmark::DoNotOptimize(texture.image.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(texture.image.byteCount()));
}

}  // namespace
}  // namespace kvl

int main(int argc, char** argv) {
    for (const kvl::Measured& m : kvl::measuredLayers()) {
        benchmark::RegisterBenchmark(m.name, kvl::generateWithLayer, m.layer)
            ->Arg(256)
            ->Arg(512)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
