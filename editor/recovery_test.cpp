/*
 * Exercises recovery from the byte form up to a full restore, with real files in a temporary
 * folder and a fake host whose answers are scripted. Everything runs in one process: copies left
 * by others are files written under invented process numbers, and a live owner is played by a
 * second open of the lock file. Expected bytes come from the same encoders the recovery code uses,
 * so the comparisons are exact.
 */
#include "editor/recovery.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/fake_host.h"
#include "editor/library_editor.h"
#include "editor/test_textures.h"
#include "editor/texture_editor.h"
#include "engine/pipeline.h"
#include "files/library_file.h"
#include "files/texture_file.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Encodes as RecoveryKeeper::snapshot does, so a description can be compared byte for byte.
Bytes kvtBytes(const Texture& texture) {
    TextureFile file("", const_cast<Texture&>(texture));
    file.encode();
    return file.buffer();
}

Bytes libraryBytes(TextureLibrary& library) {
    std::vector<const Texture*> textures;
    for (int i = 0; i < library.size(); ++i) textures.push_back(&library.at(i));
    Bytes bytes;
    // A failed encoding is reported but does not end the test; the caller then compares with
    // whatever bytes came out.
    EXPECT_EQ(encodeLibraryBytes(textures, bytes), EncodeStatus::Ok);
    return bytes;
}

// The two editors cover both forms of each optional field: a file name with position 0, stored as
// 1, and no name with position -1, stored as 0.
RecoveryCopy sampleCopy() {
    RecoveryCopy copy;
    copy.libraryChanged = true;
    // These bytes need not form a library that loads, because the recovery format carries them as
    // an opaque block.
    copy.library = {0x4C, 0x0F, 1, 5, 5, 0};
    copy.editors.push_back({"/home/user/stone.kvt", 0, kvtBytes(stoneTexture())});
    copy.editors.push_back({"", -1, kvtBytes(Texture{})});
    return copy;
}

TEST(Recovery, ACopyRoundTripsAndAnythingLessIsRefused) {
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
    // Every field still reads well here; the copy is refused because the reader stops one byte
    // before the end.
    longer.push_back(0);
    EXPECT_FALSE(decodeRecovery(longer, back));
}

class RecoveryKeeperTest : public ::testing::Test {
  protected:
    // Leaves one generated 32 by 32 texture in a library that counts as unchanged, so whatever a
    // test finds unsaved is its own doing.
    void SetUp() override {
        Texture& t = library.append();
        t.setSize(32, 32);
        t.appendLayer().solidColor = {10, 20, 30};
        generate(t);
        libraryEditor.initialize();
    }
    FakeHost host;
    // Declared before `libraryEditor`, which is built with references to it and to the host.
    TextureLibrary library;
    LibraryEditor libraryEditor{library, host};
    TempFolder folder;
};

// The copy holds exactly what is unsaved, and looks notice every change that matters.
TEST_F(RecoveryKeeperTest, TheCopyHoldsWhatIsUnsavedAndNothingElse) {
    RecoveryKeeper keeper(libraryEditor);
    EXPECT_TRUE(keeper.changedSinceLastLook());
    EXPECT_FALSE(keeper.changedSinceLastLook());
    EXPECT_FALSE(keeper.snapshot());

    // Opened on the key of texture 0, which is why the copy later gives position 0.
    auto opened = std::make_unique<TextureEditor>(host, &libraryEditor, library.at(0),
                                                  libraryEditor.keyAt(0));
    EXPECT_TRUE(keeper.changedSinceLastLook());  // a new editor, unchanged: still nothing
    EXPECT_FALSE(keeper.snapshot());
    opened->addLayer(LayerKind::Emboss);
    EXPECT_TRUE(keeper.changedSinceLastLook());
    std::optional<RecoveryCopy> copy = keeper.snapshot();
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->libraryChanged);
    // The library's bytes are present although only the editor changed.
    EXPECT_EQ(copy->library, libraryBytes(library));
    ASSERT_EQ(copy->editors.size(), 1u);
    EXPECT_EQ(copy->editors[0].libraryPosition, 0);
    EXPECT_EQ(copy->editors[0].description, kvtBytes(opened->texture()));
    EXPECT_EQ(copy->editors[0].fileName, "");

    opened->applyToLibrary();  // the library changed; the editor's work is kept there
    EXPECT_TRUE(keeper.changedSinceLastLook());
    copy = keeper.snapshot();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->libraryChanged);
    EXPECT_TRUE(copy->editors.empty());
    EXPECT_EQ(copy->library, libraryBytes(library));

    host.scriptSave(folder.file("lib.kvl"));
    libraryEditor.saveLibrary();
    EXPECT_TRUE(keeper.changedSinceLastLook());
    EXPECT_FALSE(keeper.snapshot());

    // The save gives the editor a file name and leaves it unmodified; the second layer makes it
    // unsaved again, without which the snapshot would pass over it.
    opened->addLayer(LayerKind::Blur);
    host.scriptSave(folder.file("edited.kvt"));
    ASSERT_TRUE(opened->saveKvtAs());
    opened->addLayer(LayerKind::Blur);
    EXPECT_TRUE(keeper.changedSinceLastLook());
    copy = keeper.snapshot();
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->editors.size(), 1u);
    EXPECT_EQ(copy->editors[0].fileName, folder.file("edited.kvt"));
    // Destroying the editor takes it off the library editor's list, so the stamp gets shorter and
    // differs.
    opened.reset();  // closed with Discard
    EXPECT_TRUE(keeper.changedSinceLastLook());
    EXPECT_FALSE(keeper.snapshot());
}

// A look writes the copy after a change, removes it once nothing is unsaved, and never removes
// it while long work runs.
TEST_F(RecoveryKeeperTest, ALookWritesRemovesOrKeepsTheCopy) {
    RecoveryKeeper keeper(libraryEditor);
    EXPECT_EQ(keeper.look().action, RecoveryLook::Remove);  // the first look: nothing unsaved
    EXPECT_EQ(keeper.look().action, RecoveryLook::Keep);
    // This editor is given no library key, unlike the one in the test before.
    TextureEditor opened(host, &libraryEditor, Texture{});
    opened.addLayer(LayerKind::Plasma);
    RecoveryLook seen = keeper.look();
    ASSERT_EQ(seen.action, RecoveryLook::Write);
    RecoveryCopy copy;
    ASSERT_TRUE(decodeRecovery(seen.bytes, copy));
    // snapshot leaves the stamp alone, so calling it here does not disturb the Keep expected next.
    EXPECT_EQ(copy, *keeper.snapshot());
    EXPECT_EQ(keeper.look().action, RecoveryLook::Keep);

    // Holding the work keeps the library busy until finishHeldWork.
    host.scriptWork(WorkAnswer::Hold);
    libraryEditor.regenerateAllTextures();
    // The undo changes the stamp, so the look gets past its first test and finds nothing unsaved;
    // only busy() then stands between it and Remove.
    opened.undo();  // nothing unsaved, but the library is busy
    EXPECT_EQ(keeper.look().action, RecoveryLook::Keep);
    host.finishHeldWork(WorkAnswer::Complete);
    // Remove, not Keep, also shows that the end of the work changed the stamp; an equal stamp
    // would have ended the look early.
    EXPECT_EQ(keeper.look().action, RecoveryLook::Remove);
}

TEST_F(RecoveryKeeperTest, TheWriterWritesTheNewestCopyAndRemovesItWhenNothingIsUnsaved) {
    const std::filesystem::path path = folder.file("1.recovery");
    {
        RecoveryWriter writer(path);
        writer.submit(Bytes{1, 2, 3});
        // The first bytes may or may not reach the disk, depending on when the thread wakes. Only
        // the state after flush is certain.
        writer.submit(Bytes{4, 5});
        writer.flush();
        EXPECT_EQ(readBytes(path), (Bytes{4, 5}));
        writer.submit(std::nullopt);
        writer.flush();
        EXPECT_FALSE(std::filesystem::exists(path));
        // Deliberately without a flush, so that the destructor has to see it written.
        writer.submit(Bytes{6});
    }  // what waits is written before the writer stops
    EXPECT_EQ(readBytes(path), Bytes{6});
}

// A copy whose lock a live process holds is never offered; once nobody holds it, it is.
TEST_F(RecoveryKeeperTest, OnlyACopyOfAProcessThatIsGoneIsOffered) {
    const std::filesystem::path state = folder.file("state");
    RecoveryStore store(state);
    ASSERT_TRUE(store.usable());
    EXPECT_EQ(store.copyPath(), state / (std::to_string(getpid()) + ".recovery"));
    EXPECT_FALSE(store.claimLeftCopy());
    writeBytes(store.copyPath().string(), encodeRecovery(sampleCopy()));
    EXPECT_FALSE(store.claimLeftCopy());  // its own is never a left one

    // The number fits pid_t, so the name is accepted, yet it lies far above the process numbers
    // Linux hands out and cannot meet a real process.
    writeBytes((state / "999999999.recovery").string(), encodeRecovery(sampleCopy()));
    const int held = open((state / "999999999.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    // flock locks belong to the open file, not to the process, so this one blocks takeLock even
    // from within the same process.
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(store.claimLeftCopy());
    // Closing drops the lock but leaves the file, just as a stopped process would.
    close(held);
    std::optional<LeftCopy> left = store.claimLeftCopy();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->path(), state / "999999999.recovery");
    EXPECT_FALSE(store.claimLeftCopy());  // held while this one offers it
    RecoveryCopy read;
    ASSERT_TRUE(left->read(read));
    EXPECT_EQ(read, sampleCopy());
    left->discard();
    EXPECT_FALSE(std::filesystem::exists(state / "999999999.recovery"));
    // Shows that discard left nothing to claim.
    EXPECT_FALSE(store.claimLeftCopy());
}

// Restore puts the library and the editors back, unsaved, and keeps the copy as this process's
// own until its own replaces it; Discard removes it.
TEST_F(RecoveryKeeperTest, RestoreBringsEverythingBackUnsavedAndDiscardRemovesTheCopy) {
    const std::filesystem::path state = folder.file("state");
    RecoveryStore store(state);
    RecoveryCopy copy;
    {
        // Two textures against the fixture's one, so a restore shows in the count as well as in
        // the bytes.
        TextureLibrary other;
        other.append() = stoneTexture();
        other.append().setSize(64, 32);
        copy.library = libraryBytes(other);
    }
    copy.libraryChanged = true;
    // Position 1 is the second texture of the library in the copy, so the restored editor must get
    // the key of that texture and not of one in the old library.
    copy.editors.push_back({"/work/stone.kvt", 1, kvtBytes(stoneTexture())});
    copy.editors.push_back({"", -1, kvtBytes(Texture{})});
    const std::filesystem::path left = state / "999999998.recovery";

    writeBytes(left.string(), encodeRecovery(copy));
    host.restoreAnswers.push_back(false);
    EXPECT_FALSE(offerLeftCopy(store, libraryEditor, host));
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_EQ(library.size(), 1);
    EXPECT_FALSE(libraryEditor.changedSinceSaved());

    // Written again because Discard removed the file.
    writeBytes(left.string(), encodeRecovery(copy));
    host.restoreAnswers.push_back(true);
    EXPECT_TRUE(offerLeftCopy(store, libraryEditor, host));
    ASSERT_EQ(host.restoreQuestions.size(), 2u);
    EXPECT_EQ(host.restoreQuestions[1].text,
              "The editor stopped with changes that were not saved: the library and 2 texture "
              "editors. Restore them?");
    EXPECT_EQ(libraryBytes(library), copy.library);
    EXPECT_TRUE(libraryEditor.changedSinceSaved());
    // The pixels equal a freshly generated texture, so the restore has generated the library's
    // images as well as loading their descriptions.
    EXPECT_EQ(library.at(0).image.pixels, generatedCopy(stoneTexture()).image.pixels);
    EXPECT_EQ(libraryEditor.countText(), "2");
    ASSERT_EQ(host.editorWindows.size(), 2u);
    EXPECT_TRUE(host.editorWindows[0].recovered);
    EXPECT_EQ(host.editorWindows[0].fileName, "/work/stone.kvt");
    EXPECT_EQ(host.editorWindows[0].origin, libraryEditor.keyAt(1));
    EXPECT_EQ(kvtBytes(host.editorWindows[0].texture), copy.editors[0].description);
    // Position -1 comes back as origin 0, no library texture.
    EXPECT_EQ(host.editorWindows[1].origin, 0u);
    EXPECT_FALSE(std::filesystem::exists(left));
    // The adopted file is renamed and not rewritten, so its bytes are the very ones left behind.
    EXPECT_EQ(readBytes(store.copyPath().string()), encodeRecovery(copy));

    // A recovered editor counts as unsaved until it is saved, and names its file.
    TextureEditor recovered(host, &libraryEditor, host.editorWindows[0].texture,
                            host.editorWindows[0].origin);
    // The host only recorded the windows, so the test builds the editor itself and calls recover
    // with the recorded file name.
    recovered.recover(host.editorWindows[0].fileName);
    EXPECT_TRUE(recovered.modified());
    EXPECT_EQ(recovered.title(), "Texture Editor - stone.kvt*");

    // Three bytes are shorter than the signature, so decoding fails before any field is read and
    // no question is asked.
    writeBytes(left.string(), {1, 2, 3});  // no copy: removed after a message
    EXPECT_FALSE(offerLeftCopy(store, libraryEditor, host));
    EXPECT_FALSE(std::filesystem::exists(left));
    // Exactly one message: the two readable copies before it led to questions alone.
    EXPECT_EQ(host.messages.size(), 1u);
}

}  // namespace
}  // namespace kvl
