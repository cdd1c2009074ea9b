#include "cli/help_topics.h"

#include <vector>

#include "cli/kvl_command.h"

namespace kvl {

namespace {

std::vector<HelpTopic> makeTopics() {
    const auto status = [](int code, const char* meaning) {
        return "  " + std::to_string(code) + "  " + meaning + "\n";
    };
    return {
        {"OUTPUTS",
         "- is standard output wherever one file is written (render of a texture or with --raw, "
         "pack, build). Binary bytes are never written to a terminal, whatever its name (-, "
         "/dev/stdout, /dev/tty: the device decides).\n"
         "\n"
         "A library renders to a folder of pictures texture-000.png, texture-001.png, ...; a "
         "folder name that ends in .png is refused. Every picture is written under a temporary "
         "name first and put in place only when all are written: if anything fails, the folder "
         "is as it was. After success it holds no picture of an older, longer render; other "
         "files in it are left alone. Renders into one folder exclude each other: while one "
         "runs, another render into that folder fails at once (\"another kvl render is "
         "writing into this folder\") and changes nothing. A stop (SIGINT, SIGTERM, SIGHUP) or "
         "--timeout leaves no temporary file and no folder the render made.\n"
         "\n"
         "render --sheet writes one more PNG, the contact sheet, after OUTPUT; it may not be "
         "OUTPUT, nor a picture's name in the output folder, nor reach either through a link "
         "or another name.\n"
         "\n"
         "Missing folders above an output are created; a command that fails removes the "
         "folders it created. An output is never one of the command's inputs, under any name "
         "or link, standard input included when it comes from a file. No command replaces a "
         "JSON description (with or without a byte-order mark), pack and build replace no "
         "texture description with a library, and render replaces no KVT, KVL or JSON "
         "description, unless given --force. Every file is written "
         "through a temporary file beside it, renamed into place when complete."},
        {"DIAGNOSTICS",
         "An error names its file: \"kvl: FILE: message\", or \"kvl: FILE:LINE:COLUMN: "
         "message\" for a place in a JSON text, the form editors and build tools find places "
         "by. A name is shown as it is when all its characters are printable, else quoted with "
         "every other byte written \\xNN, so that no name can act on the terminal. A failed "
         "command writes nothing."},
        {"EXIT STATUS",
         status(ExitOk, "success") +
             status(ExitFailed, "bad input, or an output that could not be written") +
             status(ExitUsage, "a usage error or an unknown command")},
        {"ENVIRONMENT",
         "KVL_VECTOR_UNITS=sse2|avx2|avx512 lowers the vector units the inner loops use to that "
         "level, for diagnosis and for checking each copy of the loops from outside; the bytes "
         "are the same at every level, only the speed differs. It can only lower: a level the "
         "processor lacks, or any other value, is refused with a usage error before anything "
         "is read or written. kvl --version shows the level in use."},
        {"EXAMPLES",
         "  kvl render stone.kvt -o stone.png\n"
         "  kvl pack textures.kvl stone.kvt plasma.kvt\n"
         "  kvl render textures.kvl -o pictures\n"
         "  kvl render textures.kvl --sheet sheet.png\n"
         "  kvl render textures.kvl --raw -o - | sha256sum\n"
         "  kvl text stone.kvt > stone.json\n"
         "  kvl build stone.json -o stone.kvt\n"
         "  kvl code textures.kvl > textures.h\n"
         "  kvl code textures.kvl --runtime-config > kvl_config.h"},
    };
}

}  // namespace

std::span<const HelpTopic> helpTopics() {
    static const std::vector<HelpTopic> topics = makeTopics();
    return topics;
}

std::string helpTopicsText() {
    std::string text;
    for (const HelpTopic& topic : helpTopics()) {
        std::string body = topic.text;
        while (!body.empty() && body.back() == '\n') body.pop_back();
        text += std::string(text.empty() ? "" : "\n\n") + topic.title + "\n" + body;
    }
    return text;
}

}  // namespace kvl
