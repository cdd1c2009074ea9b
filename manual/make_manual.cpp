// kvl_make_manual MAN-FOLDER COMPLETION-FOLDER: writes MAN-FOLDER/kvl.1, MAN-FOLDER/kvl-editor.1
// and COMPLETION-FOLDER/kvl (the bash completion of kvl). Every command, argument and option
// comes from the command's own table and parser, every sentence from its help texts, so that
// a command added to the table is in the manual and the completion without a word written here.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/help_topics.h"
#include "editor/editor_usage.h"
#include "generated/version.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

// ---- Manual pages (man(7) macros) ----------------------------------------------------------

// Text as roff shows it: a backslash is \e, every '-' the \- a reader can copy into a command,
// and no line begins with a control character.
std::string roff(const std::string& text) {
    std::string out;
    bool lineStart = true;
    for (const char ch : text) {
        if (lineStart && (ch == '.' || ch == '\'')) out += "\\&";
        if (ch == '\\') {
            out += "\\e";
        } else if (ch == '-') {
            out += "\\-";
        } else {
            out += ch;
        }
        lineStart = ch == '\n';
    }
    return out;
}

// A topic's paragraphs: a paragraph whose lines all begin with two spaces is kept as it is.
std::string roffParagraphs(const std::string& text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\n\n", at);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(at, end - at);
        while (!paragraph.empty() && paragraph.back() == '\n') paragraph.pop_back();
        at = end + 2;
        if (paragraph.empty()) continue;
        std::istringstream lines(paragraph);
        std::vector<std::string> kept;
        bool verbatim = true;
        for (std::string line; std::getline(lines, line);) {
            verbatim = verbatim && line.starts_with("  ");
            kept.push_back(line);
        }
        if (verbatim) {
            out += ".PP\n.RS\n.nf\n";
            for (const std::string& line : kept) out += roff(line.substr(2)) + '\n';
            out += ".fi\n.RE\n";
        } else {
            out += ".PP\n" + roff(paragraph) + '\n';
        }
    }
    return out;
}

// ".TP" with the argument or option in bold (its value in italics) and its description.
std::string roffOption(const CLI::Option& option) {
    std::string names;
    if (option.get_positional()) {
        names = "\\fI" + roff(option.get_name()) + "\\fR";
        if (option.get_items_expected_max() > 1) names += "...";
    } else {
        for (const std::string& s : option.get_snames()) {
            names += (names.empty() ? "" : ", ") + std::string("\\fB\\-") + roff(s) + "\\fR";
        }
        for (const std::string& l : option.get_lnames()) {
            names += (names.empty() ? "" : ", ") + std::string("\\fB\\-\\-") + roff(l) + "\\fR";
        }
        if (option.get_items_expected_max() > 0)
            names += " \\fI" + roff(valueName(option)) + "\\fR";
    }
    return ".TP\n" + names + '\n' + roff(option.get_description()) + '\n';
}

std::string kvlPage() {
    const std::unique_ptr<CommandLine> line = makeCommandLine();
    const CLI::App& app = line->app;
    std::string description = app.get_description();
    if (description.starts_with("kvl: ")) description.erase(0, 5);

    std::string page = ".TH KVL 1 \"\" \"kvl " + std::string(ProgramVersion) +
                       "\" \"User Commands\"\n"
                       ".SH NAME\n"
                       "kvl \\- " +
                       roff(description) + "\n.SH SYNOPSIS\n.nf\n";
    for (const auto& [parser, run] : line->commands) page += roff(synopsis(*parser)) + '\n';
    page += roff("kvl --version\nkvl --help\n") + ".fi\n.SH DESCRIPTION\n" +
            roff("kvl " + description) + '\n' +
            roffParagraphs(
                "Every input may be -, standard input. kvl help describes every "
                "command and kvl help COMMAND one; the same texts make this page.") +
            ".SH OPTIONS\n";
    for (const CLI::Option* option : app.get_options()) page += roffOption(*option);
    page += ".SH COMMANDS\n";
    for (const auto& [parser, run] : line->commands) {
        page +=
            ".SS \"" + roff(synopsis(*parser)) + "\"\n" + roff(parser->get_description()) + '\n';
        for (const CLI::Option* option : parser->get_options()) {
            if (option == parser->get_help_ptr() || option == parser->get_help_all_ptr()) continue;
            page += roffOption(*option);
        }
    }
    for (const HelpTopic& topic : helpTopics()) {
        page += ".SH \"" + std::string(topic.title) + "\"\n" + roffParagraphs(topic.text);
    }
    return page + ".SH \"SEE ALSO\"\n.BR kvl\\-editor (1)\n";
}

std::string editorPage() {
    std::string page = ".TH KVL\\-EDITOR 1 \"\" \"kvl " + std::string(ProgramVersion) +
                       "\" \"User Commands\"\n"
                       ".SH NAME\n"
                       "kvl\\-editor \\- " +
                       roff(EditorSummary) + "\n.SH SYNOPSIS\n.B " + roff(EditorSynopsis) +
                       "\n.SH DESCRIPTION\n" + roffParagraphs(EditorDescription) + ".SH OPTIONS\n";
    for (const EditorArgument& argument : EditorArguments) {
        page += ".TP\n\\fB" + roff(argument.name) + "\\fR\n" + roff(argument.description) + '\n';
    }
    page += ".SH ENVIRONMENT\n";
    for (const EditorArgument& variable : EditorEnvironment) {
        page += ".TP\n\\fB" + roff(variable.name) + "\\fR\n" + roff(variable.description) + '\n';
    }
    return page + ".SH \"SEE ALSO\"\n.BR kvl (1)\n";
}

// ---- Bash completion -----------------------------------------------------------------------

// The words of a value's type (see cli/command.h) as arguments of _kvl_files: the extensions
// in lower case, "folder" for folders; "*" for any file; nothing for a value not completed.
std::string fileKinds(const std::string& type) {
    if (type == "TEXT") return "'*'";
    std::string kinds;
    std::istringstream words(type);
    for (std::string word; std::getline(words, word, '|');) {
        if (word.empty() || !std::all_of(word.begin(), word.end(),
                                         [](unsigned char ch) { return std::isupper(ch) != 0; })) {
            return "";
        }
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        kinds += (kinds.empty() ? "" : " ") + word;
    }
    return kinds;
}

// What completes a value of this type: a command line of the script, or "return" alone.
std::string completeValue(const std::string& type, const std::string& commands) {
    if (type == "COMMAND") return "COMPREPLY=($(compgen -W '" + commands + "' -- \"$cur\"))";
    if (type == "INT" || type == "UINT" || type == "FLOAT" || type == "NUMBER") return ":";
    const std::string kinds = fileKinds(type);
    return kinds.empty() ? ":" : "_kvl_files \"$cur\" " + kinds;
}

std::string optionWords(const CLI::App& app, bool valuedOnly) {
    std::string words;
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_positional()) continue;
        if (valuedOnly && option->get_items_expected_max() == 0) continue;
        for (const std::string& s : option->get_snames()) words += " -" + s;
        for (const std::string& l : option->get_lnames()) words += " --" + l;
    }
    return words;
}

std::string completion() {
    const std::unique_ptr<CommandLine> line = makeCommandLine();
    std::string commands;
    for (const auto& [parser, run] : line->commands) {
        commands += (commands.empty() ? "" : " ") + parser->get_name();
    }
    std::string script =
        "# bash completion for kvl: its commands, their options, and files by kind (made by\n"
        "# kvl_make_manual from the command's own table)\n"
        "\n"
        "# _kvl_files WORD KIND...: the files whose names begin with WORD and end in .KIND (in\n"
        "# any letter case), and the folders to reach them; the kind \"folder\" is folders\n"
        "# alone, \"*\" any file.\n"
        "_kvl_files() {\n"
        "    local cur=$1 name lower kind names\n"
        "    shift\n"
        "    compopt -o filenames 2>/dev/null\n"
        "    # Read line by line, never expanded: a name with glob characters stays itself\n"
        "    # under any shell option (nullglob, failglob). compgen writes a name with a line\n"
        "    # break as two lines, neither of them a file: such pieces are not offered.\n"
        "    mapfile -t names < <(compgen -f -- \"$cur\")\n"
        "    for name in \"${names[@]}\"; do\n"
        "        [[ $name == \\~* || -e $name || -L $name ]] || continue\n"
        "        if [[ -d $name ]]; then\n"
        "            COMPREPLY+=(\"$name\")\n"
        "            continue\n"
        "        fi\n"
        "        lower=${name,,}\n"
        "        for kind in \"$@\"; do\n"
        "            if [[ $kind == '*' || ($kind != folder && $lower == *.\"$kind\") ]]; then\n"
        "                COMPREPLY+=(\"$name\")\n"
        "                break\n"
        "            fi\n"
        "        done\n"
        "    done\n"
        "}\n"
        "\n"
        "_kvl() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        "    local command=${COMP_WORDS[1]} valued options word i position=0\n"
        "    COMPREPLY=()\n"
        "    if ((COMP_CWORD == 1)); then\n"
        "        COMPREPLY=($(compgen -W '" +
        commands + optionWords(line->app, false) +
        "' -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    case $command in\n";
    for (const auto& [parser, run] : line->commands) {
        script += "    " + parser->get_name() + ")\n        options='" +
                  optionWords(*parser, false).substr(1) + "'\n        valued=' " +
                  optionWords(*parser, true) + " '\n        ;;\n";
    }
    script +=
        "    *) return ;;\n"
        "    esac\n"
        "    # The value of an option.\n"
        "    case \"$command $prev\" in\n";
    for (const auto& [parser, run] : line->commands) {
        for (const CLI::Option* option : parser->get_options()) {
            if (option->get_positional() || option->get_items_expected_max() == 0) continue;
            std::string patterns;
            for (const std::string& s : option->get_snames()) {
                patterns +=
                    (patterns.empty() ? "" : "|") + ("'" + parser->get_name() + " -" + s + "'");
            }
            for (const std::string& l : option->get_lnames()) {
                patterns +=
                    (patterns.empty() ? "" : "|") + ("'" + parser->get_name() + " --" + l + "'");
            }
            script += "    " + patterns + ")\n        " +
                      completeValue(option->get_type_name(), commands) +
                      "\n        return\n"
                      "        ;;\n";
        }
    }
    script +=
        "    esac\n"
        "    if [[ $cur == -?* ]]; then\n"
        "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    # Which argument the word is: options and their values are not counted.\n"
        "    for ((i = 2; i < COMP_CWORD; i++)); do\n"
        "        word=${COMP_WORDS[i]}\n"
        "        if [[ $valued == *\" $word \"* ]]; then\n"
        "            ((i++))\n"
        "        elif [[ $word != -?* ]]; then\n"
        "            ((position++))\n"
        "        fi\n"
        "    done\n"
        "    case \"$command $position\" in\n";
    for (const auto& [parser, run] : line->commands) {
        int position = 0;
        for (const CLI::Option* option : parser->get_options()) {
            if (!option->get_positional()) continue;
            // The last argument that takes many takes every word after it.
            const std::string at =
                option->get_items_expected_max() > 1 ? "*" : std::to_string(position);
            script += "    '" + parser->get_name() + " '" + at + ")\n        " +
                      completeValue(option->get_type_name(), commands) + "\n        ;;\n";
            ++position;
        }
    }
    script +=
        "    esac\n"
        "}\n"
        "\n"
        "complete -F _kvl kvl\n";
    return script;
}

bool write(const fs::path& path, const std::string& text) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) std::cerr << "kvl_make_manual: " << path.string() << ": Could not write.\n";
    return static_cast<bool>(out);
}

}  // namespace
}  // namespace kvl

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kvl_make_manual MAN-FOLDER COMPLETION-FOLDER\n";
        return 2;
    }
    const std::filesystem::path man = argv[1], completions = argv[2];
    const bool ok = kvl::write(man / "kvl.1", kvl::kvlPage()) &&
                    kvl::write(man / "kvl-editor.1", kvl::editorPage()) &&
                    kvl::write(completions / "kvl", kvl::completion());
    return ok ? 0 : 1;
}
