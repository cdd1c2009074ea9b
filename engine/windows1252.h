#pragma once
// The single-byte code page texts are stored in: bytes 0x00..0x7F and 0xA0..0xFF are the
// characters of the same number, 0x80..0x9F the typographic extras (the euro sign, curly
// quotes, dashes...). The five bytes the code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) stand for the control characters of the same number, so that every byte has a
// character and back. Texts are edited as UTF-8; every byte has a character, so any byte read
// from a file survives an edit of the text around it.

#include <cstdint>
#include <string>
#include <string_view>

namespace kvl {

inline constexpr char32_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// The Unicode code point of a byte.
constexpr char32_t codePointFromWindows1252(std::uint8_t byte) {
    return byte >= 0x80 && byte <= 0x9F ? Windows1252High[byte - 0x80] : char32_t{byte};
}

// The byte of a character, or -1 when the code page has none for it.
constexpr int windows1252Byte(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return static_cast<int>(character);
    }
    for (int k = 0; k < 32; ++k) {
        if (Windows1252High[k] == character) return 0x80 + k;
    }
    return -1;
}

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
