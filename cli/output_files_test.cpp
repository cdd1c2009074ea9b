#include "cli/output_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "files/whole_file.h"
#include "testsupport/fixtures.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

// Everything under a folder: files with their bytes, folders as "/".
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            entries[name] = "/";
        } else {
            const Bytes bytes = readBytes(entry.path().string());
            entries[name] = std::string(bytes.begin(), bytes.end());
        }
    }
    return entries;
}

// Writes as the command does, but fails on the `failAt`-th file (counting from 1).
FileWriter failingWriter(int failAt, int& calls) {
    return [failAt, &calls](const fs::path& file, const Bytes& bytes) {
        return ++calls != failAt && replaceFileContents(file.string(), bytes);
    };
}

const std::vector<Bytes> kPictures = {{'n', '0'}, {'n', '1'}, {'n', '2'}};

TEST(PictureFolder, AFailedWriteLeavesTheFolderExactlyAsItWas) {
    TempFolder temp;
    const fs::path pics = temp.path() / "pics";
    fs::create_directories(pics);
    writeBytes((pics / "texture-000.png").string(), {'o', '0'});
    writeBytes((pics / "texture-001.png").string(), {'o', '1'});
    writeBytes((pics / "texture-007.png").string(), {'o', '7'});
    const auto before = contents(pics);
    for (int failAt = 1; failAt <= 3; ++failAt) {
        int calls = 0;
        const FolderResult result =
            writePictureFolder(pics, kPictures, failingWriter(failAt, calls));
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.folderFailed);
        EXPECT_EQ(result.failed, pics / pictureFileName(failAt - 1));
        EXPECT_EQ(contents(pics), before) << "failing at write " << failAt;
    }
}

TEST(PictureFolder, AFailedRenderIntoNewFoldersRemovesTheFoldersItMade) {
    TempFolder temp;
    const fs::path pics = temp.path() / "a" / "b" / "c";
    int calls = 0;
    EXPECT_FALSE(writePictureFolder(pics, kPictures, failingWriter(2, calls)).ok);
    EXPECT_TRUE(fs::is_empty(temp.path()));

    // A folder that is in the way stops it before anything is made.
    writeBytes(temp.file("a"), {1});
    const FolderResult blocked = writePictureFolder(pics, kPictures, failingWriter(0, calls));
    EXPECT_FALSE(blocked.ok);
    EXPECT_TRUE(blocked.folderFailed);
    EXPECT_EQ(temp.entries(), std::vector<std::string>{"a"});
}

TEST(PictureFolder, SuccessLeavesTheNewPicturesAndNoOlderOnesBeyondThem) {
    TempFolder temp;
    const fs::path pics = temp.path() / "pics";
    fs::create_directories(pics / "texture-005.png");  // a folder: not a picture of ours
    for (const char* name : {"texture-000.png", "texture-003.png", "texture-254.png",
                             "texture-3.png", "texture-0003.png", "keep.txt"}) {
        writeBytes((pics / name).string(), {'o'});
    }
    fs::create_symlink("keep.txt", pics / "texture-004.png");
    // Left by a render whose process is gone: a child that has already ended.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const fs::path abandoned = pics / (".kvl-render-" + std::to_string(child) + "-0");
    fs::create_directories(abandoned);
    writeBytes((abandoned / "texture-000.png").string(), {'x'});

    int calls = 0;
    ASSERT_TRUE(writePictureFolder(pics, kPictures, failingWriter(0, calls)).ok);
    const std::map<std::string, std::string> expected = {
        {"keep.txt", "o"},         {"texture-000.png", "n0"}, {"texture-001.png", "n1"},
        {"texture-002.png", "n2"}, {"texture-0003.png", "o"}, {"texture-3.png", "o"},
        {"texture-005.png", "/"},
    };
    EXPECT_EQ(contents(pics), expected);
}

TEST(OutputChecks, SameFileAndTextureDescriptions) {
    TempFolder temp;
    const std::string a = temp.write("a.kvt", {0x4B, 0x0F, 0x06, 0x06, 0x00});
    const std::string b = temp.write("b.kvt", {0x4B, 0x0F, 0x06, 0x06, 0x00});
    fs::create_hard_link(a, temp.file("hard"));
    fs::create_symlink("a.kvt", temp.file("link"));
    EXPECT_TRUE(sameFile(a, temp.file("hard")));
    EXPECT_TRUE(sameFile(a, temp.file("link")));
    EXPECT_TRUE(sameFile(a, temp.file("./a.kvt")));
    EXPECT_FALSE(sameFile(a, b));  // equal bytes, another file
    EXPECT_FALSE(sameFile(a, temp.file("missing")));

    struct Case {
        Bytes bytes;
        bool description;
    } cases[] = {
        {{0x4B, 0x0F, 0x06, 0x06, 0x00}, true},
        {{0x4B, 0x0F, 0x06, 0x06, 0x00, 0xEE, 0xEE}, true},  // bytes after it are not part of it
        {{0x4B, 0x0F, 0x06, 0x06, 0x01}, false},             // ends inside
        {{0x4B, 0x0E, 0x06, 0x06, 0x00}, false},
        {{0x4C, 0x0F, 0x00}, false},  // a library
        {{}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readsAsTextureDescription(temp.write("x", c.bytes)), c.description);
    }
    EXPECT_FALSE(readsAsTextureDescription(temp.path().string()));
    EXPECT_FALSE(readsAsTextureDescription(temp.file("missing")));
    EXPECT_FALSE(readsAsTextureDescription("/dev/null"));
}

}  // namespace
}  // namespace kvl
