#include "editor/qt/library_app.h"

#include <QFile>
#include <QStringList>
#include <QTimer>
#include <string>
#include <vector>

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
    // Files named on the command line are opened once the window shows, so that their
    // messages appear over it.
    std::vector<std::string> files;
    const QStringList named = arguments();
    for (qsizetype i = 1; i < named.size(); ++i) {
        files.push_back(QFile::encodeName(named[i]).toStdString());
    }
    if (!files.empty()) {
        QTimer::singleShot(0, &window, [&window, files] { window.openFiles(files); });
    }
    window.exec();  // its result does not matter: every way out ends the program
    host_.setWindow(nullptr, nullptr);
    return false;
}

}  // namespace kvl
