#include "files/byte_io.h"

#include <gtest/gtest.h>

#include <vector>

#include "testsupport/fixtures.h"

namespace kvl {
namespace {

TEST(ByteIo, WritersPutExactBytesLittleEndianAndAdvance) {
    Bytes buffer(3, 0xEE);  // smaller than what is written: the writers must grow it
    std::size_t cursor = 1;
    putByte(buffer, cursor, 0x4B);
    putU16LE(buffer, cursor, 0x1234);
    const std::uint8_t block[3] = {0x00, 0x0A, 0xFF};
    putBytes(buffer, cursor, block, 3);
    putBytes(buffer, cursor, block, 0);
    putU16LE(buffer, cursor, 0xFF01);
    ASSERT_EQ(cursor, 9u);
    buffer.resize(cursor);
    EXPECT_EQ(buffer, (Bytes{0xEE, 0x4B, 0x34, 0x12, 0x00, 0x0A, 0xFF, 0x01, 0xFF}));
}

TEST(ByteIo, WriterGrowsFarPastAnyInitialSize) {
    Bytes buffer(4, 0);
    std::size_t cursor = 0;
    for (int i = 0; i < 70000; ++i) putByte(buffer, cursor, static_cast<std::uint8_t>(i * 7));
    ASSERT_EQ(cursor, 70000u);
    ASSERT_GE(buffer.size(), 70000u);
    for (int i = 0; i < 70000; ++i) ASSERT_EQ(buffer[i], static_cast<std::uint8_t>(i * 7)) << i;
}

TEST(ByteIo, ReadersTakeExactBytesLittleEndian) {
    const Bytes data = {0x4C, 0x34, 0x12, 0x01, 0xFF, 0x07, 0x08};
    std::size_t cursor = 0;
    std::uint8_t byte = 0;
    std::uint16_t word = 0;
    std::uint8_t block[2] = {};
    ASSERT_TRUE(getByte(data.data(), data.size(), cursor, byte));
    EXPECT_EQ(byte, 0x4C);
    ASSERT_TRUE(getU16LE(data.data(), data.size(), cursor, word));
    EXPECT_EQ(word, 0x1234);
    ASSERT_TRUE(getU16LE(data.data(), data.size(), cursor, word));
    EXPECT_EQ(word, 0xFF01);
    ASSERT_TRUE(getBytes(data.data(), data.size(), cursor, block, 2));
    EXPECT_EQ(block[0], 0x07);
    EXPECT_EQ(block[1], 0x08);
    EXPECT_EQ(cursor, 7u);
}

// A field that would end past the length is not read at all: cursor and destination stay.
TEST(ByteIo, ReadersRefuseFieldsPastTheLength) {
    const Bytes data = {0x11, 0x22, 0x33, 0x44};
    const std::size_t length = 3;  // the fourth byte is outside
    struct Case {
        std::size_t cursor;
        int width;  // 1 byte, 2 word, otherwise a block of that many bytes
        bool fits;
    } cases[] = {
        {2, 1, true},  {3, 1, false}, {4, 1, false},        {1, 2, true},
        {2, 2, false}, {3, 2, false}, {0, 3, true},         {1, 3, false},
        {3, 0, true},  {4, 0, false}, {SIZE_MAX, 1, false}, {1, -1, false},
    };
    for (const Case& c : cases) {
        std::size_t cursor = c.cursor;
        std::uint8_t byte = 0xAB;
        std::uint16_t word = 0xABCD;
        std::uint8_t block[4] = {0xAB, 0xAB, 0xAB, 0xAB};
        bool ok = false;
        if (c.width == 1) {
            ok = getByte(data.data(), length, cursor, byte);
        } else if (c.width == 2) {
            ok = getU16LE(data.data(), length, cursor, word);
        } else {
            const std::size_t count = c.width < 0 ? SIZE_MAX : static_cast<std::size_t>(c.width);
            ok = getBytes(data.data(), length, cursor, block, count);
        }
        EXPECT_EQ(ok, c.fits) << "cursor " << c.cursor << " width " << c.width;
        if (!c.fits) {
            EXPECT_EQ(cursor, c.cursor);
            EXPECT_EQ(byte, 0xAB);
            EXPECT_EQ(word, 0xABCD);
            EXPECT_EQ(block[0], 0xAB);
        }
    }
}

}  // namespace
}  // namespace kvl
