#include "runtime/tests/random_libraries.h"

#include <iterator>
#include <utility>

#include "engine/layer.h"
#include "engine/texture.h"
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

}  // namespace

std::vector<std::uint8_t> randomLibrary(std::uint32_t seed, int textures, int onlyKind) {
    Rng rng(seed);
    std::vector<std::uint8_t> out = {'L', 15, static_cast<std::uint8_t>(textures)};
    for (int t = 0; t < textures; ++t) {
        Texture texture;
        const int layers = chance(rng, 5) && onlyKind < 0 ? 0 : rng.between(1, 6);
        for (int i = 0; i < layers; ++i) texture.appendLayer() = runtimeLayer(rng, onlyKind);
        // The codec writes the records; the sizes are drawn here, codes outside the table
        // included, which no Texture holds.
        TextureFile file("", texture);
        file.encode();
        const std::vector<std::uint8_t>& bytes = file.buffer();
        putSizes(rng, out);
        out.insert(out.end(), bytes.begin() + 4, bytes.end());
    }
    return out;
}

}  // namespace kvl
