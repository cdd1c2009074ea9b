#pragma once
// The editor's host on Qt: file dialogs, message boxes, the two modal dialogs, and long work
// on a worker thread with a progress dialog.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor_host.h"
#include "editor/qt/work_runner.h"
#include "engine/texture_library.h"

class QWidget;

namespace kvl {

// Turns a filter of alternating descriptions and patterns ("KVT Files (*.KVT)|*.KVT|All Files
// (*.*)|*.*||") into Qt's form ("KVT Files (*.KVT *.kvt);;All Files (*)"). Qt matches
// patterns by letter case on this system, so each pattern is offered in both cases, and
// "*.*", which meant every file, becomes "*".
QString qtFileFilter(const std::string& filter);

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
    void showCodeView() override;
    void showAbout() override;
    void runWork(LongWork work, std::function<void(bool)> finished) override;
    void abandonWork() override;

    WorkRunner& workRunner() { return runner_; }

  private:
    void prepareModal();

    TextureLibrary& library_;
    QWidget* window_ = nullptr;
    std::function<void()> beforeModal_;
    WorkRunner runner_;
};

}  // namespace kvl
