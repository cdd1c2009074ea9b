#include "editor/restore_offer.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/fake_host.h"
#include "editor/library_editor.h"
#include "editor/test_textures.h"
#include "editor/texture_editor.h"
#include "engine/pipeline.h"
#include "files/library_file.h"
#include "files/texture_file.h"
#include "testsupport/encoded.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// A library of `count` textures of `side` x `side`.
Bytes libraryOf(int count, int side) {
    TextureLibrary library;
    for (int i = 0; i < count; ++i) library.append().setSize(side, side);
    return libraryBytes(library);
}

void setTime(const fs::path& path, long seconds) {
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

class RestoreOfferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Texture& t = library.append();
        t.setSize(32, 32);
        t.appendLayer().solidColor = {10, 20, 30};
        generate(t);
        libraryEditor.initialize();
    }
    // Writes `copy` as the copy of process `pid`, last written at `time`.
    fs::path leave(int pid, const RecoveryCopy& copy, long time = 1000000) {
        const fs::path path = state / (std::to_string(pid) + ".recovery");
        writeBytes(path.string(), encodeRecovery(copy));
        setTime(path, time);
        return path;
    }
    FakeHost host;
    TextureLibrary library;
    LibraryEditor libraryEditor{library, host};
    TempFolder folder;
    fs::path state = folder.file("state");
    RecoveryStore store{state};
};

// Restore puts the library and the editors back, unsaved, and keeps the copy as this process's
// own until its own replaces it; Discard removes it.
TEST_F(RestoreOfferTest, RestoreBringsEverythingBackUnsavedAndDiscardRemovesTheCopy) {
    RecoveryCopy copy;
    {
        TextureLibrary other;
        other.append() = stoneTexture();
        other.append().setSize(64, 32);
        copy.library = libraryBytes(other);
    }
    copy.libraryChanged = true;
    copy.editors.push_back({"/work/stone.kvt", 1, kvtBytes(stoneTexture())});
    copy.editors.push_back({"", -1, kvtBytes(Texture{})});

    const fs::path left = leave(999999998, copy);
    host.restoreAnswers.push_back(false);
    EXPECT_FALSE(offerLeftCopies(store, libraryEditor, host).restored);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(library.size(), 1);
    EXPECT_FALSE(libraryEditor.changedSinceSaved());

    leave(999999998, copy);
    host.restoreAnswers.push_back(true);
    const RestoreOutcome outcome = offerLeftCopies(store, libraryEditor, host);
    EXPECT_TRUE(outcome.restored);
    EXPECT_EQ(outcome.waiting, 0u);
    ASSERT_EQ(host.restoreQuestions.size(), 2u);
    EXPECT_EQ(host.restoreQuestions[1].text,
              "The editor stopped with changes that were not saved: the library and 2 texture "
              "editors. Restore them?");
    EXPECT_EQ(libraryBytes(library), copy.library);
    EXPECT_TRUE(libraryEditor.changedSinceSaved());
    EXPECT_EQ(library.at(0).image.pixels, generatedCopy(stoneTexture()).image.pixels);
    EXPECT_EQ(libraryEditor.countText(), "2");
    ASSERT_EQ(host.editorWindows.size(), 2u);
    EXPECT_TRUE(host.editorWindows[0].recovered);
    EXPECT_EQ(host.editorWindows[0].fileName, "/work/stone.kvt");
    EXPECT_EQ(host.editorWindows[0].origin, libraryEditor.keyAt(1));
    EXPECT_EQ(kvtBytes(host.editorWindows[0].texture), copy.editors[0].description);
    EXPECT_EQ(host.editorWindows[1].origin, 0u);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(readBytes(store.copyPath().string()), encodeRecovery(copy));
    EXPECT_TRUE(host.messages.empty());

    // A recovered editor counts as unsaved until it is saved, and names its file.
    TextureEditor recovered(host, &libraryEditor, host.editorWindows[0].texture,
                            host.editorWindows[0].origin);
    recovered.recover(host.editorWindows[0].fileName);
    EXPECT_TRUE(recovered.modified());
    EXPECT_EQ(recovered.title(), "Texture Editor - stone.kvt*");
}

// Hostile copies: none crashes, none is removed; each is kept aside with its bytes, and the
// message says where.
TEST_F(RestoreOfferTest, ACopyThatCannotBeReadIsKeptAsideAndTheMessageSaysWhere) {
    const Bytes whole = encodeRecovery(RecoveryCopy{true, libraryOf(1, 32), {}});
    Bytes hostile = {'K', 'V', 'L', ' ', 'r', 'e', 'c', 'o', 'v', 'e', 'r', 'y', ' ', '1', '\n'};
    for (std::uint32_t n : {0u, 0u, 1u, 0u, 0x80000000u, 0u}) {
        for (int i = 0; i < 4; ++i) hostile.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    }
    const struct {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"cut by one byte", Bytes(whole.begin(), whole.end() - 1), "cut short or damaged"},
        {"padded by one byte",
         [&] {
             Bytes b = whole;
             b.push_back(0);
             return b;
         }(),
         "cut short or damaged"},
        {"a position of 2^31", hostile, "cut short or damaged"},
        {"not a copy at all", {1, 2, 3}, "cut short or damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.clear();
        const fs::path path = state / "999999988.recovery";
        writeBytes(path.string(), c.bytes);
        EXPECT_FALSE(offerLeftCopies(store, libraryEditor, host).restored);
        const fs::path aside = state / "999999988.recovery.unreadable";
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(readBytes(aside.string()), c.bytes);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, "A recovery copy could not be read (it is " +
                                             std::string(c.reason) + "); it was kept as " +
                                             aside.string() + ".");
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
        fs::remove(aside);
        EXPECT_EQ(library.size(), 1);
    }
}

// Every copy waiting is offered in one question with a list; Restore brings back the texture
// editors of all of them and the library of the newest one that changed it; a copy with a
// library of its own waits for another editor, which is told to restore it.
TEST_F(RestoreOfferTest, EveryWaitingCopyIsOfferedInOneQuestion) {
    const Bytes shared = libraryOf(2, 32);
    const RecoveryCopy newest{true, shared, {{"/a.kvt", 1, kvtBytes(stoneTexture())}}};
    const RecoveryCopy sameLibrary{false, shared, {{"", 0, kvtBytes(Texture{})}}};
    const RecoveryCopy otherLibrary{false, libraryOf(3, 64), {{"/b.kvt", 2, kvtBytes(Texture{})}}};
    const RecoveryCopy ownLibrary{true, libraryOf(1, 128), {}};
    leave(999999980, ownLibrary, 1000000);
    leave(999999981, otherLibrary, 1000100);
    leave(999999982, sameLibrary, 1000200);
    const fs::path newestPath = leave(999999983, newest, 1000300);
    writeBytes((state / "999999984.recovery").string(), {0});  // unreadable

    host.restoreAnswers.push_back(true);
    const RestoreOutcome outcome = offerLeftCopies(store, libraryEditor, host);
    EXPECT_TRUE(outcome.restored);
    EXPECT_EQ(outcome.waiting, 1u);
    ASSERT_EQ(host.restoreQuestions.size(), 1u);
    const std::string& question = host.restoreQuestions[0].text;
    EXPECT_NE(question.find("The editor stopped with changes that were not saved:\n"),
              std::string::npos)
        << question;
    // One line per copy, newest first; the unreadable one is named where it was kept.
    const std::size_t a = question.find(": the library and 1 texture editor\n");
    const std::size_t b = question.find(": 1 texture editor\n", a);
    const std::size_t c = question.find(": 1 texture editor\n", b + 1);
    const std::size_t d = question.find(": the library\n", c);
    EXPECT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos &&
                d != std::string::npos)
        << question;
    EXPECT_NE(question.find("1 of them comes back in another editor window"), std::string::npos);
    EXPECT_NE(question.find("kept as " + (state / "999999984.recovery.unreadable").string()),
              std::string::npos);
    EXPECT_TRUE(question.ends_with("\nRestore them all?")) << question;

    // The newest library, with the editors of the three copies that fit here.
    EXPECT_EQ(libraryBytes(library), shared);
    EXPECT_TRUE(libraryEditor.changedSinceSaved());
    ASSERT_EQ(host.editorWindows.size(), 3u);
    EXPECT_EQ(host.editorWindows[0].fileName, "/a.kvt");
    EXPECT_EQ(host.editorWindows[0].origin, libraryEditor.keyAt(1));
    EXPECT_EQ(host.editorWindows[1].origin, libraryEditor.keyAt(0));  // the same library
    EXPECT_EQ(host.editorWindows[2].fileName, "/b.kvt");
    EXPECT_EQ(host.editorWindows[2].origin, 0u);  // its library does not come back here
    // This process's copy holds all three before their files went.
    RecoveryCopy own;
    ASSERT_TRUE(decodeRecovery(readBytes(store.copyPath().string()), own));
    EXPECT_EQ(own.library, shared);
    EXPECT_EQ(own.editors.size(), 3u);
    for (int pid : {999999981, 999999982, 999999983}) {
        EXPECT_FALSE(fs::exists(state / (std::to_string(pid) + ".recovery"))) << pid;
    }
    EXPECT_FALSE(fs::exists(newestPath));

    // The copy with a library of its own waits, released, and the next editor restores it
    // without asking.
    FakeHost nextHost;
    TextureLibrary nextLibrary;
    LibraryEditor nextEditor(nextLibrary, nextHost);
    // (In this process the store is the same one: a second would find its own lock held.)
    const RestoreOutcome next = offerLeftCopies(store, nextEditor, nextHost, true);
    EXPECT_TRUE(next.restored);
    EXPECT_EQ(next.waiting, 0u);
    EXPECT_TRUE(nextHost.restoreQuestions.empty());
    EXPECT_EQ(libraryBytes(nextLibrary), ownLibrary.library);
    EXPECT_FALSE(fs::exists(state / "999999980.recovery"));
}

// Discard removes every copy in the question; the ones kept aside stay.
TEST_F(RestoreOfferTest, DiscardRemovesEveryCopyOffered) {
    leave(999999970, {true, libraryOf(1, 32), {}});
    leave(999999971, {true, libraryOf(2, 32), {}});
    leave(999999972, {false, libraryOf(1, 32), {{"", -1, kvtBytes(Texture{})}}});
    writeBytes((state / "999999973.recovery").string(), {0});
    host.restoreAnswers.push_back(false);
    const RestoreOutcome outcome = offerLeftCopies(store, libraryEditor, host);
    EXPECT_FALSE(outcome.restored);
    EXPECT_EQ(outcome.waiting, 0u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(state)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{std::to_string(getpid()) + ".lock",
                                               "999999973.recovery.unreadable"}));
}

// Copies whose editors together pass what one editor holds: those that fit come back, the
// others wait for another editor; never more than MaxRecoveredEditors windows open.
TEST_F(RestoreOfferTest, NeverMoreEditorsThanOneProcessHolds) {
    const auto editors = [](int n) {
        RecoveryCopy copy{false, {}, {}};
        for (int i = 0; i < n; ++i) copy.editors.push_back({"", -1, kvtBytes(Texture{})});
        return copy;
    };
    leave(999999960, editors(40), 1000000);
    leave(999999961, editors(40), 1000100);
    leave(999999962, editors(20), 1000200);
    host.restoreAnswers.push_back(true);
    const RestoreOutcome outcome = offerLeftCopies(store, libraryEditor, host);
    EXPECT_TRUE(outcome.restored);
    EXPECT_EQ(outcome.waiting, 1u);
    EXPECT_EQ(host.editorWindows.size(), 60u);
    EXPECT_TRUE(fs::exists(state / "999999960.recovery"));
}

}  // namespace
}  // namespace kvl
