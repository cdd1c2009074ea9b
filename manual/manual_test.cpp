// The manual pages and the bash completion against the table of commands they are made from.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Text as the page's roff source writes it: every '-' is \-, every backslash \e.
std::string inRoff(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        out += ch == '-'    ? std::string("\\-")
               : ch == '\\' ? std::string("\\e")
                            : std::string(1, ch);
    }
    return out;
}

// What a shell command printed on standard output and standard error, and its exit status.
struct Shell {
    int status;
    std::string output;
};
Shell runShell(const std::string& command) {
    Shell result{-1, ""};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string singleQuoted(const std::string& word) {
    std::string out = "'";
    for (const char ch : word) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

// Every command of the table is in the page with its synopsis and summary, and every
// argument and option of each command with its description.
TEST(ManualPage, HoldsEveryCommandAndOptionOfTheTable) {
    const std::string page = readText(KVL_MAN_DIR "/kvl.1");
    ASSERT_FALSE(page.empty());
    const std::unique_ptr<CommandLine> line = makeCommandLine();
    for (const CLI::Option* option : line->app.get_options()) {
        for (const std::string& l : option->get_lnames()) {
            EXPECT_NE(page.find("\\fB\\-\\-" + inRoff(l) + "\\fR"), std::string::npos) << l;
        }
    }
    for (const auto& [parser, run] : line->commands) {
        SCOPED_TRACE(parser->get_name());
        EXPECT_NE(page.find(".SS \"" + inRoff(synopsis(*parser)) + "\"\n"), std::string::npos);
        EXPECT_NE(page.find(inRoff(parser->get_description())), std::string::npos);
        for (const CLI::Option* option : parser->get_options()) {
            if (option == parser->get_help_ptr() || option == parser->get_help_all_ptr()) continue;
            std::vector<std::string> names;
            if (option->get_positional()) names.push_back("\\fI" + option->get_name() + "\\fR");
            for (const std::string& s : option->get_snames()) names.push_back("\\fB\\-" + s);
            for (const std::string& l : option->get_lnames()) {
                names.push_back("\\fB\\-\\-" + inRoff(l));
            }
            for (const std::string& name : names) {
                EXPECT_NE(page.find(name), std::string::npos) << name;
            }
            EXPECT_NE(page.find(inRoff(option->get_description())), std::string::npos)
                << option->get_name();
        }
    }
    for (const char* section : {".SH OPTIONS", ".SH \"OUTPUTS\"", ".SH \"EXIT STATUS\"",
                                ".SH \"EXAMPLES\"", ".SH \"DIAGNOSTICS\""}) {
        EXPECT_NE(page.find(section), std::string::npos) << section;
    }
}

// Both pages format without a warning, and man shows them.
TEST(ManualPage, FormatsCleanly) {
    for (const char* name : {"kvl.1", "kvl-editor.1"}) {
        SCOPED_TRACE(name);
        const std::string page = std::string(KVL_MAN_DIR) + "/" + name;
        const Shell groff = runShell("groff -man -ww -z " + singleQuoted(page));
        EXPECT_EQ(groff.status, 0);
        EXPECT_EQ(groff.output, "");
        const Shell man = runShell("MANWIDTH=80 man -l " + singleQuoted(page));
        EXPECT_EQ(man.status, 0) << man.output;
        EXPECT_NE(man.output.find("SYNOPSIS"), std::string::npos) << man.output;
        EXPECT_NE(man.output.find("kvl"), std::string::npos);
    }
}

// Runs the completion in bash as the shell would for the words typed, the cursor on the last:
// the words it offers, sorted.
std::vector<std::string> complete(const fs::path& folder, const std::vector<std::string>& words) {
    std::string script = "source " + singleQuoted(KVL_COMPLETION_FILE) + " && cd " +
                         singleQuoted(folder.string()) + " && COMP_WORDS=(";
    for (const std::string& word : words) script += singleQuoted(word) + " ";
    script += ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
              " && _kvl && printf '%s\\n' \"${COMPREPLY[@]}\"";
    const Shell shell = runShell("bash --norc --noprofile -c " + singleQuoted(script));
    EXPECT_EQ(shell.status, 0) << shell.output;
    std::vector<std::string> offered;
    std::istringstream lines(shell.output);
    for (std::string word; std::getline(lines, word);) {
        if (!word.empty()) offered.push_back(word);
    }
    std::sort(offered.begin(), offered.end());
    return offered;
}

class Completion : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"empty", "pics", "my dir"}) {
            fs::create_directory(folder_.path() / name);
        }
        for (const char* name : {"a.kvt", "B.KVT", "lib.kvl", "s.json", "pic.png", "notes.txt",
                                 "pics/c.kvt", "pics/d.png", "my dir/e.kvl"}) {
            folder_.write(name, {1});
        }
    }
    TempFolder folder_;
};

TEST_F(Completion, OffersCommandsOptionsAndFilesByKind) {
    const std::vector<std::string> folders = {"empty", "my dir", "pics"};
    const auto with = [&](std::vector<std::string> files) {
        files.insert(files.end(), folders.begin(), folders.end());
        std::sort(files.begin(), files.end());
        return files;
    };
    using Words = std::vector<std::string>;
    struct Row {
        Words words;
        Words offered;
    } rows[] = {
        {{"kvl", "re"}, {"render"}},
        {{"kvl", "render", ""}, with({"B.KVT", "a.kvt", "lib.kvl"})},
        {{"kvl", "render", "lib.kvl", "-o", ""}, with({"pic.png"})},
        {{"kvl", "render", "lib.kvl", "--output", "p"}, {"pic.png", "pics"}},
        {{"kvl", "render", "lib.kvl", "--j"}, {"--jobs"}},
        {{"kvl", "render", "lib.kvl", "-j", ""}, {}},
        {{"kvl", "render", "lib.kvl", "--sheet", ""}, with({"pic.png"})},
        {{"kvl", "render", "--timeout", "5", "pics/"}, {"pics/c.kvt"}},
        {{"kvl", "pack", ""}, with({"lib.kvl"})},
        {{"kvl", "pack", "out.kvl", ""}, with({"B.KVT", "a.kvt"})},
        {{"kvl", "pack", "--force", "out.kvl", "a.kvt", "-", ""}, with({"B.KVT", "a.kvt"})},
        {{"kvl", "code", "my"}, {"my dir"}},
        {{"kvl", "code", "lib.kvl", ""}, {}},
        {{"kvl", "build", ""}, with({"s.json"})},
        {{"kvl", "build", "s.json", "-o", ""}, with({"B.KVT", "a.kvt", "lib.kvl"})},
        {{"kvl", "info", "-"}, {}},
        {{"kvl", "frobnicate", ""}, {}},
    };
    for (const Row& row : rows) {
        std::string typed;
        for (const std::string& word : row.words) typed += word + " ";
        SCOPED_TRACE(typed);
        EXPECT_EQ(complete(folder_.path(), row.words), row.offered);
    }
}

// Names are offered as they are, whatever the shell's glob options: a name with glob
// characters is neither matched as a pattern, nor lost (nullglob), nor an error (failglob),
// and the pieces of a name with a line break in it are no files and are not offered.
TEST(CompletionNames, AreNeitherExpandedNorSplit) {
    TempFolder folder;
    for (const char* name : {"a.kvt", "b.kvt", "[", "shot[1].kvt", "new\nline.kvt"}) {
        folder.write(name, {1});
    }
    struct Row {
        const char* shellOptions;
        const char* typed;
        std::vector<std::string> offered;
    } rows[] = {
        {"", "[", {}},
        {"", "sh", {"<shot[1].kvt>"}},
        {"shopt -s nullglob;", "sh", {"<shot[1].kvt>"}},
        {"shopt -s failglob;", "sh", {"<shot[1].kvt>"}},
        {"shopt -s failglob;", "[", {}},
        {"", "ne", {}},
        {"", "li", {}},
        {"shopt -s nullglob;", "", {"<a.kvt>", "<b.kvt>", "<shot[1].kvt>"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.shellOptions) + " kvl info " + row.typed);
        const std::string script = std::string(row.shellOptions) + " source " +
                                   singleQuoted(KVL_COMPLETION_FILE) + " && cd " +
                                   singleQuoted(folder.path().string()) +
                                   " && COMP_WORDS=(kvl info " + singleQuoted(row.typed) +
                                   ") && COMP_CWORD=2 && _kvl && for w in \"${COMPREPLY[@]}\"; "
                                   "do printf '<%s>\\n' \"$w\"; done";
        const Shell shell = runShell("bash --norc --noprofile -c " + singleQuoted(script));
        EXPECT_EQ(shell.status, 0) << shell.output;
        std::vector<std::string> offered;
        std::istringstream lines(shell.output);
        for (std::string line; std::getline(lines, line);) offered.push_back(line);
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, row.offered) << shell.output;
    }
}

// Whatever the table holds is offered: every command after "kvl" and after "kvl help", and
// every option of each command after its name.
TEST_F(Completion, OffersEveryCommandAndOptionOfTheTable) {
    const std::unique_ptr<CommandLine> line = makeCommandLine();
    std::vector<std::string> commands;
    for (const auto& [parser, run] : line->commands) commands.push_back(parser->get_name());
    std::sort(commands.begin(), commands.end());
    const std::vector<std::string> first = complete(folder_.path(), {"kvl", ""});
    for (const std::string& name : commands) {
        EXPECT_TRUE(std::binary_search(first.begin(), first.end(), name)) << name;
    }
    EXPECT_EQ(complete(folder_.path(), {"kvl", "help", ""}), commands);
    for (const auto& [parser, run] : line->commands) {
        std::vector<std::string> options;
        for (const CLI::Option* option : parser->get_options()) {
            for (const std::string& l : option->get_lnames()) options.push_back("--" + l);
        }
        std::sort(options.begin(), options.end());
        EXPECT_EQ(complete(folder_.path(), {"kvl", parser->get_name(), "--"}), options)
            << parser->get_name();
    }
}

}  // namespace
}  // namespace kvl
