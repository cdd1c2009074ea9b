// kvl-editor: the texture library editor.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/editor_usage.h"
#include "editor/qt/library_app.h"
#include "editor/stop_requests.h"
#include "engine/vector_units.h"
#include "files/stop_signals.h"
#include "generated/version.h"

int main(int argc, char** argv) {
    // A level lowered from outside holds for the whole session; one that cannot be had is
    // refused before any window opens.
    const std::string problem =
        kvl::applyVectorUnitsVariable(std::getenv(kvl::VectorUnitsVariable));
    if (!problem.empty()) {
        std::fprintf(stderr, "kvl-editor: %s\n", problem.c_str());
        return 2;
    }
    // Answered before Qt starts, so that they work without a display.
    switch (kvl::editorRequest(argc, argv)) {
        case kvl::EditorRequest::Help:
            std::fputs(kvl::editorHelpText().c_str(), stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        case kvl::EditorRequest::Version:
            std::printf("kvl-editor %s\n", kvl::ProgramVersion);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        case kvl::EditorRequest::Window:
            break;
    }
    kvl::removeTemporaryFilesWhenStopped();
    kvl::catchStopRequests();
    kvl::CLibraryApp app(argc, argv);
    app.initInstance();
    return 0;
}
