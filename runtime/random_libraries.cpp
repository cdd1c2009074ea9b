#include "runtime/random_libraries.h"

#include <iterator>
#include <utility>

#include "engine/layer.h"
#include "engine/layer_fields.h"
#include "testsupport/random_texture.h"

namespace kvl {

namespace {

class Draw {
  public:
    explicit Draw(std::uint32_t seed) : rng_(seed) {}

    // 0 .. n-1.
    int below(int n) { return static_cast<int>(rng_.below(static_cast<std::uint32_t>(n))); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    T pick(const T* values, std::size_t count) {
        return values[below(static_cast<int>(count))];
    }
    template <typename T, std::size_t N>
    T pick(const T (&values)[N]) {
        return pick(values, N);
    }

    // A byte: half the time an edge value.
    int byte() {
        static const int edges[] = {0, 1, 2, 3, 127, 128, 129, 254, 255};
        return chance(50) ? pick(edges) : below(256);
    }
    // A 16-bit field: often an edge, a side length or one off it.
    int word() {
        static const int edges[] = {0, 1, 2, 31, 32, 33, 63, 64, 255, 256, 511, 512, 32767, 65535};
        return chance(60) ? pick(edges) : below(65536);
    }

  private:
    Rng rng_;
};

void put(std::vector<std::uint8_t>& out, int byte) {
    out.push_back(static_cast<std::uint8_t>(byte));
}

void putWord(std::vector<std::uint8_t>& out, int word) {
    put(out, word & 0xFF);
    put(out, word >> 8);
}

// Every fixed field of a kind's block, in record order as the field list gives it, each drawn
// with its edges (kernel weights as bytes).
struct DrawFields {
    Draw& d;
    std::vector<std::uint8_t>& out;

    bool field(const char*, const std::uint8_t&) {
        put(out, d.byte());
        return true;
    }
    bool word(const char*, const std::uint16_t&) {
        putWord(out, d.word());
        return true;
    }
    bool weights(const char*, const std::int8_t (&)[9]) {
        for (int i = 0; i < 9; ++i) put(out, d.byte());
        return true;
    }
};

// The named kinds of the list that make an image without a text hook: the generators but
// text, and the filters but the user kernel (drawn apart, with its own divisors).
struct NamedKinds {
    std::vector<int> generators, filters;

    NamedKinds() {
        for (const LayerKindEntry& entry : LayerKinds) {
            if (entry.kind == LayerKind::Text || entry.kind == LayerKind::Convolution) continue;
            (isFilter(entry.kind) ? filters : generators).push_back(kindCode(entry.kind));
        }
    }
};

// Mostly 32 and 64; the larger sides mostly against a small one, so that every texture stays
// quick to make; now and then a code outside the table (read as 256).
void putSizes(Draw& d, std::vector<std::uint8_t>& out) {
    static const int small[] = {5, 5, 5, 6, 6};
    static const int large[] = {7, 8, 9};
    static const int outside[] = {0, 4, 10, 255};
    int first = d.pick(small), second = d.pick(small);
    const int roll = d.below(100);
    if (roll < 15) {
        second = d.pick(large);
    } else if (roll < 30) {
        first = d.pick(large);
    } else if (roll < 32) {
        first = d.pick(outside);
        second = 5;
    } else if (roll < 33) {
        first = 7;
        second = 7;
    }
    if (d.chance(50)) std::swap(first, second);
    put(out, first);
    put(out, second);
}

void putLayer(Draw& d, std::vector<std::uint8_t>& out, int onlyKind) {
    // Generators (no text), generators without an operation, the filters, filters without an
    // effect.
    static const NamedKinds named;
    static const int intensities[] = {0, 1, 128, 254, 255, 255, 255};
    const int blendCount = static_cast<int>(std::size(BlendModes));
    int kind = 0;
    const int roll = d.below(100);
    if (roll < 55) {
        kind = d.pick(named.generators.data(), named.generators.size());
    } else if (roll < 58) {
        kind = 9 + d.below(91);
    } else if (roll < 92) {
        kind = d.chance(85) ? d.pick(named.filters.data(), named.filters.size())
                            : kindCode(LayerKind::Convolution);
    } else {
        kind = d.chance(50) ? 113 + d.below(37) : 151 + d.below(105);
    }
    if (onlyKind >= 0) kind = onlyKind;
    put(out, kind);
    if (kind < FirstFilterCode) {
        put(out, d.chance(50) ? d.pick(intensities) : d.byte());
        put(out, d.chance(90) ? d.below(blendCount) : blendCount + d.below(256 - blendCount));
    }
    switch (static_cast<LayerKind>(kind)) {
        case LayerKind::CellNoise:  // the metric, then sizes that are rarely 0 (no points)
            put(out, d.chance(70) ? d.below(3) : d.byte());
            for (int c = 0; c < 3; ++c) put(out, d.chance(5) ? 0 : 1 + d.below(255));
            for (int c = 0; c < 3; ++c) put(out, d.byte());
            break;
        case LayerKind::RadialGlow:  // the two mode bytes are mostly 0 or 1
            for (int c = 0; c < 3; ++c) put(out, d.byte());
            put(out, d.chance(80) ? d.below(2) : d.byte());
            put(out, d.chance(80) ? d.below(2) : d.byte());
            put(out, d.byte());
            put(out, d.byte());
            break;
        case LayerKind::Text: {  // only when asked for: short strings, now and then a 0 byte
            static const int heights[] = {0, 1, 8, 20, 50, 255};
            static const char letters[] = "kvl Wg.@\xe9\x80|";
            for (int c = 0; c < 3; ++c) put(out, d.byte());
            put(out, d.chance(70) ? d.below(64) : d.byte());
            put(out, d.chance(70) ? d.below(64) : d.byte());
            put(out, d.below(4));
            put(out, d.chance(80) ? d.pick(heights) : d.byte());
            // The count stored is the length plus one; 0 and 1 both mean no characters.
            const int stored = d.chance(10) ? d.below(2) : 1 + d.below(12);
            put(out, stored);
            for (int i = 1; i < stored; ++i) {
                put(out, d.chance(3) ? 0 : letters[d.below(static_cast<int>(sizeof letters) - 1)]);
            }
            break;
        }
        case LayerKind::Convolution: {  // any weights; divisors with a reciprocal below 1/d
            static const int divisors[] = {0, 1, 9, 25, 29, 49, 255};
            for (int i = 0; i < 9; ++i) put(out, d.byte());
            put(out, d.chance(50) ? d.pick(divisors) : d.byte());
            put(out, d.byte());
            break;
        }
        default: {
            Layer layer;
            layer.kind = static_cast<LayerKind>(kind);
            DrawFields fields{d, out};
            visitBlockFields(std::as_const(layer), fields);
            break;
        }
    }
}

}  // namespace

std::vector<std::uint8_t> randomLibrary(std::uint32_t seed, int textures, int onlyKind) {
    Draw d(seed);
    std::vector<std::uint8_t> out = {'L', 15, static_cast<std::uint8_t>(textures)};
    for (int t = 0; t < textures; ++t) {
        putSizes(d, out);
        const int layers = d.chance(5) && onlyKind < 0 ? 0 : 1 + d.below(6);
        put(out, layers);
        for (int i = 0; i < layers; ++i) putLayer(d, out, onlyKind);
    }
    return out;
}

}  // namespace kvl
