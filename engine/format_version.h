#pragma once
// The two versions of the description formats and which codes each gives a meaning.
//
// Version 15 is the base format: its kinds are the codes 0..8, 100..112 and 150, its blend modes
// 0..9; every other code is valid and does nothing (a generator without operation gives a zero
// layer, a filter without effect leaves the picture, an unknown blend gives 0). Version 16 is
// kvl's own: it keeps every base code and gives further codes of those ranges a meaning, its
// kvl's own operators (docs/format-16.md). A code that 16 gives a meaning keeps its base
// meaning in a texture read from a version-15 description; such a texture moves into version 16
// by rewriting those codes to codes that 16 leaves unassigned.

#include <cstdint>

#include "engine/layer.h"

namespace kvl {

inline constexpr std::uint8_t BaseFormatVersion = 15;
inline constexpr std::uint8_t ExtendedFormatVersion = 16;

// True for the codes the base format itself names: kinds 0..8, 100..112 and 150.
constexpr bool isBaseKindCode(int code) {
    return (code >= 0 && code <= 8) || (code >= 100 && code <= 112) || code == 150;
}
// True for the blend codes the base format names: 0..9.
constexpr bool isBaseBlendCode(int code) { return code >= 0 && code <= 9; }

// A kind of the list that only version 16 has.
constexpr bool isExtendedKind(LayerKind kind) {
    return isNamedKind(kind) && !isBaseKindCode(kindCode(kind));
}
// A blend mode of the list that only version 16 has.
constexpr bool isExtendedBlendMode(BlendMode mode) {
    return isNamedBlendMode(mode) && !isBaseBlendCode(static_cast<int>(mode));
}

}  // namespace kvl
