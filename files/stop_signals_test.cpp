#include "files/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/folder.h"
#include "files/temporary_file.h"
#include "files/whole_file.h"
#include "testsupport/fixtures.h"
#include "testsupport/processes.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

// ---- Temporary files of a stopped or killed write -----------------------------------------

bool isTemporaryName(const std::string& name) { return name.rfind(".kvl-tmp-", 0) == 0; }

class StopTest : public ::testing::Test {
  protected:
    StopTest() { GTEST_FLAG_SET(death_test_style, "fast"); }
    TempFolder folder;
};

// A signal that stops the program while a temporary file exists removes it, and the program
// still ends by that signal.
TEST_F(StopTest, StopSignalsRemoveTheFileBeingWritten) {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        EXPECT_EXIT(
            {
                defaultStopSignals();
                removeTemporaryFilesWhenStopped();
                TemporaryFile file;
                if (!file.create(folder.path()) || !file.write(patterned(1000))) _exit(3);
                kill(getpid(), signalNumber);
                _exit(4);
            },
            testing::KilledBySignal(signalNumber), "");
        EXPECT_TRUE(folder.entries().empty());
    }
}

// The same, from outside the writing thread, while replaceFileContents runs over and over: at
// whatever moment the signal comes, the folder holds the target at most.
TEST_F(StopTest, AStopDuringReplaceLeavesNoTemporaryFile) {
    const std::string target = folder.file("lib.kvl");
    for (int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signalNumber));
        EXPECT_EXIT(
            {
                defaultStopSignals();
                removeTemporaryFilesWhenStopped();
                std::thread stopper([this, signalNumber] {
                    // Wait until a temporary file is there, then stop the program.
                    for (int i = 0; i < 20000; ++i) {
                        const std::vector<std::string> names = folder.entries();
                        if (std::any_of(names.begin(), names.end(), isTemporaryName)) break;
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                    }
                    kill(getpid(), signalNumber);
                });
                const Bytes bytes = patterned(8 << 20);
                for (;;) replaceFileContents(target, bytes);
            },
            testing::KilledBySignal(signalNumber), "");
        for (const std::string& name : folder.entries()) EXPECT_EQ(name, "lib.kvl");
    }
}

// A stop while other threads are creating temporary files, as the threads of a library
// render stage its pictures: a file created at the same moment as the stop is removed too,
// and none is created after it. Many times, each at another moment.
TEST_F(StopTest, AStopWhileThreadsCreateFilesLeavesNone) {
    constexpr int Stops = 150, Threads = 8;
    int left = 0;
    for (int i = 0; i < Stops; ++i) {
        const int signalNumber = (i % 2) != 0 ? SIGTERM : SIGHUP;
        const pid_t child = fork();
        if (child == 0) {
            defaultStopSignals();
            removeTemporaryFilesWhenStopped();
            for (int t = 0; t < Threads; ++t) {
                std::thread([this] {
                    for (;;) {
                        std::vector<TemporaryFile> files(20);
                        for (TemporaryFile& file : files) {
                            if (!file.create(folder.path()) || !file.write(patterned(300))) {
                                _exit(3);
                            }
                            file.close();
                        }
                    }
                }).detach();
            }
            for (;;) pause();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 37 * i));
        kill(child, signalNumber);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        for (const std::string& name : folder.entries()) {
            ++left;
            std::filesystem::remove(folder.file(name));
        }
    }
    EXPECT_EQ(left, 0) << "temporary files left by " << Stops << " stops";
}

// Folders made for an output are removed by a stop, innermost first, each while it is empty:
// one that holds a file of someone else's stays, with the folders above it; kept ones stay.
TEST_F(StopTest, AStopRemovesTheFoldersMadeForAnOutput) {
    struct Case {
        bool keep;
        bool foreignFile;  // a file put into the middle folder meanwhile
        std::vector<std::string> left;
    } cases[] = {
        {false, false, {}},
        {false, true, {"a", "a/b", "a/b/other"}},
        {true, false, {"a", "a/b", "a/b/c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keep) + std::to_string(c.foreignFile));
        EXPECT_EXIT(
            {
                defaultStopSignals();
                removeTemporaryFilesWhenStopped();
                FolderChain chain;
                if (!chain.make(folder.path(), {"a", "b", "c"})) _exit(3);
                TemporaryFile file;
                if (!file.create(folder.path() / "a/b/c") || !file.write(patterned(10))) _exit(4);
                if (c.foreignFile) writeBytes(folder.file("a/b/other"), {1});
                if (c.keep) chain.keep();
                raise(SIGTERM);
                _exit(5);
            },
            testing::KilledBySignal(SIGTERM), "");
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
            left.push_back(entry.path().lexically_relative(folder.path()).string());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
        std::filesystem::remove_all(folder.file("a"));
    }
}

// A stop that comes while the stop signals are held, sent to the holding thread or to the
// process from another one, waits: what the held section does is done whole, and then the
// program ends by that signal with its temporary files removed.
TEST_F(StopTest, AStopWhileHeldTakesEffectWhenTheHoldEnds) {
    const std::string marker = folder.file("done");
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        for (bool fromAnotherThread : {false, true}) {
            SCOPED_TRACE(std::string(strsignal(signalNumber)) +
                         (fromAnotherThread ? ", from another thread" : ""));
            EXPECT_EXIT(
                {
                    defaultStopSignals();
                    removeTemporaryFilesWhenStopped();
                    TemporaryFile file;
                    if (!file.create(folder.path()) || !file.write(patterned(100))) _exit(3);
                    {
                        const StopSignalsHeld held;
                        if (fromAnotherThread) {
                            std::thread([signalNumber] { kill(getpid(), signalNumber); }).join();
                        } else {
                            raise(signalNumber);
                        }
                        // Given time to arrive: it must still wait.
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        if (!replaceFileContents(marker, {1})) _exit(5);
                    }
                    _exit(4);
                },
                testing::KilledBySignal(signalNumber), "");
            EXPECT_EQ(folder.entries(), std::vector<std::string>{"done"});
            std::filesystem::remove(marker);
        }
    }
}

// A signal ignored by whoever started the program stays ignored (nohup, background jobs).
TEST_F(StopTest, AnIgnoredSignalStaysIgnored) {
    EXPECT_EXIT(
        {
            signal(SIGHUP, SIG_IGN);
            removeTemporaryFilesWhenStopped();
            TemporaryFile file;
            if (!file.create(folder.path())) _exit(3);
            kill(getpid(), SIGHUP);
            _exit(std::filesystem::exists(file.path()) ? 7 : 8);
        },
        testing::ExitedWithCode(7), "");
}

// SIGKILL cannot be caught: its temporary file stays, and the next write into the folder
// removes it.
TEST_F(StopTest, TheNextWriteRemovesWhatAKilledProcessLeft) {
    EXPECT_EXIT(
        {
            TemporaryFile file;
            if (!file.create(folder.path()) || !file.write(patterned(1000))) _exit(3);
            kill(getpid(), SIGKILL);
            _exit(4);
        },
        testing::KilledBySignal(SIGKILL), "");
    ASSERT_EQ(folder.entries().size(), 1u);
    EXPECT_TRUE(isTemporaryName(folder.entries()[0]));
    ASSERT_TRUE(replaceFileContents(folder.file("lib.kvl"), {1}));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"lib.kvl"});
}

}  // namespace
}  // namespace kvl
