// kvl-editor: the texture library editor.

#include "editor/qt/library_app.h"
#include "files/whole_file.h"

int main(int argc, char** argv) {
    kvl::removeTemporaryFilesWhenStopped();
    kvl::CLibraryApp app(argc, argv);
    app.initInstance();
    return 0;
}
