#pragma once
// A texture an artist might make, for the benchmarks and for the tests that use their
// recorded times: 512 x 512, five layers (coloured cells, coloured clouds, a glow, bands and a
// blur). The engine alone, so that the benchmarks can include it without the test framework.

#include "engine/layer.h"
#include "engine/texture.h"

namespace kvl {

inline Texture fiveLayerTexture() {
    Texture texture;
    texture.setSize(512, 512);
    Layer& cells = texture.appendLayer();
    cells.kind = LayerKind::CellNoise;
    cells.cellNoise = {0, 16, 32, 64, 1, 2, 3};
    Layer& clouds = texture.appendLayer();
    clouds.kind = LayerKind::ValueNoise;
    clouds.valueNoise = {5, 4, 3, 1, 2, 3};
    clouds.blendMode = BlendMode::Multiply;
    Layer& glow = texture.appendLayer();
    glow.kind = LayerKind::RadialGlow;
    glow.radialGlow = {200, 100, 50, 0, 0, 100, 1};
    glow.blendMode = BlendMode::Add;
    glow.intensity = 160;
    Layer& bands = texture.appendLayer();
    bands.kind = LayerKind::CosineBands;
    bands.cosineBands = {255, 0, 0, 0, 0, 255, 1, 0, 3, 2};
    bands.blendMode = BlendMode::Average;
    texture.appendLayer().kind = LayerKind::Blur;
    return texture;
}

}  // namespace kvl
