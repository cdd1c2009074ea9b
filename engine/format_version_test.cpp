// How a texture read with the base meaning of the codes version 16 assigns is drawn: every
// engine and the cost model treat it as it is once moved into version 16, which draws what the
// base format drew. The cases come from the list (testsupport/extended_codes.h).

#include <gtest/gtest.h>

#include "engine/batch.h"
#include "engine/layer_cache.h"
#include "engine/layer_fields.h"
#include "engine/line_blocks.h"
#include "engine/pipeline.h"
#include "engine/reference/pipeline.h"
#include "files/texture_file.h"
#include "testsupport/extended_codes.h"

namespace kvl {
namespace {

Texture decoded(const std::vector<std::uint8_t>& bytes) {
    Texture texture;
    TextureFile file("", texture);
    EXPECT_EQ(file.decode(bytes), StatusOk);
    return texture;
}

std::vector<std::uint8_t> fastImage(Texture texture) {
    generate(texture);
    return texture.image.pixels;
}

// Every kind and blend code: moving changes exactly the codes 16 assigns, to unassigned codes
// of the same range, and nothing else of the layer.
TEST(FormatVersion, MovingRewritesExactlyTheCodesVersion16Assigns) {
    for (int kindCode = 0; kindCode <= 255; ++kindCode) {
        for (int blendCode : {0, 9, 10, 11, 12, 13, 14, 99, 255}) {
            Layer layer = newLayer(static_cast<LayerKind>(kindCode));
            layer.blendMode = static_cast<BlendMode>(blendCode);
            layer.intensity = 77;
            const Layer moved = layerInVersion16(layer);
            SCOPED_TRACE(testing::Message() << "kind " << kindCode << " blend " << blendCode);
            EXPECT_FALSE(usesExtendedCode(moved));
            EXPECT_EQ(isFilter(moved.kind), isFilter(layer.kind));
            if (isExtendedKind(layer.kind)) {
                EXPECT_FALSE(isNamedKind(moved.kind));
            } else {
                EXPECT_EQ(moved.kind, layer.kind);
            }
            const bool blendMoves = !isFilter(layer.kind) && isExtendedBlendMode(layer.blendMode);
            EXPECT_EQ(moved.blendMode, blendMoves ? UnassignedBlendMode : layer.blendMode);
            Layer back = moved;
            back.kind = layer.kind;
            back.blendMode = layer.blendMode;
            EXPECT_EQ(back, layer);  // blocks, intensity and name untouched
        }
    }
}

TEST(FormatVersion, AMarkedTextureNeedsOnlyVersion15AndMovesOnce) {
    for (const ExtendedCodeCase& c : extendedCodeCases()) {
        SCOPED_TRACE(c.name);
        Texture marked = decoded(c.kvt15);
        ASSERT_TRUE(marked.baseCodes);
        EXPECT_EQ(versionNeeded(marked), BaseFormatVersion);
        EXPECT_TRUE(layersNeeding16(marked).empty());
        moveIntoVersion16(marked);
        EXPECT_FALSE(marked.baseCodes);
        EXPECT_EQ(versionNeeded(marked), BaseFormatVersion);  // nothing new in it
        Texture plain = decoded(c.plain15);
        EXPECT_FALSE(plain.baseCodes);
        EXPECT_TRUE(sameDescription(marked, plain));
    }
}

// The fast engine, the plain one, the layer cache (also after the unmarked texture with the
// same bytes filled it) and the cost model: a marked texture is its moved form.
TEST(FormatVersion, EveryEngineDrawsAMarkedTextureAsItsMovedForm) {
    for (const ExtendedCodeCase& c : extendedCodeCases()) {
        SCOPED_TRACE(c.name);
        const Texture marked = decoded(c.kvt15);
        const Texture plain = decoded(c.plain15);
        const std::vector<std::uint8_t> expected = fastImage(plain);
        EXPECT_EQ(fastImage(marked), expected);

        Texture reference = marked;
        reference::generate(reference);
        EXPECT_EQ(reference.image.pixels, expected);

        // The same layers unmarked draw the operator: the cache must not serve its images.
        Texture unmarked = marked;
        unmarked.baseCodes = false;
        LayerCache cache;
        ASSERT_TRUE(cache.generate(unmarked));
        Texture cached = marked;
        ASSERT_TRUE(cache.generate(cached));
        EXPECT_EQ(cached.image.pixels, expected);

        Texture part = marked;
        part.image.pixels.assign(part.image.byteCount(), 0);
        ASSERT_TRUE(generateLayers(part, 0, 2, LineRun{}));
        ASSERT_TRUE(generateLayers(part, 2, 3, LineRun{}));
        EXPECT_EQ(part.image.pixels, expected);

        const Texture* markedList[] = {&marked};
        const Texture* plainList[] = {&plain};
        EXPECT_EQ(estimateSeconds(markedList), estimateSeconds(plainList));
    }
}

}  // namespace
}  // namespace kvl
