#include "editor/editor_usage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kvl {
namespace {

TEST(EditorUsage, HelpNamesEveryArgumentAndVariableInLinesThatFit) {
    const std::string help = editorHelpText();
    EXPECT_EQ(help.rfind(std::string("Usage: ") + EditorSynopsis + "\n", 0), 0u);
    for (const EditorArgument& a : EditorArguments) {
        EXPECT_NE(help.find(std::string("\n  ") + a.name + "\n"), std::string::npos) << a.name;
    }
    for (const EditorArgument& v : EditorEnvironment) {
        EXPECT_NE(help.find(std::string("\n  ") + v.name + "\n"), std::string::npos) << v.name;
    }
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 78u) << line;
}

TEST(EditorUsage, OnlyALoneOptionAsksForHelpOrVersion) {
    struct Case {
        std::vector<const char*> argv;
        EditorRequest request;
    };
    const Case cases[] = {
        {{"kvl-editor"}, EditorRequest::Window},
        {{"kvl-editor", "--help"}, EditorRequest::Help},
        {{"kvl-editor", "-h"}, EditorRequest::Help},
        {{"kvl-editor", "--version"}, EditorRequest::Version},
        {{"kvl-editor", "./--help"}, EditorRequest::Window},
        {{"kvl-editor", "a.kvl", "--help"}, EditorRequest::Window},
        {{"kvl-editor", "stone.kvt"}, EditorRequest::Window},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editorRequest(static_cast<int>(c.argv.size()), c.argv.data()), c.request)
            << c.argv.back();
    }
}

}  // namespace
}  // namespace kvl
