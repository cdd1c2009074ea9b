#include "editor/stop_requests.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testsupport/processes.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

// Runs `child` in a forked process with the stop signals at their default action; its status.
template <typename Child>
int inChild(Child child) {
    const pid_t pid = fork();
    if (pid == 0) {
        defaultStopSignals();
        _exit(child());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// A stop signal becomes a request on the pipe and ends nothing by itself; answered, it ends the
// process by that signal.
TEST(StopRequests, AStopIsARequestUntilItIsAnswered) {
    for (int signalNumber : StopSignals) {
        SCOPED_TRACE(signalNumber);
        const int status = inChild([signalNumber] {
            if (!catchStopRequests()) return 10;
            if (takeStopRequest() != 0) return 11;  // none yet
            raise(signalNumber);
            pollfd readable{stopRequestDescriptor(), POLLIN, 0};
            if (poll(&readable, 1, 10000) != 1) return 12;
            if (takeStopRequest() != signalNumber) return 13;
            if (takeStopRequest() != 0) return 14;
            endByStopSignal(signalNumber);
            return 15;  // still here: not ended
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
    }
}

// A second stop before the first is answered does not wait: the lock goes and the process
// ends by the signal.
TEST(StopRequests, ASecondStopEndsAtOnceAndRemovesTheLock) {
    TempFolder folder;
    const std::string lock = folder.file("4242.lock");
    writeBytes(lock, {});
    const int status = inChild([&lock] {
        if (!catchStopRequests()) return 10;
        setLockRemovedOnSecondStop(lock);
        raise(SIGTERM);
        raise(SIGINT);
        return 11;  // still here: not ended
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_FALSE(std::filesystem::exists(lock));
}

// A stop signal the program was started with set to be ignored stays ignored.
TEST(StopRequests, AnIgnoredSignalStaysIgnored) {
    const int status = inChild([] {
        signal(SIGHUP, SIG_IGN);
        if (!catchStopRequests()) return 10;
        raise(SIGHUP);
        pollfd readable{stopRequestDescriptor(), POLLIN, 0};
        if (poll(&readable, 1, 100) != 0) return 11;
        return 0;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace kvl
