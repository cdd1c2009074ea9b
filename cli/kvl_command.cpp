#include "cli/kvl_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "cli/command.h"
#include "cli/help_topics.h"
#include "engine/text/font_lookup.h"
#include "engine/vector_units.h"
#include "files/texture_file.h"
#include "generated/version.h"

namespace kvl {

// Each defined in its own file, cli/NAME_command.cpp.
extern const Command RenderCommand, PackCommand, CodeCommand, InfoCommand, TextCommand,
    BuildCommand, HelpCommand;

namespace {

constexpr const Command* Table[] = {&RenderCommand, &PackCommand,  &CodeCommand, &InfoCommand,
                                    &TextCommand,   &BuildCommand, &HelpCommand};

// "usage: kvl render INPUT -o OUTPUT [--raw] ...", one line per command.
std::string usageText(const CommandLine& line) {
    std::string text;
    for (const auto& [parser, run] : line.commands) {
        text += (text.empty() ? "usage: " : "       ") + synopsis(*parser) + '\n';
    }
    return text + "       kvl --version | kvl --help\n";
}

int versionCommand(Context& c) {
    c.out << "kvl " << ProgramVersion << " (KVT and KVL file format versions "
          << static_cast<int>(BaseFormatVersion) << " and "
          << static_cast<int>(ExtendedFormatVersion) << ")\n"
          << vectorUnitsReport() << '\n';
    return ExitOk;
}

int runParsed(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const KvlSystem& system) {
    const std::unique_ptr<CommandLine> line = makeCommandLine();
    Context c{out, err, system, line->app};
    const auto named = [&](const std::string& name) {
        return std::any_of(line->commands.begin(), line->commands.end(),
                           [&](const auto& command) { return command.first->get_name() == name; });
    };

    // Before the parser, which would only say that a command is required.
    const std::string first = args.size() > 1 ? args[1] : "";
    if (first == "--version") return versionCommand(c);
    if (!first.empty() && first[0] != '-' && !named(first)) {
        c.err << "kvl: unknown command " << quotedBytes(first) << "; the commands are "
              << commandListText() << '\n'
              << usageText(*line);
        return ExitUsage;
    }
    if (first.empty()) {
        c.err << "kvl: a command is required: " << commandListText() << '\n' << usageText(*line);
        return ExitUsage;
    }

    std::vector<std::string> rest(args.begin() + 1, args.end());
    std::reverse(rest.begin(), rest.end());  // CLI11 takes a vector in reverse order
    CLI::App& app = line->app;
    try {
        app.parse(rest);
    } catch (const CLI::CallForHelp&) {
        // "kvl --help" describes every command; "kvl COMMAND --help" that command.
        c.out << (app.get_subcommands().empty() ? app.help("", CLI::AppFormatMode::All)
                                                : app.help());
        return ExitOk;
    } catch (const CLI::CallForAllHelp&) {
        c.out << app.help("", CLI::AppFormatMode::All);
        return ExitOk;
    } catch (const CLI::ParseError& e) {
        c.err << "kvl: " << escapedBytes(e.what()) << '\n' << usageText(*line);
        return ExitUsage;
    }
    for (auto& [parser, run] : line->commands) {
        if (parser->parsed()) return run(c);
    }
    return ExitUsage;
}

}  // namespace

std::span<const Command* const> commandTable() { return Table; }

std::unique_ptr<CommandLine> makeCommandLine() {
    auto line = std::make_unique<CommandLine>();
    CLI::App& app = line->app;
    app.description(
        "kvl: renders, packs and inspects procedural texture descriptions (KVT) and "
        "texture libraries (KVL), and turns them into JSON text and back.");
    app.name("kvl");
    app.require_subcommand(1);
    app.set_help_flag("-h,--help", "Describe every command, or after a command that command.");
    app.set_help_all_flag("--help-all", "Describe every command and option.");
    // Listed in the help; answered before the parser runs.
    app.add_flag("--version")->description("Print the version of kvl and of its file format.");
    for (const Command* command : Table) {
        CLI::App* parser = app.add_subcommand(command->name, command->summary);
        line->commands.emplace_back(parser, command->attach(*parser));
    }
    app.footer(helpTopicsText());  // after the commands, which would inherit it
    return line;
}

std::string commandListText() {
    std::string text;
    for (std::size_t i = 0; i < std::size(Table); ++i) {
        if (i > 0) text += i + 1 == std::size(Table) ? " and " : ", ";
        text += Table[i]->name;
    }
    return text;
}

std::string valueName(const CLI::Option& option) {
    if (!option.get_option_text().empty()) return option.get_option_text();
    std::string name = option.get_lnames().empty() ? option.get_name() : option.get_lnames()[0];
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return name;
}

std::string synopsis(const CLI::App& command) {
    std::string text = "kvl " + command.get_name();
    for (const CLI::Option* option : command.get_options()) {
        if (option == command.get_help_ptr() || option == command.get_help_all_ptr()) continue;
        std::string word;
        if (option->get_positional()) {
            word = option->get_name();
        } else {
            word = option->get_snames().empty() ? "--" + option->get_lnames()[0]
                                                : "-" + option->get_snames()[0];
            if (option->get_items_expected_max() > 0) word += ' ' + valueName(*option);
        }
        if (option->get_items_expected_max() > 1) word += "...";
        text += ' ' + (option->get_required() ? word : '[' + word + ']');
    }
    return text;
}

bool namesATerminal(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool terminal = isatty(fd) == 1;
    close(fd);
    return terminal;
}

KvlSystem realSystem() {
    KvlSystem system;
    system.outputIsTerminal = isatty(STDOUT_FILENO) == 1;
    system.errorIsTerminal = isatty(STDERR_FILENO) == 1;
    system.fontFile = resolveFontFile;
    return system;
}

int runKvl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const KvlSystem& system) {
    const int status = runParsed(args, out, err, system);
    // Whatever went to standard output must have arrived there.
    out.flush();
    if (!out && status == ExitOk) {
        err << "kvl: " << StandardOutput << ": " << MessageCannotWrite << '\n';
        return ExitFailed;
    }
    return status;
}

int runKvl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    KvlSystem system;
    system.fontFile = resolveFontFile;
    return runKvl(args, out, err, system);
}

}  // namespace kvl
