#include "engine/text/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>

namespace kvl {

namespace {

struct Substitute {
    const char* typeface;
    const char* family;
};

// Families with the same advance widths and vertical metrics as the faces they replace.
constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Courier", "Liberation Mono"},
    {"Verdana", "DejaVu Sans"},
};

bool sameFamily(const FcChar8* a, const char* b) {
    return b != nullptr && FcStrCmpIgnoreCase(a, reinterpret_cast<const FcChar8*>(b)) == 0;
}

// Asks fontconfig for the regular upright face of a family. Fills face with whatever the best
// match is (if it names a file) and returns whether the match belongs to one of the wanted
// families, rather than to some unrelated default that fontconfig falls back to.
bool matchFamily(FcConfig* config, const char* family, const char* wanted, const char* alsoWanted,
                 FontFace& face) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;

    bool wantedFamily = false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr &&
        file[0] != 0) {
        face.file = reinterpret_cast<const char*>(file);
        int index = 0;
        face.index = FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            if (sameFamily(name, wanted) || sameFamily(name, alsoWanted)) wantedFamily = true;
        }
    }
    FcPatternDestroy(match);
    return wantedFamily;
}

FontFace lookUp(const std::string& typeface) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return {};
    const char* substitute = substituteFamily(typeface);
    FontFace face;
    if (!matchFamily(config, typeface.c_str(), typeface.c_str(), substitute, face) &&
        substitute != nullptr) {
        // The configuration mapped the name to something unrelated: ask for the substitute by
        // its own name. If that fails too, the first answer is still better than no text.
        FontFace direct;
        if (matchFamily(config, substitute, substitute, nullptr, direct)) face = direct;
    }
    FcConfigDestroy(config);
    return face;
}

std::mutex& cacheMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, FontFace>& cache() {
    static std::map<std::string, FontFace> faces;
    return faces;
}

}  // namespace

const char* substituteFamily(const std::string& typeface) {
    for (const Substitute& s : kSubstitutes) {
        if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(typeface.c_str()),
                               reinterpret_cast<const FcChar8*>(s.typeface)) == 0) {
            return s.family;
        }
    }
    return nullptr;
}

FontFace resolveFontFace(const std::string& typeface) {
    std::lock_guard<std::mutex> lock(cacheMutex());
    auto found = cache().find(typeface);
    if (found == cache().end()) found = cache().emplace(typeface, lookUp(typeface)).first;
    return found->second;
}

std::string resolveFontFile(const std::string& typeface) { return resolveFontFace(typeface).file; }

}  // namespace kvl
