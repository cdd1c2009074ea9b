#pragma once
// Textures for the texture editor's tests, the model's and the window's alike.

#include "editor/texture_editor.h"
#include "engine/pipeline.h"
#include "engine/texture.h"

namespace kvl {

// The stack of the example a new user makes: clouds, cells over them, an emboss on top.
inline Texture stoneTexture() {
    Texture t;
    t.setSize(64, 64);
    t.appendLayer() = newLayer(LayerKind::ValueNoise);
    Layer& cells = t.appendLayer();
    cells = newLayer(LayerKind::CellNoise);
    cells.blendMode = BlendMode::Average;
    t.appendLayer() = newLayer(LayerKind::Emboss);
    return t;
}

// The description's image as the engine makes it, on a copy that starts without pixels.
inline Texture generatedCopy(const Texture& description) {
    Texture t;
    t.setSize(description.image.width, description.image.height);
    t.layers = description.layers;
    generate(t);
    return t;
}

// A texture of `layers` text layers of 254 characters each, the longest records a description
// holds.
inline Texture longTexts(int layers) {
    Texture texture;
    texture.setSize(32, 32);
    for (int i = 0; i < layers; ++i) {
        Layer& layer = texture.appendLayer();
        layer.kind = LayerKind::Text;
        layer.text.textLength = 255;
        for (int k = 0; k < 254; ++k) layer.text.textString[k] = 'a';
    }
    return texture;
}

}  // namespace kvl
