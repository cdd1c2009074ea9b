// The kvl-editor program: started, it catches the stop signals, so that a save under way when
// the user stops it leaves no temporary file; stopped, it ends by that signal. Stopped with
// unsaved changes, by a stop signal or by SIGKILL, it leaves its recovery copy on the disk, and
// the copy brings the same bytes back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "editor/editor_usage.h"
#include "editor/fake_host.h"
#include "editor/library_editor.h"
#include "editor/recovery_file.h"
#include "editor/recovery_store.h"
#include "editor/restore_offer.h"
#include "editor/test_textures.h"
#include "files/library_file.h"
#include "files/texture_file.h"
#include "generated/version.h"
#include "testsupport/fixtures.h"
#include "testsupport/processes.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

// Starts the editor on the offscreen platform with `arguments`, the variables `extra` (its own
// XDG_STATE_HOME) and the environment's others.
pid_t startEditor(const std::vector<std::string>& arguments,
                  const std::vector<std::string>& extra = {}) {
    const std::string program = KVL_EDITOR_PATH;
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = {"QT_QPA_PLATFORM=offscreen"};
    variables.insert(variables.end(), extra.begin(), extra.end());
    const ChildEnvironment environment(variables);
    // A test run under nohup or in the background would hand its ignored stops to the editor,
    // which keeps a stop ignored that it was started to ignore.
    const DefaultStopSignalsAttributes attributes;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, attributes.get(), argv.data(),
                    environment.get()) != 0) {
        return 0;
    }
    return pid;
}

// The stone texture as stone.kvt in the folder; its full name.
std::string writeStone(const TempFolder& folder) {
    Texture stone = stoneTexture();
    TextureFile file(folder.file("stone.kvt"), stone);
    file.encode();
    writeBytes(folder.file("stone.kvt"), file.buffer());
    return folder.file("stone.kvt");
}

// Runs the editor with one argument and no display at all; its standard output and status.
std::pair<std::string, int> runWithoutDisplay(const std::string& argument) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                std::string(KVL_EDITOR_PATH) + "' " + argument + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Asked for its help or version, the editor answers on standard output and opens no window,
// so neither needs a display.
TEST(EditorProgram, PrintsItsHelpAndVersionWithoutADisplay) {
    for (const char* help : {"--help", "-h"}) {
        EXPECT_EQ(runWithoutDisplay(help), std::make_pair(editorHelpText(), 0)) << help;
    }
    EXPECT_EQ(runWithoutDisplay("--version"),
              std::make_pair(std::string("kvl-editor ") + ProgramVersion + "\n", 0));
}

TEST(EditorProgram, CatchesTheStopSignalsAndEndsByThem) {
    TempFolder state;  // no copy of the user's own is offered
    const pid_t pid = startEditor({}, {"XDG_STATE_HOME=" + state.file("")});
    ASSERT_GT(pid, 0);

    EXPECT_TRUE(catchesTheStopSignals(pid));

    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

// The editor adds a texture named on its command line: a change in no file. Killed with TERM or
// KILL once its copy is on the disk, it leaves the copy, which restores the same library bytes.
TEST(EditorProgram, AKilledEditorLeavesACopyThatRestoresTheSameBytes) {
    for (int signalNumber : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signalNumber);
        TempFolder folder;
        const std::string kvt = writeStone(folder);
        const Texture stone = stoneTexture();
        Bytes expected;
        {
            const Texture* only[] = {&stone};
            ASSERT_EQ(encodeLibraryBytes(only, expected), EncodeStatus::Ok);
        }
        const std::filesystem::path state = folder.file("state");
        const pid_t pid = startEditor({kvt}, {"XDG_STATE_HOME=" + state.string()});
        ASSERT_GT(pid, 0);
        const std::filesystem::path copyPath = state / "kvl" / (std::to_string(pid) + ".recovery");
        // Waits for the copy, however slow the machine; a process that ends fails the test.
        RecoveryCopy copy;
        bool written = false;
        int status = 0;
        while (!written && waitpid(pid, &status, WNOHANG) == 0) {
            written = decodeRecovery(readBytes(copyPath.string()), copy);
            if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(written) << "the editor ended before its copy was written";
        kill(pid, signalNumber);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;

        ASSERT_TRUE(decodeRecovery(readBytes(copyPath.string()), copy));
        // A stop signal takes the lock with it; SIGKILL leaves it, empty, for the next start.
        const std::filesystem::path lockPath = state / "kvl" / (std::to_string(pid) + ".lock");
        EXPECT_EQ(std::filesystem::exists(lockPath), signalNumber == SIGKILL);
        EXPECT_TRUE(copy.libraryChanged);
        EXPECT_EQ(copy.library, expected);

        // The next start, here a library editor of this process, restores it.
        RecoveryStore store(state / "kvl");
        TextureLibrary library;
        FakeHost host;
        LibraryEditor editor(library, host);
        host.restoreAnswers.push_back(true);
        ASSERT_TRUE(offerLeftCopies(store, editor, host).restored);
        std::vector<const Texture*> textures;
        for (int i = 0; i < library.size(); ++i) textures.push_back(&library.at(i));
        Bytes restored;
        ASSERT_EQ(encodeLibraryBytes(textures, restored), EncodeStatus::Ok);
        EXPECT_EQ(restored, expected);
        EXPECT_TRUE(editor.changedSinceSaved());
    }
}

// Waits until `done`, for at most 20 s, while the process runs; false when it ended or the time
// ran out.
template <typename Done>
bool whileRunning(pid_t pid, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (waitpid(pid, nullptr, WNOHANG) != 0 || std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// True while some process holds the lock file's lock.
bool lockHeld(const std::filesystem::path& lock) {
    const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

// The signature, then each number as four bytes, low byte first.
Bytes recoveryFields(const std::vector<std::uint32_t>& numbers, std::size_t zeros = 0) {
    const std::string signature = "KVL recovery 1\n";
    Bytes out(signature.begin(), signature.end());
    for (std::uint32_t n : numbers) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    }
    out.resize(out.size() + zeros, 0);
    return out;
}

// Hostile copies left for the next start: the editor starts, keeps each aside with its bytes
// (its warning waits for an answer), opens no texture editor, and a SIGTERM then ends it with
// its lock removed.
TEST(EditorProgram, StartsOverAHostileCopyAndKeepsItAside) {
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"a position of 2^31", recoveryFields({0, 0, 1, 0, 0x80000000u, 0})},
        {"3,000 editors", recoveryFields({0, 0, 3000}, 3000 * 12)},
        {"a library of 2^32 - 1 bytes", recoveryFields({1, 0xFFFFFFFFu})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::filesystem::path state = folder.file("state");
        const std::filesystem::path copies = state / "kvl";
        std::filesystem::create_directories(copies);
        const std::filesystem::path left = copies / "999999999.recovery";
        writeBytes(left.string(), c.bytes);
        const pid_t pid = startEditor({}, {"XDG_STATE_HOME=" + state.string()});
        ASSERT_GT(pid, 0);
        const std::filesystem::path aside = copies / "999999999.recovery.unreadable";
        ASSERT_TRUE(whileRunning(pid, [&] { return std::filesystem::exists(aside); }));
        EXPECT_EQ(readBytes(aside.string()), c.bytes);
        EXPECT_FALSE(std::filesystem::exists(left));
        const std::filesystem::path lock = copies / (std::to_string(pid) + ".lock");
        ASSERT_TRUE(whileRunning(pid, [&] { return lockHeld(lock); }));
        kill(pid, SIGTERM);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        EXPECT_FALSE(std::filesystem::exists(lock));
        EXPECT_EQ(readBytes(aside.string()), c.bytes);
    }
}

// A stop while the restore question waits answers nothing: the copy stays, unclaimed, for the
// next start, and the editor's own lock goes.
TEST(EditorProgram, AStopDuringTheRestoreQuestionKeepsTheCopy) {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        TempFolder folder;
        const std::filesystem::path state = folder.file("state");
        const std::filesystem::path copies = state / "kvl";
        std::filesystem::create_directories(copies);
        RecoveryCopy copy;
        copy.libraryChanged = true;
        copy.library = {0x4C, 0x0F, 0};
        const Bytes bytes = encodeRecovery(copy);
        const std::filesystem::path left = copies / "999999999.recovery";
        writeBytes(left.string(), bytes);
        const pid_t pid = startEditor({}, {"XDG_STATE_HOME=" + state.string()});
        ASSERT_GT(pid, 0);
        // Claimed: the question is open.
        ASSERT_TRUE(whileRunning(pid, [&] { return lockHeld(copies / "999999999.lock"); }));
        kill(pid, signalNumber);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        EXPECT_EQ(readBytes(left.string()), bytes);
        EXPECT_FALSE(std::filesystem::exists(copies / (std::to_string(pid) + ".lock")));
        EXPECT_FALSE(std::filesystem::exists(copies / (std::to_string(pid) + ".recovery")));
        RecoveryStore store(copies);
        EXPECT_TRUE(store.claimLeftCopy());
    }
}

// Two copies, each with a changed library of its own: the editor restores the newest, and an
// editor started for the other restores that one, so that both libraries are back, each in a
// window of its own, and the copies left are gone. (The question is skipped here as the editor
// started for a waiting copy skips it: the answer was Restore.)
TEST(EditorProgram, EachWaitingLibraryComesBackInAnEditorOfItsOwn) {
    TempFolder folder;
    const std::filesystem::path state = folder.file("state");
    const std::filesystem::path copies = state / "kvl";
    std::filesystem::create_directories(copies);
    const auto libraryOf = [](int count) {
        TextureLibrary library;
        for (int i = 0; i < count; ++i) library.append().setSize(32, 32);
        std::vector<const Texture*> textures;
        for (int i = 0; i < library.size(); ++i) textures.push_back(&library.at(i));
        Bytes bytes;
        EXPECT_EQ(encodeLibraryBytes(textures, bytes), EncodeStatus::Ok);
        return bytes;
    };
    const std::vector<Bytes> libraries = {libraryOf(1), libraryOf(2)};
    for (int i = 0; i < 2; ++i) {
        RecoveryCopy copy;
        copy.libraryChanged = true;
        copy.library = libraries[static_cast<std::size_t>(i)];
        writeBytes((copies / (std::to_string(999999990 + i) + ".recovery")).string(),
                   encodeRecovery(copy));
    }
    const pid_t pid =
        startEditor({}, {"XDG_STATE_HOME=" + state.string(), "KVL_EDITOR_RESTORE_WAITING=1"});
    ASSERT_GT(pid, 0);
    // The copies of the two editors now running, by process number.
    std::map<pid_t, RecoveryCopy> running;
    const auto bothBack = [&] {
        running.clear();
        for (const auto& entry : std::filesystem::directory_iterator(copies)) {
            const std::string name = entry.path().filename().string();
            RecoveryCopy copy;
            if (name.starts_with("99999999") || !name.ends_with(".recovery") ||
                !decodeRecovery(readBytes(entry.path().string()), copy)) {
                continue;
            }
            running[static_cast<pid_t>(std::stol(name))] = copy;
        }
        return running.size() == 2;
    };
    const bool back = whileRunning(pid, bothBack);
    for (const auto& [process, copy] : running) {
        if (process != pid) kill(process, SIGTERM);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // The other is no child of this process: it is gone once its number is.
    for (const auto& [process, copy] : running) {
        for (int i = 0; i < 1000 && process != pid && kill(process, 0) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ASSERT_TRUE(back);
    std::vector<Bytes> restored;
    for (const auto& [process, copy] : running) {
        EXPECT_TRUE(copy.libraryChanged);
        restored.push_back(copy.library);
    }
    for (const Bytes& library : libraries) {
        EXPECT_EQ(std::count(restored.begin(), restored.end(), library), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(copies / "999999990.recovery"));
    EXPECT_FALSE(std::filesystem::exists(copies / "999999991.recovery"));
}

// Two editors running at once keep a copy each; while one runs its copy is never offered, and
// once it is killed, its copy is.
TEST(EditorProgram, TwoRunningEditorsKeepSeparateCopies) {
    TempFolder folder;
    const std::string kvt = writeStone(folder);
    const std::filesystem::path state = folder.file("state");
    const std::string variable = "XDG_STATE_HOME=" + state.string();
    const pid_t first = startEditor({kvt}, {variable});
    const pid_t second = startEditor({kvt}, {variable});
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    const auto copyOf = [&](pid_t pid) {
        return state / "kvl" / (std::to_string(pid) + ".recovery");
    };
    RecoveryCopy copy;
    while (waitpid(first, nullptr, WNOHANG) == 0 && waitpid(second, nullptr, WNOHANG) == 0 &&
           !(decodeRecovery(readBytes(copyOf(first).string()), copy) &&
             decodeRecovery(readBytes(copyOf(second).string()), copy))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(std::filesystem::exists(copyOf(first)));
    ASSERT_TRUE(std::filesystem::exists(copyOf(second)));
    {
        RecoveryStore store(state / "kvl");
        EXPECT_FALSE(store.claimLeftCopy());  // both still run
    }
    kill(first, SIGKILL);
    ASSERT_EQ(waitpid(first, nullptr, 0), first);
    {
        RecoveryStore store(state / "kvl");
        std::optional<LeftCopy> left = store.claimLeftCopy();
        ASSERT_TRUE(left);
        EXPECT_EQ(left->path(), copyOf(first));
    }
    kill(second, SIGTERM);
    ASSERT_EQ(waitpid(second, nullptr, 0), second);
}

}  // namespace
}  // namespace kvl
