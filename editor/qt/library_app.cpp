#include "editor/qt/library_app.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "editor/qt/library_dlg.h"
#include "editor/recovery_session.h"
#include "editor/restore_offer.h"
#include "editor/stop_requests.h"
#include "generated/version.h"

namespace kvl {

namespace {

// Set for an editor started to restore the copies another one could not hold: how many editors
// were started so, one after the other, this one included.
constexpr const char* RestoreVariable = "KVL_EDITOR_RESTORE_WAITING";
// The most editors one start leads to, so that no folder of copies opens windows without end;
// what waits beyond is offered at the next start.
constexpr int MostEditorsStartedToRestore = 8;

}  // namespace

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

    // The recovery copy follows every change within a second, written by a thread of its own;
    // when none can be kept, the window says so once.
    std::optional<RecoverySession> session(std::in_place, window.editor(), recoveryFolder());
    setLockRemovedOnSecondStop(session->store().lockPath().string());
    QTimer look;
    look.setInterval(RecoveryLookIntervalMs);
    connect(&look, &QTimer::timeout, &window, [this, &session] {
        if (const std::optional<std::string> warning = session->tick()) {
            host_.showMessage(*warning, RestoreCaption, MessageIcon::Warning, true);
        }
    });
    look.start();

    // A stop signal, taken here from the handler's pipe: the newest copy is written and stays
    // for the next start, the lock goes, and the program ends by the signal. Nothing of the
    // windows is unwound: a question open now must not be answered on the user's behalf.
    std::optional<QSocketNotifier> stops;
    if (stopRequestDescriptor() >= 0) {
        stops.emplace(stopRequestDescriptor(), QSocketNotifier::Read);
        connect(&*stops, &QSocketNotifier::activated, &window, [&session, &look] {
            const int signalNumber = takeStopRequest();
            if (signalNumber == 0) return;
            look.stop();
            session->stop();
            session.reset();
            endByStopSignal(signalNumber);
        });
    }

    // Files named on the command line are opened once the window shows, so that their
    // messages appear over it.
    std::vector<std::string> files;
    const QStringList named = arguments();
    for (qsizetype i = 1; i < named.size(); ++i) {
        files.push_back(QFile::encodeName(named[i]).toStdString());
    }
    // An editor started by another one to restore what that one could not hold restores
    // without asking again.
    const int started = qEnvironmentVariableIntValue(RestoreVariable);
    const bool restoreWithoutAsking = started > 0;
    qunsetenv(RestoreVariable);
    // The copies left by editors that stopped are offered first; the files named wait for it.
    QTimer::singleShot(0, &window, [this, &window, &session, files, started, restoreWithoutAsking] {
        if (!session) return;  // stopping
        const RestoreOutcome outcome =
            offerLeftCopies(session->store(), window.editor(), host_, restoreWithoutAsking);
        // Each further library comes back in an editor of its own, which takes the next.
        if (outcome.waiting > 0 && started < MostEditorsStartedToRestore) {
            QProcess editor;
            editor.setProgram(QCoreApplication::applicationFilePath());
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(RestoreVariable), QString::number(started + 1));
            editor.setProcessEnvironment(environment);
            editor.startDetached();
        }
        window.syncFromEditor();
        if (!files.empty()) window.openFiles(files);
    });
    window.exec();  // its result does not matter: every way out ends the program
    look.stop();
    stops.reset();
    session.reset();  // every change was saved or discarded: the copy and the lock go
    window_ = nullptr;
    host_.setWindow(nullptr, nullptr);
    return false;
}

}  // namespace kvl
