#include "engine/windows1252.h"

#include <gtest/gtest.h>

#include <string>

namespace kvl {
namespace {

TEST(Windows1252, MapsEachByteToItsCodePoint) {
    const struct {
        std::uint8_t byte;
        char32_t codePoint;
    } cases[] = {
        {0x00, 0x0000}, {0x0A, 0x000A}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC},
        {0x81, 0x0081}, {0x82, 0x201A}, {0x8A, 0x0160}, {0x8C, 0x0152}, {0x8D, 0x008D},
        {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018}, {0x96, 0x2013},
        {0x99, 0x2122}, {0x9D, 0x009D}, {0x9E, 0x017E}, {0x9F, 0x0178}, {0xA0, 0x00A0},
        {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codePointFromWindows1252(c.byte), c.codePoint) << int{c.byte};
    }
}

TEST(Windows1252, EveryByteComesBackFromItsCharacter) {
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(windows1252Byte(codePointFromWindows1252(static_cast<std::uint8_t>(byte))), byte);
    }
    EXPECT_EQ(windows1252Byte(U'\u20AC'), 0x80);
    EXPECT_EQ(windows1252Byte(U'\u0100'), -1);
    EXPECT_EQ(windows1252Byte(U'\u4E2D'), -1);
}

TEST(Windows1252, EveryByteSurvivesTheWayToUtf8AndBack) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = windows1252ToUtf8(all);
    const Windows1252Text back = utf8ToWindows1252(utf8);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.bytes, all);
}

TEST(Windows1252, TypographicBytesAreTheirCharacters) {
    const struct {
        unsigned char byte;
        const char* utf8;
    } cases[] =
        {
            {0x41, "A"},        {0x80, "\u20AC"}, {0x85, "\u2026"}, {0x8C, "\u0152"},
            {0x93, "\u201C"},   {0x97, "\u2014"}, {0x99, "\u2122"}, {0x9F, "\u0178"},
            {0xA0, "\u00A0"},   {0xBF, "\u00BF"}, {0xE9, "\u00E9"}, {0xFF, "\u00FF"},
            {0x81, "\xC2\x81"},  // unassigned: the control character of that number
        };
    for (const auto& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(windows1252ToUtf8(byte), c.utf8) << int{c.byte};
        const Windows1252Text text = utf8ToWindows1252(c.utf8);
        EXPECT_TRUE(text.ok) << int{c.byte};
        EXPECT_EQ(text.bytes, byte) << int{c.byte};
    }
}

TEST(Windows1252, RefusesWhatItCannotHoldAndNamesIt) {
    const struct {
        const char* utf8;
        const char* refused;
    } cases[] = {
        {"Tokyo \u6771\u4EAC", "\u6771"},
        {"caf\u00E9 \u0100", "\u0100"},       // Latin Extended-A but not in the code page
        {"\u20AC \U0001F600", "\U0001F600"},  // a four-byte character
        {"\u0080", "\u0080"},                 // its byte holds the euro sign, not this control
    };
    for (const auto& c : cases) {
        const Windows1252Text text = utf8ToWindows1252(c.utf8);
        EXPECT_FALSE(text.ok) << c.utf8;
        EXPECT_TRUE(text.bytes.empty()) << c.utf8;
        EXPECT_EQ(text.refused, c.refused) << c.utf8;
    }
    // The zero byte would end the text.
    EXPECT_FALSE(utf8ToWindows1252(std::string("a\0b", 3)).ok);
    EXPECT_EQ(utf8ToWindows1252(std::string("a\0b", 3)).refused, std::string(1, '\0'));
}

TEST(Windows1252, MalformedUtf8IsRefusedWithoutAName) {
    const char* cases[] = {
        "\xC3",              // cut short
        "ab\xE2\x82",        // cut short
        "\x80",              // a continuation byte first
        "\xC0\xAF",          // overlong
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
        "\xFF",
    };
    for (const char* c : cases) {
        const Windows1252Text text = utf8ToWindows1252(c);
        EXPECT_FALSE(text.ok);
        EXPECT_TRUE(text.refused.empty());
    }
}

}  // namespace
}  // namespace kvl
