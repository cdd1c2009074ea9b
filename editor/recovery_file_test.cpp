#include "editor/recovery_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/test_textures.h"
#include "files/texture_file.h"
#include "testsupport/encoded.h"

namespace kvl {
namespace {

using Bytes = std::vector<std::uint8_t>;

RecoveryCopy sampleCopy() {
    RecoveryCopy copy;
    copy.libraryChanged = true;
    copy.library = {0x4C, 0x0F, 1, 5, 5, 0};
    copy.editors.push_back({"/home/user/stone.kvt", 0, kvtBytes(stoneTexture())});
    copy.editors.push_back({"", -1, kvtBytes(Texture{})});
    return copy;
}

const std::string Signature = "KVL recovery 1\n";

// The signature, then each number as four bytes, low byte first.
Bytes fields(std::initializer_list<std::uint32_t> numbers) {
    Bytes out(Signature.begin(), Signature.end());
    for (std::uint32_t n : numbers) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    }
    return out;
}

TEST(RecoveryFile, ACopyRoundTripsAndAnythingLessIsRefused) {
    const RecoveryCopy copy = sampleCopy();
    const Bytes bytes = encodeRecovery(copy);
    RecoveryCopy back;
    ASSERT_TRUE(decodeRecovery(bytes, back));
    EXPECT_EQ(back, copy);
    // Every cut, and one byte more, is no whole copy; the copy read before stays.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        RecoveryCopy kept = copy;
        EXPECT_FALSE(decodeRecovery(std::span(bytes).first(length), kept)) << length;
        EXPECT_EQ(kept, copy);
    }
    Bytes longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(decodeRecovery(longer, back));
}

// The worked example of the format's description, byte for byte.
TEST(RecoveryFile, TheDocumentedExampleIsWhatTheWriterWrites) {
    RecoveryCopy copy;
    copy.libraryChanged = true;
    copy.library = {0x4C, 0x0F, 0x00};
    Bytes expected(Signature.begin(), Signature.end());
    for (std::uint8_t b : {0x01, 0, 0, 0, 0x03, 0, 0, 0, 0x4C, 0x0F, 0x00, 0, 0, 0, 0}) {
        expected.push_back(b);
    }
    ASSERT_EQ(expected.size(), 30u);
    EXPECT_EQ(encodeRecovery(copy), expected);
    RecoveryCopy back;
    ASSERT_TRUE(decodeRecovery(expected, back));
    EXPECT_EQ(back, copy);
}

// Files that lie about their counts and lengths: each is refused whole, and none makes the
// reader allocate more than the file or overflow a number.
TEST(RecoveryFile, EveryCountAndLengthIsBounded) {
    const std::uint32_t Huge = 0x80000000u;
    struct Case {
        const char* what;
        Bytes bytes;
        bool accepted;
    };
    Bytes sixtyFour = fields({0, 0, 64});
    for (int i = 0; i < 64; ++i) {
        for (int n = 0; n < 12; ++n) sixtyFour.push_back(0);  // no name, no position, empty
    }
    Bytes sixtyFive = fields({0, 0, 65});
    for (int i = 0; i < 65; ++i) {
        for (int n = 0; n < 12; ++n) sixtyFive.push_back(0);
    }
    Bytes threeThousand = fields({0, 0, 3000});
    for (int i = 0; i < 3000; ++i) {
        for (int n = 0; n < 12; ++n) threeThousand.push_back(0);
    }
    const Case cases[] = {
        {"a position of 2^31 (39 bytes)", fields({0, 0, 1, 0, Huge, 0}), false},
        {"a position of 2^32 - 1", fields({0, 0, 1, 0, 0xFFFFFFFFu, 0}), false},
        {"a position past 255", fields({0, 0, 1, 0, 256, 0}), false},
        {"the last position there is", fields({0, 0, 1, 0, 255, 0}), true},
        {"library changed neither 0 nor 1", fields({2, 0, 0}), false},
        {"library changed 2^31", fields({Huge, 0, 0}), false},
        {"a library longer than the file", fields({1, Huge, 0}), false},
        {"a library of 2^32 - 1 bytes", fields({1, 0xFFFFFFFFu}), false},
        {"an editor count of 2^31", fields({0, 0, Huge}), false},
        {"an editor count of 2^32 - 1", fields({0, 0, 0xFFFFFFFFu}), false},
        {"a name longer than the file", fields({0, 0, 1, Huge, 0, 0}), false},
        {"a description longer than the file", fields({0, 0, 1, 0, 0, Huge}), false},
        {"64 editors", sixtyFour, true},
        {"65 editors", sixtyFive, false},
        {"3,000 editors", threeThousand, false},
        {"no editor count", fields({0, 0}), false},
        {"the signature alone", fields({}), false},
        {"another signature",
         Bytes{'K',  'V', 'L', ' ', 'r', 'e', 'c', 'o', 'v', 'e', 'r', 'y', ' ', '2',
               '\n', 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0},
         false},
    };
    ASSERT_EQ(cases[0].bytes.size(), 39u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecoveryCopy copy = sampleCopy();
        const bool read = decodeRecovery(c.bytes, copy);
        EXPECT_EQ(read, c.accepted);
        if (!read) {
            EXPECT_EQ(copy, sampleCopy());
        } else {
            EXPECT_LE(copy.editors.size(), MaxRecoveredEditors);
        }
    }
}

TEST(RecoveryFile, AFileLongerThanAnyCopyIsRefusedBeforeItIsRead) {
    // A whole copy at the start, then bytes to the bound and one more.
    Bytes bytes = encodeRecovery(sampleCopy());
    bytes.resize(MaxRecoveryBytes + 1);
    RecoveryCopy copy;
    EXPECT_FALSE(decodeRecovery(bytes, copy));
    EXPECT_EQ(copy, RecoveryCopy{});
}

// The writer never writes what the reader would refuse: editors past the bound are left out,
// and a position with no library block to name, or past 255, is written as none.
TEST(RecoveryFile, WhatIsWrittenReadsBack) {
    RecoveryCopy copy = sampleCopy();
    for (int i = 0; i < 70; ++i) copy.editors.push_back({"", 3, kvtBytes(Texture{})});
    copy.editors.push_back({"", 300, kvtBytes(Texture{})});
    RecoveryCopy back;
    ASSERT_TRUE(decodeRecovery(encodeRecovery(copy), back));
    ASSERT_EQ(back.editors.size(), MaxRecoveredEditors);
    EXPECT_EQ(back.editors[0], copy.editors[0]);
    EXPECT_EQ(back.editors[63], copy.editors[63]);

    RecoveryCopy farPosition;
    farPosition.library = {0x4C, 0x0F, 0};
    farPosition.editors.push_back({"", 255, {}});
    farPosition.editors.push_back({"", 254, {}});
    ASSERT_TRUE(decodeRecovery(encodeRecovery(farPosition), back));
    EXPECT_EQ(back.editors[0].libraryPosition, -1);
    EXPECT_EQ(back.editors[1].libraryPosition, 254);

    RecoveryCopy noLibrary;  // more than 255 textures: no library bytes
    noLibrary.libraryChanged = true;
    noLibrary.editors.push_back({"", 7, {}});
    ASSERT_TRUE(decodeRecovery(encodeRecovery(noLibrary), back));
    EXPECT_EQ(back.editors[0].libraryPosition, -1);
}

}  // namespace
}  // namespace kvl
