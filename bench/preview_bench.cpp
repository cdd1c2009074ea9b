// The texture editor's preview of a deep stack: a 512 x 512 texture of 64 layers, one field of
// layer k changed again and again as a slider drag changes it, and what the editor does for
// each change up to the image it shows: the model's change and preview request, the worker's
// generation (through its layer cache, as the worker makes it now, and whole, as it made it
// before), and the model taking the result in. Every core, as the worker runs. The program ends
// with the table of ratios: each edit against the whole generation.
//
//   build/release/bench/preview_bench [benchmark flags]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>

#include "bench/ratio_reporter.h"
#include "editor/editor_host.h"
#include "editor/texture_editor.h"
#include "engine/layer_cache.h"
#include "engine/line_blocks.h"
#include "engine/pipeline.h"
#include "engine/texture.h"
#include "testsupport/five_layers.h"

namespace kvl {
namespace {

constexpr int kLayers = 64;
constexpr int kEdited[] = {0, 32, 63};

// A host that is never asked anything: the benchmark only edits fields and takes previews.
class SilentHost : public EditorHost {
  public:
    bool chooseFilesToOpen(const FileDialogSpec&, std::vector<std::string>&) override {
        return false;
    }
    bool chooseFileToSave(const FileDialogSpec&, std::string&) override { return false; }
    void showMessage(const std::string&, const std::string&, MessageIcon, bool) override {}
    bool askYesNo(const std::string&, const std::string&) override { return false; }
    SaveChoice askSaveChanges(const std::string&, const std::string&) override {
        return SaveChoice::Cancel;
    }
    void showCodeView() override {}
    void showAbout() override {}
    void openTextureEditor(LibraryEditor&, const Texture&, TextureKey) override {}
    void runWork(LongWork, std::function<void(bool)> finished) override { finished(false); }
    void abandonWork() override {}
};

// The five layers of the benchmark texture stacked again and again, each copy with seeds and
// phases of its own, so that no two layers are alike: cells, clouds, a glow, bands, a blur.
Texture deepStack() {
    const Texture five = fiveLayerTexture();
    Texture stack;
    stack.setSize(512, 512);
    for (int i = 0; i < kLayers; ++i) {
        Layer& layer = stack.appendLayer();
        layer = five.layer(i % 5);
        const auto copy = static_cast<std::uint8_t>(i / 5);
        layer.cellNoise.cellSeedRed = static_cast<std::uint8_t>(layer.cellNoise.cellSeedRed + copy);
        layer.valueNoise.noiseSeedGreen =
            static_cast<std::uint8_t>(layer.valueNoise.noiseSeedGreen + copy);
        layer.radialGlow.glowFalloff = static_cast<std::uint8_t>(100 + 10 * copy);
        layer.cosineBands.bandsFrequencyA = static_cast<std::uint8_t>(1 + copy % 4);
    }
    return stack;
}

// One change to the intensity of layer `edited` as a slider drag makes it, drawn: the model's
// change and request, the worker's image, the model's picture of it.
template <typename Generate>
void dragIntensity(benchmark::State& state, int edited, Generate&& generateImage) {
    SilentHost host;
    TextureEditor editor(host, nullptr, deepStack());
    editor.selectLayer(edited);
    int step = 0;
    const auto change = [&] {
        editor.setField("intensity", 150 + (++step % 2));
        std::optional<PreviewRequest> request = editor.takePreviewRequest();
        if (!request) return false;
        if (!generateImage(request->texture)) return false;
        editor.acceptPreview({request->id, request->revision, request->fullStack,
                              std::move(request->texture.image), 0.0});
        return true;
    };
    // The first image of the stack, before the drag starts.
    if (!change()) return state.SkipWithError("no preview was asked for");
    for (auto _ : state) {
        if (!change()) return state.SkipWithError("no preview was asked for");
    }
    benchmark::DoNotOptimize(editor.picture());
}

void editThroughCache(benchmark::State& state, int edited) {
    LayerCache cache;
    dragIntensity(state, edited, [&](Texture& texture) { return cache.generate(texture); });
}

void editWholeGeneration(benchmark::State& state, int edited) {
    dragIntensity(state, edited, [](Texture& texture) { return generate(texture, LineRun{}); });
}

std::string cacheName(int edited) { return "ThroughCache/layer" + std::to_string(edited); }
const char* const kWholeName = "WholeGeneration";

}  // namespace
}  // namespace kvl

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const int k : kvl::kEdited) {
        benchmark::RegisterBenchmark(kvl::cacheName(k).c_str(), kvl::editThroughCache, k)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // The whole generation costs the same whichever layer changed.
    benchmark::RegisterBenchmark(kvl::kWholeName, kvl::editWholeGeneration, kvl::kLayers - 1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    kvl::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double whole = reporter.milliseconds(kvl::kWholeName);
    std::printf("\nA change to layer k of %d, 512 x 512, every core: ms per change drawn\n",
                kvl::kLayers);
    std::printf("%-8s %12s %12s %12s\n", "layer", "cache", "whole", "whole/cache");
    for (const int k : kvl::kEdited) {
        const double cached = reporter.milliseconds(kvl::cacheName(k));
        std::printf("%-8d %12s %12s %12s\n", k, kvl::formatMs(cached).c_str(),
                    kvl::formatMs(whole).c_str(), kvl::formatRatio(whole, cached).c_str());
    }
    benchmark::Shutdown();
    return 0;
}
