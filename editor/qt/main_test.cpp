// The kvl-editor program: started, it catches the stop signals, so that a save under way when
// the user stops it leaves no temporary file; stopped, it ends by that signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace kvl {
namespace {

std::uint64_t caughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    }
    return 0;
}

TEST(EditorProgram, CatchesTheStopSignalsAndEndsByThem) {
    const std::string program = KVL_EDITOR_PATH;
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
    std::vector<std::string> variables = {"QT_QPA_PLATFORM=offscreen"};
    for (char** v = environ; *v != nullptr; ++v) {
        if (std::string(*v).rfind("QT_QPA_PLATFORM=", 0) != 0) variables.emplace_back(*v);
    }
    std::vector<char*> environment;
    for (std::string& v : variables) environment.push_back(v.data());
    environment.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environment.data()),
              0);

    const std::uint64_t wanted =
        (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1)) | (1ull << (SIGHUP - 1));
    std::uint64_t caught = 0;
    for (int i = 0; i < 1000 && (caught & wanted) != wanted; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        caught = caughtSignals(pid);
    }
    EXPECT_EQ(caught & wanted, wanted);

    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

}  // namespace
}  // namespace kvl
