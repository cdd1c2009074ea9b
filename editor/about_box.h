#pragma once
// The About box's version lines.

#include <string>

namespace kvl {

std::string programVersionText();  // "Version: 0.96"
std::string kvtVersionText();      // "KVT file versions: 15 (base) and 16"
std::string kvlVersionText();      // "KVL file versions: 15 (base) and 16"

}  // namespace kvl
