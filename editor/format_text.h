#pragma once
// The editor's texts are printf patterns over whole numbers ("Texture %d" and the like).

#include <cstdio>
#include <string>

namespace kvl {

template <typename... Ints>
std::string formatText(const char* pattern, Ints... values) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, static_cast<int>(values)...);
    return text;
}

}  // namespace kvl
