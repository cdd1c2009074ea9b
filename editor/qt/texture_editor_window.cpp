#include "editor/qt/texture_editor_window.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "editor/qt/control_names.h"
#include "editor/qt/dialog_units.h"
#include "editor/qt/example_gallery.h"
#include "editor/qt/model_undo_stack.h"
#include "editor/qt/preview_view.h"
#include "editor/qt/qt_editor_host.h"

namespace kvl {

namespace {

namespace names = controls::texture_editor;

QString text(const std::string& utf8) { return QString::fromUtf8(utf8); }

// A control whose value the wheel would change.
bool isValueControl(const QObject* object) {
    return qobject_cast<const QAbstractSpinBox*>(object) != nullptr ||
           qobject_cast<const QAbstractSlider*>(object) != nullptr ||
           qobject_cast<const QComboBox*>(object) != nullptr;
}

QIcon swatch(int red, int green, int blue) {
    QPixmap pixmap(28, 14);
    pixmap.fill(QColor(red, green, blue));
    return QIcon(pixmap);
}

// Whether the key is one of the action's shortcuts.
bool isShortcutOf(const QKeyEvent* key, const QAction* action) {
    const QKeyCombination pressed = key->keyCombination();
    for (const QKeySequence& sequence : action->shortcuts()) {
        if (sequence[0] == pressed) return true;
    }
    return false;
}

// The one local file a drag carries, or empty.
QString draggedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

const char* const RecentFilesKey = "textureEditor/recentFiles";

QSettings settings() { return QSettings(QStringLiteral("kvl"), QStringLiteral("kvl-editor")); }

}  // namespace

std::vector<std::string> recentTextureFiles() {
    std::vector<std::string> recent;
    for (const QString& path :
         settings().value(QString::fromLatin1(RecentFilesKey)).toStringList()) {
        recent.push_back(path.toStdString());
    }
    return recent;
}

void noteRecentTextureFile(const std::string& path) {
    QStringList list;
    for (const std::string& recent : withRecentFile(recentTextureFiles(), path)) {
        list.append(QString::fromStdString(recent));
    }
    settings().setValue(QString::fromLatin1(RecentFilesKey), list);
}

// The rows of a list as wide as its view at most, so that a long one is cut short with an
// ellipsis instead of widening the list beyond its view.
class ViewWideRows : public QStyledItemDelegate {
  public:
    explicit ViewWideRows(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(std::min(size.width(), view_->viewport()->width()));
        return size;
    }

  private:
    QAbstractItemView* view_;
};

// The layer stack. A drag moves a layer through the model; the list itself never reorders
// its items, it shows what the model holds. A file dropped on it inserts its layers.
class TextureEditorWindow::LayerList : public QListWidget {
  public:
    explicit LayerList(TextureEditorWindow& window) : window_(window) {
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        // A long row is cut short with an ellipsis (its tooltip holds it whole): the column
        // keeps its width and the list has no horizontal scroll bar.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTextElideMode(Qt::ElideRight);
        setItemDelegate(new ViewWideRows(this));
        setResizeMode(QListView::Adjust);  // the rows follow the view's width
    }

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!draggedFile(event->mimeData()).isEmpty()) {
            event->acceptProposedAction();
            return;
        }
        QListWidget::dragEnterEvent(event);
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (!draggedFile(event->mimeData()).isEmpty()) {
            event->acceptProposedAction();
            return;
        }
        QListWidget::dragMoveEvent(event);
    }
    void dropEvent(QDropEvent* event) override {
        const QString file = draggedFile(event->mimeData());
        if (!file.isEmpty()) {
            event->acceptProposedAction();
            const std::string path = file.toStdString();
            // After the drop has ended: a question on the way must not run inside it.
            QMetaObject::invokeMethod(
                &window_,
                [this, path] {
                    window_.forward([this, path] { window_.editor_.insertFile(path); });
                },
                Qt::QueuedConnection);
            return;
        }
        const int from = currentRow();
        const QModelIndex at = indexAt(event->position().toPoint());
        int to = count();
        if (at.isValid()) {
            to = dropIndicatorPosition() == QAbstractItemView::BelowItem ? at.row() + 1 : at.row();
        }
        if (to > from) --to;  // the rows below close up once the dragged one is out
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (from < 0 || to < 0 || to >= count() || to == from) return;
        TextureEditor& editor = window_.editor_;
        const int fromLayer = editor.layerOfRow(from);
        const int toLayer = editor.layerOfRow(to);
        window_.forward([&editor, fromLayer, toLayer] { editor.moveLayer(fromLayer, toLayer); });
    }

  private:
    TextureEditorWindow& window_;
};

TextureEditorWindow::TextureEditorWindow(LibraryEditor& library, const Texture& texture,
                                         TextureKey origin, EditorHost* host, QWidget* parent)
    : QMainWindow(parent, Qt::Window),
      ownHost_(host ? nullptr : std::make_unique<QtEditorHost>(library.library())),
      editor_(host ? *host : *ownHost_, &library, texture, origin),
      library_(library) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    if (ownHost_) ownHost_->setWindow(this, [this] { syncFromEditor(); });
    editor_.setChangeListener([this] { afterChange(); });
    undoStack_ = new ModelUndoStack(
        editor_,
        [this] {
            syncFromEditor();
            requestPreview();
        },
        this);
    buildMenus();
    buildWidgets();
    // Small enough for any screen, large enough that every control keeps its use: the three
    // columns side by side, a few rows of the form and a picture.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(720, 440)));
    fitOnScreen(this, QSize(1100, 640));

    worker_ = std::make_unique<PreviewWorker>(
        [this](PreviewResult result) {
            QMetaObject::invokeMethod(
                this,
                [this, result = std::move(result)]() mutable { previewArrived(std::move(result)); },
                Qt::QueuedConnection);
        },
        [this](LibrarySizeResult size) {
            QMetaObject::invokeMethod(
                this, [this, size] { sizeArrived(size); }, Qt::QueuedConnection);
        });
    subscription_ = library_.subscribe([this] {
        editor_.libraryChanged();
        afterChange();
    });
    afterChange();
}

TextureEditorWindow::~TextureEditorWindow() {
    library_.unsubscribe(subscription_);
    worker_.reset();  // no result may arrive for a window that is going away
}

void TextureEditorWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    const auto command = [this](QMenu* menu, const QString& label, const QKeySequence& keys,
                                auto&& run) {
        QAction* action = menu->addAction(label);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, [this, run] { forward(run); });
        return action;
    };
    command(file, tr("New from E&xample..."), QKeySequence(QStringLiteral("Ctrl+Shift+N")),
            [this] { newFromExample(); });
    command(file, tr("&Open KVT..."), QKeySequence::Open, [this] { editor_.openKvt(); });
    recentMenu_ = file->addMenu(tr("&Recent Files"));
    recentMenu_->setObjectName(QString::fromLatin1(names::RecentMenu));
    connect(recentMenu_, &QMenu::aboutToShow, this, &TextureEditorWindow::fillRecentMenu);
    command(file, tr("&Save KVT"), QKeySequence::Save, [this] { editor_.saveKvt(); });
    command(file, tr("Save KVT &As..."), QKeySequence(QStringLiteral("Ctrl+Shift+S")),
            [this] { editor_.saveKvtAs(); });
    command(file, tr("&Export PNG..."), QKeySequence(QStringLiteral("Ctrl+Shift+E")),
            [this] { editor_.exportPng(); });
    file->addSeparator();
    QAction* closeAction = file->addAction(tr("&Close"));
    closeAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    connect(closeAction, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    undoAction_ = undoStack_->createUndoAction(this, tr("&Undo"));
    undoAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    redoAction_ = undoStack_->createRedoAction(this, tr("&Redo"));
    redoAction_->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    edit->addAction(undoAction_);
    edit->addAction(redoAction_);
    edit->addSeparator();
    // The layer commands work on the selected layer wherever the focus is, except that a text
    // field or spin box keeps its own Cut, Copy, Paste and Delete.
    cutAction_ = command(edit, tr("Cu&t Layer"), QKeySequence::Cut, [this] {
        copyLayer();
        editor_.cutLayer();
    });
    copyAction_ = command(edit, tr("&Copy Layer"), QKeySequence::Copy, [this] { copyLayer(); });
    pasteAction_ =
        command(edit, tr("&Paste Layers"), QKeySequence::Paste, [this] { pasteLayers(); });
    duplicateAction_ = command(edit, tr("&Duplicate Layer"), QKeySequence(QStringLiteral("Ctrl+D")),
                               [this] { editor_.duplicateLayer(); });
    deleteAction_ =
        command(edit, tr("De&lete Layer"), QKeySequence::Delete, [this] { editor_.removeLayer(); });
    upAction_ = command(edit, tr("Move Layer &Up"), QKeySequence(QStringLiteral("Ctrl+Up")),
                        [this] { editor_.moveLayerUp(); });
    downAction_ = command(edit, tr("Move Layer Do&wn"), QKeySequence(QStringLiteral("Ctrl+Down")),
                          [this] { editor_.moveLayerDown(); });

    edit->addSeparator();
    command(edit, tr("New &Seeds"), QKeySequence(QStringLiteral("Ctrl+R")),
            [this] { editor_.varySeeds(); });
    command(edit, tr("New Seeds for &All Layers"), QKeySequence(QStringLiteral("Ctrl+Shift+R")),
            [this] { editor_.varyAllSeeds(); });

    QMenu* view = menuBar()->addMenu(tr("&View"));
    command(view, tr("Zoom to &Fit"), QKeySequence(QStringLiteral("Ctrl+0")),
            [this] { editor_.setZoom(ZoomFit); });
    command(view, tr("Zoom &In"), QKeySequence::ZoomIn,
            [this] { editor_.wheelZoom(1, fitScale()); });
    command(view, tr("Zoom &Out"), QKeySequence::ZoomOut,
            [this] { editor_.wheelZoom(-1, fitScale()); });

    QMenu* toLibrary = menuBar()->addMenu(tr("&Library"));
    addAction_ = command(toLibrary, tr("&Add to Library"), QKeySequence(),
                         [this] { editor_.addToLibrary(); });
    applyAction_ = command(toLibrary, tr("A&pply to Library"), QKeySequence(),
                           [this] { editor_.applyToLibrary(); });
}

void TextureEditorWindow::buildWidgets() {
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    setCentralWidget(splitter);
    buildStack(splitter);
    QWidget* formBox = buildFormBox(splitter);
    QWidget* previewBox = buildPreviewBox(splitter);

    splitter->setChildrenCollapsible(false);
    formBox->setMinimumWidth(270);
    previewBox->setMinimumWidth(230);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 0);
    splitter->setStretchFactor(2, 1);
    splitter->setSizes({240, 380, 480});

    status_ = new QLabel(this);
    status_->setObjectName(QString::fromLatin1(names::Status));
    statusBar()->addWidget(status_, 1);
}

// The stack: size, layers, their commands.
QWidget* TextureEditorWindow::buildStack(QWidget* parent) {
    auto* stackBox = new QGroupBox(tr("Layers"), parent);
    auto* stackLayout = new QVBoxLayout(stackBox);
    auto* sizeRow = new QHBoxLayout;
    width_ = new QComboBox(stackBox);
    height_ = new QComboBox(stackBox);
    width_->setObjectName(QString::fromLatin1(names::Width));
    height_->setObjectName(QString::fromLatin1(names::Height));
    for (int side : TextureSides) {
        width_->addItem(QString::number(side), side);
        height_->addItem(QString::number(side), side);
    }
    guardWheel(width_);
    guardWheel(height_);
    sizeRow->addWidget(new QLabel(tr("Size"), stackBox));
    sizeRow->addWidget(width_);
    sizeRow->addWidget(new QLabel(QStringLiteral("\u00d7"), stackBox));
    sizeRow->addWidget(height_);
    sizeRow->addStretch();
    stackLayout->addLayout(sizeRow);
    const auto sizeChosen = [this] {
        if (syncing_) return;
        const int w = width_->currentData().toInt();
        const int h = height_->currentData().toInt();
        forward([this, w, h] { editor_.setSize(w, h); });
    };
    connect(width_, &QComboBox::activated, this, sizeChosen);
    connect(height_, &QComboBox::activated, this, sizeChosen);

    layers_ = new LayerList(*this);
    layers_->setObjectName(QString::fromLatin1(names::Layers));
    stackLayout->addWidget(layers_, 1);
    connectLayerList();
    stackLayout->addLayout(buildLayerButtons(stackBox));
    return stackBox;
}

void TextureEditorWindow::connectLayerList() {
    // The current row is the layer the form shows; Ctrl and Shift add others for Copy, Cut and
    // Remove.
    const auto chosen = [this] {
        const int row = layers_->currentRow();
        if (syncing_ || row < 0) return;
        // A current row that is not selected (set without the mouse) stands alone.
        std::vector<int> chosenLayers;
        if (layers_->item(row)->isSelected()) {
            for (QListWidgetItem* item : layers_->selectedItems()) {
                chosenLayers.push_back(editor_.layerOfRow(layers_->row(item)));
            }
        }
        forward([&] { editor_.selectLayers(chosenLayers, editor_.layerOfRow(row)); });
    };
    connect(layers_, &QListWidget::currentRowChanged, this, chosen);
    connect(layers_, &QListWidget::itemSelectionChanged, this, chosen);
    connect(layers_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (syncing_) return;
        const int layer = editor_.layerOfRow(layers_->row(item));
        const bool on = item->checkState() == Qt::Checked;
        if (on != editor_.layerOn(layer)) {
            forward([this, layer, on] { editor_.setLayerOn(layer, on); });
        }
    });
}

QLayout* TextureEditorWindow::buildLayerButtons(QWidget* stackBox) {
    add_ = new QToolButton(stackBox);
    add_->setObjectName(QString::fromLatin1(names::AddButton));
    add_->setText(tr("Add"));
    add_->setPopupMode(QToolButton::InstantPopup);
    add_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    add_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* addMenu = new QMenu(add_);
    addMenu->setObjectName(QString::fromLatin1(names::AddMenu));
    for (const KindGroup& group : kindGroups()) {
        addMenu->addSection(text(group.title));
        for (LayerKind kind : group.kinds) {
            QAction* action = addMenu->addAction(text(kindTitle(kind)));
            if (const char* description = layerKindDescription(kind)) {
                action->setToolTip(text(description));
                action->setStatusTip(text(description));
            }
            connect(action, &QAction::triggered, this,
                    [this, kind] { forward([this, kind] { editor_.addLayer(kind); }); });
        }
    }
    addMenu->setToolTipsVisible(true);
    add_->setMenu(addMenu);
    const auto button = [this, stackBox](const QString& label, const char* name, auto run) {
        auto* b = new QPushButton(label, stackBox);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, run] { forward(run); });
        return b;
    };
    remove_ = button(tr("Remove"), names::RemoveButton, [this] { editor_.removeLayer(); });
    duplicate_ =
        button(tr("Duplicate"), names::DuplicateButton, [this] { editor_.duplicateLayer(); });
    up_ = button(tr("Up"), names::UpButton, [this] { editor_.moveLayerUp(); });
    down_ = button(tr("Down"), names::DownButton, [this] { editor_.moveLayerDown(); });
    vary_ = button(tr("New Seeds"), names::VaryButton, [this] { editor_.varySeeds(); });
    vary_->setToolTip(tr("New random seeds for the selected layer (Ctrl+R)"));
    varyAll_ = button(tr("All Seeds"), names::VaryAllButton, [this] { editor_.varyAllSeeds(); });
    varyAll_->setToolTip(tr("New random seeds for every layer (Ctrl+Shift+R)"));
    // Two columns keep the stack narrow enough for the form and the preview beside it.
    auto* buttons = new QGridLayout;
    buttons->addWidget(add_, 0, 0);
    buttons->addWidget(remove_, 0, 1);
    buttons->addWidget(duplicate_, 1, 0);
    buttons->addWidget(up_, 2, 0);
    buttons->addWidget(down_, 2, 1);
    buttons->addWidget(vary_, 3, 0);
    buttons->addWidget(varyAll_, 3, 1);
    return buttons;
}

// The parameters of the selected layer.
QWidget* TextureEditorWindow::buildFormBox(QWidget* parent) {
    auto* formBox = new QGroupBox(tr("Parameters"), parent);
    auto* formLayout = new QVBoxLayout(formBox);
    formTitle_ = new QLabel(formBox);
    formTitle_->setObjectName(QString::fromLatin1(names::FormTitle));
    QFont bold = formTitle_->font();
    bold.setBold(true);
    formTitle_->setFont(bold);
    formLayout->addWidget(formTitle_);
    formScroll_ = new QScrollArea(formBox);
    formScroll_->setWidgetResizable(true);
    formScroll_->setFrameShape(QFrame::NoFrame);
    formScroll_->setFocusPolicy(Qt::NoFocus);  // no Tab stop that shows nothing
    // The form is as wide as the column; its scroll bar goes beside the controls, never over
    // them (the area is kept wide enough for the widest row, see fitFormWidth).
    formScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    formLayout->addWidget(formScroll_, 1);
    return formBox;
}

// The preview: zoom and switches above the picture, the pixel under the cursor below it.
QWidget* TextureEditorWindow::buildPreviewBox(QWidget* parent) {
    auto* previewBox = new QGroupBox(tr("Preview"), parent);
    auto* previewLayout = new QVBoxLayout(previewBox);
    auto* viewRow = new QHBoxLayout;
    zoom_ = new QComboBox(previewBox);
    zoom_->setObjectName(QString::fromLatin1(names::Zoom));
    zoom_->addItem(tr("Fit"), ZoomFit);
    for (int factor : ZoomFactors) {
        zoom_->addItem(QString::number(factor) + QStringLiteral("\u00d7"), factor);
    }
    guardWheel(zoom_);
    tile_ = new QCheckBox(tr("Tile 3 \u00d7 3"), previewBox);
    tile_->setObjectName(QString::fromLatin1(names::Tile));
    upTo_ = new QCheckBox(tr("Up to this layer"), previewBox);
    upTo_->setObjectName(QString::fromLatin1(names::UpToThisLayer));
    viewRow->addWidget(new QLabel(tr("Zoom"), previewBox));
    viewRow->addWidget(zoom_);
    viewRow->addStretch();
    previewLayout->addLayout(viewRow);
    // The switches go on a line of their own, so that a narrow column still shows them whole.
    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(tile_);
    switchRow->addWidget(upTo_);
    switchRow->addStretch();
    previewLayout->addLayout(switchRow);
    connect(zoom_, &QComboBox::activated, this, [this](int index) {
        if (syncing_) return;
        const int zoom = zoom_->itemData(index).toInt();
        forward([this, zoom] { editor_.setZoom(zoom); });
    });
    connect(tile_, &QCheckBox::toggled, this, [this](bool on) {
        if (syncing_) return;
        forward([this, on] { editor_.setTile(on); });
    });
    connect(upTo_, &QCheckBox::toggled, this, [this](bool on) {
        if (syncing_) return;
        forward([this, on] { editor_.setUpToSelected(on); });
    });
    buildPreviewView(previewBox, previewLayout);
    return previewBox;
}

void TextureEditorWindow::buildPreviewView(QWidget* previewBox, QVBoxLayout* previewLayout) {
    previewScroll_ = new QScrollArea(previewBox);
    previewScroll_->setObjectName(QString::fromLatin1(names::PreviewScroll));
    previewScroll_->setAlignment(Qt::AlignCenter);
    previewScroll_->setWidgetResizable(false);
    // The preview itself takes the focus; keys it leaves still scroll the picture.
    previewScroll_->setFocusPolicy(Qt::NoFocus);
    preview_ = new PreviewView;
    preview_->setObjectName(QString::fromLatin1(names::Preview));
    previewScroll_->setWidget(preview_);
    previewScroll_->viewport()->installEventFilter(this);
    previewLayout->addWidget(previewScroll_, 1);
    pixel_ = new QLabel(previewBox);
    pixel_->setObjectName(QString::fromLatin1(names::Pixel));
    pixel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    previewLayout->addWidget(pixel_);
    connect(preview_, &PreviewView::hovered, this, &TextureEditorWindow::showPixel);
    preview_->setFocusPolicy(Qt::StrongFocus);
    connect(preview_, &PreviewView::zoomSteps, this, [this](int steps, QPointF at) {
        const double fit = fitScale();
        zoomAt(at, [this, steps, fit] { editor_.wheelZoom(steps, fit); });
    });
    connect(preview_, &PreviewView::dragged, this, [this](QPoint by) {
        QScrollBar* across = previewScroll_->horizontalScrollBar();
        QScrollBar* down = previewScroll_->verticalScrollBar();
        across->setValue(across->value() - by.x());
        down->setValue(down->value() - by.y());
    });
}

void TextureEditorWindow::zoomAt(QPointF at, const std::function<void()>& zoom) {
    // The picture point under the cursor stays under it.
    const double before = preview_->scale();
    const QPoint inView = preview_->mapTo(previewScroll_->viewport(), at.toPoint());
    forward(zoom);
    const double after = preview_->scale();
    if (after == before) return;
    const QPointF moved = at * (after / before);
    QScrollBar* across = previewScroll_->horizontalScrollBar();
    QScrollBar* down = previewScroll_->verticalScrollBar();
    across->setValue(static_cast<int>(std::lround(moved.x() - inView.x())));
    down->setValue(static_cast<int>(std::lround(moved.y() - inView.y())));
}

void TextureEditorWindow::copyLayer() {
    const std::string copied = editor_.copyText();
    if (!copied.empty()) QGuiApplication::clipboard()->setText(text(copied));
}

void TextureEditorWindow::pasteLayers() {
    // Why nothing was pasted is the editor's notice: the status line shows it.
    editor_.pasteText(QGuiApplication::clipboard()->text().toStdString());
}

void TextureEditorWindow::newFromExample() {
    ExampleGallery gallery(this);
    if (gallery.exec() != QDialog::Accepted) return;
    const int chosen = gallery.chosen();
    if (chosen < 0) return;
    editor_.openUntitled(builtInExamples()[std::size_t(chosen)].description);
}

void TextureEditorWindow::fillRecentMenu() {
    recentMenu_->clear();
    const std::vector<std::string> recent = recentTextureFiles();
    for (std::size_t i = 0; i < recent.size(); ++i) {
        const std::string path = recent[i];
        QAction* action =
            recentMenu_->addAction(QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(text(path)));
        connect(action, &QAction::triggered, this,
                [this, path] { forward([this, path] { editor_.openFile(path); }); });
    }
    if (recent.empty()) recentMenu_->addAction(tr("No recent files"))->setEnabled(false);
}

void TextureEditorWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!draggedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TextureEditorWindow::dropEvent(QDropEvent* event) {
    const QString file = draggedFile(event->mimeData());
    if (file.isEmpty()) return;
    event->acceptProposedAction();
    const std::string path = file.toStdString();
    // After the drop has ended: the question about unsaved changes must not run inside it.
    QMetaObject::invokeMethod(
        this, [this, path] { forward([this, path] { editor_.openFile(path); }); },
        Qt::QueuedConnection);
}

template <typename Command>
void TextureEditorWindow::forward(Command command) {
    command();
    afterChange();
}

void TextureEditorWindow::afterChange() {
    if (!editor_.fileName().empty() && editor_.fileName() != recentNoted_) {
        recentNoted_ = editor_.fileName();
        noteRecentTextureFile(recentNoted_);
    }
    syncFromEditor();
    undoStack_->follow(editor_);
    requestPreview();
}

void TextureEditorWindow::requestPreview() {
    if (!worker_) return;
    if (std::optional<PreviewRequest> request = editor_.takePreviewRequest()) {
        worker_->submit(std::move(*request));
    }
}

// The stack's rows, their switches and the selection, as the editor has them.
void TextureEditorWindow::syncLayerList() {
    const QSignalBlocker block(layers_);
    const std::vector<std::string> rows = editor_.layerRows();
    if (layers_->count() != static_cast<int>(rows.size())) {
        layers_->clear();
        for (std::size_t r = 0; r < rows.size(); ++r) layers_->addItem(QString());
    }
    for (int r = 0; r < layers_->count(); ++r) {
        QListWidgetItem* item = layers_->item(r);
        const QString shown = text(rows[std::size_t(r)]);
        if (item->text() != shown) item->setText(shown);
        const bool on = editor_.layerOn(editor_.layerOfRow(r));
        const Qt::CheckState state = on ? Qt::Checked : Qt::Unchecked;
        // A new item has no check box until it is given a state, Unchecked included.
        if (!item->data(Qt::CheckStateRole).isValid() || item->checkState() != state) {
            item->setCheckState(state);
        }
        // A layer switched off is greyed, as the preview leaves it out.
        item->setForeground(
            layers_->palette().brush(on ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        item->setToolTip(shown + QStringLiteral(": ") +
                         (on ? tr("shown in the preview; clear the box to switch it off")
                             : tr("switched off, the preview leaves it out")));
    }
    const int row = editor_.rowOfLayer(editor_.selectedLayer());
    std::vector<int> selectedRows;
    for (int layer : editor_.selectedLayers()) selectedRows.push_back(editor_.rowOfLayer(layer));
    std::vector<int> shownRows;
    for (QListWidgetItem* item : layers_->selectedItems()) shownRows.push_back(layers_->row(item));
    std::sort(selectedRows.begin(), selectedRows.end());
    std::sort(shownRows.begin(), shownRows.end());
    if (layers_->currentRow() != row || shownRows != selectedRows) {
        layers_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        for (int r : selectedRows) {
            layers_->selectionModel()->select(layers_->model()->index(r, 0),
                                              QItemSelectionModel::Select);
        }
    }
}

void TextureEditorWindow::syncFromEditor() {
    syncing_ = true;
    setWindowTitle(text(editor_.title()));

    const QSignalBlocker blockWidth(width_);
    const QSignalBlocker blockHeight(height_);
    width_->setCurrentIndex(width_->findData(editor_.texture().image.width));
    height_->setCurrentIndex(height_->findData(editor_.texture().image.height));

    syncLayerList();

    const bool selected = editor_.selectedLayer() >= 0;
    add_->setEnabled(editor_.canAddLayer());
    remove_->setEnabled(selected);
    duplicate_->setEnabled(selected && editor_.canAddLayer());
    up_->setEnabled(selected && editor_.selectedLayer() + 1 < editor_.texture().layerCount());
    down_->setEnabled(selected && editor_.selectedLayer() > 0);
    cutAction_->setEnabled(selected);
    copyAction_->setEnabled(selected);
    duplicateAction_->setEnabled(duplicate_->isEnabled());
    deleteAction_->setEnabled(selected);
    upAction_->setEnabled(up_->isEnabled());
    downAction_->setEnabled(down_->isEnabled());
    applyAction_->setEnabled(editor_.canApply());
    addAction_->setEnabled(editor_.canAddToLibrary());

    const LayerForm form = editor_.form();
    rebuildForm(form);
    syncForm(form);

    const QSignalBlocker blockZoom(zoom_);
    const QSignalBlocker blockTile(tile_);
    const QSignalBlocker blockUpTo(upTo_);
    zoom_->setCurrentIndex(zoom_->findData(editor_.zoom()));
    tile_->setChecked(editor_.tile());
    upTo_->setChecked(editor_.upToSelected());
    syncPreviewLayout();
    syncStatus();
    syncing_ = false;
}

// Where rebuildForm puts the next row of the form.
struct TextureEditorWindow::FormGrid {
    QGridLayout* grid = nullptr;
    int row = 0;
};

// What the form's widgets are built for: the layer, its kind, its fields' ranges, choices and
// tooltips (Intensity's follows the blend mode), and which triples show one linked row.
std::string TextureEditorWindow::formShape(const LayerForm& form) {
    std::string shape = std::to_string(form.layer) + ':' + std::to_string(kindCode(form.kind));
    for (const FormField& f : form.fields) {
        shape += ' ' + f.name + '/' + std::to_string(f.minimum) + '/' + std::to_string(f.maximum) +
                 '/' + std::to_string(f.choices.size()) + '/' + f.tooltip;
    }
    for (const FormTriple& triple : form.triples) shape += triple.linked ? " linked" : " three";
    return shape;
}

// The form's widgets are made anew only when the layer, its kind, its fields' ranges or its
// links change; otherwise syncForm copies the values in.
void TextureEditorWindow::rebuildForm(const LayerForm& form) {
    const std::string shape = formShape(form);
    if (formBody_ != nullptr && shape == formShape_) return;
    formShape_ = shape;
    // The control that had the focus keeps it in the new form (Link becomes Linked in place).
    const QString focused = focusedFormControl();

    // The old widgets may be the ones whose signal is being handled: they go later.
    if (formBody_ != nullptr) formScroll_->takeWidget()->deleteLater();
    fieldWidgets_.clear();
    colourButtons_.clear();
    text_ = nullptr;
    textMessage_ = nullptr;
    formBody_ = new QWidget;
    formBody_->setObjectName(QString::fromLatin1(names::Form));
    FormGrid at{new QGridLayout(formBody_)};
    at.grid->setColumnStretch(2, 1);
    formTitle_->setText(form.layer < 0 ? tr("No layer") : text(form.title));

    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        const FormField& f = form.fields[i];
        for (std::size_t c = 0; c < form.colours.size(); ++c) {
            if (form.colours[c].red == i) addColourRow(at, form, c);
        }
        if (f.control == FormControl::Weight) {
            // The first weight: the whole 3 x 3 grid, row by row.
            if (f.name.back() == ']' && f.name[f.name.size() - 2] == '0') {
                addKernelRow(at, form, i);
            }
            continue;
        }
        const auto triple = std::find_if(
            form.triples.begin(), form.triples.end(),
            [&](const FormTriple& t) { return t.red == i && i + 2 < form.fields.size(); });
        const FormTriple* shared = triple != form.triples.end() ? &*triple : nullptr;
        const bool linked = shared != nullptr && shared->linked;
        const int firstRow = at.row;
        addLabel(at, linked ? shared->label : f.label, linked ? shared->tooltip : f.tooltip);
        const QString tip = text(linked ? shared->tooltip : f.tooltip);
        FieldWidgets widgets;
        widgets.name = f.name;
        if (f.control == FormControl::Choice) {
            widgets.choice = addChoice(at, f, tip);
        } else {
            addNumber(at, f, tip, linked, widgets);
        }
        // A linked row sets the triple; its other two rows are not shown.
        if (linked) i += 2;
        if (shared != nullptr) addLinkSwitch(at.grid, f.name, linked, firstRow);
        fieldWidgets_.push_back(std::move(widgets));
    }
    if (form.hasText) addTextRows(at, form);
    if (form.layer >= 0 && form.fields.empty() && !form.hasText) {
        auto* none = new QLabel(tr("This layer has no parameters."), formBody_);
        none->setEnabled(false);
        at.grid->addWidget(none, at.row++, 0, 1, 3);
    }
    at.grid->setRowStretch(at.row, 1);
    formScroll_->setWidget(formBody_);
    fitFormWidth();
    orderTabs();
    if (QWidget* again = focused.isEmpty() ? nullptr : formBody_->findChild<QWidget*>(focused)) {
        again->setFocus(Qt::OtherFocusReason);
    }
}

QString TextureEditorWindow::focusedFormControl() const {
    if (formBody_ == nullptr) return {};
    for (QWidget* w = QApplication::focusWidget(); w != nullptr && w != formBody_;
         w = w->parentWidget()) {
        if (!formBody_->isAncestorOf(w)) return {};
        if (!w->objectName().isEmpty()) return w->objectName();
    }
    return {};
}

// The scroll area is as wide as the widest row and its scroll bar together, so that the bar
// lies beside the controls.
void TextureEditorWindow::fitFormWidth() {
    formBody_->ensurePolished();
    const int bar = formScroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                      formScroll_->verticalScrollBar());
    formScroll_->setMinimumWidth(formBody_->minimumSizeHint().width() + bar);
    // The splitter keeps the sizes it has: the form's column grows at the preview's cost.
    auto* splitter = qobject_cast<QSplitter*>(centralWidget());
    QWidget* column = formScroll_->parentWidget();
    if (splitter == nullptr || splitter->count() != 3) return;
    column->layout()->activate();
    QList<int> sizes = splitter->sizes();
    const int needed = column->minimumSizeHint().width();
    if (sizes[1] >= needed || sizes[1] == 0) return;
    sizes[2] -= needed - sizes[1];
    sizes[1] = needed;
    splitter->setSizes(sizes);
}

void TextureEditorWindow::addLabel(FormGrid& at, const std::string& name,
                                   const std::string& tooltip) {
    auto* shown = new QLabel(text(name), formBody_);
    shown->setToolTip(text(tooltip));
    at.grid->addWidget(shown, at.row, 0);
}

void TextureEditorWindow::addColourRow(FormGrid& at, const LayerForm& form, std::size_t colour) {
    const std::size_t red = form.colours[colour].red;
    const std::string colourLabel = form.colours[colour].label;
    addLabel(at, colourLabel, form.fields[red].tooltip);
    auto* button = new QPushButton(tr("Choose..."), formBody_);
    button->setObjectName(text(form.fields[red].name + "Colour"));
    button->setToolTip(tr("Choose the colour in a colour dialog"));
    at.grid->addWidget(button, at.row++, 1, 1, 2, Qt::AlignLeft);
    colourButtons_.push_back(button);
    connect(button, &QPushButton::clicked, this, [this, red, colourLabel] {
        const LayerForm now = editor_.form();
        if (red + 2 >= now.fields.size()) return;
        const QColor chosen = QColorDialog::getColor(
            QColor(now.fields[red].value, now.fields[red + 1].value, now.fields[red + 2].value),
            this, text("Choose " + colourLabel));
        if (!chosen.isValid()) return;
        forward([&] {
            editor_.setFields({{now.fields[red].name, chosen.red()},
                               {now.fields[red + 1].name, chosen.green()},
                               {now.fields[red + 2].name, chosen.blue()}},
                              colourLabel);
        });
    });
}

void TextureEditorWindow::addKernelRow(FormGrid& at, const LayerForm& form, std::size_t first) {
    const FormField& f = form.fields[first];
    addLabel(at, f.label.substr(0, f.label.find(" (")), f.tooltip);
    auto* kernel = new QWidget(formBody_);
    auto* cells = new QGridLayout(kernel);
    cells->setContentsMargins(0, 0, 0, 0);
    for (std::size_t k = 0; k < 9 && first + k < form.fields.size(); ++k) {
        const FormField& w = form.fields[first + k];
        auto* spin = new QSpinBox(kernel);
        spin->setObjectName(text(w.name));
        spin->setRange(w.minimum, w.maximum);
        spin->setToolTip(text(w.label + ": " + w.tooltip));
        spin->installEventFilter(this);
        guardWheel(spin);
        cells->addWidget(spin, int(k / 3), int(k % 3));
        const std::string name = w.name;
        connect(spin, &QSpinBox::valueChanged, this, [this, name](int v) {
            if (!syncing_) forward([&] { editor_.setField(name, v); });
        });
        connect(spin, &QSpinBox::editingFinished, this, [this] { editor_.endMerge(); });
        fieldWidgets_.push_back({name, spin, nullptr, nullptr});
    }
    at.grid->addWidget(kernel, at.row++, 1, 1, 2, Qt::AlignLeft);
}

QComboBox* TextureEditorWindow::addChoice(FormGrid& at, const FormField& f, const QString& tip) {
    auto* combo = new QComboBox(formBody_);
    combo->setObjectName(text(f.name));
    // Each choice says what it does, in the open list and, all of them, in the field's tooltip.
    QString tips = tip;
    for (std::size_t c = 0; c < f.choices.size(); ++c) {
        combo->addItem(text(f.choices[c].second), f.choices[c].first);
        if (c < f.choiceTooltips.size() && !f.choiceTooltips[c].empty()) {
            combo->setItemData(int(c), text(f.choiceTooltips[c]), Qt::ToolTipRole);
            tips += QStringLiteral("\n") + text(f.choices[c].second + ": " + f.choiceTooltips[c]);
        }
    }
    combo->setToolTip(tips);
    guardWheel(combo);
    at.grid->addWidget(combo, at.row++, 1, 1, 2, Qt::AlignLeft);
    const std::string name = f.name;
    connect(combo, &QComboBox::activated, this, [this, name, combo](int index) {
        const int v = combo->itemData(index).toInt();
        forward([&] {
            editor_.setField(name, v);
            editor_.endMerge();
        });
    });
    return combo;
}

void TextureEditorWindow::addNumber(FormGrid& at, const FormField& f, const QString& tip,
                                    bool linked, FieldWidgets& widgets) {
    auto* spin = new QSpinBox(formBody_);
    spin->setObjectName(text(f.name));
    spin->setRange(f.minimum, f.maximum);
    spin->setToolTip(tip);
    spin->installEventFilter(this);
    guardWheel(spin);
    auto* slider = new QSlider(Qt::Horizontal, formBody_);
    slider->setObjectName(text(f.name + "Slider"));
    slider->setRange(sliderMinimum(f), sliderMaximum(f));
    slider->setPageStep(std::max(1, (sliderMaximum(f) - sliderMinimum(f)) / 16));
    slider->setToolTip(tip);
    slider->setMinimumWidth(40);  // a narrow form keeps the link switch in view
    // Tab goes from field to field: the spin box beside it takes the keys already.
    slider->setFocusPolicy(Qt::ClickFocus);
    guardWheel(slider);
    at.grid->addWidget(spin, at.row, 1);
    at.grid->addWidget(slider, at.row++, 2);
    const std::string name = f.name;
    const auto set = [this, name, linked](int v) {
        if (syncing_) return;
        forward([&] {
            if (linked) {
                editor_.setTriple(name, v);
            } else {
                editor_.setField(name, v);
            }
        });
    };
    const FormField range = f;
    connect(spin, &QSpinBox::valueChanged, this, set);
    connect(slider, &QSlider::valueChanged, this,
            [set, range](int position) { set(sliderValue(range, position)); });
    connect(spin, &QSpinBox::editingFinished, this, [this] { editor_.endMerge(); });
    connect(slider, &QSlider::sliderReleased, this, [this] {
        editor_.endMerge();
        syncFromEditor();  // the slider goes to the value's own position
    });
    widgets.spin = spin;
    widgets.slider = slider;
}

// The link switch, on the triple's first row; made after the row's own controls, so that Tab
// reaches it after them.
void TextureEditorWindow::addLinkSwitch(QGridLayout* grid, const std::string& name, bool linked,
                                        int row) {
    auto* link = new QToolButton(formBody_);
    link->setObjectName(text(name + names::LinkSuffix));
    link->setCheckable(true);
    link->setChecked(linked);
    // As wide linked as not: the form keeps its width when a row is linked or unlinked.
    link->setText(tr("Linked"));
    link->ensurePolished();
    link->setMinimumWidth(link->sizeHint().width());
    link->setText(linked ? tr("Linked") : tr("Link"));
    link->setToolTip(linked ? tr("One value for all three channels; click to set each "
                                 "channel on its own")
                            : tr("Click to set all three channels with one control"));
    // A click gives it the focus too: the focus stays on the switch the user used, in the
    // form built anew, and Tab goes on from there.
    link->setFocusPolicy(Qt::StrongFocus);
    grid->addWidget(link, row, 3);
    connect(link, &QToolButton::toggled, this,
            [this, name](bool on) { forward([&] { editor_.setLinked(name, on); }); });
}

void TextureEditorWindow::addTextRows(FormGrid& at, const LayerForm& form) {
    addLabel(at, form.textLabel, form.textTooltip);
    text_ = new QLineEdit(formBody_);
    text_->setObjectName(QString::fromLatin1(names::Text));
    text_->setToolTip(text(form.textTooltip));
    text_->installEventFilter(this);
    at.grid->addWidget(text_, at.row++, 1, 1, 2);
    textMessage_ = new QLabel(formBody_);
    textMessage_->setObjectName(QString::fromLatin1(names::TextMessage));
    textMessage_->setWordWrap(true);
    QPalette warning = textMessage_->palette();
    warning.setColor(QPalette::WindowText, QColor(0xB0, 0x10, 0x10));
    textMessage_->setPalette(warning);
    at.grid->addWidget(textMessage_, at.row++, 1, 1, 2);
    connect(text_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        forward([&] { editor_.setText(typed.toStdString()); });
    });
    connect(text_, &QLineEdit::editingFinished, this, [this] { editor_.endMerge(); });
}

// A control that changes a value by the wheel does so only while it has the focus: else the
// wheel goes on to what scrolls (see eventFilter), and passing over it gives it no focus.
void TextureEditorWindow::guardWheel(QWidget* control) {
    if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(this);
}

void TextureEditorWindow::orderTabs() {
    std::vector<QWidget*> chain = {width_,     height_, layers_, add_,  remove_,
                                   duplicate_, up_,     down_,   vary_, varyAll_};
    if (formBody_ != nullptr) {
        for (QWidget* child : formBody_->findChildren<QWidget*>()) {
            if ((child->focusPolicy() & Qt::TabFocus) && child->window() == window())
                chain.push_back(child);
        }
    }
    chain.insert(chain.end(), {zoom_, tile_, upTo_, preview_});
    chain.erase(std::remove(chain.begin(), chain.end(), nullptr), chain.end());
    // Only widgets of this window are chained: Qt refuses (and warns about) a pair from two
    // windows, as a form not yet in its scroll area would be.
    chain.erase(std::remove_if(chain.begin(), chain.end(),
                               [this](QWidget* w) { return w->window() != this; }),
                chain.end());
    for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void TextureEditorWindow::syncForm(const LayerForm& form) {
    for (FieldWidgets& widgets : fieldWidgets_) {
        const auto found = std::find_if(form.fields.begin(), form.fields.end(),
                                        [&](const FormField& f) { return f.name == widgets.name; });
        if (found == form.fields.end()) continue;
        if (widgets.spin != nullptr) {
            const QSignalBlocker block(widgets.spin);
            widgets.spin->setValue(found->value);
        }
        // A slider being dragged stays under the mouse: several positions of a wide range
        // give one value, which has a position of its own.
        if (widgets.slider != nullptr && !widgets.slider->isSliderDown()) {
            const QSignalBlocker block(widgets.slider);
            widgets.slider->setValue(sliderPosition(*found, found->value));
        }
        if (widgets.choice != nullptr) {
            const QSignalBlocker block(widgets.choice);
            widgets.choice->setCurrentIndex(widgets.choice->findData(found->value));
        }
    }
    std::size_t c = 0;
    for (const FormColour& colour : form.colours) {
        if (c >= colourButtons_.size() || colour.red + 2 >= form.fields.size()) break;
        colourButtons_[c++]->setIcon(swatch(form.fields[colour.red].value,
                                            form.fields[colour.red + 1].value,
                                            form.fields[colour.red + 2].value));
    }
    if (text_ != nullptr) {
        const QString shown = text(form.text);
        if (text_->text() != shown) {
            const QSignalBlocker block(text_);
            text_->setText(shown);
        }
        textMessage_->setText(text(editor_.textMessage()));
        textMessage_->setVisible(!editor_.textMessage().empty());
    }
}

double TextureEditorWindow::fitScale() const {
    const QImage& picture = preview_->picture();
    if (picture.isNull()) return 1.0;
    const int copies = editor_.tile() ? 3 : 1;
    const QSize room = previewScroll_->viewport()->size() - QSize(4, 4);
    const double sx = double(room.width()) / (picture.width() * copies);
    const double sy = double(room.height()) / (picture.height() * copies);
    return std::max(0.01, std::min(sx, sy));
}

void TextureEditorWindow::syncPreviewLayout() {
    const int copies = editor_.tile() ? 3 : 1;
    const double scale = editor_.zoom() == ZoomFit ? fitScale() : double(editor_.zoom());
    if (copies != preview_->copies() || scale != preview_->scale()) {
        preview_->setView(copies, scale);
    }
}

void TextureEditorWindow::showPixel(int x, int y) {
    pixel_->setText(text(x < 0 ? std::string() : editor_.pixelText(x, y)));
}

void TextureEditorWindow::previewArrived(PreviewResult result) {
    if (!editor_.acceptPreview(std::move(result))) return;
    preview_->setPicture(pictureImage(editor_.picture()));
    syncPreviewLayout();
    status_->setText(text(editor_.statusText()));
    emit previewShown();
}

void TextureEditorWindow::sizeArrived(LibrarySizeResult size) {
    editor_.acceptLibrarySize(size);
    syncStatus();
}

void TextureEditorWindow::syncStatus() {
    status_->setText(text(editor_.statusText()));
    // The editor's notice covers the line for as long as it holds: until the next change or
    // command.
    const QString notice = text(editor_.notice());
    if (statusBar()->currentMessage() == notice) return;
    if (notice.isEmpty()) {
        statusBar()->clearMessage();
    } else {
        statusBar()->showMessage(notice);
    }
}

bool TextureEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    // Undo and redo belong to the window, also while a spin box or the text has the focus:
    // their own line-edit undo would turn into new steps of the model.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isShortcutOf(key, undoAction_) || isShortcutOf(key, redoAction_)) {
            event->ignore();  // not taken by the widget: the window's shortcut runs
            return true;
        }
    }
    if (event->type() == QEvent::Wheel && isValueControl(watched)) {
        auto* control = static_cast<QWidget*>(watched);
        // The usual desktop rule: the wheel changes a value only in the control that has the
        // focus; elsewhere it scrolls the form, and outside the form it does nothing.
        if (!control->hasFocus()) {
            if (formScroll_ != nullptr && formScroll_->isAncestorOf(control)) {
                QCoreApplication::sendEvent(formScroll_->viewport(), event);
            }
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        // A click into a value selects it, so that typing replaces it, as Tab does.
        auto* spin = qobject_cast<QAbstractSpinBox*>(watched);
        if (spin != nullptr && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
            QTimer::singleShot(0, spin, [spin] { spin->selectAll(); });
        }
    }
    if (previewScroll_ != nullptr && watched == previewScroll_->viewport() &&
        event->type() == QEvent::Resize) {
        syncPreviewLayout();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TextureEditorWindow::closeEvent(QCloseEvent* event) {
    const bool closes = editor_.confirmClose();
    afterChange();  // a save on the way names the window anew
    if (closes) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace kvl
