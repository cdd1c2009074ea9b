// A command is defined in its own file and listed once in the table of cli/kvl_command.cpp. A
// definition the table lacks would build, pass every other test and simply not exist, so this
// test reads the sources for the definitions and holds them against the table.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

struct Definition {
    std::string file;
    std::string name;  // the command's name, the first field of its row
};

// The commands a source text defines: "const Command NAME{"name", ...", with or without
// `extern`.
std::vector<std::string> definedCommands(const std::string& text) {
    static const std::regex definition(R"((?:extern\s+)?const\s+Command\s+\w+\s*\{\s*"([^"]*)\")");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), definition);
         it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1]);
    }
    return names;
}

std::vector<Definition> definitionsInSources() {
    std::vector<Definition> found;
    const fs::path folder = fs::path(KVL_SOURCE_DIR) / "cli";
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        if (!file.ends_with("_command.cpp")) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::vector<std::string> names = definedCommands(text.str());
        // The table's own file declares the commands and defines none.
        if (file != "kvl_command.cpp") {
            EXPECT_FALSE(names.empty()) << file << " defines no command this test can see";
        }
        for (const std::string& name : names) found.push_back({file, name});
    }
    return found;
}

TEST(CommandTable, ListsEveryCommandTheSourcesDefineOnce) {
    const std::vector<Definition> defined = definitionsInSources();
    ASSERT_FALSE(defined.empty());
    const auto table = commandTable();
    for (const Definition& d : defined) {
        const auto rows = std::count_if(table.begin(), table.end(),
                                        [&](const Command* c) { return d.name == c->name; });
        EXPECT_EQ(rows, 1) << "the command \"" << d.name << "\" of cli/" << d.file
                           << " is in the table of cli/kvl_command.cpp " << rows << " times";
    }
    EXPECT_EQ(table.size(), defined.size()) << "the table lists a command no source defines";
}

TEST(CommandTable, ReadsTheFormsADefinitionTakes) {
    EXPECT_EQ(definedCommands("extern const Command CodeCommand{\n    \"code\", \"Print.\","),
              std::vector<std::string>{"code"});
    EXPECT_EQ(definedCommands("const Command Two {\"two\", \"\"};\nextern const Command A, B;"),
              std::vector<std::string>{"two"});
    EXPECT_TRUE(definedCommands("constexpr const Command* Table[] = {&A};").empty());
}

}  // namespace
}  // namespace kvl
