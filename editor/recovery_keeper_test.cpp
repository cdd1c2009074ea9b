/*
 * Drives a real library editor and texture editors through a fake host and checks what the keeper
 * reports after each step. The first test calls the stamp check and the snapshot separately,
 * following one editor from opening to closing; the second goes through whole looks. Order matters
 * in both, since each look that sees a change uses it up for the next.
 */
#include "editor/recovery_keeper.h"

#include <gtest/gtest.h>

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
#include "testsupport/encoded.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

using Bytes = std::vector<std::uint8_t>;

class RecoveryKeeperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Texture& t = library.append();
        t.setSize(32, 32);
        t.appendLayer().solidColor = {10, 20, 30};
        generate(t);
        libraryEditor.initialize();
    }
    FakeHost host;
    TextureLibrary library;
    // Built from library and host, so it stays declared after both.
    LibraryEditor libraryEditor{library, host};
    TempFolder folder;
};

// The copy holds exactly what is unsaved, and looks notice every change that matters.
TEST_F(RecoveryKeeperTest, TheCopyHoldsWhatIsUnsavedAndNothingElse) {
    RecoveryKeeper keeper(libraryEditor);
    EXPECT_TRUE(keeper.changedSinceLastLook());
    // Nothing happened in between, so the stamp kept by the call above compares equal.
    EXPECT_FALSE(keeper.changedSinceLastLook());
    EXPECT_FALSE(keeper.snapshot());

    auto opened = std::make_unique<TextureEditor>(host, &libraryEditor, library.at(0),
                                                  libraryEditor.keyAt(0));
    EXPECT_TRUE(keeper.changedSinceLastLook());  // a new editor, unchanged: still nothing
    EXPECT_FALSE(keeper.snapshot());
    opened->addLayer(LayerKind::Emboss);
    EXPECT_TRUE(keeper.changedSinceLastLook());
    std::optional<RecoveryCopy> copy = keeper.snapshot();
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->libraryChanged);
    // The library bytes are there although libraryChanged is false; position 0 below refers to
    // them.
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
    // Applying leaves the editor unmodified, so the snapshot skips it and the library carries the
    // work.
    EXPECT_TRUE(copy->editors.empty());
    EXPECT_EQ(copy->library, libraryBytes(library));

    host.scriptSave(folder.file("lib.kvl"));
    libraryEditor.saveLibrary();
    // Saving turns changedSinceSaved from 1 to 0, which alters the stamp's second entry.
    EXPECT_TRUE(keeper.changedSinceLastLook());
    EXPECT_FALSE(keeper.snapshot());

    opened->addLayer(LayerKind::Blur);
    host.scriptSave(folder.file("edited.kvt"));
    ASSERT_TRUE(opened->saveKvtAs());
    // The first Blur is in the saved file; this second one makes the editor modified again, now
    // with a file name to record.
    opened->addLayer(LayerKind::Blur);
    EXPECT_TRUE(keeper.changedSinceLastLook());
    copy = keeper.snapshot();
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->editors.size(), 1u);
    EXPECT_EQ(copy->editors[0].fileName, folder.file("edited.kvt"));
    opened.reset();  // closed with Discard
    EXPECT_TRUE(keeper.changedSinceLastLook());
    EXPECT_FALSE(keeper.snapshot());
}

// A look writes the copy after a change, removes it once nothing is unsaved, and never removes
// it while long work runs.
TEST_F(RecoveryKeeperTest, ALookWritesRemovesOrKeepsTheCopy) {
    RecoveryKeeper keeper(libraryEditor);
    // No stamp is kept yet, so even an untouched library counts as changed.
    EXPECT_EQ(keeper.look().action, RecoveryLook::Remove);  // the first look: nothing unsaved
    EXPECT_EQ(keeper.look().action, RecoveryLook::Keep);
    TextureEditor opened(host, &libraryEditor, Texture{});
    opened.addLayer(LayerKind::Plasma);
    RecoveryLook seen = keeper.look();
    ASSERT_EQ(seen.action, RecoveryLook::Write);
    RecoveryCopy copy;
    ASSERT_TRUE(decodeRecovery(seen.bytes, copy));
    // This extra snapshot does not touch the stamp, so the look after it still finds nothing new.
    EXPECT_EQ(copy, *keeper.snapshot());
    EXPECT_EQ(keeper.look().action, RecoveryLook::Keep);

    host.scriptWork(WorkAnswer::Hold);
    libraryEditor.regenerateAllTextures();
    opened.undo();  // nothing unsaved, but the library is busy
    // The undo changed the stamp, so this Keep comes from the busy check and not from the early
    // return.
    EXPECT_EQ(keeper.look().action, RecoveryLook::Keep);
    host.finishHeldWork(WorkAnswer::Complete);
    // The finished work has to show in the stamp; otherwise this look would return Keep again.
    EXPECT_EQ(keeper.look().action, RecoveryLook::Remove);
}

}  // namespace
}  // namespace kvl
