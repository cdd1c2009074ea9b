#pragma once
// Long work on a worker thread while the window keeps painting. When the work has run for a
// moment a progress dialog shows how far it got, with a Cancel; the result comes back to the
// window's thread as a queued call.

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "editor/long_work.h"

namespace kvl {

class WorkRunner : public QObject {
    Q_OBJECT

  public:
    // The dialog appears once the work has run this long: a load shorter than that shows
    // none, rather than a dialog that flashes and goes.
    static constexpr int ShowProgressAfterMs = 500;
    // How often the dialog's count is brought up to date.
    static constexpr int ProgressIntervalMs = 100;
    // After a Cancel, how long the work may take to stop before it is left to end on its own
    // (a read that blocks cannot be stopped).
    static constexpr int StopWithinMs = 500;

    explicit WorkRunner(QObject* parent = nullptr);
    // Abandons the work that runs and waits a moment for work left to end on its own.
    ~WorkRunner() override;

    // Starts the work on a thread of its own; `finished` is called on this object's thread
    // when it ends (see EditorHost::runWork). The dialog's owner is `window`, if any. The
    // dialog blocks nothing: the window stays open to a close request, which cancels the work.
    void start(LongWork work, std::function<void(bool)> finished, QWidget* window);
    // What the dialog's Cancel does.
    void cancel();
    // Cancels the work without calling its `finished`.
    void abandon();

    bool running() const { return current_ != nullptr; }
    // How many works left to end on their own still run (a read or write that did not stop).
    int worksLeftRunning() const;
    // The progress dialog while it is open, for the tests.
    QProgressDialog* progressDialog() const { return dialog_; }

  private:
    struct Shared;

    void ended(const std::shared_ptr<Shared>& shared);
    void showProgress();
    void updateProgress();
    void giveUp();
    // Lets the thread of the current work go on alone; it will tell nobody when it ends.
    void leaveThread();
    void closeDialog();
    void stopTimers();

    std::shared_ptr<Shared> current_;
    std::thread thread_;
    LongWork shown_;  // the work's title and counts (its function runs on the thread)
    std::function<void(bool)> finished_;
    QPointer<QWidget> window_;
    QPointer<QProgressDialog> dialog_;
    QTimer showTimer_;
    QTimer progressTimer_;
    QTimer stopTimer_;
    std::vector<std::shared_ptr<Shared>> leftovers_;  // left to end on their own
};

}  // namespace kvl
