#pragma once
// What the editor asks of the toolkit: file names, messages and answers, the two modal dialogs,
// the texture editor windows, and long work run off the window's thread. The Qt program
// implements it with real dialogs, windows and a worker thread; the tests with a scripted fake.
// Texts are UTF-8.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/long_work.h"

namespace kvl {

class LibraryEditor;
class Texture;

enum class MessageIcon { Error, Warning, Question };

// The answer to a question that may call the command off.
enum class Answer { Yes, No, Cancel };

// The answer to "there are changes that are not saved".
enum class SaveChoice { Save, Discard, Cancel };

// Names a texture of the library for as long as it stays there, whatever its position: a
// texture editor applies its work to the texture it was opened from by this key. 0 names none.
using TextureKey = std::uint64_t;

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
    // A question with Yes, No and Cancel, asked on the way of a command that goes on either
    // way: Cancel calls the command off, and so do Escape and closing the question any other
    // way. By default, for a host without such a question (a script), the Yes / No one.
    virtual Answer askYesNoCancel(const std::string& text, const std::string& caption) {
        return askYesNo(text, caption) ? Answer::Yes : Answer::No;
    }
    // A question with Save, Discard and Cancel, asked before work that is not saved would be
    // lost. Closing the question any other way is Cancel.
    virtual SaveChoice askSaveChanges(const std::string& text, const std::string& caption) = 0;
    // Runs the code view modally (it builds its own text from the library).
    virtual void showCodeView() = 0;
    // Runs the About box modally.
    virtual void showAbout() = 0;
    // Opens a texture editor window, not modal, on its own copy of `texture`'s description.
    // `origin` is the library texture it was opened from (0 for a new texture); its Add to
    // Library and Apply to Library go to `library`.
    virtual void openTextureEditor(LibraryEditor& library, const Texture& texture,
                                   TextureKey origin) = 0;
    // Opens a texture editor as openTextureEditor does, on a description recovered after a
    // stop: it names `fileName` (empty: none) and counts as unsaved until it is saved. A host
    // without windows of its own opens a plain one.
    virtual void openRecoveredTextureEditor(LibraryEditor& library, const Texture& texture,
                                            TextureKey origin, const std::string& fileName) {
        (void)fileName;
        openTextureEditor(library, texture, origin);
    }
    // A question with Restore and Discard; true for Restore (also when closed any other way:
    // Discard loses the work for good). By default the Yes / No question.
    virtual bool askRestore(const std::string& text, const std::string& caption) {
        return askYesNo(text, caption);
    }

    // Runs the work off the window's thread while the window keeps painting, and calls
    // `finished` once, on the window's thread: true when the work returned complete, false
    // when it was cancelled. A host may show progress and offer a Cancel. A cancelled work that
    // does not return soon (a read that blocks) may be left to end on its own: `finished`
    // (false) is then called without waiting for it, and whatever it does later is unused.
    // One work at a time.
    virtual void runWork(LongWork work, std::function<void(bool completed)> finished) = 0;
    // Cancels the work that runs, if any, and never calls its `finished`: its editor is going.
    virtual void abandonWork() = 0;
    // Cancels the work that runs, if any, as the progress dialog's Cancel does: its `finished`
    // (false) follows, at once or once the work has stopped. A host whose work has always
    // ended by the time runWork returns has nothing to cancel.
    virtual void cancelWork() {}
    // Runs the work off the window's thread, as runWork does, and returns once it has ended:
    // true when it completed, false when it was cancelled (a work that does not stop is left to
    // end on its own, and what it does later is unused). The window keeps painting meanwhile
    // and no command of its own runs before it returns; other windows may take input (a host
    // keeps them from closing this one, and the library is busy while its file is written).
    // The work's file input and output can be stopped (stopWhenCancelled in texture_files.h),
    // so that a cancel ends it at once. For file input and output inside a command that goes
    // on with the outcome (Save in answer to a close). By default, for a host that runs its
    // work at once (a script), it runs on the calling thread.
    virtual bool runWorkAndWait(LongWork work) {
        WorkControl control;
        return work.run(control);
    }
};

// Asks `question` before work that is not saved would be lost: true to go on, once `save` has
// succeeded or the user chose to discard the work; false to stay.
inline bool confirmLosingChanges(EditorHost& host, const std::string& question,
                                 const std::string& caption, const std::function<bool()>& save) {
    switch (host.askSaveChanges(question, caption)) {
        case SaveChoice::Save:
            return save();
        case SaveChoice::Discard:
            return true;
        case SaveChoice::Cancel:
            break;
    }
    return false;
}

}  // namespace kvl
