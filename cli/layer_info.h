#pragma once
// Human-readable descriptions of layers, for `kvl info`.

#include <string>

#include "engine/layer.h"

namespace kvl {

// "SolidColor, blend Add, intensity 255: solidRed=10 solidGreen=20 solidBlue=30" — the kind,
// for generators the blend mode and intensity, then the parameters of the kind by field name.
// Codes outside the tables show as "kind 42" and "blend 12".
std::string describeLayer(const Layer& layer);

// Bytes as a quoted text safe for a terminal: printable ASCII as it is, '"' and '\' escaped,
// every other byte as \xNN.
std::string quotedBytes(const char* bytes, std::size_t count);

}  // namespace kvl
