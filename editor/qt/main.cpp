// kvl-editor: the texture library editor.

#include "editor/qt/library_app.h"

int main(int argc, char** argv) {
    kvl::CLibraryApp app(argc, argv);
    app.initInstance();
    return 0;
}
