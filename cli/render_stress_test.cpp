// The kvl program under load, many times over: library renders stopped by a signal at random
// moments, and renders into one folder started together. Each case is repeated enough that a
// fault seen once in a few dozen runs fails the test.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/fixtures.h"
#include "testsupport/processes.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

// A library of `count` solid 32 x 32 textures, each of its own colour.
Bytes solidLibrary(int count, int shade) {
    Bytes library = {0x4C, 0x0F, static_cast<std::uint8_t>(count)};
    for (int i = 0; i < count; ++i) {
        library = library + Bytes{0x05,
                                  0x05,
                                  0x01,
                                  0x00,
                                  0xFF,
                                  0x00,
                                  static_cast<std::uint8_t>(i),
                                  static_cast<std::uint8_t>(shade),
                                  0x1E};
    }
    return library;
}

// Starts the kvl program with `args`, its standard output and error to /dev/null, its stop
// signals at their default action.
pid_t startKvl(const std::vector<std::string>& args) {
    const std::string program = KVL_COMMAND_PATH;
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const DefaultStopSignalsAttributes attributes;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, attributes.get(), argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, 0) == pid ? status : -1;
}

// Everything under a folder by name, each file as its size: what a run left.
std::map<std::string, std::uintmax_t> namesAndSizes(const fs::path& folder) {
    std::map<std::string, std::uintmax_t> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        entries[entry.path().lexically_relative(folder).string()] =
            entry.is_regular_file() ? entry.file_size() : 0;
    }
    return entries;
}

// SIGINT, SIGTERM or SIGHUP at a random moment of a library render into folders it creates,
// with the default number of threads and four renders at once: a render that the signal
// ended leaves nothing at all (no picture, no temporary file, no folder it made) or, when it
// came during the renames, every picture and nothing else, as does a render that ended first.
TEST(RenderStress, StopsAtAnyMomentLeaveNothingBehind) {
    constexpr int Renders = 16, StopsEach = 25, Textures = 60;
    std::vector<std::string> failures;
    std::mutex failuresMutex;
    std::atomic<int> stopped{0}, finished{0};
    std::vector<std::thread> runners;
    for (int r = 0; r < Renders; ++r) {
        runners.emplace_back([&, r] {
            TempFolder temp;
            const std::string library = temp.write("lib.kvl", solidLibrary(Textures, r));
            const std::vector<std::string> args = {"render", library, "-o",
                                                   temp.file("nf/a/b/out")};
            // The signals fall anywhere in the time a whole render takes here and now.
            const auto begun = std::chrono::steady_clock::now();
            waitFor(startKvl(args));
            const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - begun);
            std::error_code ignored;
            fs::remove_all(temp.file("nf"), ignored);
            std::mt19937 random(static_cast<unsigned>(r + 1));
            std::uniform_int_distribution<long> delayMicroseconds(0, whole.count());
            for (int i = 0; i < StopsEach; ++i) {
                const int signalNumber = StopSignals[i % 3];
                const pid_t pid = startKvl(args);
                if (pid < 0) continue;
                std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
                kill(pid, signalNumber);
                const int status = waitFor(pid);
                const auto left = namesAndSizes(temp.path());
                std::string problem;
                // A stop that comes during the renames waits for them: the folder is then
                // all new.
                const bool nothing = left.size() == 1, everything = left.size() == 1 + 4 + Textures;
                if (WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) {
                    if (!nothing && !everything) problem = "a stopped render left too much";
                    ++stopped;
                } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                    if (!everything) problem = "a finished render left too little";
                    ++finished;
                } else {
                    problem = "status " + std::to_string(status);
                }
                if (!problem.empty()) {
                    std::string names;
                    for (const auto& [name, size] : left) names += " " + name;
                    const std::lock_guard<std::mutex> lock(failuresMutex);
                    failures.push_back(problem + ":" + names.substr(0, 300));
                }
                fs::remove_all(temp.file("nf"), ignored);
            }
        });
    }
    for (std::thread& runner : runners) runner.join();
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    EXPECT_GT(stopped, Renders * StopsEach / 3)
        << finished.load() << " renders ended before the signal";
}

// Library renders of 255, 200 and 150 textures into one folder that holds 255 older pictures,
// started together, over and over: a render that does not get the folder fails at once and
// says why; the folder is always exactly what one render that succeeded makes of it alone.
TEST(RenderStress, RendersIntoOneFolderExcludeEachOther) {
    constexpr int Rounds = 40;
    const int counts[] = {255, 200, 150};
    TempFolder temp;
    std::vector<std::string> libraries;
    std::vector<std::map<std::string, std::string>> alone;
    for (int count : counts) {
        libraries.push_back(
            temp.write("lib" + std::to_string(count) + ".kvl", solidLibrary(count, count)));
        const std::string own = temp.file("alone" + std::to_string(count));
        ASSERT_EQ(waitFor(startKvl({"render", libraries.back(), "-o", own})), 0);
        alone.push_back(folderContents(own));
    }
    const std::string shared = temp.file("shared");
    const std::string oldPictures = temp.file("old");
    const std::string old = temp.write("old.kvl", solidLibrary(255, 7));
    ASSERT_EQ(waitFor(startKvl({"render", old, "-o", oldPictures})), 0);
    int refused = 0;
    for (int round = 0; round < Rounds; ++round) {
        std::error_code ignored;
        fs::remove_all(shared, ignored);
        fs::copy(oldPictures, shared);
        std::vector<pid_t> pids;
        for (const std::string& library : libraries) {
            pids.push_back(startKvl({"render", library, "-o", shared}));
        }
        std::vector<bool> succeeded;
        for (pid_t pid : pids) {
            const int status = waitFor(pid);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << status;
            succeeded.push_back(WEXITSTATUS(status) == 0);
            refused += WEXITSTATUS(status);
        }
        const std::map<std::string, std::string> result = folderContents(shared);
        bool matches = false;
        for (std::size_t r = 0; r < alone.size(); ++r) {
            matches = matches || (succeeded[r] && result == alone[r]);
        }
        EXPECT_TRUE(matches) << "round " << round << ": " << result.size() << " files";
    }
    // Started together, they meet in the folder now and then.
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace kvl
