#include "editor/editor_usage.h"

#include <string_view>

namespace kvl {

namespace {

// Lines of at most 78 characters, each indented by `indent` spaces.
void appendWrapped(std::string& out, std::string_view text, std::size_t indent) {
    constexpr std::size_t Width = 78;
    std::string line;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        if (!line.empty() && indent + line.size() + 1 + word.size() > Width) {
            out += std::string(indent, ' ') + line + '\n';
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    }
    if (!line.empty()) out += std::string(indent, ' ') + line + '\n';
}

}  // namespace

std::string editorHelpText() {
    std::string out = std::string("Usage: ") + EditorSynopsis + "\n\n";
    appendWrapped(out, EditorDescription, 0);
    out += "\nArguments and options:\n";
    for (const EditorArgument& argument : EditorArguments) {
        out += std::string("  ") + argument.name + '\n';
        appendWrapped(out, argument.description, 6);
    }
    out += "\nEnvironment:\n";
    for (const EditorArgument& variable : EditorEnvironment) {
        out += std::string("  ") + variable.name + '\n';
        appendWrapped(out, variable.description, 6);
    }
    out += "\nSee also: man kvl-editor, kvl --help\n";
    return out;
}

EditorRequest editorRequest(int argc, const char* const* argv) {
    if (argc != 2) return EditorRequest::Window;
    const std::string_view argument = argv[1];
    if (argument == "--help" || argument == "-h") return EditorRequest::Help;
    if (argument == "--version") return EditorRequest::Version;
    return EditorRequest::Window;
}

}  // namespace kvl
