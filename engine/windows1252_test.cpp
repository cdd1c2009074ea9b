#include "engine/windows1252.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kvl
