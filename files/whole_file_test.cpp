#include "files/whole_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "testsupport/fixtures.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

class WholeFileTest : public ::testing::Test {
  protected:
    TempFolder folder;
};

TEST_F(WholeFileTest, ReadsEveryByteUntranslatedAndInPlace) {
    // Bytes a text-mode read would drop, translate or stop at, at the start, middle and end.
    const Bytes content = {0x00, 0x0A, 0x0D, 0x1A, 0x20, 0x4B, 0x0D, 0x0A, 0xFF, 0x1A, 0x00};
    const std::string name = folder.write("bytes.kvt", content);
    Bytes buffer = {1, 2, 3};
    EXPECT_EQ(readWholeFile(name, buffer), static_cast<std::int32_t>(content.size()));
    EXPECT_EQ(buffer, content);
}

TEST_F(WholeFileTest, ReadsLargeFilesWhole) {
    Bytes content(200000);
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<std::uint8_t>(i % 251);
    }
    const std::string name = folder.write("large.kvl", content);
    Bytes buffer;
    EXPECT_EQ(readWholeFile(name, buffer), 200000);
    EXPECT_EQ(buffer, content);
}

TEST_F(WholeFileTest, EmptyFileGivesLengthZeroAndEmptyBuffer) {
    const std::string name = folder.write("empty.kvt", {});
    Bytes buffer = {9, 9};
    EXPECT_EQ(readWholeFile(name, buffer), 0);
    EXPECT_TRUE(buffer.empty());
}

TEST_F(WholeFileTest, MissingFileAndFolderGiveMinusOneAndKeepTheBuffer) {
    std::filesystem::create_directory(folder.path() / "sub.kvt");
    const std::string names[] = {folder.file("missing.kvt"), folder.file("sub.kvt"),
                                 folder.path().string(), ""};
    for (const std::string& name : names) {
        Bytes buffer = {7, 8, 9};
        EXPECT_EQ(readWholeFile(name, buffer), -1) << name;
        EXPECT_EQ(buffer, (Bytes{7, 8, 9})) << name;
    }
}

TEST_F(WholeFileTest, WriteWholeBufferWritesExactlyTheGivenBytes) {
    const Bytes content = {0x4C, 0x0F, 0x00, 0x0A, 0x0D, 0x1A};
    struct Case {
        std::size_t length;
    } cases[] = {{0}, {1}, {6}};
    for (const Case& c : cases) {
        const std::string name = folder.file("out.kvl");
        std::FILE* file = std::fopen(name.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(writeWholeBuffer(file, content.data(), c.length));
        std::fclose(file);
        EXPECT_EQ(readBytes(name), Bytes(content.begin(), content.begin() + c.length));
    }
}

TEST_F(WholeFileTest, WriteWholeBufferReportsAFullDevice) {
    std::FILE* file = std::fopen("/dev/full", "wb");
    if (file == nullptr) GTEST_SKIP() << "no /dev/full here";
    const Bytes content(100, 0x55);
    EXPECT_FALSE(writeWholeBuffer(file, content.data(), content.size()));
    std::fclose(file);
}

TEST_F(WholeFileTest, ReplaceCreatesOrReplacesAndLeavesNoTemporaryFile) {
    const std::string name = folder.file("lib.kvl");
    ASSERT_TRUE(replaceFileContents(name, {1, 2, 3, 4, 5}));
    EXPECT_EQ(readBytes(name), (Bytes{1, 2, 3, 4, 5}));
    // A shorter content must not keep the old tail.
    ASSERT_TRUE(replaceFileContents(name, {0x4C, 0x0F}));
    EXPECT_EQ(readBytes(name), (Bytes{0x4C, 0x0F}));
    ASSERT_TRUE(replaceFileContents(name, {}));
    EXPECT_EQ(readBytes(name), Bytes{});
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"lib.kvl"});
}

TEST_F(WholeFileTest, ReplaceThroughASymbolicLinkKeepsTheLink) {
    std::filesystem::create_directory(folder.path() / "real");
    const std::string real = folder.file("real/lib.kvl");
    ASSERT_TRUE(replaceFileContents(real, {1, 2, 3}));
    const std::filesystem::path link = folder.path() / "link.kvl";
    std::filesystem::create_symlink("real/lib.kvl", link);
    ASSERT_TRUE(replaceFileContents(link.string(), {7, 8}));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(real), (Bytes{7, 8}));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"link.kvl", "real"}));
}

TEST_F(WholeFileTest, ReplaceFailsIntoAMissingFolder) {
    EXPECT_FALSE(replaceFileContents(folder.file("no-such-folder/lib.kvl"), {1, 2}));
    EXPECT_TRUE(folder.entries().empty());
}

// The rename is refused when the target is a folder: by then the temporary file has been
// written, and it must go again while the target stays as it was.
TEST_F(WholeFileTest, ReplaceThatFailsLateRemovesTheTemporaryFile) {
    const std::filesystem::path target = folder.path() / "taken.kvl";
    std::filesystem::create_directory(target);
    folder.write("taken.kvl/inside", {42});
    EXPECT_FALSE(replaceFileContents(target.string(), {1, 2, 3}));
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(readBytes((target / "inside").string()), Bytes{42});
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken.kvl"});
}

}  // namespace
}  // namespace kvl
