#pragma once
// For the kvl command's tests: one run of the command in the test's own process, with what it
// printed. Only tests that link the command's library include this.

#include <sstream>
#include <string>
#include <vector>

#include "cli/kvl_command.h"

namespace kvl {

struct KvlRun {
    int status;
    std::string out;
    std::string err;
};

// Runs `kvl ARGS...` as if typed, with the given view of the system.
inline KvlRun kvlRun(std::vector<std::string> args, const KvlSystem& system) {
    args.insert(args.begin(), "kvl");
    std::ostringstream out, err;
    const int status = runKvl(args, out, err, system);
    return {status, out.str(), err.str()};
}

// Runs `kvl ARGS...` as the program does: on no terminal, with the fonts fontconfig finds.
inline KvlRun kvlRun(std::vector<std::string> args) {
    args.insert(args.begin(), "kvl");
    std::ostringstream out, err;
    const int status = runKvl(args, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace kvl
