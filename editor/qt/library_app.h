#pragma once
// The application object: it owns the program's one TextureLibrary and runs the main window
// modally; the program ends when the window closes. Nothing is saved on the way out without
// the user's word: closing with unsaved changes asks first, and so does a logout, through the
// session manager. `kvl-editor FILE...` opens a library or adds texture descriptions as the
// window opens. While anything is unsaved a recovery copy of it is kept on the disk
// (editor/recovery_session.h), the copies left by editors that stopped are offered at the start
// (editor/restore_offer.h), and a stop signal ends the program once the copy is on the disk and
// the lock is gone (editor/stop_requests.h).

#include <QApplication>

#include "editor/qt/qt_editor_host.h"
#include "engine/texture_library.h"

namespace kvl {

class CLibraryDlg;

class CLibraryApp : public QApplication {
    Q_OBJECT

  public:
    CLibraryApp(int& argc, char** argv);

    // Runs the main window until it closes. Returns false: there is no message loop after it.
    bool initInstance();

  private:
    CLibraryDlg* window_ = nullptr;  // while it runs
    TextureLibrary library_;
    QtEditorHost host_;
};

}  // namespace kvl
