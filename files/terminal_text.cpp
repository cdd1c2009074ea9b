#include "files/terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace kvl {

namespace {

std::string escaped(std::string_view bytes, bool quoted) {
    std::string out = quoted ? "\"" : "";
    char hex[5];
    for (const char ch : bytes) {
        const auto c = static_cast<std::uint8_t>(ch);
        if (quoted && (c == '"' || c == '\\')) {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (quoted) out += '"';
    return out;
}

// Characters that are well-formed and not controls, yet change or hide what is shown around
// them.
bool invisible(std::uint32_t c) {
    return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

}  // namespace

std::string escapedBytes(std::string_view bytes) { return escaped(bytes, false); }

std::string quotedBytes(std::string_view bytes) { return escaped(bytes, true); }

bool isPrintableUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        int length = 0;
        std::uint32_t c = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        } else {
            return false;  // a continuation byte first, an overlong lead, or beyond U+10FFFF
        }
        if (bytes.size() - i < static_cast<std::size_t>(length)) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
        if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || invisible(c)) return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

std::string shownFileName(std::string_view name) {
    return isPrintableUtf8(name) ? std::string(name) : quotedBytes(name);
}

}  // namespace kvl
