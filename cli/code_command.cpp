// kvl code: a library as the C array text of the code view.

#include "cli/command.h"
#include "cli/runtime_config.h"
#include "files/code_text.h"

namespace kvl {

namespace {

struct CodeOptions {
    std::string input;
    bool header = false;
    bool runtimeConfig = false;
};

void addCode(CLI::App& code, CodeOptions& o) {
    code.add_option("INPUT", o.input, "A KVL library; - reads standard input.")
        ->type_name("KVL")
        ->required();
    CLI::Option* headerFlag =
        code.add_flag("--header", o.header, "Include the two header bytes in the array.");
    code.add_flag("--runtime-config", o.runtimeConfig,
                  "Print instead the #define lines that leave every operator the library does "
                  "not use out of runtime/kvl_runtime.h.")
        ->excludes(headerFlag);
}

int runCode(Context& c, CodeOptions& o) {
    TextureLibrary library;
    InputKind kind = InputKind::Library;
    if (!readInput(c, o.input, library, kind)) return ExitFailed;
    if (kind == InputKind::Texture) {
        return fail(c, o.input, "is a texture description, not a library; use kvl pack");
    }
    const CodeText code = buildCodeText(library, o.header);
    if (code.length == 0) return fail(c, o.input, code.text);
    c.out << (o.runtimeConfig ? runtimeConfigText(library) : code.text);
    return ExitOk;
}

}  // namespace

extern const Command CodeCommand{
    "code", "Print the library as the C array text of the code view (\\r\\n line breaks).",
    attach<CodeOptions, addCode, runCode>};

}  // namespace kvl
