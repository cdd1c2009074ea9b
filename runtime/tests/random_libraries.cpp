#include "runtime/tests/random_libraries.h"

#include <iterator>
#include <utility>

#include "engine/format_version.h"
#include "engine/layer.h"
#include "engine/texture.h"
#include "files/library_file.h"
#include "files/texture_file.h"
#include "testsupport/random_texture.h"

namespace kvl {

namespace {

template <typename T, std::size_t N>
T pick(Rng& rng, const T (&values)[N]) {
    return values[rng.below(N)];
}

bool chance(Rng& rng, int percent) { return rng.below(100) < static_cast<std::uint32_t>(percent); }

// Mostly 32 and 64; the larger sides mostly against a small one, so that every texture stays
// quick to make; now and then a code outside the table (read as 256).
void putSizes(Rng& rng, std::vector<std::uint8_t>& out) {
    static const int small[] = {5, 5, 5, 6, 6};
    static const int large[] = {7, 8, 9};
    static const int outside[] = {0, 4, 10, 255};
    int first = pick(rng, small), second = pick(rng, small);
    const std::uint32_t roll = rng.below(100);
    if (roll < 15) {
        second = pick(rng, large);
    } else if (roll < 30) {
        first = pick(rng, large);
    } else if (roll < 32) {
        first = pick(rng, outside);
        second = 5;
    } else if (roll < 33) {
        first = 7;
        second = 7;
    }
    if (chance(rng, 50)) std::swap(first, second);
    out.push_back(static_cast<std::uint8_t>(first));
    out.push_back(static_cast<std::uint8_t>(second));
}

// The test support's random layer, with more weight where the runtime's arithmetic branches:
// the metric and the mode switches mostly in their named range, cell sizes rarely 0 (no
// points), divisors that reach the edges of the reciprocal.
Layer runtimeLayer(Rng& rng, int onlyKind) {
    LayerKind kind = static_cast<LayerKind>(onlyKind);
    if (onlyKind < 0) {
        // Half the time a kind of the list, else the test support's mix, which also holds the
        // kinds without an operation.
        do {
            kind = chance(rng, 50) ? LayerKinds[rng.below(std::size(LayerKinds))].kind
                                   : randomKind(rng);
        } while (kind == LayerKind::Text);
    }
    Layer l = randomLayerOfKind(rng, kind, true);
    switch (kind) {
        case LayerKind::CellNoise: {
            CellNoiseParams& b = l.cellNoise;
            if (chance(rng, 70)) b.cellMetric = static_cast<std::uint8_t>(rng.below(3));
            for (std::uint8_t* size : {&b.cellSizeRed, &b.cellSizeGreen, &b.cellSizeBlue}) {
                if (*size == 0 && chance(rng, 90))
                    *size = static_cast<std::uint8_t>(rng.between(1, 255));
            }
            break;
        }
        case LayerKind::RadialGlow:
            for (std::uint8_t* mode : {&l.radialGlow.glowInvert, &l.radialGlow.glowReciprocal}) {
                if (chance(rng, 80)) *mode = static_cast<std::uint8_t>(rng.below(2));
            }
            break;
        case LayerKind::Convolution: {
            static const std::uint8_t divisors[] = {0, 1, 9, 25, 29, 49, 255};
            if (chance(rng, 50)) l.convolution.convDivisor = pick(rng, divisors);
            break;
        }
        default:
            break;
    }
    return l;
}

// A code that version 16 assigns, for a version-15 layer that keeps its base meaning: mostly one
// of the kinds that 16 names, else any code outside the base ones, half the time one of the
// codes that 16 names or a code at the edge of a range.
int newCode(Rng& rng) {
    std::vector<int> named;
    for (const LayerKindEntry& entry : LayerKinds) {
        if (isExtendedKind(entry.kind)) named.push_back(kindCode(entry.kind));
    }
    if (!named.empty() && chance(rng, 75)) return named[rng.below(std::size(named))];
    for (;;) {
        const int code = chance(rng, 50) ? pick(rng, {9, 10, 11, 12, 113, 114, 115, 116, 117, 118,
                                                      119, 120, 121, 99, 149, 151, 255})
                                         : rng.between(0, 255);
        if (!isBaseKindCode(code)) return code;
    }
}

// A blend code of version 16 in a version-15 layer, where it gives 0 as any unknown code does.
std::uint8_t newBlendCode(Rng& rng) {
    std::vector<int> named;
    for (const BlendModeEntry& entry : BlendModes) {
        if (isExtendedBlendMode(entry.mode)) named.push_back(static_cast<int>(entry.mode));
    }
    if (!named.empty() && chance(rng, 75))
        return static_cast<std::uint8_t>(named[rng.below(std::size(named))]);
    return static_cast<std::uint8_t>(rng.between(10, chance(rng, 50) ? 16 : 255));
}

// The record of one layer as the codec writes it.
void putRecord(const Layer& layer, std::vector<std::uint8_t>& out) {
    Texture texture;
    texture.appendLayer() = layer;
    TextureFile file("", texture);
    file.encode();
    const std::vector<std::uint8_t>& bytes = file.buffer();
    // After the signature, the version, the two size codes and the layer count.
    out.insert(out.end(), bytes.begin() + 5, bytes.end());
}

// Draws the library's bytes and the textures they stand for, with the sizes they are read as.
std::vector<std::uint8_t> draw(std::uint32_t seed, int textures, int onlyKind, int version,
                               std::vector<Texture>* drawn) {
    Rng rng(seed);
    std::vector<std::uint8_t> out = {'L', static_cast<std::uint8_t>(version),
                                     static_cast<std::uint8_t>(textures)};
    for (int t = 0; t < textures; ++t) {
        Texture texture;
        const int layers = chance(rng, 5) && onlyKind < 0 ? 0 : rng.between(1, 6);
        // The sizes are drawn here, codes outside the table included, which no Texture holds.
        putSizes(rng, out);
        texture.setSize(sideForCode(out[out.size() - 2]), sideForCode(out.back()));
        out.push_back(static_cast<std::uint8_t>(layers));
        for (int i = 0; i < layers; ++i) {
            Layer layer = runtimeLayer(rng, onlyKind);
            const bool extended = isExtendedKind(layer.kind);
            if (version == BaseFormatVersion && (extended || (onlyKind < 0 && chance(rng, 12)))) {
                // The base record of a code that 16 assigns.
                const int code = extended ? kindCode(layer.kind) : newCode(rng);
                out.push_back(static_cast<std::uint8_t>(code));
                if (code < FirstFilterCode) out.insert(out.end(), {rng.byte(), newBlendCode(rng)});
                continue;
            }
            if (version == BaseFormatVersion && !isFilter(layer.kind) && chance(rng, 10))
                layer.blendMode = static_cast<BlendMode>(newBlendCode(rng));
            putRecord(layer, out);
            texture.appendLayer() = layer;
        }
        if (drawn) drawn->push_back(texture);
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> randomLibrary(std::uint32_t seed, int textures, int onlyKind,
                                        int version) {
    return draw(seed, textures, onlyKind, version, nullptr);
}

void randomLibraryTextures(std::uint32_t seed, int textures, int onlyKind, int version,
                           TextureLibrary& out) {
    std::vector<Texture> drawn;
    const std::vector<std::uint8_t> bytes = draw(seed, textures, onlyKind, version, &drawn);
    if (version == BaseFormatVersion) {
        LibraryFile file("", out);
        file.decode(bytes);
        return;
    }
    for (const Texture& texture : drawn) out.append() = texture;
}

}  // namespace kvl
