// The seamless stone tiles: drawn 3 x 3 side by side it shows no seam.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/pipeline.h"
#include "engine/texture.h"
#include "files/texture_file.h"

namespace kvl {
namespace {

Texture loadExample(const std::string& name) {
    Texture texture;
    TextureFile file(std::string(KVL_SOURCE_DIR) + "/examples/" + name + ".kvt", texture);
    EXPECT_EQ(file.load(), StatusOk) << name;
    generate(texture);
    return texture;
}

// How many of the differences between neighbouring lines inside the picture are larger than
// the one where the last line meets the first again, as a share of them: across (lines u) and
// along (positions v). Differences are the mean over a line of the channels' differences.
struct Seam {
    double across, along;
};

Seam seamOf(const Texture& texture) {
    const int w = texture.image.width, h = texture.image.height;
    const auto& p = texture.image.pixels;
    auto at = [&](int u, int v, int c) { return int{p[3 * (std::size_t(u) * h + v) + c]}; };
    auto lines = [&](int a, int b) {
        double sum = 0;
        for (int v = 0; v < h; ++v) {
            for (int c = 0; c < 3; ++c) sum += std::abs(at(a, v, c) - at(b, v, c));
        }
        return sum;
    };
    auto positions = [&](int a, int b) {
        double sum = 0;
        for (int u = 0; u < w; ++u) {
            for (int c = 0; c < 3; ++c) sum += std::abs(at(u, a, c) - at(u, b, c));
        }
        return sum;
    };
    Seam larger{0, 0};
    const double across = lines(w - 1, 0), along = positions(h - 1, 0);
    for (int u = 0; u + 1 < w; ++u) larger.across += lines(u, u + 1) > across ? 1.0 / (w - 1) : 0;
    for (int v = 0; v + 1 < h; ++v) {
        larger.along += positions(v, v + 1) > along ? 1.0 / (h - 1) : 0;
    }
    return larger;
}

// Every layer of the seamless stone is periodic: solid colours and tiling cells, blended pixel
// by pixel; its normal map adds one filter whose edges wrap.
TEST(SeamlessStone, EveryLayerTiles) {
    for (const char* name : {"seamless-stone", "seamless-stone-normals"}) {
        const Texture texture = loadExample(name);
        ASSERT_FALSE(texture.layers.empty());
        for (const Layer& layer : texture.layers) {
            EXPECT_TRUE(layer.kind == LayerKind::SolidColor ||
                        layer.kind == LayerKind::TilingCells || layer.kind == LayerKind::NormalMap)
                << name << ": " << layerKindName(layer.kind);
        }
    }
    EXPECT_EQ(loadExample("seamless-stone-normals").layers.back().kind, LayerKind::NormalMap);
}

// Where the last line meets the first again (and the last position the first), the picture
// changes as it does between neighbours inside it: more than one in fifty of those differ more. The
// older stone, of value noise, shows its seam by the same measure: none or almost none differ more.
TEST(SeamlessStone, TheWrapIsNoSeam) {
    struct Case {
        const char* name;
        bool seamless;
    } cases[] = {{"seamless-stone", true}, {"seamless-stone-normals", true}, {"stone", false}};
    for (const Case& c : cases) {
        const Seam larger = seamOf(loadExample(c.name));
        EXPECT_EQ(larger.across > 0.02, c.seamless) << c.name << ": " << larger.across;
        EXPECT_EQ(larger.along > 0.02, c.seamless) << c.name << ": " << larger.along;
    }
}

}  // namespace
}  // namespace kvl
