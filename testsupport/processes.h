#pragma once
// For tests of the programs' stop handling: whether a running process has its own handlers for
// the stop signals, as Linux reports it in /proc.

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

namespace kvl {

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
    const std::uint64_t wanted =
        (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1)) | (1ull << (SIGHUP - 1));
    for (int i = 0; i < 1000; ++i) {
        if ((caughtSignals(pid) & wanted) == wanted) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace kvl
