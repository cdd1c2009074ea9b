#pragma once
// The texture editor window: a thin view over TextureEditor. After every event it forwards it
// copies what the model says into the widgets; previews are made by a PreviewWorker thread and
// come back to this thread as queued calls; the QUndoStack only wraps the model's own steps.

#include <QMainWindow>
#include <QPointF>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_host.h"
#include "editor/library_editor.h"
#include "editor/preview_worker.h"
#include "editor/texture_editor.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QToolButton;
class QWidget;

namespace kvl {

// File > Recent Files as the user's settings keep it (QSettings), and a file opened or saved
// noted there.
std::vector<std::string> recentTextureFiles();
void noteRecentTextureFile(const std::string& path);

class ModelUndoStack;
class PreviewView;
class QtEditorHost;

class TextureEditorWindow : public QMainWindow {
    Q_OBJECT

  public:
    // A window on a copy of `texture`. Its dialogs and messages go to `host`, or, when none is
    // given, to message boxes and file dialogs of its own.
    TextureEditorWindow(LibraryEditor& library, const Texture& texture, TextureKey origin,
                        EditorHost* host = nullptr, QWidget* parent = nullptr);
    ~TextureEditorWindow() override;

    TextureEditor& editor() { return editor_; }
    ModelUndoStack* undoStack() const { return undoStack_; }
    // Copies the model's state into the widgets.
    void syncFromEditor();
    // After a change of the model: the widgets, the undo stack and a preview request.
    void afterChange();

  signals:
    // A new picture is on screen.
    void previewShown();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class LayerList;

    struct FieldWidgets;
    struct FormGrid;

    void buildMenus();
    void buildWidgets();
    QWidget* buildStack(QWidget* parent);
    void connectLayerList();
    QLayout* buildLayerButtons(QWidget* stackBox);
    QWidget* buildFormBox(QWidget* parent);
    QWidget* buildPreviewBox(QWidget* parent);
    void buildPreviewView(QWidget* previewBox, QVBoxLayout* previewLayout);
    // The form's widgets for `form`, the selected layer's form as the editor gives it now.
    void rebuildForm(const LayerForm& form);
    static std::string formShape(const LayerForm& form);
    // The name of the form's control that has the focus, or empty.
    QString focusedFormControl() const;
    void fitFormWidth();
    void addLabel(FormGrid& at, const std::string& name, const std::string& tooltip);
    void addColourRow(FormGrid& at, const LayerForm& form, std::size_t colour);
    void addKernelRow(FormGrid& at, const LayerForm& form, std::size_t first);
    QComboBox* addChoice(FormGrid& at, const FormField& f, const QString& tip);
    void addNumber(FormGrid& at, const FormField& f, const QString& tip, bool linked,
                   FieldWidgets& widgets);
    void addLinkSwitch(QGridLayout* grid, const std::string& name, bool linked, int row);
    void addTextRows(FormGrid& at, const LayerForm& form);
    void guardWheel(QWidget* control);
    void syncForm(const LayerForm& form);
    void requestPreview();
    void syncPreviewLayout();
    void showPixel(int x, int y);
    double fitScale() const;
    void previewArrived(PreviewResult result);
    void sizeArrived(LibrarySizeResult size);
    void syncLayerList();
    // The status line: the editor's status text, and over it the editor's notice, if any.
    void syncStatus();
    template <typename Command>
    void forward(Command command);
    // Runs a zoom change keeping the picture point at `at` (preview pixels) under the cursor.
    void zoomAt(QPointF at, const std::function<void()>& zoom);
    void copyLayer();
    void pasteLayers();
    void newFromExample();
    void fillRecentMenu();
    // Sets the Tab order: the stack, the form, the preview.
    void orderTabs();

    std::unique_ptr<QtEditorHost> ownHost_;
    TextureEditor editor_;
    LibraryEditor& library_;
    int subscription_ = 0;

    ModelUndoStack* undoStack_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QAction* addAction_ = nullptr;
    QAction* cutAction_ = nullptr;
    QAction* copyAction_ = nullptr;
    QAction* pasteAction_ = nullptr;
    QAction* duplicateAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* upAction_ = nullptr;
    QAction* downAction_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    std::string recentNoted_;
    QAction* applyAction_ = nullptr;

    QComboBox* width_ = nullptr;
    QComboBox* height_ = nullptr;
    LayerList* layers_ = nullptr;
    QToolButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* duplicate_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* vary_ = nullptr;
    QPushButton* varyAll_ = nullptr;

    QLabel* formTitle_ = nullptr;
    QWidget* formBody_ = nullptr;
    QScrollArea* formScroll_ = nullptr;
    std::string formShape_;  // what the form's widgets were built for
    struct FieldWidgets {
        std::string name;
        QSpinBox* spin = nullptr;
        QSlider* slider = nullptr;
        QComboBox* choice = nullptr;
    };
    std::vector<FieldWidgets> fieldWidgets_;
    std::vector<QPushButton*> colourButtons_;
    QLineEdit* text_ = nullptr;
    QLabel* textMessage_ = nullptr;

    QComboBox* zoom_ = nullptr;
    QCheckBox* tile_ = nullptr;
    QCheckBox* upTo_ = nullptr;
    QScrollArea* previewScroll_ = nullptr;
    PreviewView* preview_ = nullptr;
    QLabel* pixel_ = nullptr;
    QLabel* status_ = nullptr;

    bool syncing_ = false;
    std::unique_ptr<PreviewWorker> worker_;  // last: stopped first, before what it reports to
};

}  // namespace kvl
