#pragma once
// Texts are stored as single bytes of the Western code page Windows-1252 and edited as UTF-8.
// Bytes 0x00..0x7F and 0xA0..0xFF stand for the characters of the same number; 0x80..0x9F
// hold the typographic extras (the euro sign, curly quotes, dashes...). The five bytes the
// code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters
// of the same number, so that any byte read from a file survives an edit of the text around it.

#include <cstdint>
#include <string>
#include <string_view>

namespace kvl {

// The UTF-8 text of the bytes.
std::string windows1252ToUtf8(std::string_view bytes);

// The code page byte of a character, or -1 when the code page has none for it.
int windows1252Byte(char32_t character);

struct Windows1252Text {
    bool ok = false;
    std::string bytes;    // the text in the code page, when ok
    std::string refused;  // when not ok: the first character it cannot hold, in UTF-8
                          // (empty when the UTF-8 itself is malformed)
};

// The code page bytes of a UTF-8 text. Refuses the zero character, which would end the text.
Windows1252Text utf8ToWindows1252(std::string_view utf8);

}  // namespace kvl
