// The kvl-editor program: started, it catches the stop signals, so that a save under way when
// the user stops it leaves no temporary file; stopped, it ends by that signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testsupport/processes.h"

namespace kvl {
namespace {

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
    // A test run under nohup or in the background would hand its ignored stops to the editor,
    // which keeps a stop ignored that it was started to ignore.
    const DefaultStopSignalsAttributes attributes;
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, attributes.get(), argv.data(),
                          environment.data()),
              0);

    EXPECT_TRUE(catchesTheStopSignals(pid));

    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

}  // namespace
}  // namespace kvl
