#include "editor/qt/work_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "editor/qt/control_names.h"
#include "editor/qt/library_dlg.h"
#include "editor/qt/qt_editor_host.h"
#include "editor/qt/texture_editor_window.h"
#include "engine/batch.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

// A work the test steers: it counts a texture whenever asked and ends when released, or, if it
// honours cancels, when cancelled.
struct SteeredWork {
    // Written by the test and counted down by the worker, one step after each texture reported, so
    // 0 means that what was asked for has been counted.
    std::atomic<int> toCount{0};
    std::atomic<bool> release{false};
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> ended{false};
    // A plain bool, unlike the atomics above: it has to be set before the work starts, because the
    // worker reads it without synchronization.
    bool honoursCancel = true;

    // The returned function keeps a pointer to this object, so the object has to stay alive until
    // `ended` is true, even when the runner has given the work up and reported it. An
    // `expectedSeconds` of 0 leaves the dialog without an expected time.
    LongWork work(int textures, double expectedSeconds = 0) {
        LongWork w;
        w.title = "Regenerate All Textures";
        w.textures = textures;
        w.expectedSeconds = expectedSeconds;
        w.run = [this](WorkControl& control) {
            bool completed = true;
            for (;;) {
                for (; toCount > 0; --toCount) control.finishedOne();
                // Noted even when the cancel is not honoured, so a test can tell that the request
                // reached the worker.
                if (control.cancelled()) sawCancel = true;
                // Looked at before `release`: a work that honours cancels and finds both set
                // reports that it did not complete.
                if (honoursCancel && control.cancelled()) {
                    completed = false;
                    break;
                }
                if (release) break;
                // Keeps the loop from spinning; a change made by the test is noticed about 2 ms
                // later.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // Set before the function returns, so the runner has yet to record the end when a test
            // sees this. A test that wants to know what follows the end has to go on handling
            // events for a while.
            ended = true;
            return completed;
        };
        return w;
    }
};

// The first push button found in the dialog, which is its Cancel. A null dialog gives null, so a
// caller can check one pointer for both cases.
QPushButton* cancelButton(QProgressDialog* dialog) {
    return dialog == nullptr ? nullptr : dialog->findChild<QPushButton*>();
}

// Follows one work from start to result. The dialog is due after 300 ms and its count is refreshed
// each 100 ms, so every step is waited for in the event loop, with 5 seconds as the limit.
TEST(WorkRunner, ShowsProgressAfterAMomentAndDeliversTheResultOnTheWindowsThread) {
    QWidget window;
    window.show();
    WorkRunner runner;
    SteeredWork steered;
    std::optional<bool> result;
    std::thread::id deliveredOn;
    runner.start(
        steered.work(5),
        [&](bool completed) {
            result = completed;
            deliveredOn = std::this_thread::get_id();
        },
        &window);
    EXPECT_TRUE(runner.running());
    EXPECT_EQ(runner.progressDialog(), nullptr);  // not at once

    // The window's thread keeps handling events while the work runs.
    int ticks = 0;
    // Fires on the window's thread, so its count grows only while that thread handles events. In
    // the 300 ms before the dialog a 10 ms timer has room for about 30 ticks; asking for more than
    // 5 leaves slack for a busy machine.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(10);
    steered.toCount = 2;
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.progressDialog() != nullptr; }, 5000));
    QProgressDialog* dialog = runner.progressDialog();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Regenerate All Textures"));
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->maximum(), 5);
    // The label may lag behind the worker until the next refresh. The same refresh then sets the
    // bar, so `value()` can be compared right after this wait.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog->labelText() == QStringLiteral("2 of 5 textures done"); }, 5000))
        << dialog->labelText().toStdString();
    EXPECT_EQ(dialog->value(), 2);
    EXPECT_GT(ticks, 5);
    EXPECT_FALSE(result.has_value());

    steered.toCount = 3;
    steered.release = true;
    // The result arrives as a queued call, so it needs this wait to be delivered. The runner
    // closes the dialog and forgets the work before it calls back; that is why neither is left
    // below, and why `dialog` must not be used from here on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_TRUE(*result);
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(runner.progressDialog(), nullptr);
}

// Work that ends within the moment shows no dialog at all, not one that flashes: an instant
// one, and a load of 0.4 s.
TEST(WorkRunner, ShortWorkShowsNoDialog) {
    for (const int ms : {0, 400}) {
        SCOPED_TRACE(ms);
        WorkRunner runner;
        LongWork work;
        work.textures = 1;
        work.run = [ms](WorkControl& control) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            control.finishedOne();
            return true;
        };
        std::optional<bool> result;
        bool dialogSeen = false;
        runner.start(
            std::move(work), [&](bool completed) { result = completed; }, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                dialogSeen = dialogSeen || runner.progressDialog() != nullptr;
                return result.has_value();
            },
            5000));
        EXPECT_TRUE(*result);
        EXPECT_FALSE(dialogSeen);
    }
    EXPECT_GE(WorkRunner::ShowProgressAfterMs, 500);
}

// The label comes from the count, the expected time and whether the work writes. 600 seconds gives
// "about 10 minutes", 9 seconds gets no second line, and a work of 0 textures that does not write
// reads "Reading..." with a range of 0 to 0, which Qt draws as a busy bar.
TEST(WorkRunner, LongWorkShowsItsExpectedTimeAndReadingShowsNoCount) {
    const struct {
        int textures;
        double expectedSeconds;
        const char* label;
        int maximum;
    } cases[] = {
        {40, 600, "0 of 40 textures done\nExpected time: about 10 minutes in all", 40},
        {40, 9, "0 of 40 textures done", 40},
        {0, 0, "Reading...", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WorkRunner runner;
        SteeredWork steered;
        std::optional<bool> result;
        runner.start(
            steered.work(c.textures, c.expectedSeconds),
            [&](bool completed) { result = completed; }, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return runner.progressDialog() != nullptr; }, 5000));
        // No wait is needed here: the runner fills in the label and the range before it shows the
        // dialog.
        EXPECT_EQ(runner.progressDialog()->labelText(), QString::fromLatin1(c.label));
        EXPECT_EQ(runner.progressDialog()->maximum(), c.maximum);
        // Each round has to end its own work, since the worker uses `steered`, which goes out of
        // scope with the round.
        steered.release = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    }
}

// The click goes through the dialog's `canceled` signal to `WorkRunner::cancel`, which sets the
// flag the worker polls. The worker then stops by itself, well inside the 500 ms it is given, and
// its end is reported as false.
TEST(WorkRunner, CancelStopsTheWorkAndReportsItCancelled) {
    WorkRunner runner;
    SteeredWork steered;
    std::optional<bool> result;
    runner.start(
        steered.work(3), [&](bool completed) { result = completed; }, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.progressDialog() != nullptr; }, 5000));
    QPushButton* cancel = cancelButton(runner.progressDialog());
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(steered.sawCancel);
    EXPECT_TRUE(steered.ended);
    EXPECT_FALSE(runner.running());
}

// Cancel hides the dialog at once; while the work takes its time to stop, and goes on counting,
// the dialog stays away.
TEST(WorkRunner, CancelledDialogStaysHiddenWhileTheWorkStops) {
    QWidget window;
    window.show();
    WorkRunner runner;
    SteeredWork steered;
    // The worker goes on after the click, so the runner keeps the dialog, hidden, until its 500 ms
    // are over. That is the span this test watches.
    steered.honoursCancel = false;
    std::optional<bool> result;
    runner.start(
        steered.work(1000), [&](bool completed) { result = completed; }, &window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.progressDialog() != nullptr; }, 5000));
    // Guarded, because the runner deletes the dialog when it gives the work up, and the dialog is
    // still looked at after the Cancel.
    const QPointer<QProgressDialog> dialog = runner.progressDialog();
    steered.toCount = 3;
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->value() == 3; }, 5000));
    QTest::mouseClick(cancelButton(dialog), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());

    steered.toCount = 2;
    // Three quarters of 500 ms is 375 ms: long enough for about three refreshes at 100 ms, and
    // short enough to end before the runner gives up and removes the dialog. The two textures
    // asked for above give those refreshes a new count to show.
    const bool shownAgain = QTest::qWaitFor([&] { return !dialog.isNull() && dialog->isVisible(); },
                                            WorkRunner::StopWithinMs * 3 / 4);
    EXPECT_FALSE(shownAgain);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_FALSE(*result);
    // The worker was detached when the runner gave up, but it still uses `steered`, so the test
    // has to see it end before it returns.
    steered.release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return steered.ended.load(); }, 5000));
}

// A work that cannot stop (a read that blocks) is left to end on its own: the window is told
// at once that it was cancelled, and nothing more comes of it when it does end.
TEST(WorkRunner, WorkThatDoesNotStopIsLeftAlone) {
    WorkRunner runner;
    SteeredWork steered;
    steered.honoursCancel = false;
    int calls = 0;
    std::optional<bool> result;
    runner.start(
        steered.work(0),
        [&](bool completed) {
            ++calls;
            result = completed;
        },
        nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.progressDialog() != nullptr; }, 5000));
    runner.cancel();
    // The false comes from the runner's stop timer, 500 ms after the cancel, and not from the
    // worker, which is still in its loop; hence `ended` is false below while the runner is free
    // again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_FALSE(*result);
    EXPECT_FALSE(steered.ended);
    EXPECT_FALSE(runner.running());

    steered.release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return steered.ended.load(); }, 5000));
    // Time for a late report to be delivered. The runner cleared itself as the receiver when it
    // left the thread, so the worker posts nothing and the count stays at 1.
    QTest::qWait(50);
    EXPECT_EQ(calls, 1);
}

TEST(WorkRunner, AbandonedWorkIsNeverReported) {
    WorkRunner runner;
    SteeredWork steered;
    int calls = 0;
    runner.start(
        steered.work(2), [&](bool) { ++calls; }, nullptr);
    // Blocks this thread, without handling events, until the worker has ended or 500 ms have
    // passed.
    runner.abandon();
    EXPECT_FALSE(runner.running());
    EXPECT_TRUE(steered.ended);  // it honours the cancel, so it was waited for
    // The worker ended while the runner was still its receiver, so its queued call is already
    // posted. It is delivered during this wait and ignored, because its work is no longer the
    // current one.
    QTest::qWait(50);
    EXPECT_EQ(calls, 0);
}

// The main window over the Qt host, the file dialog answered by the test.
class WindowHost : public QtEditorHost {
  public:
    using QtEditorHost::QtEditorHost;
    // Answers with `path`, which a test sets before it gives the command, so no file dialog opens
    // to hold up the test.
    bool chooseFilesToOpen(const FileDialogSpec&, std::vector<std::string>& paths) override {
        paths = {path};
        return true;
    }
    bool chooseFileToSave(const FileDialogSpec&, std::string& chosen) override {
        chosen = path;
        return true;
    }
    // Answers Discard, so that a command or a close goes on, and counts the questions for tests
    // that expect none.
    SaveChoice askSaveChanges(const std::string&, const std::string&) override {
        ++saveQuestions;
        return SaveChoice::Discard;
    }
    int saveQuestions = 0;
    void showMessage(const std::string& text, const std::string&, MessageIcon, bool) override {
        messages.push_back(text);
    }
    std::string path;
    std::vector<std::string> messages;
};

// The library window wired to its host as in use. The member order matters: `host` is built before
// the window that refers to it and destroyed after it, and `paints`, declared before both,
// outlives the window it filters.
struct WorkingWindow {
    explicit WorkingWindow(TextureLibrary& library) : host(library), window(library, host) {
        host.setWindow(&window, [this] { window.syncFromEditor(); });
        window.show();
        window.installEventFilter(&paints);
    }
    // Runs before the members are destroyed, so the host lets go of the window and of the callback
    // that uses it while both still exist.
    ~WorkingWindow() { host.setWindow(nullptr, nullptr); }

    QPushButton* button(const char* name) {
        return window.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Whether each control that starts a command is enabled.
    std::vector<bool> commandStates() {
        namespace names = controls::library;
        std::vector<bool> states;
        for (const char* name : {names::AddButton, names::DeleteButton, names::DeleteAllButton,
                                 names::RegenerateButton, names::UpButton, names::DownButton,
                                 names::OpenButton, names::SaveButton, names::CodeButton,
                                 names::AboutButton, names::TextureList, names::SetCombo}) {
            auto* control = window.findChild<QWidget*>(QString::fromLatin1(name));
            // A control that is not found fails the test here and counts as disabled, so the
            // helpers below need no null check for it.
            EXPECT_NE(control, nullptr) << name;
            states.push_back(control != nullptr && control->isEnabled());
        }
        return states;
    }
    bool commandsEnabled() {
        const std::vector<bool> states = commandStates();
        return std::all_of(states.begin(), states.end(), [](bool on) { return on; });
    }
    bool commandsDisabled() {
        const std::vector<bool> states = commandStates();
        return std::none_of(states.begin(), states.end(), [](bool on) { return on; }) &&
               button(controls::library::ExitButton)->isEnabled();  // EXIT stays
    }
    // Counts the window's paint events.
    struct PaintCounter : QObject {
        // The filter is installed on the window alone, so paints of its child controls are not
        // counted. Returning false lets the event go on to the window.
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++count;
            return false;
        }
    } paints;

    WindowHost host;
    CLibraryDlg window;
};

// A folder holding one FIFO, pipe.kvl.
struct FifoFolder {
    // The path is made from `folder`, so `folder` has to stay declared first; both are ready
    // before this body creates the pipe.
    FifoFolder() { EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0); }
    TempFolder folder;
    std::string fifo = folder.file("pipe.kvl");
};

// A FIFO that nobody writes to: reading it blocks until a writer comes, so Open Library of it
// would freeze a window that read on its own thread.
TEST(LibraryWindowWork, OpenLibraryOfAFifoKeepsTheWindowPaintingAndCanBeCancelled) {
    const FifoFolder folder;
    const std::string& fifo = folder.fifo;
    TextureLibrary library;
    library.append().setSize(32, 64);
    library.append().setSize(64, 32);
    library.regenerateAll();
    WorkingWindow w(library);
    w.host.path = fifo;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    const std::vector<std::uint8_t> before = library.at(1).image.pixels;
    ASSERT_EQ(before.size(), 64u * 32u * 3u);

    QTest::mouseClick(w.button(controls::library::OpenButton), Qt::LeftButton);
    EXPECT_TRUE(w.window.editor().busy());
    EXPECT_TRUE(w.commandsDisabled());
    const int paintsBefore = w.paints.count;
    w.window.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.paints.count > paintsBefore; }, 5000));

    WorkRunner& runner = w.host.workRunner();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.progressDialog() != nullptr; }, 5000));
    EXPECT_EQ(runner.progressDialog()->windowTitle(), QStringLiteral("Open Library"));
    EXPECT_EQ(runner.progressDialog()->labelText(), QStringLiteral("Reading..."));
    QTest::mouseClick(cancelButton(runner.progressDialog()), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window.editor().busy(); }, 5000));

    EXPECT_TRUE(w.commandsEnabled());
    EXPECT_TRUE(w.host.messages.empty());
    ASSERT_EQ(library.size(), 2);
    EXPECT_EQ(library.at(0).image.width, 32);
    EXPECT_EQ(library.at(1).image.pixels, before);
    EXPECT_EQ(
        w.window.findChild<QLineEdit*>(QString::fromLatin1(controls::library::CountBox))->text(),
        QStringLiteral("2"));

    // A writer that comes and goes lets the read that was left behind end.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
}

// The close box during long work cancels the work and then closes as any close does; today's
// library is unchanged, so nothing is asked.
TEST(LibraryWindowWork, ACloseDuringLongWorkCancelsItAndCloses) {
    const FifoFolder folder;
    const std::string& fifo = folder.fifo;
    TextureLibrary library;
    library.append().setSize(32, 32);
    WorkingWindow w(library);
    w.host.path = fifo;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    QTest::mouseClick(w.button(controls::library::OpenButton), Qt::LeftButton);
    ASSERT_TRUE(w.window.editor().busy());
    w.window.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window.isVisible(); }, 5000));
    EXPECT_FALSE(w.window.editor().busy());
    EXPECT_EQ(w.host.saveQuestions, 0);
    EXPECT_EQ(library.size(), 1);

    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
}

// Runs `answer` on the progress dialog once it is open, from the window's own event loop.
void whenProgressShows(std::function<void(QProgressDialog*)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        QProgressDialog* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(widget);
            if (progress != nullptr && progress->isVisible()) dialog = progress;
        }
        if (dialog == nullptr) return;
        poll->stop();
        poll->deleteLater();
        answer(dialog);
    });
    poll->start(5);
}

// Open KVT of a FIFO nobody writes, Save KVT and Export PNG to a FIFO nobody reads, and a FIFO
// removed while it is read: the window's thread goes on handling its timers, the progress dialog
// says what waits, and Cancel gives the window back with nothing changed.
TEST(TextureEditorWork, FifosNeverHoldTheWindowsThread) {
    enum class Command { Open, Save, Export };
    const struct {
        Command command;
        const char* title;
        const char* label;
        bool removeFifo;
    } cases[] = {
        {Command::Open, "Open KVT", "Reading...", false},
        {Command::Open, "Open KVT", "Reading...", true},
        {Command::Save, "Save KVT", "Writing...", false},
        {Command::Export, "Export PNG", "Writing...", false},
    };
    TempFolder folder;
    TextureLibrary library;
    WindowHost host(library);
    LibraryEditor libraryEditor(library, host);
    Texture texture;
    texture.setSize(32, 32);
    texture.appendLayer().solidColor = {1, 2, 3};
    auto* window = new TextureEditorWindow(libraryEditor, texture, 0, &host);
    host.setWindow(window, [window] { window->syncFromEditor(); });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Marks the texture as modified and leaves a value to recognise it by. A save that went
    // through or a file that was loaded would change one or the other, so both are checked after
    // each command.
    window->editor().setField("solidRed", 9);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A new name for each case, so a worker left behind on an earlier pipe cannot take part in
        // a later one.
        const std::string fifo = folder.file("pipe" + std::to_string(n++) +
                                             (c.command == Command::Export ? ".png" : ".kvt"));
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        host.path = fifo;
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);
        QString title;
        QString label;
        // Stays at -1 if the dialog never opens, which fails the check for ticks below.
        int ticksAtDialog = -1;
        QFont font;
        // The captures by reference hold because the command below returns only after the dialog
        // has been answered. What is compared later is copied before the click, since the dialog
        // does not outlast the command.
        whenProgressShows([&](QProgressDialog* dialog) {
            font = dialog->font();
            title = dialog->windowTitle();
            label = dialog->labelText();
            ticksAtDialog = ticks;
            if (c.removeFifo) std::filesystem::remove(fifo);
            QTest::mouseClick(cancelButton(dialog), Qt::LeftButton);
        });
        switch (c.command) {
            case Command::Open:
                window->editor().openKvt();  // asks nothing: Discard is answered by the host
                break;
            case Command::Save:
                EXPECT_FALSE(window->editor().saveKvtAs());
                break;
            case Command::Export:
                window->editor().exportPng();
                break;
        }
        ticker.stop();
        EXPECT_EQ(title, QString::fromLatin1(c.title));
        EXPECT_EQ(label, QString::fromLatin1(c.label));
        EXPECT_EQ(font, window->font());
        EXPECT_GT(ticksAtDialog, 0);  // timers ran while the file waited
        EXPECT_TRUE(host.messages.empty());
        EXPECT_TRUE(window->editor().modified());
        EXPECT_EQ(window->editor().texture().layer(0).solidColor.solidRed, 9);
        // Let the work left behind end: a writer or a reader that comes and goes.
        if (!c.removeFifo) {
            const int other =
                open(fifo.c_str(), (c.command == Command::Open ? O_WRONLY : O_RDONLY) | O_NONBLOCK);
            if (other >= 0) close(other);
        }
    }
    host.setWindow(nullptr, nullptr);
    delete window;
}

// While a texture editor waits for a FIFO only that window waits: the main window and another
// texture editor take clicks and keys, the waiting one takes none and refuses a close, and its
// progress dialog is its own. Cancel ends the wait with no thread left behind: a read leaves
// no reader on the FIFO, a write writes nothing to a reader that comes later.
TEST(TextureEditorWork, AWaitHoldsOnlyItsOwnWindowAndCancelEndsIt) {
    namespace names = controls::texture_editor;
    enum class Command { Open, Export };
    TempFolder folder;
    TextureLibrary library;
    library.append().setSize(32, 32);
    library.append().setSize(32, 32);
    library.regenerateAll();
    WorkingWindow w(library);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    Texture texture;
    texture.setSize(32, 32);
    texture.appendLayer().solidColor = {1, 2, 3};
    // Two editors as the program opens them: owned by the main window, each with its host.
    const auto open = [&](WindowHost& host) {
        auto* window = new TextureEditorWindow(w.window.editor(), texture, 0, &host, &w.window);
        host.setWindow(window, [window] { window->syncFromEditor(); });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->editor().setField("solidRed", 9);
        window->afterChange();
        return window;
    };
    WindowHost waitingHost(library);
    WindowHost otherHost(library);
    TextureEditorWindow* waiting = open(waitingHost);
    TextureEditorWindow* other = open(otherHost);
    const auto duplicate = [](TextureEditorWindow* window) {
        QTest::mouseClick(
            window->findChild<QPushButton*>(QString::fromLatin1(names::DuplicateButton)),
            Qt::LeftButton);
    };
    // Ctrl+Z in the window made the active one, as a click on it makes it.
    const auto undoKey = [](QWidget* window) {
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    };
    auto* list =
        w.window.findChild<QTreeWidget*>(QString::fromLatin1(controls::library::TextureList));
    ASSERT_NE(list, nullptr);

    int n = 0;
    for (const Command command : {Command::Open, Command::Export}) {
        SCOPED_TRACE(command == Command::Open ? "Open KVT" : "Export PNG");
        const std::string fifo = folder.file("pipe" + std::to_string(n++) +
                                             (command == Command::Export ? ".png" : ".kvt"));
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        waitingHost.path = fifo;
        const int layersBefore = waiting->editor().texture().layerCount();
        const int otherLayers = other->editor().texture().layerCount();
        const std::size_t otherUndo = other->editor().undoIndex();
        bool answered = false;
        whenProgressShows([&](QProgressDialog* dialog) {
            answered = true;
            EXPECT_EQ(dialog->parentWidget(), waiting);
            // The main window: a click selects a texture.
            const QRect item = list->visualItemRect(list->topLevelItem(1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
            EXPECT_EQ(w.window.editor().selectionMark(), 1);
            list->clearSelection();
            // The other editor: a click and a key.
            duplicate(other);
            EXPECT_EQ(other->editor().texture().layerCount(), otherLayers + 1);
            undoKey(other);
            EXPECT_EQ(other->editor().texture().layerCount(), otherLayers);
            EXPECT_EQ(other->editor().undoIndex(), otherUndo);
            // The waiting editor: neither, and a close leaves it open.
            duplicate(waiting);
            undoKey(waiting);
            EXPECT_EQ(waiting->editor().texture().layerCount(), layersBefore);
            EXPECT_EQ(waiting->editor().texture().layer(0).solidColor.solidRed, 9);
            waiting->close();
            EXPECT_TRUE(waiting->isVisible());
            QTest::mouseClick(cancelButton(dialog), Qt::LeftButton);
        });
        const auto start = std::chrono::steady_clock::now();
        if (command == Command::Open) {
            waiting->editor().openKvt();
        } else {
            waiting->editor().exportPng();
        }
        EXPECT_TRUE(answered);
        const double afterDialog =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() -
            WorkRunner::ShowProgressAfterMs / 1000.0;
        EXPECT_LT(afterDialog, 2.0);
        // The work ended with the Cancel: nothing was left to end on its own.
        EXPECT_FALSE(waitingHost.waitRunner().running());
        EXPECT_EQ(waitingHost.waitRunner().worksLeftRunning(), 0);
        EXPECT_TRUE(waitingHost.messages.empty());
        EXPECT_EQ(waiting->editor().texture().layer(0).solidColor.solidRed, 9);
        if (command == Command::Open) {
            // No reader is left on the FIFO.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            EXPECT_LT(writer, 0);
            if (writer >= 0) close(writer);
        } else {
            // A reader that comes now gets nothing: no writer is there, and none comes.
            const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
            pollfd ready{reader, POLLIN, 0};
            EXPECT_EQ(poll(&ready, 1, 300), 0);
            close(reader);
        }
        // The window takes input again.
        duplicate(waiting);
        EXPECT_EQ(waiting->editor().texture().layerCount(), layersBefore + 1);
        undoKey(waiting);
        EXPECT_EQ(waiting->editor().texture().layerCount(), layersBefore);
    }
    waitingHost.setWindow(nullptr, nullptr);
    otherHost.setWindow(nullptr, nullptr);
    delete waiting;
    delete other;
}

// Save Library to a FIFO nobody reads: "Writing..." with a Cancel, and nothing to say after it.
TEST(LibraryWindowWork, SaveLibraryToAFifoWithoutAReaderCanBeCancelled) {
    const FifoFolder folder;
    const std::string& fifo = folder.fifo;
    TextureLibrary library;
    WorkingWindow w(library);
    w.host.path = fifo;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    QString title;
    QString label;
    whenProgressShows([&](QProgressDialog* dialog) {
        title = dialog->windowTitle();
        label = dialog->labelText();
        QTest::mouseClick(cancelButton(dialog), Qt::LeftButton);
    });
    // Returns only after the dialog has been cancelled, unlike the click on Open Library, so the
    // title and label can be compared at once.
    QTest::mouseClick(w.button(controls::library::SaveButton), Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("Save Library"));
    EXPECT_EQ(label, QStringLiteral("Writing..."));
    EXPECT_TRUE(w.host.messages.empty());
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader >= 0) close(reader);
}

// Enough wide blurs (51,000 passes over 256 x 256 pixels) that regenerating them takes far
// longer than the moment before the progress dialog appears, also on every core of a fast
// engine.
void fillWithBlurs(TextureLibrary& library) {
    for (int i = 0; i < 200; ++i) {
        Texture& texture = library.append();
        texture.setSize(256, 256);
        texture.appendLayer().kind = LayerKind::HashNoise;
        for (int k = 0; k < 254; ++k) texture.appendLayer().kind = LayerKind::BlurWide;
        // Images that are not what the layers give: a cancelled regeneration keeps them.
        texture.image.pixels.assign(texture.image.byteCount(), std::uint8_t(i));
    }
}

TEST(LibraryWindowWork, RegenerateAllShowsTheCountAndCancelKeepsTheImages) {
    TextureLibrary library;
    fillWithBlurs(library);
    WorkingWindow w(library);
    QTest::mouseClick(w.button(controls::library::RegenerateButton), Qt::LeftButton);
    EXPECT_TRUE(w.commandsDisabled());

    WorkRunner& runner = w.host.workRunner();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.progressDialog() != nullptr; }, 5000))
        << "the work ended before its dialog could appear";
    QProgressDialog* dialog = runner.progressDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Regenerate All Textures"));
    EXPECT_EQ(dialog->maximum(), 200);
    // How many textures are done by now depends on the machine, so only the fixed part of the
    // label is compared.
    EXPECT_TRUE(dialog->labelText().contains(QStringLiteral(" of 200 textures done")))
        << dialog->labelText().toStdString();
    QTest::mouseClick(cancelButton(dialog), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window.editor().busy(); }, 30000));

    EXPECT_TRUE(w.commandsEnabled());
    for (int i = 0; i < library.size(); ++i) {
        const std::vector<std::uint8_t>& pixels = library.at(i).image.pixels;
        ASSERT_EQ(pixels.size(), 256u * 256u * 3u) << "texture " << i;
        // Texture `i` was filled with the byte `i`, which is at most 199 and so differs from
        // texture to texture. One regenerated or exchanged image would show up here.
        ASSERT_TRUE(std::all_of(pixels.begin(), pixels.end(),
                                [i](std::uint8_t p) { return p == std::uint8_t(i); }))
            << "texture " << i;
    }
}

}  // namespace
}  // namespace kvl
