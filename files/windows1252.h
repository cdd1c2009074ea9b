#pragma once
// Texts are stored as single bytes of the code page Windows-1252 (engine/windows1252.h) and
// edited as UTF-8; every byte has a character, so any byte read from a file survives an edit
// of the text around it.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/windows1252.h"

namespace kvl {

// The UTF-8 text of the bytes.
std::string windows1252ToUtf8(std::string_view bytes);

struct Windows1252Text {
    bool ok = false;
    std::string bytes;    // the text in the code page, when ok
    std::string refused;  // when not ok: the first character it cannot hold, in UTF-8
                          // (empty when the UTF-8 itself is malformed)
};

// The code page bytes of a UTF-8 text. Refuses the zero character, which would end the text.
Windows1252Text utf8ToWindows1252(std::string_view utf8);

}  // namespace kvl
