#include "editor/qt/library_app.h"

#include "editor/qt/library_dlg.h"
#include "generated/version.h"

namespace kvl {

CLibraryApp::CLibraryApp(int& argc, char** argv) : QApplication(argc, argv), host_(library_) {
    setApplicationName(QStringLiteral("kvl-editor"));
    setApplicationVersion(QString::fromLatin1(ProgramVersion));
}

bool CLibraryApp::initInstance() {
    CLibraryDlg window(library_, host_);
    host_.setWindow(&window, [&window] { window.syncFromEditor(); });
    window.exec();  // its result does not matter: every way out ends the program
    host_.setWindow(nullptr, nullptr);
    return false;
}

}  // namespace kvl
