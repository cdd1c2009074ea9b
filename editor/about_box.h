#pragma once
// The About box's version lines.

#include <string>

namespace kvl {

std::string programVersionText();  // "Version: 0.96"
std::string kvtVersionText();      // "KVT file version: 15"
std::string kvlVersionText();      // "KVL file version: 15"

}  // namespace kvl
