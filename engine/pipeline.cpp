#include "engine/pipeline.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>
#include <vector>

#include "engine/filters/filter.h"
#include "engine/generators/bricks.h"
#include "engine/generators/cell_noise.h"
#include "engine/generators/cosine_bands.h"
#include "engine/generators/plasma.h"
#include "engine/generators/radial_glow.h"
#include "engine/generators/simple.h"
#include "engine/generators/text.h"
#include "engine/generators/tiling_cells.h"
#include "engine/generators/tiling_noise.h"
#include "engine/generators/value_noise.h"
#include "engine/line_blocks.h"
#include "engine/scratch_memory.h"
#include "engine/vector_units.h"

#if KVL_HAS_WIDE_VECTORS
#include <immintrin.h>
#endif

namespace kvl {

namespace {

using PrepareFn = std::unique_ptr<LineGenerator> (*)(int width, int height, const Layer& layer);

// Prepares a generator on the layer's own parameter block.
template <auto Prepare, auto Block>
std::unique_ptr<LineGenerator> prepareOnBlock(int width, int height, const Layer& layer) {
    return Prepare(width, height, layer.*Block);
}

struct GeneratorEntry {
    LayerKind kind;
    PrepareFn prepare;
};

// Indexed by kind code: entry i is the generator of code i, the list's fast engine entry.
#define KVL_GENERATOR_ENTRY(kind, code, block, prepare, ...) \
    {LayerKind::kind, prepareOnBlock<prepare, &Layer::block>},
#define KVL_NO_GENERATOR(...)
constexpr GeneratorEntry kGenerators[] = {
    KVL_LAYER_KINDS(KVL_GENERATOR_ENTRY, KVL_NO_GENERATOR, KVL_NO_GENERATOR)};
#undef KVL_GENERATOR_ENTRY
#undef KVL_NO_GENERATOR

static_assert(generatorTableIsComplete(kGenerators));

// (1.0 / 255.0) / 255.0 in double precision: bit pattern 0x3EF0203040506070.
const double kMultiplyScale = (1.0 / 255.0) / 255.0;

// The QuadraticMean table, indexed by a * 256 + b: built once from blendByte itself, for the
// copy without wide units (its square root, a library call there, is not vectorised).
struct QuadraticMeanTable {
    std::uint8_t bytes[256 * 256];

    QuadraticMeanTable() {
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                bytes[a * 256 + b] =
                    blendByte(BlendMode::QuadraticMean, static_cast<std::uint8_t>(a),
                              static_cast<std::uint8_t>(b));
            }
        }
    }
};

const std::uint8_t* quadraticMeanTable() {
    static const QuadraticMeanTable table;
    return table.bytes;
}

#if KVL_HAS_WIDE_VECTORS
// QuadraticMean eight bytes at a time: trunc(sqrt(a * a + b * b) / sqrt(2.0)) in each lane, the
// exact integer converted, rooted and divided as blendByte does; the result is at most 255.
KVL_WIDE void quadraticMeanWide(const std::uint8_t* layer, std::uint8_t* image, std::size_t count) {
    const __m256d root2 = _mm256_set1_pd(std::sqrt(2.0));
    std::size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i a =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(image + k)));
        const __m256i b =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(layer + k)));
        const __m256i n = _mm256_add_epi32(_mm256_mullo_epi32(a, a), _mm256_mullo_epi32(b, b));
        const __m128i q0 = _mm256_cvttpd_epi32(
            _mm256_div_pd(_mm256_sqrt_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(n))), root2));
        const __m128i q1 = _mm256_cvttpd_epi32(_mm256_div_pd(
            _mm256_sqrt_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(n, 1))), root2));
        const __m128i words = _mm_packs_epi32(q0, q1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(image + k), _mm_packus_epi16(words, words));
    }
    // The last few bytes by the definition itself: the narrow copy's table would cost a fresh
    // process more to build than these bytes take.
    for (; k < count; ++k) image[k] = blendByte(BlendMode::QuadraticMean, image[k], layer[k]);
}

// The same sixteen bytes at a time, for AVX-512: the same conversions, root and division.
KVL_WIDEST void quadraticMeanWidest(const std::uint8_t* layer, std::uint8_t* image,
                                    std::size_t count) {
    const __m512d root2 = _mm512_set1_pd(std::sqrt(2.0));
    std::size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m512i a =
            _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(image + k)));
        const __m512i b =
            _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(layer + k)));
        const __m512i n = _mm512_add_epi32(_mm512_mullo_epi32(a, a), _mm512_mullo_epi32(b, b));
        const __m256i q0 = _mm512_cvttpd_epi32(
            _mm512_div_pd(_mm512_sqrt_pd(_mm512_cvtepi32_pd(_mm512_castsi512_si256(n))), root2));
        const __m256i q1 = _mm512_cvttpd_epi32(_mm512_div_pd(
            _mm512_sqrt_pd(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(n, 1))), root2));
        // Each quotient is 0 .. 255: its low byte.
        const __m512i q = _mm512_inserti64x4(_mm512_castsi256_si512(q0), q1, 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(image + k), _mm512_cvtepi32_epi8(q));
    }
    quadraticMeanWide(layer + k, image + k, count - k);
}
#endif

// b * intensity div 255 for every byte, in place. For x = b * intensity <= 65025,
// x div 255 = (x + 1 + (x >> 8)) >> 8, which the vector units compute in 16-bit lanes.
KVL_LOOP_BODY void scaleBody(std::uint8_t* bytes, std::size_t count, unsigned intensity) {
    for (std::size_t k = 0; k < count; ++k) {
        const auto x = static_cast<std::uint16_t>(bytes[k] * intensity);
        bytes[k] = static_cast<std::uint8_t>((x + 1 + (x >> 8)) >> 8);
    }
}

// x div 255 for 0 <= x <= 65152 (the largest sum the modes below form): (x + 1 + (x >> 8)) >> 8
// is exact for every x < 65535 and stays within 16 bits, so the vector units compute it in
// 16-bit lanes.
KVL_LOOP_BODY unsigned div255(unsigned x) {
    const auto w = static_cast<std::uint16_t>(x);
    return static_cast<std::uint16_t>(w + 1 + (w >> 8)) >> 8;
}

// Mix at an opacity below 255: (a * (255 - i) + b * i + 127) div 255, the layer byte b as drawn.
KVL_LOOP_BODY void mixBody(const std::uint8_t* layer, std::uint8_t* image, std::size_t count,
                           unsigned intensity) {
    const unsigned keep = 255 - intensity;
    for (std::size_t k = 0; k < count; ++k) {
        const auto x = static_cast<std::uint16_t>(image[k] * keep + layer[k] * intensity + 127);
        image[k] = static_cast<std::uint8_t>(div255(x));
    }
}

template <typename Op>
KVL_LOOP_BODY void blendBody(const std::uint8_t* layer, std::uint8_t* image, std::size_t count,
                             Op op) {
    for (std::size_t k = 0; k < count; ++k) image[k] = op(image[k], layer[k]);
}

// image[k] = blendByte(mode, image[k], layer[k]), each mode by its own expression: the integer
// ones as blendByte computes them ((a + b) * 0.5 is exact and non-negative, so its truncation is
// (a + b) div 2), Multiply in doubles as blendByte has it (its result is at most 254, so the
// clamp has nothing to do), QuadraticMean from its table.
KVL_LOOP_BODY void blendModeBody(BlendMode mode, const std::uint8_t* layer, std::uint8_t* image,
                                 std::size_t count) {
    if (!isNamedBlendMode(mode)) {
        std::fill(image, image + count, std::uint8_t{0});
        return;
    }
    switch (mode) {
        case BlendMode::Add:
            return blendBody(layer, image, count, [](unsigned a, unsigned b) {
                return static_cast<std::uint8_t>(std::min(a + b, 255u));
            });
        case BlendMode::Subtract:
            return blendBody(layer, image, count, [](unsigned a, unsigned b) {
                return static_cast<std::uint8_t>(a > b ? a - b : 0u);
            });
        case BlendMode::Average:
            return blendBody(layer, image, count, [](unsigned a, unsigned b) {
                return static_cast<std::uint8_t>((a + b) >> 1);
            });
        case BlendMode::Multiply:
            return blendBody(layer, image, count, [](unsigned a, unsigned b) {
                const double p = static_cast<double>(static_cast<int>(a * b));
                const double scaled = p * kMultiplyScale;
                return static_cast<std::uint8_t>(static_cast<int>(scaled * 255.0));
            });
        case BlendMode::Minimum:
            return blendBody(layer, image, count, [](unsigned a, unsigned b) {
                return static_cast<std::uint8_t>(std::min(a, b));
            });
        case BlendMode::Maximum:
            return blendBody(layer, image, count, [](unsigned a, unsigned b) {
                return static_cast<std::uint8_t>(std::max(a, b));
            });
        case BlendMode::QuadraticMean: {
            const std::uint8_t* table = quadraticMeanTable();
            return blendBody(layer, image, count,
                             [table](unsigned a, unsigned b) { return table[a * 256 + b]; });
        }
        case BlendMode::And:
            return blendBody(layer, image, count, [](unsigned a, unsigned b) {
                return static_cast<std::uint8_t>(a & b);
            });
        case BlendMode::Or:
            return blendBody(layer, image, count, [](unsigned a, unsigned b) {
                return static_cast<std::uint8_t>(a | b);
            });
        case BlendMode::Xor:
            return blendBody(layer, image, count, [](unsigned a, unsigned b) {
                return static_cast<std::uint8_t>(a ^ b);
            });
        case BlendMode::Mix:
            // At full opacity: the layer itself (below it scaleAndBlend mixes).
            return blendBody(layer, image, count,
                             [](unsigned, unsigned b) { return static_cast<std::uint8_t>(b); });
        case BlendMode::Screen:
            return blendBody(layer, image, count, [](unsigned a, unsigned b) {
                const auto p = static_cast<std::uint16_t>((255 - a) * (255 - b));
                return static_cast<std::uint8_t>(255 - div255(p + 127u));
            });
        case BlendMode::Overlay:
            // Both halves as one product of bytes up to 127 and 255, so that it stays within
            // 16 bits: x = a, y = b below 128, else x = 255 - a, y = 255 - b and the result
            // turned over.
            return blendBody(layer, image, count, [](unsigned a, unsigned b) {
                const bool dark = a < 128;
                const auto x = static_cast<std::uint16_t>(dark ? a : 255 - a);
                const auto y = static_cast<std::uint16_t>(dark ? b : 255 - b);
                const unsigned q = div255(static_cast<std::uint16_t>(2 * x * y + 127));
                return static_cast<std::uint8_t>(dark ? q : 255 - q);
            });
        case BlendMode::Difference:
            return blendBody(layer, image, count, [](unsigned a, unsigned b) {
                return static_cast<std::uint8_t>(a > b ? a - b : b - a);
            });
    }
}

// Scales a block of layer bytes by the intensity (nothing to do at 255) and blends it; Mix
// instead mixes the layer as drawn by the intensity.
void scaleAndBlend(BlendMode mode, std::uint8_t intensity, std::uint8_t* layer, std::uint8_t* image,
                   std::size_t count) {
    if (intensityIsOpacity(mode) && intensity != 255) {
        return runLoopBody<mixBody>(layer, image, count, unsigned{intensity});
    }
    if (intensity != 255 && !intensityIsOpacity(mode)) {
        runLoopBody<scaleBody>(layer, count, intensity);
    }
#if KVL_HAS_WIDE_VECTORS
    if (mode == BlendMode::QuadraticMean && useWidestVectors()) {
        return quadraticMeanWidest(layer, image, count);
    }
    if (mode == BlendMode::QuadraticMean && useWideVectors()) {
        return quadraticMeanWide(layer, image, count);
    }
#endif
    runLoopBody<blendModeBody>(mode, layer, image, count);
}

// A layer image that is all zero, drawn at this intensity: each image byte a becomes
// layerBlendByte(mode, intensity, a, 0).
bool blendZeroLayer(BlendMode mode, std::uint8_t intensity, ImageBuffer& image,
                    const LineRun& run) {
    const ZeroLayerBlend effect = zeroLayerBlend(mode, intensity);
    if (effect == ZeroLayerBlend::Unchanged) return !run.cancelled();
    std::uint8_t table[256];
    for (int a = 0; a < 256; ++a) {
        table[a] = layerBlendByte(mode, intensity, static_cast<std::uint8_t>(a), 0);
    }
    const std::size_t line = 3 * static_cast<std::size_t>(image.height);
    std::uint8_t* pixels = image.pixels.data();
    return forEachLineBlock(image.width, linesPerBlock(image.height), run, [&](int first, int end) {
        std::uint8_t* begin = pixels + line * first;
        std::uint8_t* stop = pixels + line * end;
        if (effect == ZeroLayerBlend::OneValue) {
            std::fill(begin, stop, table[0]);
        } else {
            for (std::uint8_t* p = begin; p < stop; ++p) *p = table[*p];
        }
    });
}

}  // namespace

std::unique_ptr<LineGenerator> prepareGenerator(const Layer& layer, int width, int height) {
    const auto code = static_cast<std::size_t>(kindCode(layer.kind));
    if (code >= std::size(kGenerators)) return nullptr;
    return kGenerators[code].prepare(width, height, layer);
}

std::uint8_t blendByte(BlendMode mode, std::uint8_t a, std::uint8_t b) {
    if (!isNamedBlendMode(mode)) return 0;
    int r = 0;
    switch (mode) {
        case BlendMode::Add:
            r = a + b;
            break;
        case BlendMode::Subtract:
            r = a - b;
            break;
        case BlendMode::Average:
            r = static_cast<int>((a + b) * 0.5);
            break;
        case BlendMode::Multiply: {
            const double p = static_cast<double>(a * b);
            const double scaled = p * kMultiplyScale;
            r = static_cast<int>(scaled * 255.0);
            break;
        }
        case BlendMode::Minimum:
            r = std::min(a, b);
            break;
        case BlendMode::Maximum:
            r = std::max(a, b);
            break;
        case BlendMode::QuadraticMean:
            r = static_cast<int>(std::sqrt(static_cast<double>(a * a + b * b)) / std::sqrt(2.0));
            break;
        case BlendMode::And:
            r = a & b;
            break;
        case BlendMode::Or:
            r = a | b;
            break;
        case BlendMode::Xor:
            r = a ^ b;
            break;
        case BlendMode::Mix:
            r = b;
            break;
        case BlendMode::Screen:
            r = 255 - ((255 - a) * (255 - b) + 127) / 255;
            break;
        case BlendMode::Overlay:
            r = a < 128 ? (2 * a * b + 127) / 255 : 255 - (2 * (255 - a) * (255 - b) + 127) / 255;
            break;
        case BlendMode::Difference:
            r = a > b ? a - b : b - a;
            break;
    }
    return static_cast<std::uint8_t>(std::clamp(r, 0, 255));
}

std::uint8_t layerBlendByte(BlendMode mode, std::uint8_t intensity, std::uint8_t a,
                            std::uint8_t b) {
    if (intensityIsOpacity(mode)) {
        return static_cast<std::uint8_t>((a * (255 - intensity) + b * intensity + 127) / 255);
    }
    return blendByte(mode, a, static_cast<std::uint8_t>(b * intensity / 255));
}

ZeroLayerBlend zeroLayerBlend(BlendMode mode, std::uint8_t intensity) {
    const std::uint8_t first = layerBlendByte(mode, intensity, 0, 0);
    bool unchanged = true, oneValue = true;
    for (int a = 0; a < 256; ++a) {
        const std::uint8_t blended =
            layerBlendByte(mode, intensity, static_cast<std::uint8_t>(a), 0);
        unchanged = unchanged && blended == a;
        oneValue = oneValue && blended == first;
    }
    if (unchanged) return ZeroLayerBlend::Unchanged;
    return oneValue ? ZeroLayerBlend::OneValue : ZeroLayerBlend::PerByte;
}

void applyIntensity(int width, int height, std::uint8_t intensity, std::uint8_t* buffer) {
    const std::size_t count =
        std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t k = 0; k < count; ++k) {
        buffer[k] = static_cast<std::uint8_t>(buffer[k] * intensity / 255);
    }
}

void blendLayer(BlendMode mode, std::uint8_t intensity, const std::uint8_t* layer,
                std::uint8_t* image, std::size_t count) {
    std::vector<std::uint8_t> scaled(layer, layer + count);
    scaleAndBlend(mode, intensity, scaled.data(), image, count);
}

namespace {

// Applies the layers, in their version-16 meaning, to the image.
bool applyLayers(ImageBuffer& image, std::span<const Layer> layers, const LineRun& run) {
    const int width = image.width;
    const int height = image.height;
    const std::size_t line = 3 * static_cast<std::size_t>(height);
    const int grain = linesPerBlock(height);
    for (const Layer& layer : layers) {
        if (run.cancelled()) return false;
        if (isFilter(layer.kind)) {
            if (!applyFilter(layer, image, run)) return false;
            continue;
        }
        // An intensity of 0 scales every layer byte to 0, whatever the generator draws; Mix at
        // opacity 0 leaves the image as it is, whatever the generator draws.
        if (layer.intensity == 0 && intensityIsOpacity(layer.blendMode)) continue;
        const std::unique_ptr<LineGenerator> generator =
            layer.intensity == 0 ? nullptr : prepareGenerator(layer, width, height);
        if (generator == nullptr) {
            if (!blendZeroLayer(layer.blendMode, layer.intensity, image, run)) return false;
            continue;
        }
        std::uint8_t* pixels = image.pixels.data();
        const bool complete = forEachLineBlock(width, grain, run, [&](int first, int end) {
            const std::size_t count = line * static_cast<std::size_t>(end - first);
            const ScratchBuffer block(count);
            generator->lines(first, end, block.data());
            scaleAndBlend(layer.blendMode, layer.intensity, block.data(), pixels + line * first,
                          count);
        });
        if (!complete) return false;
    }
    return true;
}

}  // namespace

bool generateLayers(Texture& texture, std::size_t first, std::size_t end, const LineRun& run) {
    end = std::min(end, texture.layers.size());
    if (first >= end) return true;
    const std::span<const Layer> range(texture.layers.data() + first, end - first);
    if (!texture.baseCodes) return applyLayers(texture.image, range, run);
    // A marked texture draws as it does once moved into version 16.
    std::vector<Layer> moved;
    moved.reserve(range.size());
    for (const Layer& layer : range) moved.push_back(layerInVersion16(layer));
    return applyLayers(texture.image, moved, run);
}

bool generate(Texture& texture, const LineRun& run) {
    // The image is made here, black, whatever the texture held before; every generator and
    // filter works on 3 bytes per pixel.
    ImageBuffer& image = texture.image;
    image.pixels.assign(3 * static_cast<std::size_t>(image.height) * image.width, 0);
    return generateLayers(texture, 0, texture.layers.size(), run);
}

void generate(Texture& texture) { generate(texture, LineRun{}); }

}  // namespace kvl
