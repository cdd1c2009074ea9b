#include "cli/layer_info.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/format_version.h"
#include "engine/generators/text.h"
#include "engine/layer_fields.h"
#include "engine/text/font_lookup.h"
#include "files/terminal_text.h"

namespace kvl {

namespace {

// Prints each field of the block as " name=value".
struct FieldPrinter {
    std::ostringstream& out;

    bool field(const char* name, int value) {
        out << ' ' << name << '=' << value;
        return true;
    }
    bool word(const char* name, int value) { return field(name, value); }
    bool weights(const char* name, const std::int8_t (&kernel)[9]) {
        out << ' ' << name << "=[";
        for (int i = 0; i < 9; ++i) out << (i ? "," : "") << static_cast<int>(kernel[i]);
        out << ']';
        return true;
    }
};

// A text layer's characters, and the typeface and font file they are drawn with.
void describeText(const TextParams& p, std::ostringstream& out) {
    const std::string face = textTypeface(p.textFont);
    const std::string file = resolveFontFile(face);
    out << " textString=" << quotedBytes({p.textString, strnlen(p.textString, TextStringSize)})
        << " typeface=" << quotedBytes(face)
        << " fontFile=" << (file.empty() ? std::string("(none found)") : quotedBytes(file));
}

}  // namespace

std::string describeLayer(const Layer& layer, bool baseCodes) {
    std::ostringstream out;
    // In a marked texture a code that version 16 assigns has its base meaning: no name, no
    // block.
    const bool baseKind = baseCodes && isExtendedKind(layer.kind);
    const bool baseBlend = baseCodes && isExtendedBlendMode(layer.blendMode);
    if (const char* name = baseKind ? nullptr : layerKindName(layer.kind)) {
        out << name;
    } else {
        out << "kind " << kindCode(layer.kind);
    }
    if (!isFilter(layer.kind)) {
        out << ", blend ";
        if (const char* blend = baseBlend ? nullptr : blendModeName(layer.blendMode)) {
            out << blend;
        } else {
            out << static_cast<int>(layer.blendMode);
        }
        out << ", intensity " << static_cast<int>(layer.intensity);
    }
    std::ostringstream fields;
    FieldPrinter printer{fields};
    if (!baseKind) visitBlockFields(layer, printer);
    if (layer.kind == LayerKind::Text) describeText(layer.text, fields);
    if (!fields.str().empty()) out << ':' << fields.str();
    return out.str();
}

}  // namespace kvl
