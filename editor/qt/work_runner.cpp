#include "editor/qt/work_runner.h"

#include <QMetaObject>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kvl {

// What the worker thread and the window's thread share about one work.
struct WorkRunner::Shared {
    WorkControl control;
    std::mutex mutex;
    std::condition_variable endedSignal;
    bool ended = false;
    bool completed = false;
    // The runner waiting for this work; null once nobody waits (guarded by `mutex`).
    WorkRunner* receiver = nullptr;

    // True when the work ended within `ms` milliseconds.
    bool waitForEnd(int ms) {
        std::unique_lock<std::mutex> lock(mutex);
        return endedSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ended; });
    }
};

WorkRunner::WorkRunner(QObject* parent) : QObject(parent) {
    showTimer_.setSingleShot(true);
    stopTimer_.setSingleShot(true);
    progressTimer_.setInterval(ProgressIntervalMs);
    connect(&showTimer_, &QTimer::timeout, this, &WorkRunner::showProgress);
    connect(&progressTimer_, &QTimer::timeout, this, &WorkRunner::updateProgress);
    connect(&stopTimer_, &QTimer::timeout, this, &WorkRunner::giveUp);
}

WorkRunner::~WorkRunner() {
    abandon();
    // A work left alone may still be generating; give it a moment to end before the program
    // goes on to end (a blocked read is past waiting for).
    for (const std::shared_ptr<Shared>& leftover : leftovers_) leftover->waitForEnd(StopWithinMs);
}

void WorkRunner::start(LongWork work, std::function<void(bool)> finished, QWidget* window) {
    if (running()) abandon();
    auto shared = std::make_shared<Shared>();
    shared->receiver = this;
    current_ = shared;
    finished_ = std::move(finished);
    window_ = window;
    shown_ = LongWork{work.title, nullptr, work.textures, work.expectedSeconds, work.writes};
    thread_ = std::thread([shared, run = std::move(work.run)] {
        const bool completed = run && run(shared->control);
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->ended = true;
        shared->completed = completed;
        if (WorkRunner* receiver = shared->receiver) {
            QMetaObject::invokeMethod(
                receiver, [receiver, shared] { receiver->ended(shared); }, Qt::QueuedConnection);
        }
        shared->endedSignal.notify_all();
    });
    showTimer_.start(ShowProgressAfterMs);
}

void WorkRunner::ended(const std::shared_ptr<Shared>& shared) {
    if (shared != current_) return;  // a work that was left alone
    if (thread_.joinable()) thread_.join();
    const bool completed = shared->completed && !shared->control.cancelled();
    stopTimers();
    closeDialog();
    current_.reset();
    // `finished` may start the next work, which takes this runner over.
    std::function<void(bool)> finished = std::move(finished_);
    finished_ = nullptr;
    if (finished) finished(completed);
}

void WorkRunner::cancel() {
    if (!running()) return;
    current_->control.cancel();
    if (!stopTimer_.isActive()) stopTimer_.start(StopWithinMs);
}

void WorkRunner::giveUp() {
    if (!running()) return;
    leaveThread();
    stopTimers();
    closeDialog();
    std::function<void(bool)> finished = std::move(finished_);
    finished_ = nullptr;
    if (finished) finished(false);
}

void WorkRunner::abandon() {
    if (!running()) return;
    current_->control.cancel();
    // Generation stops between textures; wait for that rather than leave a thread behind.
    if (current_->waitForEnd(StopWithinMs)) {
        {
            std::lock_guard<std::mutex> lock(current_->mutex);
            current_->receiver = nullptr;
        }
        thread_.join();
        current_.reset();
    } else {
        leaveThread();
    }
    stopTimers();
    closeDialog();
    finished_ = nullptr;
}

void WorkRunner::leaveThread() {
    {
        std::lock_guard<std::mutex> lock(current_->mutex);
        current_->receiver = nullptr;
    }
    thread_.detach();
    std::erase_if(leftovers_, [](const std::shared_ptr<Shared>& leftover) {
        std::lock_guard<std::mutex> lock(leftover->mutex);
        return leftover->ended;
    });
    leftovers_.push_back(std::move(current_));
    current_.reset();
}

int WorkRunner::worksLeftRunning() const {
    return static_cast<int>(std::count_if(leftovers_.begin(), leftovers_.end(),
                                          [](const std::shared_ptr<Shared>& left) {
                                              std::lock_guard<std::mutex> lock(left->mutex);
                                              return !left->ended;
                                          }));
}

void WorkRunner::showProgress() {
    if (!running() || dialog_) return;
    auto* dialog = new QProgressDialog(window_);
    dialog_ = dialog;
    dialog->setObjectName(QStringLiteral("progressDialog"));
    if (window_) dialog->setFont(window_->font());  // a window of its own inherits none
    dialog->setWindowTitle(QString::fromStdString(shown_.title));
    dialog->setCancelButtonText(QStringLiteral("Cancel"));
    // Under the main window's style sheet the button would keep the font it was made with.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        button->setFont(dialog->font());
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setRange(0, std::max(shown_.textures, 0));  // 0 to 0: busy, without a count
    dialog->setMinimumWidth(320);
    connect(dialog, &QProgressDialog::canceled, this, &WorkRunner::cancel);
    updateProgress();
    dialog->show();
    progressTimer_.start();
}

void WorkRunner::updateProgress() {
    if (!running() || !dialog_) return;
    const int done = current_->control.done();
    dialog_->setLabelText(QString::fromStdString(progressText(shown_, done)));
    // The count goes to the bar itself. The dialog's own setValue would handle events in the
    // middle of the update (the dialog is modal) and, after a Cancel has hidden the dialog,
    // show it again.
    auto* bar = dialog_->findChild<QProgressBar*>();
    if (shown_.textures > 0 && bar != nullptr) bar->setValue(std::min(done, shown_.textures));
}

void WorkRunner::closeDialog() {
    if (!dialog_) return;
    QProgressDialog* dialog = dialog_;
    dialog_ = nullptr;
    dialog->disconnect(this);
    dialog->hide();
    dialog->deleteLater();
}

void WorkRunner::stopTimers() {
    showTimer_.stop();
    progressTimer_.stop();
    stopTimer_.stop();
}

}  // namespace kvl
