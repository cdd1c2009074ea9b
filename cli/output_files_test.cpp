#include "cli/output_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "files/status.h"
#include "files/stop_signals.h"
#include "files/temporary_file.h"
#include "files/whole_file.h"
#include "testsupport/fixtures.h"
#include "testsupport/processes.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

// The real steps, but the `stageFails`-th staging or the `placeFails`-th rename (counting
// from 1) fails.
class FailingSteps : public PictureSteps {
  public:
    FailingSteps(int stageFails, int placeFails)
        : stageFails_(stageFails), placeFails_(placeFails) {}
    bool stage(TemporaryFile& file, const Bytes& bytes) override {
        return ++staged_ != stageFails_ && PictureSteps::stage(file, bytes);
    }
    bool place(TemporaryFile& file, const fs::path& target) override {
        return ++placed_ != placeFails_ && PictureSteps::place(file, target);
    }

  private:
    int stageFails_, placeFails_;
    int staged_ = 0, placed_ = 0;
};

const std::vector<Bytes> kPictures = {{'n', '0'}, {'n', '1'}, {'n', '2'}};

// A failure while the pictures are written, or while they are renamed into place (the older
// pictures already replaced are put back), leaves the folder exactly as it was.
TEST(PictureFolder, AFailedWriteOrRenameLeavesTheFolderExactlyAsItWas) {
    TempFolder temp;
    const fs::path pics = temp.path() / "pics";
    fs::create_directories(pics);
    writeBytes((pics / "texture-000.png").string(), {'o', '0'});
    writeBytes((pics / "texture-002.png").string(), {'o', '2'});
    writeBytes((pics / "texture-007.png").string(), {'o', '7'});
    fs::permissions(pics / "texture-000.png", fs::perms::owner_read);
    const auto before = folderContents(pics);
    struct stat original {};
    ASSERT_EQ(stat((pics / "texture-000.png").c_str(), &original), 0);
    for (int stageFails = 0; stageFails <= 3; ++stageFails) {
        for (int placeFails = stageFails == 0 ? 1 : 0; placeFails <= (stageFails == 0 ? 3 : 0);
             ++placeFails) {
            SCOPED_TRACE("staging " + std::to_string(stageFails) + ", renaming " +
                         std::to_string(placeFails));
            FailingSteps steps(stageFails, placeFails);
            const FolderResult result = writePictureFolder(pics, kPictures, steps);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.failed,
                      pics / pictureFileName((stageFails ? stageFails : placeFails) - 1));
            EXPECT_STREQ(result.message, "Could not create the file.");
            EXPECT_EQ(folderContents(pics), before);
            struct stat info {};
            stat((pics / "texture-000.png").c_str(), &info);
            EXPECT_EQ(info.st_ino, original.st_ino);  // the very file, not a copy
            EXPECT_EQ(fs::status(pics / "texture-000.png").permissions() & fs::perms::all,
                      fs::perms::owner_read);
        }
    }
}

// Stops itself with SIGINT while its picture number `stopAt` is written.
class InterruptedSteps : public PictureSteps {
  public:
    explicit InterruptedSteps(int stopAt) : stopAt_(stopAt) {}
    bool stage(TemporaryFile& file, const Bytes& bytes) override {
        if (++staged_ == stopAt_) raise(SIGINT);
        return PictureSteps::stage(file, bytes);
    }

  private:
    int stopAt_;
    int staged_ = 0;
};

// Ctrl-C while the pictures are written ends the program and leaves the folder as it was,
// also when the pictures of a full library are staged at once.
TEST(PictureFolder, AStopWhileWritingLeavesTheFolderAsItWas) {
    const std::vector<Bytes> fullLibrary(MaxLibraryTextures, Bytes{'n'});
    struct Case {
        const std::vector<Bytes>* pictures;
        int stopAt;
    } cases[] = {{&kPictures, 2}, {&fullLibrary, MaxLibraryTextures}};
    for (const Case& c : cases) {
        TempFolder temp;
        const fs::path pics = temp.path() / "pics";
        fs::create_directories(pics);
        writeBytes((pics / "texture-000.png").string(), {'o', '0'});
        writeBytes((pics / "texture-004.png").string(), {'o', '4'});
        const auto before = folderContents(pics);
        const pid_t child = fork();
        if (child == 0) {
            defaultStopSignals();
            removeTemporaryFilesWhenStopped();
            InterruptedSteps steps(c.stopAt);
            writePictureFolder(pics, *c.pictures, steps);
            _exit(0);  // not reached: the stop ends the program
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
        EXPECT_EQ(folderContents(pics), before) << c.pictures->size() << " pictures";
    }
}

// Sends itself a stop signal in the middle of the renames, after the first picture is in place.
class StoppedWhilePlacing : public PictureSteps {
  public:
    explicit StoppedWhilePlacing(int signalNumber) : signal_(signalNumber) {}
    bool place(TemporaryFile& file, const fs::path& target) override {
        const bool placed = PictureSteps::place(file, target);
        if (++placed_ == 1) raise(signal_);
        return placed;
    }

  private:
    int signal_;
    int placed_ = 0;
};

// A stop that comes while the pictures are renamed into place waits for the renames and the
// removal of the second names: the program then ends by it with the folder all new, older
// pictures beyond the new ones removed, and no temporary file or second name left.
TEST(PictureFolder, AStopDuringTheRenamesWaitsUntilTheFolderIsAllNew) {
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        TempFolder temp;
        const fs::path pics = temp.path() / "pics";
        fs::create_directories(pics);
        for (int i : {0, 1, 2, 5}) writeBytes((pics / pictureFileName(i)).string(), png);
        const pid_t child = fork();
        if (child == 0) {
            defaultStopSignals();
            removeTemporaryFilesWhenStopped();
            StoppedWhilePlacing steps(signalNumber);
            writePictureFolder(pics, kPictures, steps);
            _exit(0);  // not reached: the stop ends the program once the commit is done
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        const std::map<std::string, std::string> allNew = {
            {"texture-000.png", "n0"}, {"texture-001.png", "n1"}, {"texture-002.png", "n2"}};
        EXPECT_EQ(folderContents(pics), allNew);
    }
}

// At most a few files are open at once, whatever the number of pictures: a full library
// stages and commits with room for a dozen descriptors.
TEST(PictureFolder, AFullLibraryNeedsOnlyAFewOpenFiles) {
    TempFolder temp;
    const fs::path pics = temp.path() / "pics";
    const std::vector<Bytes> fullLibrary(MaxLibraryTextures, Bytes{'n'});
    const pid_t child = fork();
    if (child == 0) {
        // What is open now, and a few more.
        int open = 0;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) open += entry.exists();
        const rlimit few{static_cast<rlim_t>(open + 4), static_cast<rlim_t>(open + 4)};
        if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(3);
        _exit(writePictureFolder(pics, fullLibrary).ok ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(folderContents(pics).size(), fullLibrary.size());
}

TEST(PictureFolder, AFailedRenderIntoNewFoldersRemovesTheFoldersItMade) {
    TempFolder temp;
    const fs::path pics = temp.path() / "a" / "b" / "c";
    FailingSteps staging(2, 0), renaming(0, 3);
    EXPECT_FALSE(writePictureFolder(pics, kPictures, staging).ok);
    EXPECT_TRUE(fs::is_empty(temp.path()));
    EXPECT_FALSE(writePictureFolder(pics, kPictures, renaming).ok);
    EXPECT_TRUE(fs::is_empty(temp.path()));

    // A file in the way of a folder stops it before anything is made.
    writeBytes(temp.file("a"), {1});
    const FolderResult blocked = writePictureFolder(pics, kPictures);
    EXPECT_FALSE(blocked.ok);
    EXPECT_EQ(blocked.failed, pics);
    EXPECT_STREQ(blocked.message, "Could not create the folder.");
    EXPECT_EQ(temp.entries(), std::vector<std::string>{"a"});
}

// Only regular files are replaced: anything else at a picture's name fails the render first.
TEST(PictureFolder, NamesThatHoldNoPictureAreLeftAlone) {
    for (const char* name : {"texture-000.png", "texture-001.png", "texture-002.png"}) {
        SCOPED_TRACE(name);
        TempFolder each;
        const fs::path folder = each.path() / "pics";
        fs::create_directories(folder);
        writeBytes((folder / "elsewhere").string(), {'e'});
        if (std::string(name) == "texture-000.png") {
            fs::create_symlink("elsewhere", folder / name);
        } else if (std::string(name) == "texture-001.png") {
            fs::create_directories(folder / name);
        } else {
            ASSERT_EQ(mkfifo((folder / name).c_str(), 0600), 0);
        }
        const auto before = folderContents(folder);
        const FolderResult result = writePictureFolder(folder, kPictures);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.failed, folder / name);
        EXPECT_STREQ(result.message, MessageNotAPicture);
        EXPECT_EQ(folderContents(folder), before);
    }
}

// While one render has the folder open, another fails at once and changes nothing, also
// through another name of the folder; once the first has ended, the folder is free again.
TEST(PictureFolder, OneRenderAtATimeHasTheFolder) {
    TempFolder temp;
    const fs::path pics = temp.path() / "pics";
    fs::create_directories(pics);
    fs::create_symlink("pics", temp.path() / "other-name");
    writeBytes((pics / "texture-000.png").string(), {'o'});
    const auto before = folderContents(pics);
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "abandoned");
        PictureFolder first;
        ASSERT_TRUE(first.open(pics, 1).ok);
        for (const fs::path& name : {pics, temp.path() / "other-name"}) {
            const FolderResult second = writePictureFolder(name, kPictures);
            EXPECT_FALSE(second.ok);
            EXPECT_EQ(second.failed, name);
            EXPECT_STREQ(second.message, MessageFolderInUse);
        }
        EXPECT_EQ(folderContents(pics), before);
        if (commit) {
            ASSERT_TRUE(first.stage(0, {'o'}).ok);
            ASSERT_TRUE(first.commit().ok);
        } else {
            first.abandon();
        }
        EXPECT_EQ(folderContents(pics), before);
        EXPECT_TRUE(PictureFolder().open(pics, 1).ok);
    }
}

TEST(PictureFolder, SuccessLeavesTheNewPicturesAndNoOlderOnesBeyondThem) {
    TempFolder temp;
    const fs::path pics = temp.path() / "pics";
    fs::create_directories(pics / "texture-005.png");  // a folder: not a picture of ours
    for (const char* name : {"texture-000.png", "texture-3.png", "texture-0003.png", "keep.txt"}) {
        writeBytes((pics / name).string(), {'o'});
    }
    // Older pictures beyond the new ones go; a file of such a name that is no PNG picture,
    // or that is an input of the command (by any name), stays.
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 'o'};
    for (const char* name : {"texture-003.png", "texture-254.png", "texture-020.png"}) {
        writeBytes((pics / name).string(), png);
    }
    writeBytes((pics / "texture-100.png").string(), {'L', 0x0F, 0x00});
    writeBytes(temp.file("input.kvl"), png);
    fs::create_hard_link(temp.file("input.kvl"), pics / "texture-021.png");
    fs::create_symlink("keep.txt", pics / "texture-004.png");  // a link: not ours either
    // Left by a render whose process is gone (a child that has already ended): a temporary
    // file and a second name of a picture being replaced.
    const std::string dead = std::to_string(deadProcess());
    writeBytes((pics / (".kvl-tmp-" + dead + "-0")).string(), {'x'});
    writeBytes((pics / (".kvl-old-" + dead + "-0")).string(), {'x'});
    // Not left by an ended render: one of a render that runs, a link, another pattern.
    const std::string live = ".kvl-old-" + std::to_string(getppid()) + "-0";
    writeBytes((pics / live).string(), {'l'});
    fs::create_symlink("keep.txt", pics / (".kvl-old-" + dead + "-1"));
    writeBytes((pics / (".kvl-old-" + dead + "-2x")).string(), {'p'});

    PictureSteps steps;
    ASSERT_TRUE(writePictureFolder(pics, kPictures, steps, {temp.file("input.kvl"), "-"}).ok);
    const std::map<std::string, std::string> expected = {
        {"texture-100.png", std::string{'L', 0x0F, 0x00}},
        {"texture-021.png", std::string(png.begin(), png.end())},
        {"keep.txt", "o"},
        {"texture-000.png", "n0"},
        {"texture-001.png", "n1"},
        {"texture-002.png", "n2"},
        {"texture-0003.png", "o"},
        {"texture-3.png", "o"},
        {"texture-004.png", "-> keep.txt"},
        {"texture-005.png", "/"},
        {live, "l"},
        {".kvl-old-" + dead + "-1", "-> keep.txt"},
        {".kvl-old-" + dead + "-2x", "p"},
    };
    EXPECT_EQ(folderContents(pics), expected);
}

// Names that would write the same file have the same place, however they are spelled and
// whether or not the file is there yet; a loop of links has none.
TEST(OutputChecks, PlacesAreTheFilesNamesReach) {
    TempFolder temp;
    WorkingDirectory here(temp.path());
    writeBytes("a.kvt", {1});
    writeBytes("b.kvt", {1});
    fs::create_hard_link("a.kvt", "hard");
    fs::create_symlink("a.kvt", "link");
    fs::create_symlink("new/x.png", "dangling");
    fs::create_directory("old");
    fs::create_symlink("old", "to-old");
    fs::create_symlink("loop-b", "loop-a");
    fs::create_symlink("loop-a", "loop-b");
    struct Case {
        const char* first;
        const char* second;
        bool same;
    } cases[] = {
        {"a.kvt", "./a.kvt", true},
        {"a.kvt", "hard", true},
        {"a.kvt", "link", true},
        {"a.kvt", "b.kvt", false},
        {"new/x.png", "new/../new/x.png", true},
        {"new/x.png", "./new/./x.png", true},
        {"new/x.png", "dangling", true},
        {"new/x.png", "new/y.png", false},
        {"old/p.png", "to-old/p.png", true},
        {"old/p.png", "to-old/q.png", false},
        {"old", "to-old/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.second);
        const std::optional<Place> first = placeOf(c.first), second = placeOf(c.second);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(*first == *second, c.same);
    }
    EXPECT_FALSE(placeOf("loop-a"));
    EXPECT_FALSE(placeOf("loop-a/x.png"));
    EXPECT_FALSE(placeOf(""));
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
