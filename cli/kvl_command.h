#pragma once
// The `kvl` command line over the same engine and codecs as the editor: one subcommand per
// file (cli/NAME_command.cpp), listed in the table of cli/kvl_command.cpp.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kvl {

// Exit statuses.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;  // bad input or an output that could not be written
inline constexpr int ExitUsage = 2;

// Whether the named file is a terminal: a character device that answers as one when opened
// (without becoming the controlling terminal). Nothing else is opened.
bool namesATerminal(const std::string& path);

// What the command asks of the system it runs on; tests put in their own answers.
struct KvlSystem {
    // Whether standard output is a terminal, which binary output would garble.
    bool outputIsTerminal = false;
    // Whether standard error is a terminal, where a long render draws its progress line.
    bool errorIsTerminal = false;
    // Whether an output named on the command line is a terminal, whatever its name
    // (/dev/tty, /dev/stdout, /dev/pts/3).
    std::function<bool(const std::string& path)> isTerminal = namesATerminal;
    // The font file a typeface is drawn with, or an empty string when none can be found.
    std::function<std::string(const std::string& typeface)> fontFile;
};

// The system the program runs on: its standard output and error, and fontconfig.
KvlSystem realSystem();

// Runs one command; args[0] is the program name. Regular output goes to `out` (binary for
// pictures, libraries and descriptions written to "-", and for `code`), messages to `err`.
// A failed write to `out` is a failure of the command.
int runKvl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const KvlSystem& system);
int runKvl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kvl
