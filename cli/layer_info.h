#pragma once
// Human-readable descriptions of layers, for `kvl info`.

#include <string>

#include "engine/layer.h"

namespace kvl {

// "SolidColor, blend Add, intensity 255: solidRed=10 solidGreen=20 solidBlue=30" — the kind,
// for generators the blend mode and intensity, then the parameters of the kind by field name.
// Codes outside the tables show as "kind 42" and "blend 12".
std::string describeLayer(const Layer& layer, bool baseCodes = false);

}  // namespace kvl
