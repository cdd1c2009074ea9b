#pragma once
// What `kvl help` says beyond the commands, and what the manual page says in its sections of
// the same titles: the rules every output follows, the form of error lines, the exit statuses
// and examples. A topic's text is paragraphs separated by blank lines; a paragraph whose lines
// all begin with two spaces is shown as it is (examples, a table).

#include <span>
#include <string>

namespace kvl {

struct HelpTopic {
    const char* title;  // in capitals, as a manual section: "EXIT STATUS"
    std::string text;
};

std::span<const HelpTopic> helpTopics();

// The topics as help shows them after the commands.
std::string helpTopicsText();

}  // namespace kvl
