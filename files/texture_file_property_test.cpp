// Many pseudo-random descriptions, the same on every run: every kind (the unnamed generators
// 9..99 and unknown filters included), every blend code, random parameters and text, sizes 32
// and 64. Reading what was written gives the same texture back, and generating one twice, or
// a copy read from its bytes, gives the same image.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "files/texture_file.h"

namespace kvl {
namespace {

class Rng {
public:
    explicit Rng(std::uint32_t seed) : engine_(seed) {}
    // std::mt19937's output is fixed by the standard; the distributions are not, so none used.
    std::uint32_t below(std::uint32_t n) { return engine_() % n; }
    std::uint8_t byte() { return static_cast<std::uint8_t>(engine_() >> 24); }
    void fill(void* block, std::size_t count) {
        auto* bytes = static_cast<std::uint8_t*>(block);
        for (std::size_t i = 0; i < count; ++i) bytes[i] = byte();
    }

private:
    std::mt19937 engine_;
};

std::uint8_t randomKind(Rng& rng) {
    switch (rng.below(6)) {
        case 0: return static_cast<std::uint8_t>(rng.below(9));          // named generators
        case 1: return static_cast<std::uint8_t>(9 + rng.below(91));     // unnamed generators
        case 2: return static_cast<std::uint8_t>(100 + rng.below(13));   // fixed filters
        case 3: return 150;                                              // user kernel
        case 4: return static_cast<std::uint8_t>(113 + rng.below(143));  // unknown filters
        default: return static_cast<std::uint8_t>(rng.below(9));
    }
}

// A layer whose own block is random and every other field as a reader leaves it.
Layer randomLayer(Rng& rng) {
    Layer l;
    l.kind = static_cast<LayerKind>(randomKind(rng));
    if (!isFilter(l.kind)) {
        l.intensity = rng.byte();
        // Every code, the blend-to-zero ones included, but mostly the ten named ones.
        l.blendMode = static_cast<BlendMode>(rng.below(4) == 0 ? rng.byte() : rng.below(10));
    }
    switch (l.kind) {
        case LayerKind::SolidColor: rng.fill(&l.solidColor, sizeof l.solidColor); break;
        case LayerKind::HashNoise: rng.fill(&l.hashNoise, sizeof l.hashNoise); break;
        case LayerKind::ValueNoise: rng.fill(&l.valueNoise, sizeof l.valueNoise); break;
        case LayerKind::CellNoise: rng.fill(&l.cellNoise, sizeof l.cellNoise); break;
        case LayerKind::Plasma: rng.fill(&l.plasma, sizeof l.plasma); break;
        case LayerKind::RadialGlow: rng.fill(&l.radialGlow, sizeof l.radialGlow); break;
        case LayerKind::CosineBands: rng.fill(&l.cosineBands, sizeof l.cosineBands); break;
        case LayerKind::XorPattern: rng.fill(&l.xorPattern, sizeof l.xorPattern); break;
        case LayerKind::Convolution: rng.fill(&l.convolution, sizeof l.convolution); break;
        case LayerKind::Text: {
            TextParams& t = l.text;
            t.textRed = rng.byte(), t.textGreen = rng.byte(), t.textBlue = rng.byte();
            t.textX = rng.byte(), t.textY = rng.byte();
            t.textFont = static_cast<std::uint8_t>(rng.below(4));
            t.textHeight = static_cast<std::uint8_t>(rng.below(80));
            t.textLength = static_cast<std::uint8_t>(rng.below(4) == 0 ? rng.below(256)
                                                                       : rng.below(12));
            // Printable text mostly, now and then any byte, a zero included.
            for (int i = 0; i + 1 < t.textLength; ++i) {
                t.textString[i] = static_cast<char>(rng.below(8) == 0 ? rng.byte()
                                                                      : 32 + rng.below(95));
            }
            break;
        }
        default: break;
    }
    return l;
}

Texture randomTexture(Rng& rng, int maxLayers) {
    Texture t;
    t.setSize(static_cast<std::uint16_t>(32 << rng.below(2)),
              static_cast<std::uint16_t>(32 << rng.below(2)));
    const int count = static_cast<int>(rng.below(static_cast<std::uint32_t>(maxLayers) + 1));
    for (int i = 0; i < count; ++i) t.appendLayer() = randomLayer(rng);
    return t;
}

bool sameDescription(const Texture& a, const Texture& b) {
    return a.image.width == b.image.width && a.image.height == b.image.height &&
           a.layerCount == b.layerCount && a.layers == b.layers;
}

TEST(TextureFileProperty, ReadingWhatWasWrittenGivesTheSameTexture) {
    Rng rng(20240601);
    for (int n = 0; n < 2000; ++n) {
        Texture original = randomTexture(rng, n % 10 == 0 ? 255 : 12);
        TextureFile writer("", original);
        writer.encode();

        Texture back;
        TextureFile reader("", back);
        ASSERT_EQ(reader.decode(writer.buffer()), StatusOk) << "description " << n;
        ASSERT_EQ(reader.cursor, writer.cursor) << "description " << n;
        ASSERT_TRUE(sameDescription(back, original)) << "description " << n;

        // And as a library entry, without the header.
        Texture entry;
        TextureFile entryReader("", entry);
        entryReader.hasHeader = 0;
        ASSERT_EQ(entryReader.decode(writer.buffer().data() + 2, writer.cursor - 2), StatusOk);
        ASSERT_TRUE(sameDescription(entry, original)) << "description " << n;
    }
}

TEST(TextureFileProperty, GenerationIsDeterministic) {
    Rng rng(77);
    for (int n = 0; n < 150; ++n) {
        Texture first = randomTexture(rng, 6);
        first.generate();
        const std::vector<std::uint8_t> image = first.image.pixels;
        first.generate();  // nothing of the previous image may leak into the next
        ASSERT_EQ(first.image.pixels, image) << "description " << n;

        TextureFile writer("", first);
        writer.encode();
        Texture second;
        TextureFile reader("", second);
        ASSERT_EQ(reader.decode(writer.buffer()), StatusOk);
        second.generate();
        ASSERT_EQ(second.image.pixels, image) << "description " << n;
    }
}

}  // namespace
}  // namespace kvl
