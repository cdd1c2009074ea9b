#pragma once
// The main window. It holds no state of its own: after every event it forwards
// to the LibraryEditor it copies what the editor says each control shows into the widgets.
// Beyond its controls it has keys (Ctrl+N, Ctrl+E, Ctrl+O, Ctrl+S, Delete, Ctrl+Z,
// Ctrl+Shift+Z) and a context menu on the texture list; the texture editor windows it opens
// are its children, closed before it.

#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "editor/editor_host.h"
#include "editor/library_editor.h"
#include "editor/qt/dialog_units.h"
#include "engine/texture_library.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace kvl {

class ModelUndoStack;
class TextureEditorWindow;

// The text of the About entry of the window's menu. An empty text leaves the entry out.
inline constexpr const char* AboutEntryText = "&Acerca de orvalin...";

class CLibraryDlg : public QDialog {
    Q_OBJECT

  public:
    CLibraryDlg(TextureLibrary& library, EditorHost& host, QWidget* parent = nullptr);
    ~CLibraryDlg() override;

    // Copies the editor's state into the widgets.
    void syncFromEditor();
    // Opens or adds the files named at start-up.
    void openFiles(const std::vector<std::string>& paths);
    // EXIT, Escape and the close box end here. Every open texture editor and then the library
    // ask about their unsaved changes, and only when every answer is Save or Discard do they
    // all close; a Cancel anywhere keeps every window as it was. During long work the request
    // cancels the work first and goes on once it has stopped.
    void done(int result) override;
    // How often a close that waits for another window's wait looks whether it has ended.
    static constexpr int WaitEndLookMs = 50;
    // The questions of done() without the closing: true when everything may close.
    bool confirmCloseAll();
    // Closes the texture editors and the window without asking: every question was answered.
    void closeAnswered(int result);

    LibraryEditor& editor() { return editor_; }
    // The window's own menu, standing in for the system menu (the window manager's cannot be
    // extended): it holds the About entry.
    QMenu* systemMenu() const { return systemMenu_; }
    // The texture list's context menu.
    QMenu* listMenu() const { return listMenu_; }
    ModelUndoStack* undoStack() const { return undoStack_; }
    // The scale the window is laid out at (library_layout.h): the screen's, or smaller so that
    // the window fits the screen.
    DialogScale layoutScale() const { return scale_; }

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void connectControls();
    void buildKeysAndMenus();
    std::vector<TextureEditorWindow*> openTextureEditors() const;
    // Runs one editor command, then shows its outcome.
    template <typename Command>
    void forward(Command command);

    LibraryEditor editor_;
    DialogScale scale_;

    QPushButton* exit_ = nullptr;
    std::array<QLabel*, 4> panes_{};
    QLineEdit* count_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* deleteAll_ = nullptr;
    QPushButton* regenerate_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QComboBox* sets_ = nullptr;
    std::array<QLineEdit*, 4> labels_{};
    QPushButton* open_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* code_ = nullptr;
    QPushButton* about_ = nullptr;
    QMenu* systemMenu_ = nullptr;
    QAction* aboutEntry_ = nullptr;
    QMenu* listMenu_ = nullptr;
    ModelUndoStack* undoStack_ = nullptr;
    int subscription_ = 0;

    // What the widgets show now, to rebuild only what changed.
    std::vector<std::string> shownItems_;
    std::vector<std::string> shownSets_;
    std::array<PanePicture, 4> shownPictures_;
    bool syncing_ = false;
    bool closeAfterWork_ = false;  // a close request waits for the work it cancelled
    int closeResult_ = 0;
};

}  // namespace kvl
