#pragma once
// The editor's host on Qt: file dialogs, message boxes, the two modal dialogs, and long work
// on a worker thread with a progress dialog.

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor_host.h"
#include "editor/qt/work_runner.h"
#include "engine/texture_library.h"

class QMessageBox;
class QWidget;

namespace kvl {

// Turns a filter of alternating names and patterns ("KVT Files (*.KVT)|*.KVT|All Files
// (*.*)|*.*||") into the file dialog's name filters. Each entry is the name followed by the
// patterns the dialog really applies, "KVT Files (*.KVT) (*.KVT *.kvt)" and "All Files (*.*)
// (*)": the dialog hides that last part, so the user reads the names as given. Each pattern is
// applied in both letter cases, and "*.*" as "*", so that every file matches, also one
// without a full stop in its name.
QStringList qtNameFilters(const std::string& filter);

// What a window manager's title bar takes beside the title (an icon, the close, maximise and
// minimise buttons), in logical pixels: a message box is at least this much wider than its
// title, so that the title is never cut.
inline constexpr int TitleButtonsAllowance = 120;

class QtEditorHost : public EditorHost {
  public:
    explicit QtEditorHost(TextureLibrary& library);

    // The main window: the owner of the messages that have one. `beforeModal` runs before
    // every dialog or message box, so that the window shows the editor's latest state behind it.
    void setWindow(QWidget* window, std::function<void()> beforeModal);

    bool chooseFilesToOpen(const FileDialogSpec& dialog, std::vector<std::string>& paths) override;
    bool chooseFileToSave(const FileDialogSpec& dialog, std::string& path) override;
    void showMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                     bool ownedByWindow) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
    // Escape and the frame's close are Cancel.
    Answer askYesNoCancel(const std::string& text, const std::string& caption) override;
    SaveChoice askSaveChanges(const std::string& text, const std::string& caption) override;
    void showCodeView() override;
    void showAbout() override;
    // A texture editor window owned by the main window, which closes it before itself.
    void openTextureEditor(LibraryEditor& library, const Texture& texture,
                           TextureKey origin) override;
    void openRecoveredTextureEditor(LibraryEditor& library, const Texture& texture,
                                    TextureKey origin, const std::string& fileName) override;
    bool askRestore(const std::string& text, const std::string& caption) override;
    void runWork(LongWork work, std::function<void(bool)> finished) override;
    void abandonWork() override;
    void cancelWork() override;
    // Only the host's window waits: its input is dropped and its close refused, as a modal
    // dialog of its own would have them, while every other window takes input. (Qt's window
    // modality would block the main window and every texture editor with it: they are one
    // family of windows.) Until the progress dialog shows, the input of every window waits for
    // a moment, so that keys typed during a short save reach their window afterwards.
    bool runWorkAndWait(LongWork work) override;

    // True while any host's runWorkAndWait has not returned: a window waits.
    static bool anyWaits();
    // Cancels what every waiting window waits for, as its dialog's Cancel does.
    static void cancelWaits();

    WorkRunner& workRunner() { return runner_; }
    WorkRunner& waitRunner() { return waitingRunner_; }

  private:
    void prepareModal();
    // The font and width every message box gets once its buttons are in place.
    void prepareBox(QMessageBox& box) const;
    // The font of the boxes and file dialogs: the window's, also for those it does not own.
    QFont dialogsFont() const;
    bool runFileDialog(const FileDialogSpec& request, bool save, QStringList& chosen);

    TextureLibrary& library_;
    QWidget* window_ = nullptr;
    std::function<void()> beforeModal_;
    WorkRunner runner_;
    WorkRunner waitingRunner_;  // runWorkAndWait's, beside long work that runs on its own
};

}  // namespace kvl
