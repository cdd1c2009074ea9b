#include "editor/qt/library_app.h"

#include <QFile>
#include <QSessionManager>
#include <QStringList>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "editor/qt/library_dlg.h"
#include "editor/recovery.h"
#include "generated/version.h"

namespace kvl {

CLibraryApp::CLibraryApp(int& argc, char** argv) : QApplication(argc, argv), host_(library_) {
    setApplicationName(QStringLiteral("kvl-editor"));
    setApplicationVersion(QString::fromLatin1(ProgramVersion));
    // A logout asks as a close does; a Cancel there keeps the session from ending.
    connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (window_ == nullptr || !manager.allowsInteraction()) return;
        const bool closes = window_->confirmCloseAll();
        manager.release();
        if (closes) {
            window_->closeAnswered(QDialog::Accepted);
        } else {
            manager.cancel();
        }
    });
}

bool CLibraryApp::initInstance() {
    CLibraryDlg window(library_, host_);
    window_ = &window;
    host_.setWindow(&window, [&window] { window.syncFromEditor(); });

    // The recovery copy follows every change within a second, written by a thread of its own.
    RecoveryStore store(recoveryFolder());
    std::optional<RecoveryWriter> writer;
    RecoveryKeeper keeper(window.editor());
    QTimer look;
    if (store.usable()) {
        writer.emplace(store.copyPath());
        look.setInterval(RecoveryLookIntervalMs);
        connect(&look, &QTimer::timeout, &window, [&keeper, &writer] {
            RecoveryLook seen = keeper.look();
            if (seen.action == RecoveryLook::Write) writer->submit(std::move(seen.bytes));
            if (seen.action == RecoveryLook::Remove) writer->submit(std::nullopt);
        });
        look.start();
    }
    // Files named on the command line are opened once the window shows, so that their
    // messages appear over it.
    std::vector<std::string> files;
    const QStringList named = arguments();
    for (qsizetype i = 1; i < named.size(); ++i) {
        files.push_back(QFile::encodeName(named[i]).toStdString());
    }
    // A copy left by an editor that stopped is offered first; the files named wait for it.
    QTimer::singleShot(0, &window, [this, &window, &store, files] {
        offerLeftCopy(store, window.editor(), host_);
        window.syncFromEditor();
        if (!files.empty()) window.openFiles(files);
    });
    window.exec();  // its result does not matter: every way out ends the program
    look.stop();
    writer.reset();  // before the store removes the copy: every change was saved or discarded
    window_ = nullptr;
    host_.setWindow(nullptr, nullptr);
    return false;
}

}  // namespace kvl
