// kvl help: every command described, or one.

#include "cli/command.h"

namespace kvl {

namespace {

struct HelpOptions {
    std::string command;
};

void addHelp(CLI::App& help, HelpOptions& o) {
    help.add_option("NAME", o.command, "The command to describe.")->type_name("COMMAND");
}

int runHelp(Context& c, HelpOptions& o) {
    // The formatter directly: the app's own help() would describe the help command, which is
    // the one parsed.
    if (o.command.empty()) {
        c.out << c.app.get_formatter()->make_help(&c.app, "kvl", CLI::AppFormatMode::All);
        return ExitOk;
    }
    for (CLI::App* sub : c.app.get_subcommands([](CLI::App*) { return true; })) {
        if (sub->get_name() == o.command) {
            c.out << sub->help("kvl");
            return ExitOk;
        }
    }
    c.err << "kvl: unknown command " << quotedBytes(o.command) << "; the commands are "
          << commandListText() << '\n';
    return ExitUsage;
}

}  // namespace

extern const Command HelpCommand{"help", "Describe every command, or one.",
                                 attach<HelpOptions, addHelp, runHelp>};

}  // namespace kvl
