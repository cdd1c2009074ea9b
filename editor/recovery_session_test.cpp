#include "editor/recovery_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "editor/fake_host.h"
#include "editor/library_editor.h"
#include "editor/texture_editor.h"
#include "engine/pipeline.h"
#include "files/library_file.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RecoverySessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            Texture& t = library.append();
            t.setSize(32, 32);
            t.appendLayer().solidColor = {10, 20, 30};
            generate(t);
        }
        libraryEditor.initialize();
    }
    RecoveryWrite write() {
        return [this](const fs::path& path, const Bytes& bytes) {
            ++tries;
            return !full.load() && writeRecoveryFile(path, bytes);
        };
    }
    // Ticks as the program's timer does until `done`, for at most 10 s; the warnings seen.
    template <typename Done>
    std::vector<std::string> tickUntil(RecoverySession& session, Done done) {
        std::vector<std::string> warnings;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            if (std::optional<std::string> warning = session.tick()) warnings.push_back(*warning);
            session.flush();
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_TRUE(done());
        return warnings;
    }
    int texturesInCopy(const fs::path& path) {
        RecoveryCopy copy;
        if (!decodeRecovery(readBytes(path.string()), copy) || copy.library.size() < 3) return -1;
        return copy.library[2];
    }

    FakeHost host;
    TextureLibrary library;
    LibraryEditor libraryEditor{library, host};
    TempFolder folder;
    fs::path state = fs::path(folder.file("state")) / "kvl";
    std::atomic<bool> full{false};
    std::atomic<int> tries{0};
};

// The full disk of the report: a texture deleted while no copy can be written stays in the
// copy; the window is told once; the copy follows the window again as soon as there is room,
// without another change.
TEST_F(RecoverySessionTest, AFailedCopyIsRetriedAndTheWindowIsToldOnce) {
    RecoverySession session(libraryEditor, state, write(), 20ms);
    const fs::path copy = session.store().copyPath();
    libraryEditor.listItemSelected(1);
    libraryEditor.deleteTexture();
    EXPECT_FALSE(session.tick());
    session.flush();
    ASSERT_EQ(texturesInCopy(copy), 1);
    EXPECT_TRUE(session.keeping());

    full = true;
    libraryEditor.listItemSelected(0);
    libraryEditor.deleteTexture();
    std::vector<std::string> warnings = tickUntil(session, [&] { return tries.load() >= 4; });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "No recovery copy of the unsaved changes is being kept: " + copy.string() +
                  " could not be written (the disk may be full, or the folder "
                  "read-only). The editor tries again every few seconds and at "
                  "every change; until then, a stop of the editor loses what is "
                  "not saved.");
    EXPECT_FALSE(session.keeping());
    EXPECT_EQ(texturesInCopy(copy), 1);  // stale: the window shows none

    full = false;
    warnings = tickUntil(session, [&] { return texturesInCopy(copy) == 0 && session.keeping(); });
    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(session.tick());  // the look that sees the copy kept again

    // A second failure, after a copy was kept in between, is told again.
    full = true;
    libraryEditor.undo();
    int told = session.tick() ? 1 : 0;  // handed over, perhaps already tried
    session.flush();
    told += session.tick() ? 1 : 0;
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(session.keeping());
    EXPECT_FALSE(session.tick());
    full = false;
    tickUntil(session, [&] { return session.keeping(); });
    EXPECT_EQ(texturesInCopy(copy), 1);
}

// A folder that cannot be made (here: a file stands in the way; a read-only folder is the
// same) keeps no copy: the window is told once that unsaved work has none, and once the
// folder can be made, the copy is there.
TEST_F(RecoverySessionTest, AFolderThatCannotBeMadeIsToldAndTriedAgain) {
    writeBytes(folder.file("state"), {1});
    RecoverySession session(libraryEditor, state, writeRecoveryFile, 20ms);
    EXPECT_FALSE(session.store().usable());
    EXPECT_FALSE(session.tick());  // nothing unsaved: nothing lost
    libraryEditor.listItemSelected(0);
    libraryEditor.deleteTexture();
    std::optional<std::string> warning = session.tick();
    ASSERT_TRUE(warning);
    EXPECT_NE(warning->find("No recovery copy of the unsaved changes is being kept: " +
                            state.string() + " could not be made"),
              std::string::npos)
        << *warning;
    EXPECT_FALSE(session.tick());  // once
    fs::remove(folder.file("state"));
    const std::vector<std::string> warnings =
        tickUntil(session, [&] { return session.store().usable() && session.keeping(); });
    EXPECT_TRUE(warnings.empty());
    session.flush();
    EXPECT_EQ(texturesInCopy(session.store().copyPath()), 1);
}

// A stop keeps the newest copy for the next start and removes the lock; the way out removes
// both.
TEST_F(RecoverySessionTest, AStopKeepsTheNewestCopyAndRemovesTheLock) {
    fs::path copy, lock;
    {
        RecoverySession session(libraryEditor, state);
        copy = session.store().copyPath();
        lock = session.store().lockPath();
        session.tick();
        libraryEditor.listItemSelected(0);
        libraryEditor.deleteTexture();  // no look since: the stop itself writes it
        session.stop();
    }
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_EQ(texturesInCopy(copy), 1);
    {
        RecoverySession session(libraryEditor, state);
        copy = session.store().copyPath();
        lock = session.store().lockPath();
        session.tick();
        session.flush();
        EXPECT_TRUE(fs::exists(copy));
    }
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_FALSE(fs::exists(copy));
}

// More unsaved texture editors than a copy holds: the window is told once how many it holds.
TEST_F(RecoverySessionTest, MoreEditorsThanACopyHoldsAreTold) {
    RecoverySession session(libraryEditor, state);
    std::vector<std::unique_ptr<TextureEditor>> editors;
    for (std::size_t i = 0; i < MaxRecoveredEditors + 1; ++i) {
        editors.push_back(std::make_unique<TextureEditor>(host, &libraryEditor, Texture{}));
        editors.back()->addLayer(LayerKind::Plasma);
    }
    const std::optional<std::string> warning = session.tick();
    ASSERT_TRUE(warning);
    EXPECT_EQ(*warning,
              "The recovery copy holds 64 of the 65 texture editors with unsaved changes: a stop "
              "of the editor loses the others' changes unless they are saved.");
    editors.back()->addLayer(LayerKind::Plasma);
    EXPECT_FALSE(session.tick());
}

}  // namespace
}  // namespace kvl
