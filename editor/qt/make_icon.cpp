// Writes the editor's window icon as a PNG file, for the desktop entry that `cmake --install`
// puts in place: `make_icon OUTPUT.png`. The icon is drawn in code (images.cpp), so this is
// the one picture of it on disk.

#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "editor/qt/images.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon OUTPUT.png\n");
        return 2;
    }
    // Drawing needs no screen: at build time there may be none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    if (!kvl::writePng(kvl::windowIconImage(), argv[1])) {
        std::fprintf(stderr, "make_icon: %s: Could not create the file.\n", argv[1]);
        return 1;
    }
    return 0;
}
