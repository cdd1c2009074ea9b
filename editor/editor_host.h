#pragma once
// What the editor asks of the toolkit: file names, messages and yes/no answers, the two modal
// dialogs, and long work run off the window's thread. The Qt program implements it with real
// dialogs and a worker thread; the tests with a scripted fake. Texts are UTF-8.

#include <functional>
#include <string>
#include <vector>

#include "editor/long_work.h"

namespace kvl {

enum class MessageIcon { Error, Warning, Question };

struct FileDialogSpec {
    std::string title;
    // Alternating description and pattern, as "KVT Files (*.KVT)|*.KVT|All Files (*.*)|*.*||".
    std::string filter;
    bool allowMultiple = false;
};

class EditorHost {
  public:
    virtual ~EditorHost() = default;

    // An open dialog. Returns false when it did not end with OK; otherwise `paths` holds the
    // chosen files in the order the dialog returned them.
    virtual bool chooseFilesToOpen(const FileDialogSpec& dialog,
                                   std::vector<std::string>& paths) = 0;
    // A save dialog that asks before overwriting. False when it did not end with OK.
    virtual bool chooseFileToSave(const FileDialogSpec& dialog, std::string& path) = 0;
    // A message box with an OK button. `ownedByWindow`: the main window is its owner.
    virtual void showMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                             bool ownedByWindow) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool askYesNo(const std::string& text, const std::string& caption) = 0;
    // Runs the code view modally (it builds its own text from the library).
    virtual void showCodeView() = 0;
    // Runs the About box modally.
    virtual void showAbout() = 0;

    // Runs the work off the window's thread while the window keeps painting, and calls
    // `finished` once, on the window's thread: true when the work returned complete, false
    // when it was cancelled. A host may show progress and offer a Cancel. A cancelled work that
    // does not return soon (a read that blocks) may be left to end on its own: `finished`
    // (false) is then called without waiting for it, and whatever it does later is unused.
    // One work at a time.
    virtual void runWork(LongWork work, std::function<void(bool completed)> finished) = 0;
    // Cancels the work that runs, if any, and never calls its `finished`: its editor is going.
    virtual void abandonWork() = 0;
};

}  // namespace kvl
