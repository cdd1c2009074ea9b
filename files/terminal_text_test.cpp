#include "files/terminal_text.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

TEST(TerminalText, EscapedAndQuotedForms) {
    const std::string bytes = "a\"b\\c\n\x1B\x7F\xC3\xA9";
    EXPECT_EQ(escapedBytes(bytes), "a\"b\\c\\x0A\\x1B\\x7F\\xC3\\xA9");
    EXPECT_EQ(quotedBytes(bytes), "\"a\\\"b\\\\c\\x0A\\x1B\\x7F\\xC3\\xA9\"");
    EXPECT_EQ(quotedBytes(""), "\"\"");
}

// Which byte strings pass as printable UTF-8: the edges of each sequence length, and the
// well-formed characters that still must not reach a terminal as they are.
TEST(TerminalText, PrintableUtf8) {
    struct Row {
        std::string bytes;
        bool printable;
    } rows[] = {
        {"", true},
        {"plain name-1.kvt", true},
        {"\xC2\xA0 \xDF\xBF", true},                  // U+00A0, U+07FF
        {"\xE0\xA0\x80 \xEF\xBF\xBD", true},          // U+0800, U+FFFD
        {"\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", true},  // U+10000, U+10FFFF
        {"\x1F", false},
        {"\x7F", false},
        {"\xC2\x80", false},          // U+0080, C1
        {"\xC2\x9F", false},          // U+009F, C1
        {"\xC0\xAF", false},          // overlong '/'
        {"\xE0\x9F\xBF", false},      // overlong U+07FF
        {"\xF0\x8F\xBF\xBF", false},  // overlong U+FFFF
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},          // a continuation byte first
        {"\xE2\x82", false},      // cut short
        {"\xE2\x28\xA1", false},  // a continuation byte missing
        {"\xE2\x80\x8B", false},  // zero width space
        {"\xE2\x80\xAE", false},  // right-to-left override
        {"\xE2\x81\xA6", false},  // left-to-right isolate
        {"\xE2\x80\xA8", false},  // line separator
        {"\xEF\xBB\xBF", false},  // byte order mark
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isPrintableUtf8(row.bytes), row.printable) << escapedBytes(row.bytes);
        EXPECT_EQ(shownFileName(row.bytes), row.printable ? row.bytes : quotedBytes(row.bytes));
    }
}

}  // namespace
}  // namespace kvl
