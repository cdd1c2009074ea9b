#pragma once
// The application object: it owns the program's one TextureLibrary and runs the main window
// modally; the program ends when the window closes. Nothing is saved on the way out without
// the user's word: closing with unsaved changes asks first. `kvl-editor FILE...` opens a
// library or adds texture descriptions as the window opens.

#include <QApplication>

#include "editor/qt/qt_editor_host.h"
#include "engine/texture_library.h"

namespace kvl {

class CLibraryApp : public QApplication {
    Q_OBJECT

  public:
    CLibraryApp(int& argc, char** argv);

    // Runs the main window until it closes. Returns false: there is no message loop after it.
    bool initInstance();

  private:
    TextureLibrary library_;
    QtEditorHost host_;
};

}  // namespace kvl
