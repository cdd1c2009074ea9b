#pragma once
// For tests of the programs' stop handling: the stop signals set back to their default action
// (whoever runs the tests may have them ignored: nohup, a background job of a shell), whether a
// running process has its own handlers for them as Linux reports it in /proc, and a process
// number that certainly does not run.

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kvl {

inline constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Gives this process's stop signals their default action back, so that an ignore inherited from
// whoever runs the tests cannot hide what removeTemporaryFilesWhenStopped does.
inline void defaultStopSignals() {
    for (int signalNumber : StopSignals) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signalNumber, &action, nullptr);
    }
}

// Spawn attributes that start a program with its stop signals at their default action, for the
// same reason.
class DefaultStopSignalsAttributes {
  public:
    DefaultStopSignalsAttributes() {
        posix_spawnattr_init(&attributes_);
        sigset_t stops;
        sigemptyset(&stops);
        for (int signalNumber : StopSignals) sigaddset(&stops, signalNumber);
        posix_spawnattr_setsigdefault(&attributes_, &stops);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF);
    }
    ~DefaultStopSignalsAttributes() { posix_spawnattr_destroy(&attributes_); }
    DefaultStopSignalsAttributes(const DefaultStopSignalsAttributes&) = delete;
    DefaultStopSignalsAttributes& operator=(const DefaultStopSignalsAttributes&) = delete;

    const posix_spawnattr_t* get() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_;
};

// The mask of the signals the process has handlers for (bit n-1 for signal n).
inline std::uint64_t caughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    }
    return 0;
}

// Waits up to ten seconds for the process to handle SIGINT, SIGTERM and SIGHUP itself.
inline bool catchesTheStopSignals(pid_t pid) {
    std::uint64_t wanted = 0;
    for (int signalNumber : StopSignals) wanted |= 1ull << (signalNumber - 1);
    for (int i = 0; i < 1000; ++i) {
        if ((caughtSignals(pid) & wanted) == wanted) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The environment of a child process: the variables `set` ("NAME=value") in place of this
// process's variables of those names, and every other variable of this process.
class ChildEnvironment {
  public:
    explicit ChildEnvironment(std::vector<std::string> set) : variables_(std::move(set)) {
        const std::size_t given = variables_.size();
        for (char** v = environ; *v != nullptr; ++v) {
            const std::string variable(*v);
            const std::string name = variable.substr(0, variable.find('=') + 1);
            bool replaced = false;
            for (std::size_t i = 0; i < given; ++i) {
                replaced = replaced || variables_[i].rfind(name, 0) == 0;
            }
            if (!replaced) variables_.push_back(variable);
        }
        for (std::string& variable : variables_) pointers_.push_back(variable.data());
        pointers_.push_back(nullptr);
    }
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

    // For posix_spawn and execve.
    char* const* get() const { return pointers_.data(); }

  private:
    std::vector<std::string> variables_;
    std::vector<char*> pointers_;
};

// A process number that is certainly not running: a child that has ended and been reaped.
inline pid_t deadProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

}  // namespace kvl
