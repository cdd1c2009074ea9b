#pragma once
// What every `kvl` subcommand is made of and works with. A command is one row
// {name, summary, add options, run} defined in its own file (cli/NAME_command.cpp) and listed
// once in the table of cli/kvl_command.cpp, from which the parser, help, usage and the
// command list are made (cli/command_table_test.cpp fails for a definition the table lacks).

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/kvl_command.h"
#include "engine/texture_library.h"
#include "files/terminal_text.h"
#include "files/whole_file.h"

namespace kvl {

using Bytes = std::vector<std::uint8_t>;

// What a running command works with.
struct Context {
    std::ostream& out;
    std::ostream& err;
    const KvlSystem& system;
    CLI::App& app;  // the whole command line, for help
};

// The type of an argument or option that names a file says which kind, in the words KVT,
// KVL, JSON, PNG and FOLDER joined by '|' ("INPUT KVT|KVL" in help); COMMAND names a
// command. The shell completion offers what the words name: files of those extensions (and
// folders to reach them), folders, or the commands. A value of type TEXT may be any file;
// numbers are not completed.

// Runs a command whose options the parser has filled in.
using Runner = std::function<int(Context&)>;

struct Command {
    const char* name;
    const char* summary;  // one line, for help and the manual
    // Adds the command's arguments and options to its parser and returns what runs it.
    Runner (*attach)(CLI::App& parser);
};

// The `attach` of a command made of an options record, a function that declares its
// arguments and options over that record, and one that runs it.
template <class Options, void (*Add)(CLI::App&, Options&), int (*Run)(Context&, Options&)>
Runner attach(CLI::App& parser) {
    auto options = std::make_shared<Options>();
    Add(parser, *options);
    return [options](Context& c) { return Run(c, *options); };
}

// The options of a command that reads one KVT file or KVL library and takes nothing else.
struct OneInput {
    std::string input;
};
void addOneInput(CLI::App& parser, OneInput& o);

// Every command, in the order help lists them.
std::span<const Command* const> commandTable();

// The parser of the whole command line: the program's own options and one subcommand per row
// of the table, with the runner of each (in table order).
struct CommandLine {
    CLI::App app;
    std::vector<std::pair<CLI::App*, Runner>> commands;
};
std::unique_ptr<CommandLine> makeCommandLine();

// "render, pack, ... and help": the commands by name, for messages.
std::string commandListText();

// "kvl render INPUT -o OUTPUT [--raw] ...": a command's arguments and options in one line.
std::string synopsis(const CLI::App& command);

// The word that stands for an option's value: its option text ("SECONDS"), else its long name
// in capitals ("OUTPUT").
std::string valueName(const CLI::Option& option);

inline constexpr const char* StandardOutput = "standard output";  // how messages name "-"
inline constexpr const char* MessageCannotWrite = "Could not write.";

// An input or output as error lines name it: "-" is standard input, any other name is shown
// as shownFileName shows it.
std::string inputLabel(const std::string& name);

// "kvl: FILE: MESSAGE", the one form of an error about a file; returns ExitFailed.
int fail(Context& c, const std::string& file, const std::string& message);

// "kvl: FILE:LINE:COLUMN: MESSAGE", an error at a place in a file; returns ExitFailed.
int failAt(Context& c, const std::string& file, int line, int column, const std::string& message);

// The same about standard output, which has no file name.
int failOutput(Context& c, const std::string& message);

enum class InputKind { Texture, Library };

// Reads a texture description (first byte 'K') or, where `libraries` allows it, a library
// (first byte 'L') into `library`. The file is read once and its bytes decoded once; `keep`,
// where given, receives them (also when they do not decode). With `stop` (a command's time limit),
// a wait for the input's bytes (a FIFO without a writer, a slow pipe) ends once it says true, and
// the failure says `stopped`.
bool readInput(Context& c, const std::string& path, TextureLibrary& library, InputKind& kind,
               bool libraries = true, Bytes* keep = nullptr, const StopRequest& stop = {},
               const std::string& stopped = {});

// Text layers whose typeface has no font render black: say so once per typeface.
void warnMissingFonts(Context& c, const std::string& input, const TextureLibrary& library);

// What a file's bytes read as (a JSON description with or without a UTF-8 byte-order mark).
// Nothing for anything but a regular file (or a link to one): devices and FIFOs are not
// opened.
enum class Described { Nothing, Texture, Library, Text };
Described describedBy(const std::string& path);

// Which existing files an output may not replace without --force.
enum class Guard {
    None,
    Text,             // JSON descriptions, the source a user edits
    TexturesAndText,  // those and texture descriptions (KVT), which a library would lose
    Descriptions,     // anything describedBy recognises: a KVT, a KVL or a JSON description
};

// One file a command writes: how it is checked before any work and how it is written.
struct OneOutput {
    std::string name;                 // "-" for standard output
    std::vector<std::string> inputs;  // what the command reads: never written over
    Guard guard = Guard::None;        // refuse to replace a description...
    bool force = false;               // ...unless told to
    const char* replacedBy = "";      // what would replace it, for the message
};

// Checks an output before the command does its work. False, with the error said, when it
// must not be written: binary bytes to a terminal (standard output or a named one), an input
// of the command, or (unless forced) a description the guard keeps.
bool outputAllowed(Context& c, const OneOutput& o);

// Writes one output: to standard output for "-" (runKvl checks that it arrived), else through
// a temporary file, creating the folders above it (and removing them again when the write
// fails).
int writeOutput(Context& c, const std::string& output, const Bytes& bytes);

// The same under a time limit: a device or FIFO that has not taken every byte at `deadline`
// (no reader, a reader that stopped reading) fails with `stopped` and the reason.
int writeOutput(Context& c, const std::string& output, const Bytes& bytes,
                const std::optional<WriteDeadline>& deadline, const std::string& stopped);

}  // namespace kvl
