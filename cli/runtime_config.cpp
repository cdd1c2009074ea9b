#include "cli/runtime_config.h"

#include <algorithm>
#include <set>

namespace kvl {

const std::vector<RuntimeOperator>& runtimeOperators() {
    static const std::vector<RuntimeOperator> operators = {
        {LayerKind::SolidColor, "KVL_NO_SOLID_COLOR"},
        {LayerKind::HashNoise, "KVL_NO_HASH_NOISE"},
        {LayerKind::ValueNoise, "KVL_NO_VALUE_NOISE"},
        {LayerKind::CellNoise, "KVL_NO_CELL_NOISE"},
        {LayerKind::Plasma, "KVL_NO_PLASMA"},
        {LayerKind::RadialGlow, "KVL_NO_RADIAL_GLOW"},
        {LayerKind::CosineBands, "KVL_NO_COSINE_BANDS"},
        {LayerKind::Text, "KVL_NO_TEXT"},
        {LayerKind::XorPattern, "KVL_NO_XOR_PATTERN"},
        {LayerKind::Grayscale, "KVL_NO_GRAYSCALE"},
        {LayerKind::Polar, "KVL_NO_POLAR"},
        {LayerKind::BlurDiamond, "KVL_NO_BLUR_DIAMOND"},
        {LayerKind::MotionBlur, "KVL_NO_MOTION_BLUR"},
        {LayerKind::DiagonalEdges, "KVL_NO_DIAGONAL_EDGES"},
        {LayerKind::EdgeDetect, "KVL_NO_EDGE_DETECT"},
        {LayerKind::Sharpen, "KVL_NO_SHARPEN"},
        {LayerKind::SharpenWide, "KVL_NO_SHARPEN_WIDE"},
        {LayerKind::ReverseSharpen, "KVL_NO_REVERSE_SHARPEN"},
        {LayerKind::Emboss, "KVL_NO_EMBOSS"},
        {LayerKind::EmbossWide, "KVL_NO_EMBOSS_WIDE"},
        {LayerKind::Blur, "KVL_NO_BLUR"},
        {LayerKind::BlurWide, "KVL_NO_BLUR_WIDE"},
        {LayerKind::Convolution, "KVL_NO_CONVOLUTION"},
    };
    return operators;
}

std::vector<RuntimeOperator> unusedRuntimeOperators(const TextureLibrary& library) {
    std::set<LayerKind> used;
    const int count = std::clamp(library.textureCount, 0, library.size());
    for (int i = 0; i < count; ++i) {
        // The layers a library file holds of the texture, as its encoder counts them.
        const Texture& texture = library.at(i);
        const std::size_t layers =
            std::min<std::size_t>({static_cast<std::size_t>(std::max(texture.layerCount, 0)),
                                   texture.layers.size(), 255});
        for (std::size_t j = 0; j < layers; ++j) used.insert(texture.layers[j].kind);
    }
    std::vector<RuntimeOperator> unused;
    for (const RuntimeOperator& op : runtimeOperators()) {
        if (used.count(op.kind) == 0) unused.push_back(op);
    }
    return unused;
}

std::string runtimeConfigText(const TextureLibrary& library) {
    std::string text;
    for (const RuntimeOperator& op : unusedRuntimeOperators(library)) {
        text += "#define ";
        text += op.macro;
        text += '\n';
    }
    return text;
}

}  // namespace kvl
