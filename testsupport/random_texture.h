#pragma once
// For tests: pseudo-random layers and descriptions, the same on every run and on every
// standard library: every kind (the unnamed generators 9..99 and unknown filters included),
// every blend code, random parameters and text.

#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "engine/layer.h"
#include "engine/layer_fields.h"
#include "engine/texture.h"

namespace kvl {

class Rng {
  public:
    explicit Rng(std::uint32_t seed) : engine_(seed) {}
    // std::mt19937's output is fixed by the standard; the distributions are not, so none used.
    std::uint32_t below(std::uint32_t n) { return engine_() % n; }
    int between(int low, int high) {
        return low + static_cast<int>(below(static_cast<std::uint32_t>(high - low + 1)));
    }
    std::uint8_t byte() { return static_cast<std::uint8_t>(engine_() >> 24); }
    // An index into `weights`, each drawn as often as its weight says.
    template <std::size_t N>
    std::size_t weighted(const int (&weights)[N]) {
        int total = 0;
        for (int w : weights) total += w;
        int at = static_cast<int>(below(static_cast<std::uint32_t>(total)));
        for (std::size_t i = 0; i < N; ++i) {
            if (at < weights[i]) return i;
            at -= weights[i];
        }
        return N - 1;
    }
    void fill(void* block, std::size_t count) {
        auto* bytes = static_cast<std::uint8_t*>(block);
        for (std::size_t i = 0; i < count; ++i) bytes[i] = byte();
    }

  private:
    std::mt19937 engine_;
};

// The codes first..last that the list of kinds does not hold: generators without an operation
// and filters without an effect.
inline std::vector<LayerKind> unnamedKinds(int first, int last) {
    std::vector<LayerKind> kinds;
    for (int code = first; code <= last; ++code) {
        if (!isNamedKind(static_cast<LayerKind>(code)))
            kinds.push_back(static_cast<LayerKind>(code));
    }
    return kinds;
}

// Mostly the kinds of the list; now and then a generator without an operation or a filter
// without an effect.
inline LayerKind randomKind(Rng& rng) {
    const std::uint32_t choice = rng.below(6);
    if (choice < 4) return LayerKinds[rng.below(std::size(LayerKinds))].kind;
    const std::uint32_t first = choice == 4 ? 0 : FirstFilterCode;
    const std::uint32_t count = choice == 4 ? FirstFilterCode : 256 - FirstFilterCode;
    for (;;) {
        const auto kind = static_cast<LayerKind>(first + rng.below(count));
        if (!isNamedKind(kind)) return kind;
    }
}

// Gives every fixed field of a block a random value. With edges, half of the fields take one of
// the values at the ends of a range or where the arithmetic changes (a cell size of 0 or 1, a
// period count of 0, phases around the texture sides, the extreme weights), which uniform
// bytes reach too rarely.
struct RandomFields {
    Rng& rng;
    bool edges = false;

    bool field(const char*, std::uint8_t& b) {
        static constexpr std::uint8_t kEdges[] = {0, 1, 2, 3, 5, 8, 127, 128, 254, 255};
        b = edges && rng.below(2) == 0 ? kEdges[rng.below(std::size(kEdges))] : rng.byte();
        return true;
    }
    bool word(const char*, std::uint16_t& w) {
        static constexpr std::uint16_t kEdges[] = {0,   1,   2,   31,  32,    63,   64,
                                                   255, 256, 511, 512, 65534, 65535};
        w = edges && rng.below(2) == 0 ? kEdges[rng.below(std::size(kEdges))]
                                       : static_cast<std::uint16_t>(rng.byte() | rng.byte() << 8);
        return true;
    }
    bool weights(const char*, std::int8_t (&w)[9]) {
        static constexpr std::int8_t kEdges[] = {-128, -1, 0, 1, 127};
        for (std::int8_t& x : w) {
            x = edges && rng.below(2) == 0 ? kEdges[rng.below(std::size(kEdges))]
                                           : static_cast<std::int8_t>(rng.byte());
        }
        return true;
    }
};

// A layer of the kind whose own block is random and every other field as a reader leaves it;
// with edges, its fields favour the edge values (see RandomFields).
inline Layer randomLayerOfKind(Rng& rng, LayerKind kind, bool edges = false) {
    Layer l;
    l.kind = kind;
    if (!isFilter(l.kind)) {
        l.intensity = rng.byte();
        // Every code, the blend-to-zero ones included, but mostly the named ones.
        l.blendMode = static_cast<BlendMode>(rng.below(4) == 0 ? rng.byte()
                                                               : rng.below(std::size(BlendModes)));
        // The two ends, where Mix keeps the picture or gives the layer.
        if (edges && rng.below(4) == 0) l.intensity = rng.below(2) == 0 ? 0 : 255;
    }
    switch (l.kind) {
        case LayerKind::Text: {
            TextParams& t = l.text;
            t.textRed = rng.byte(), t.textGreen = rng.byte(), t.textBlue = rng.byte();
            t.textX = rng.byte(), t.textY = rng.byte();
            t.textFont = static_cast<std::uint8_t>(rng.below(4));
            t.textHeight = static_cast<std::uint8_t>(rng.below(80));
            t.textLength =
                static_cast<std::uint8_t>(rng.below(4) == 0 ? rng.below(256) : rng.below(12));
            // Printable text mostly, now and then any byte, a zero included.
            for (int i = 0; i + 1 < t.textLength; ++i) {
                t.textString[i] =
                    static_cast<char>(rng.below(8) == 0 ? rng.byte() : 32 + rng.below(95));
            }
            break;
        }
        default: {
            RandomFields random{rng, edges};
            visitBlockFields(l, random);
            break;
        }
    }
    return l;
}

// A layer of a random kind (see randomKind and randomLayerOfKind).
inline Layer randomLayer(Rng& rng, bool edges = false) {
    const LayerKind kind = randomKind(rng);
    return randomLayerOfKind(rng, kind, edges);
}

// A stack of up to maxLayers random layers; each side 32 << k for k below sideChoices (32 and
// 64 by default, up to 512 with 5), chosen independently; with edges, the layers favour edge
// values.
inline Texture randomTexture(Rng& rng, int maxLayers, std::uint32_t sideChoices = 2,
                             bool edges = false) {
    Texture t;
    t.setSize(static_cast<std::uint16_t>(32 << rng.below(sideChoices)),
              static_cast<std::uint16_t>(32 << rng.below(sideChoices)));
    const int count = static_cast<int>(rng.below(static_cast<std::uint32_t>(maxLayers) + 1));
    for (int i = 0; i < count; ++i) t.appendLayer() = randomLayer(rng, edges);
    return t;
}

}  // namespace kvl
