#pragma once
// The `kvl` command line: render, pack, code and info over the same engine and codecs as the
// editor.

#include <ostream>
#include <string>
#include <vector>

namespace kvl {

// Exit statuses.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;  // bad input or an output that could not be written
inline constexpr int ExitUsage = 2;

// Runs one command; args[0] is the program name. Regular output goes to `out` (binary for
// `render --raw -` and `code`), messages to `err`; `errIsTerminal` says that `err` is shown on
// a terminal, where a long render draws its progress line.
int runKvl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool errIsTerminal = false);

}  // namespace kvl
