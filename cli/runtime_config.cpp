#include "cli/runtime_config.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <string_view>

#include "engine/format_version.h"

namespace kvl {

namespace {

// "KVL_NO_" and the kind's name in capitals, a '_' between its words: SolidColor gives
// KVL_NO_SOLID_COLOR.
std::string macroFor(std::string_view kindName) {
    std::string macro = "KVL_NO_";
    for (std::size_t i = 0; i < kindName.size(); ++i) {
        const auto c = static_cast<unsigned char>(kindName[i]);
        if (i > 0 && std::isupper(c)) macro += '_';
        macro += static_cast<char>(std::toupper(c));
    }
    return macro;
}

}  // namespace

const std::vector<RuntimeOperator>& runtimeOperators() {
    // The runtime has an operator for every kind of the list, and a macro for each.
    static const std::vector<std::string> macros = [] {
        std::vector<std::string> names;
        for (const LayerKindEntry& entry : LayerKinds) names.push_back(macroFor(entry.name));
        return names;
    }();
    static const std::vector<RuntimeOperator> operators = [] {
        std::vector<RuntimeOperator> list;
        for (std::size_t i = 0; i < std::size(LayerKinds); ++i) {
            list.push_back({LayerKinds[i].kind, macros[i].c_str()});
        }
        return list;
    }();
    return operators;
}

std::vector<RuntimeOperator> unusedRuntimeOperators(const TextureLibrary& library) {
    std::set<LayerKind> used;
    const int count = library.size();
    for (int i = 0; i < count; ++i) {
        // The layers a library file holds of the texture, as its encoder counts them.
        const Texture& texture = library.at(i);
        const std::size_t layers = std::min<std::size_t>(texture.layers.size(), 255);
        // A marked texture's codes that version 16 assigns use no operator: count its moved form.
        for (std::size_t j = 0; j < layers; ++j) {
            const Layer& layer = texture.layers[j];
            used.insert(texture.baseCodes ? layerInVersion16(layer).kind : layer.kind);
        }
    }
    std::vector<RuntimeOperator> unused;
    for (const RuntimeOperator& op : runtimeOperators()) {
        if (used.count(op.kind) == 0) unused.push_back(op);
    }
    return unused;
}

bool needsExtensions(const TextureLibrary& library) {
    for (int i = 0; i < library.size(); ++i) {
        const Texture& texture = library.at(i);
        const std::size_t layers = std::min<std::size_t>(texture.layers.size(), 255);
        for (std::size_t j = 0; j < layers; ++j) {
            const Layer& layer = texture.layers[j];
            if (isExtendedKind(layer.kind)) return true;
            if (!isFilter(layer.kind) && isExtendedBlendMode(layer.blendMode)) return true;
        }
    }
    return false;
}

std::string runtimeConfigText(const TextureLibrary& library) {
    const bool extensions = needsExtensions(library);
    // The base operators' macros first, then those of version 16, as the header lists them.
    std::string base, extended;
    for (const RuntimeOperator& op : unusedRuntimeOperators(library)) {
        std::string& text = isExtendedKind(op.kind) ? extended : base;
        text += "#define ";
        text += op.macro;
        text += '\n';
    }
    return extensions ? base + extended : base + "#define KVL_NO_EXTENSIONS\n";
}

}  // namespace kvl
