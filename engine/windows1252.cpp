#include "engine/windows1252.h"

namespace kvl {

namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads one character at `i` and moves past it; false for a malformed sequence.
bool nextCharacter(std::string_view utf8, std::size_t& i, char32_t& c) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    if (lead < 0x80) {
        c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1F, extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0F, extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07, extra = 3;
    } else {
        return false;
    }
    if (i + static_cast<std::size_t>(extra) >= utf8.size()) return false;  // cut short
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(utf8[i + k]);
        if ((next & 0xC0) != 0x80) return false;
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    static constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < Smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

}  // namespace

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char byte : bytes)
        appendUtf8(out, codePointFromWindows1252(static_cast<std::uint8_t>(byte)));
    return out;
}

Windows1252Text utf8ToWindows1252(std::string_view utf8) {
    Windows1252Text result;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t start = i;
        char32_t c = 0;
        if (!nextCharacter(utf8, i, c)) {
            result.bytes.clear();
            return result;
        }
        const int byte = c == 0 ? -1 : windows1252Byte(c);
        if (byte < 0) {
            result.bytes.clear();
            result.refused = std::string(utf8.substr(start, i - start));
            return result;
        }
        result.bytes += static_cast<char>(byte);
    }
    result.ok = true;
    return result;
}

}  // namespace kvl
