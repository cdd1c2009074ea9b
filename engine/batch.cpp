#include "engine/batch.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/filters/kernel_filters.h"
#include "engine/generators/channels.h"
#include "engine/line_blocks.h"
#include "engine/pipeline.h"
#include "engine/wrapping_noise.h"

namespace kvl {

bool generateTextures(std::span<Texture* const> textures, WorkControl* control, int threads) {
    auto one = [control](Texture& texture, bool parallel) {
        if (!generate(texture, LineRun{parallel, control})) return;
        if (control != nullptr) control->finishedOne();
    };
    auto stopped = [control] { return control != nullptr && control->cancelled(); };
    if (threads == 1) {
        // One core: plain loops on the calling thread, no tasks at all.
        for (Texture* texture : textures) {
            if (stopped()) return false;
            one(*texture, false);
        }
        return !stopped();
    }
    // Textures run side by side, and the lines of each texture are split as well, so that a
    // few large textures at the end still keep every core busy. Nested loops run in the arena
    // of the outer one and so keep to its number of threads.
    tbb::task_arena arena(threads > 1 ? threads : tbb::task_arena::automatic);
    arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, textures.size(), 1),
                          [&](const tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t i = range.begin(); i < range.end(); ++i) {
                                  if (stopped()) return;
                                  one(*textures[i], true);
                              }
                          });
    });
    return !stopped();
}

namespace {

// The pixel storage of delivered textures, handed on to the textures that start after them:
// after the first few textures no image takes fresh pages from the system.
class PixelStorage {
  public:
    explicit PixelStorage(std::size_t most) : most_(most) {}

    // Gives the texture's image storage for its size, unless it already has some.
    void lend(Texture& texture) {
        if (texture.image.pixels.capacity() >= texture.image.byteCount()) return;
        std::lock_guard<std::mutex> lock(mutex_);
        auto best = kept_.end();
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->capacity() >= texture.image.byteCount() &&
                (best == kept_.end() || it->capacity() < best->capacity())) {
                best = it;
            }
        }
        if (best == kept_.end()) return;
        texture.image.pixels.swap(*best);
        texture.image.pixels.clear();
        kept_.erase(best);
    }

    // Takes the texture's image back: it then reads as not generated.
    void takeBack(Texture& texture) {
        std::vector<std::uint8_t> pixels;
        pixels.swap(texture.image.pixels);
        std::lock_guard<std::mutex> lock(mutex_);
        if (kept_.size() < most_) {
            kept_.push_back(std::move(pixels));
            return;
        }
        auto smallest = std::min_element(
            kept_.begin(), kept_.end(),
            [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
        if (smallest->capacity() < pixels.capacity()) smallest->swap(pixels);
    }

  private:
    std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> kept_;
    std::size_t most_;
};

}  // namespace

bool generateTexturesInOrder(std::span<Texture* const> textures, const BatchOutput& output,
                             WorkControl* control, int threads) {
    const int count = static_cast<int>(textures.size());
    std::atomic<bool> failed{false};
    const auto stopped = [&] {
        return failed.load(std::memory_order_relaxed) ||
               (control != nullptr && control->cancelled());
    };
    // Textures between their start and their delivery: enough for every thread to have one at
    // work while another waits for an earlier, larger one; few enough to bound the memory. One
    // thread starts no thread pool at all.
    const int concurrency = threads == 1  ? 1
                            : threads > 1 ? threads
                                          : tbb::this_task_arena::max_concurrency();
    const int inFlight = (output.deliverReadsImage ? 2 : 8) * concurrency;
    PixelStorage storage(static_cast<std::size_t>(inFlight) + 1);
    const auto make = [&](int i, bool parallel) {
        Texture& texture = *textures[static_cast<std::size_t>(i)];
        storage.lend(texture);
        if (!generate(texture, LineRun{parallel, control})) return false;
        if (control != nullptr) control->finishedOne();
        const bool finished = !output.finish || output.finish(i);
        if (!output.deliverReadsImage) storage.takeBack(texture);
        if (!finished) failed = true;
        return finished;
    };
    const auto deliver = [&](int i) {
        if (stopped()) return;
        if (output.deliver && !output.deliver(i)) failed = true;
        if (output.deliverReadsImage) storage.takeBack(*textures[static_cast<std::size_t>(i)]);
    };
    if (threads == 1) {
        // One core: plain loops on the calling thread, each texture written before the next.
        for (int i = 0; i < count && !stopped(); ++i) {
            if (make(i, false)) deliver(i);
        }
        return !stopped();
    }
    tbb::task_arena arena(concurrency);
    // Started in library order, generated side by side (each split by lines as well, so that a
    // large texture holding up the ones after it gets every idle core), delivered in order.
    arena.execute([&] {
        int next = 0;
        tbb::parallel_pipeline(
            static_cast<std::size_t>(inFlight),
            tbb::make_filter<void, int>(tbb::filter_mode::serial_in_order,
                                        [&](tbb::flow_control& flow) {
                                            if (next >= count || stopped()) {
                                                flow.stop();
                                                return -1;
                                            }
                                            return next++;
                                        }) &
                tbb::make_filter<int, int>(tbb::filter_mode::parallel,
                                           [&](int i) { return make(i, true) ? i : -1; }) &
                tbb::make_filter<int, void>(tbb::filter_mode::serial_in_order, [&](int i) {
                    if (i >= 0) deliver(i);
                }));
    });
    return !stopped();
}

namespace {

// The cost model of estimateSeconds, in nanoseconds per pixel on one core of the machine it was
// calibrated on (a 15-core AMD EPYC, running the AVX-512 copies of the inner loops;
// vectorUnitsCostFactor scales the costs for narrower units), from bench/estimate_bench, which
// prints these costs measured beside what this model estimates; measured as a render runs, with
// each thread's work buffers and the images' storage reused from texture to texture. Each kind's
// fixed cost is the cost column of the list of kinds (engine/layer.h), so a kind cannot be added
// without one; what depends on the parameters is added here. Every generator cost includes the
// Add blend of its layer image.
namespace cost {
constexpr double kTexture = 1000;  // ns per texture, whatever its size
constexpr double kClear = 0.03;
// The costs here were measured while the shared machine ran at the fast end of its range; its
// speed moves by about a quarter either way with the other work on it, and the estimate aims at
// the middle.
constexpr double kMachineMiddle = 1.15;
// Generators, beyond their kinds' fixed costs
constexpr double kHashChannel = 0.13;
constexpr double kValueChannel = 0.34, kValueOctave = 0.32;
// Tiling cells: more cells mean more cell rows, each with its set-up in every line (a + b sqrt n
// fits the measured growth); Borders keep a second value, Colour and Grey the nearest cell,
// whose colours are looked up per cell row.
constexpr double kTilingCellsPerRootOfCells = 0.34, kTilingCellsBorders = 1.1;
constexpr double kTilingCellsColours = 1.75, kTilingCellsColoursPerCell = 0.042;
// Cell noise per distinct channel: a + b / d; cells shorter than four positions take the
// whole-line path.
constexpr double kCellEuclidean = 1.4, kCellTruncating = 1.8, kCellPerSide = 9.4;
constexpr double kShortCell = 5.5, kShortCellPerSide = 12;
// Cells of four to seven positions fill part of an eight-lane vector only: at d = 4 this much
// more, and less as d nears 8.
constexpr double kPartVectorCell = 2.8;
// A gradient's rings take a square root per pixel, where straight bands divide.
constexpr double kGradientRings = 1.9;
// A line of bricks drawn rather than copied, per pixel, and per brick on it.
constexpr double kBricksDrawnLine = 0.7, kBricksPerBrick = 4.5;
constexpr double kTextLayer = 10000;  // ns per layer for the rasteriser
// A wrapping noise field (Tiling noise's channels, Warp's two moves): per octave, and per lattice
// row mixed on each line (the rows of all octaves over the positions of a line); Tiling noise's
// distinct channels beyond that, and its lattice points hashed when it is prepared, per point
// spread over the pixels
constexpr double kNoiseOctave = 0.11, kNoiseRow = 1.8;
constexpr double kTilingChannel = 0.13, kTilingLatticePoint = 0.2;
// Blends beyond Add, and the intensity step
constexpr double kMultiply = 0.4, kQuadraticMean = 1.45, kIntensity = 0.07;
// Version 16's modes beyond Add, which the kinds' fixed costs include: Difference and Mix at
// full opacity (a copy of the layer) take less than Add; Mix below it mixes instead of scaling.
constexpr double kScreen = 0.14, kOverlay = 0.27, kMixOpacity = 0.12;
constexpr double kDifference = -0.025, kMixOpaque = -0.03;
// A layer whose image is all zero: nothing, one fill, or one table pass over the bytes
constexpr double kZeroFill = 0.02, kZeroTable = 1.3;
// Kernel filters, beyond the copy back that is their kinds' fixed cost
constexpr double kKernelTap = 0.06, kKernelBoxSide = 0.10;
constexpr double kKernelScaledStore = 0.7;
// Transform when each row is two copied runs of a source row
constexpr double kTransformRuns = 0.15;
}  // namespace cost

// Nanoseconds per pixel of one wrapping noise field on a picture of `pixels`, taken as square:
// the cost model knows the size only as a pixel count.
double wrappingNoiseCost(int cellsField, int octavesField, double pixels) {
    const int cells = wrappingNoiseCells(cellsField);
    const int octaves = wrappingNoiseOctaves(octavesField);
    const double rows = cells * ((1 << octaves) - 1);  // m summed over the octaves
    return cost::kNoiseOctave * octaves + cost::kNoiseRow * rows / std::sqrt(pixels);
}

// The fixed cost of a kind of the list.
double kindCost(LayerKind kind) { return layerKindEntry(kind)->cost; }

// Nanoseconds per pixel of a kernel filter of side n with these weights and divisor.
double kernelCost(LayerKind kind, const std::int8_t* weights, int n, int divisor) {
    if (divisor == 0) return cost::kZeroFill;
    int taps = 0;
    bool box = n > 0;
    for (int k = 0; k < n * n; ++k) {
        taps += weights[k] != 0;
        box = box && weights[k] == 1;
    }
    const double store = divisor == 1 ? 0.0 : cost::kKernelScaledStore;
    const double sums = box ? cost::kKernelBoxSide * n : cost::kKernelTap * taps;
    return kindCost(kind) + sums + store;
}

double filterCost(const Layer& layer, double pixels) {
    if (!isNamedKind(layer.kind)) return 0;  // a filter without an effect
    if (layer.kind == LayerKind::Warp) {
        // Amount 0 leaves the picture as it is, without a pass.
        if (layer.warp.warpAmount == 0) return 0;
        return kindCost(layer.kind) +
               2 * wrappingNoiseCost(layer.warp.warpCells, layer.warp.warpOctaves, pixels);
    }
    if (layer.kind == LayerKind::Convolution) {
        const ConvolutionParams& b = layer.convolution;
        return kernelCost(layer.kind, b.convKernel, 3, b.convDivisor);
    }
    if (layer.kind == LayerKind::Transform) {
        // At its starting values (and the values that read as them) it leaves the picture as
        // it is without a pass.
        const TransformParams& b = layer.transform;
        const bool none = b.transformShiftX == 0 && b.transformShiftY == 0 &&
                          b.transformRepeatAcross <= 1 && b.transformRepeatDown <= 1 &&
                          b.transformTurn % 4 == 0 && b.transformMirror % 4 == 0;
        if (none) return 0.0;
        // Columns only shifted (a half turn's reversal undone by the mirror across): each row
        // is two copied runs instead of a pixel-by-pixel gather.
        const int turn = b.transformTurn % 4;
        const bool runs = b.transformRepeatAcross <= 1 && turn % 2 == 0 &&
                          ((b.transformMirror & 1) != 0) == (turn == 2);
        return runs ? cost::kTransformRuns : kindCost(layer.kind);
    }
    if (layer.kind == LayerKind::WrappedKernel) {
        const WrappedKernelParams& b = layer.wrappedKernel;
        const int choice = b.wrapKernel;
        const KernelFilter* kernel = choice >= 1 && choice <= 11
                                         ? builtInKernel(static_cast<LayerKind>(101 + choice))
                                         : nullptr;
        if (kernel != nullptr) {
            return kernelCost(layer.kind, kernel->weights.data(), kernel->side, kernel->divisor);
        }
        return kernelCost(layer.kind, b.wrapWeights, 3, b.wrapDivisor);
    }
    if (const KernelFilter* kernel = builtInKernel(layer.kind)) {
        return kernelCost(layer.kind, kernel->weights.data(), kernel->side, kernel->divisor);
    }
    return kindCost(layer.kind);
}

// The number of channels with a setting no earlier channel has: the generators compute each
// such channel once and copy it to the others.
int distinctChannels(const int (&settings)[3]) {
    int distinct = 0;
    for (int c = 0; c < 3; ++c) distinct += firstWithSetting(settings, c) == c;
    return distinct;
}

double cellChannelCost(int side, bool euclidean) {
    if (side < 4) return cost::kShortCell + cost::kShortCellPerSide / side;
    const double partVector =
        side < 8 && useWidestVectors() ? cost::kPartVectorCell * (8 - side) / 4.0 : 0.0;
    return (euclidean ? cost::kCellEuclidean : cost::kCellTruncating) + cost::kCellPerSide / side +
           partVector;
}

#define KVL_NO_GENERATOR_CASE(...)
#define KVL_FILTER_CASE(kind, ...) \
    case LayerKind::kind:          \
        return fixed;
// A generator of the list.
double generatorCost(const Layer& layer, double width, double height) {
    const double pixels = width * height;
    const double fixed = kindCost(layer.kind);
    switch (layer.kind) {
        // Never here: a filter's cost is filterCost's.
        KVL_LAYER_KINDS(KVL_NO_GENERATOR_CASE, KVL_FILTER_CASE, KVL_FILTER_CASE)
        case LayerKind::HashNoise: {
            const HashNoiseParams& b = layer.hashNoise;
            const int steps[3] = {b.hashStepRed, b.hashStepGreen, b.hashStepBlue};
            return fixed + cost::kHashChannel * distinctChannels(steps);
        }
        case LayerKind::ValueNoise: {
            const ValueNoiseParams& b = layer.valueNoise;
            const int octaves[3] = {std::min<int>(b.noiseOctavesRed, 5),
                                    std::min<int>(b.noiseOctavesGreen, 5),
                                    std::min<int>(b.noiseOctavesBlue, 5)};
            // Channels with the settings of an earlier one are copies; octaves 0 is black.
            const int settings[3] = {octaves[0] << 8 | b.noiseSeedRed,
                                     octaves[1] << 8 | b.noiseSeedGreen,
                                     octaves[2] << 8 | b.noiseSeedBlue};
            double ns = fixed;
            for (int c = 0; c < 3; ++c) {
                if (firstWithSetting(settings, c) == c && octaves[c] > 0) {
                    ns += cost::kValueChannel + cost::kValueOctave * octaves[c];
                }
            }
            return ns;
        }
        case LayerKind::CellNoise: {
            const CellNoiseParams& b = layer.cellNoise;
            const int sides[3] = {b.cellSizeRed, b.cellSizeGreen, b.cellSizeBlue};
            const int settings[3] = {sides[0] << 8 | b.cellSeedRed, sides[1] << 8 | b.cellSeedGreen,
                                     sides[2] << 8 | b.cellSeedBlue};
            const bool euclidean = b.cellMetric != 1 && b.cellMetric != 2;
            // Channels with the settings of an earlier one are copies; cell size 0 is black.
            double ns = fixed;
            for (int c = 0; c < 3; ++c) {
                if (firstWithSetting(settings, c) == c && sides[c] > 0) {
                    ns += cellChannelCost(sides[c], euclidean);
                }
            }
            return ns;
        }
        case LayerKind::Text:
            return fixed + cost::kTextLayer / pixels;
        case LayerKind::TilingNoise: {
            const TilingNoiseParams& b = layer.tilingNoise;
            const int seeds[3] = {b.tilingNoiseSeedRed, b.tilingNoiseSeedGreen,
                                  b.tilingNoiseSeedBlue};
            const int octaves = wrappingNoiseOctaves(b.tilingNoiseOctaves);
            const double cells = wrappingNoiseCells(b.tilingNoiseCells);
            // The lattice points of all octaves: n^2 (1 + 4 + ... + 4^(O-1)).
            const double points = cells * cells * (((1 << (2 * octaves)) - 1) / 3);
            const double channel =
                cost::kTilingChannel +
                wrappingNoiseCost(b.tilingNoiseCells, b.tilingNoiseOctaves, pixels) +
                cost::kTilingLatticePoint * points / pixels;
            return fixed + channel * distinctChannels(seeds);
        }
        case LayerKind::TilingCells: {
            const TilingCellsParams& b = layer.tilingCells;
            const int across = std::clamp<int>(b.tilingCellsAcross, 1, 64);
            const double drawing =
                b.tilingCellsDraw == 1 ? cost::kTilingCellsBorders
                : b.tilingCellsDraw == 2 || b.tilingCellsDraw == 3
                    ? cost::kTilingCellsColours + cost::kTilingCellsColoursPerCell * across
                    : 0.0;
            return fixed + cost::kTilingCellsPerRootOfCells * std::sqrt(double(across)) + drawing;
        }
        case LayerKind::Gradient:
            return fixed + (layer.gradient.gradientShape == 2 ? cost::kGradientRings : 0.0);
        // The same work whatever the parameters. A new generator is a compiler error here
        // until its cost is decided.
        case LayerKind::SolidColor:
        case LayerKind::Plasma:
        case LayerKind::RadialGlow:
        case LayerKind::CosineBands:
        case LayerKind::XorPattern:
        case LayerKind::Bricks: {
            // Only the first line of each row outside its joint is drawn, the others copied;
            // a drawn line costs per pixel, and per brick for its colour.
            const double rows = std::max<int>(layer.bricks.bricksRows, 1);
            const double across = std::max<int>(layer.bricks.bricksAcross, 1);
            return fixed + std::min(1.0, rows / width) *
                               (cost::kBricksDrawnLine + cost::kBricksPerBrick * across / height);
        }
    }
    return fixed;
}
#undef KVL_NO_GENERATOR_CASE
#undef KVL_FILTER_CASE

double blendCost(const Layer& layer) {
    const bool scaled = layer.intensity != 255;
    if (!isNamedBlendMode(layer.blendMode)) return scaled ? cost::kIntensity : 0.0;
    const double intensity = scaled ? cost::kIntensity : 0.0;
    switch (layer.blendMode) {
        case BlendMode::Multiply:
            return intensity + cost::kMultiply;
        case BlendMode::QuadraticMean:
            return intensity + cost::kQuadraticMean;
        case BlendMode::Screen:
            return intensity + cost::kScreen;
        case BlendMode::Overlay:
            return intensity + cost::kOverlay;
        case BlendMode::Mix:
            return scaled ? cost::kMixOpacity : cost::kMixOpaque;
        case BlendMode::Difference:
            return intensity + cost::kDifference;
        // One integer operation per byte, as Add.
        case BlendMode::Add:
        case BlendMode::Subtract:
        case BlendMode::Average:
        case BlendMode::Minimum:
        case BlendMode::Maximum:
        case BlendMode::And:
        case BlendMode::Or:
        case BlendMode::Xor:
            return intensity;
    }
    return intensity;
}

// A layer image of zeros leaves the image as it is, makes it one value, or maps each byte.
double zeroLayerCost(BlendMode mode, std::uint8_t intensity) {
    switch (zeroLayerBlend(mode, intensity)) {
        case ZeroLayerBlend::Unchanged:
            return 0;
        case ZeroLayerBlend::OneValue:
            return cost::kZeroFill;
        case ZeroLayerBlend::PerByte:
            return cost::kZeroTable;
    }
    return cost::kZeroTable;
}

double layerCost(const Layer& layer, double width, double height) {
    if (isFilter(layer.kind)) return filterCost(layer, width * height);
    // A generator kind outside the list of kinds has no operation: its layer image is zero.
    if (layer.intensity == 0 || !isNamedKind(layer.kind)) {
        return zeroLayerCost(layer.blendMode, layer.intensity);
    }
    return generatorCost(layer, width, height) + blendCost(layer);
}

}  // namespace

double vectorUnitsCostFactor(VectorUnits units) {
    // Measured on the benchmark libraries (bench/estimate_bench, "copies: ... times").
    switch (units) {
        case VectorUnits::Widest:
            return 1.0;
        case VectorUnits::Wide:
            return 1.4;
        case VectorUnits::Narrow:
            break;
    }
    return 4.5;
}

double estimateSeconds(std::span<const Texture* const> textures) {
    const double units = vectorUnitsCostFactor(vectorUnits());
    double nanoseconds = 0;
    for (const Texture* texture : textures) {
        const double pixels = static_cast<double>(texture->image.width) * texture->image.height;
        double perPixel = cost::kClear;
        // A marked texture costs what it costs once moved into version 16.
        for (const Layer& layer : texture->layers) {
            const double width = texture->image.width, height = texture->image.height;
            perPixel += texture->baseCodes ? layerCost(layerInVersion16(layer), width, height)
                                           : layerCost(layer, width, height);
        }
        nanoseconds += cost::kTexture + cost::kMachineMiddle * units * perPixel * pixels;
    }
    return nanoseconds * 1e-9;
}

}  // namespace kvl
