#pragma once
// Text from files and command lines on its way to a terminal. A file name, a field name or
// a text layer's characters may hold bytes that a terminal acts on (a line break that forges
// a message, an escape sequence that retitles the window or clears the screen); messages and
// listings show them through these helpers, so that no such byte is ever written.

#include <string>
#include <string_view>

namespace kvl {

// Printable ASCII as it is, every other byte as \xNN.
std::string escapedBytes(std::string_view bytes);

// The same between double quotes, with '"' and '\' written \" and \\, so that the text reads
// back unambiguously: "a\x0Ab\"c".
std::string quotedBytes(std::string_view bytes);

// True when the bytes are UTF-8 made of printable characters alone: no control character
// (C0, DEL, C1), none of the invisible characters that reorder or hide the text around them
// (bidirectional controls, zero-width characters, line and paragraph separators), no
// malformed, overlong or surrogate sequence.
bool isPrintableUtf8(std::string_view bytes);

// A file name as error lines show it, in the form editors and build tools find locations
// by (FILE:LINE:COLUMN): as it is when it is printable UTF-8, else quoted as quotedBytes
// quotes it.
std::string shownFileName(std::string_view name);

}  // namespace kvl
