#include "editor/qt/texture_editor_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "editor/qt/control_names.h"
#include "editor/qt/dialog_units.h"
#include "editor/qt/model_undo_stack.h"
#include "editor/qt/preview_view.h"
#include "editor/qt/qt_editor_host.h"

namespace kvl {

namespace {

namespace names = controls::texture_editor;

QString text(const std::string& utf8) { return QString::fromUtf8(utf8); }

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

}  // namespace

// The layer stack. A drag moves a layer through the model; the list itself never reorders
// its items, it shows what the model holds.
class TextureEditorWindow::LayerList : public QListWidget {
  public:
    explicit LayerList(TextureEditorWindow& window) : window_(window) {
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

  protected:
    void dropEvent(QDropEvent* event) override {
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
    if (ownHost_) ownHost_->setWindow(this, [this] { syncFromEditor(); });
    undoStack_ = new ModelUndoStack(
        editor_,
        [this] {
            syncFromEditor();
            requestPreview();
        },
        this);
    buildMenus();
    buildWidgets();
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
    command(file, tr("&Open KVT..."), QKeySequence::Open, [this] { editor_.openKvt(); });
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

    QMenu* toLibrary = menuBar()->addMenu(tr("&Library"));
    addAction_ = command(toLibrary, tr("&Add to Library"), QKeySequence(),
                         [this] { editor_.addToLibrary(); });
    applyAction_ = command(toLibrary, tr("A&pply to Library"), QKeySequence(),
                           [this] { editor_.applyToLibrary(); });
}

void TextureEditorWindow::buildWidgets() {
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    setCentralWidget(splitter);

    // The stack: size, layers, their commands.
    auto* stackBox = new QGroupBox(tr("Layers"), splitter);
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
    connect(layers_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (syncing_ || row < 0) return;
        forward([this, row] { editor_.selectLayer(editor_.layerOfRow(row)); });
    });

    auto* buttons = new QGridLayout;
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
            connect(action, &QAction::triggered, this,
                    [this, kind] { forward([this, kind] { editor_.addLayer(kind); }); });
        }
    }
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
    buttons->addWidget(add_, 0, 0);
    buttons->addWidget(remove_, 0, 1);
    buttons->addWidget(duplicate_, 0, 2);
    buttons->addWidget(up_, 1, 0);
    buttons->addWidget(down_, 1, 1);
    stackLayout->addLayout(buttons);

    // The parameters of the selected layer.
    auto* formBox = new QGroupBox(tr("Parameters"), splitter);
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
    formLayout->addWidget(formScroll_, 1);

    // The preview.
    auto* previewBox = new QGroupBox(tr("Preview"), splitter);
    auto* previewLayout = new QVBoxLayout(previewBox);
    auto* viewRow = new QHBoxLayout;
    zoom_ = new QComboBox(previewBox);
    zoom_->setObjectName(QString::fromLatin1(names::Zoom));
    zoom_->addItem(tr("Fit"), ZoomFit);
    for (int factor : ZoomFactors) {
        zoom_->addItem(QString::number(factor) + QStringLiteral("\u00d7"), factor);
    }
    tile_ = new QCheckBox(tr("Tile 3 \u00d7 3"), previewBox);
    tile_->setObjectName(QString::fromLatin1(names::Tile));
    upTo_ = new QCheckBox(tr("Up to this layer"), previewBox);
    upTo_->setObjectName(QString::fromLatin1(names::UpToThisLayer));
    viewRow->addWidget(new QLabel(tr("Zoom"), previewBox));
    viewRow->addWidget(zoom_);
    viewRow->addWidget(tile_);
    viewRow->addWidget(upTo_);
    viewRow->addStretch();
    previewLayout->addLayout(viewRow);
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

    previewScroll_ = new QScrollArea(previewBox);
    previewScroll_->setObjectName(QString::fromLatin1(names::PreviewScroll));
    previewScroll_->setAlignment(Qt::AlignCenter);
    previewScroll_->setWidgetResizable(false);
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
    connect(preview_, &PreviewView::zoomSteps, this, [this](int steps) {
        const double fit = fitScale();
        forward([this, steps, fit] { editor_.wheelZoom(steps, fit); });
    });

    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 0);
    splitter->setStretchFactor(2, 1);
    splitter->setSizes({230, 380, 490});

    status_ = new QLabel(this);
    status_->setObjectName(QString::fromLatin1(names::Status));
    statusBar()->addWidget(status_, 1);
}

template <typename Command>
void TextureEditorWindow::forward(Command command) {
    command();
    afterChange();
}

void TextureEditorWindow::afterChange() {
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

void TextureEditorWindow::syncFromEditor() {
    syncing_ = true;
    setWindowTitle(text(editor_.title()));

    const QSignalBlocker blockWidth(width_);
    const QSignalBlocker blockHeight(height_);
    width_->setCurrentIndex(width_->findData(editor_.texture().image.width));
    height_->setCurrentIndex(height_->findData(editor_.texture().image.height));

    const QSignalBlocker blockLayers(layers_);
    const std::vector<std::string> rows = editor_.layerRows();
    bool same = layers_->count() == static_cast<int>(rows.size());
    for (int r = 0; same && r < layers_->count(); ++r) {
        same = layers_->item(r)->text() == text(rows[std::size_t(r)]);
    }
    if (!same) {
        layers_->clear();
        for (const std::string& row : rows) layers_->addItem(text(row));
    }
    const int row = editor_.rowOfLayer(editor_.selectedLayer());
    if (layers_->currentRow() != row) layers_->setCurrentRow(row);

    const bool selected = editor_.selectedLayer() >= 0;
    add_->setEnabled(editor_.canAddLayer());
    remove_->setEnabled(selected);
    duplicate_->setEnabled(selected && editor_.canAddLayer());
    up_->setEnabled(selected && editor_.selectedLayer() + 1 < editor_.texture().layerCount);
    down_->setEnabled(selected && editor_.selectedLayer() > 0);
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
    status_->setText(text(editor_.statusText()));
    syncing_ = false;
}

// The form's widgets are made anew only when the layer, its kind or its fields' ranges change;
// otherwise syncForm copies the values in.
void TextureEditorWindow::rebuildForm(const LayerForm& form) {
    std::string shape = std::to_string(form.layer) + ':' + std::to_string(kindCode(form.kind));
    for (const FormField& f : form.fields) {
        shape += ' ' + f.name + '/' + std::to_string(f.minimum) + '/' + std::to_string(f.maximum) +
                 '/' + std::to_string(f.choices.size());
    }
    if (formBody_ != nullptr && shape == formShape_) return;
    formShape_ = shape;

    // The old widgets may be the ones whose signal is being handled: they go later.
    if (formBody_ != nullptr) formScroll_->takeWidget()->deleteLater();
    fieldWidgets_.clear();
    colourButtons_.clear();
    text_ = nullptr;
    textMessage_ = nullptr;
    formBody_ = new QWidget;
    formBody_->setObjectName(QString::fromLatin1(names::Form));
    auto* grid = new QGridLayout(formBody_);
    grid->setColumnStretch(2, 1);
    formTitle_->setText(form.layer < 0 ? tr("No layer") : text(form.title));

    int gridRow = 0;
    const auto label = [&](const std::string& name) {
        grid->addWidget(new QLabel(text(name), formBody_), gridRow, 0);
    };
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        const FormField& f = form.fields[i];
        for (std::size_t c = 0; c < form.colours.size(); ++c) {
            if (form.colours[c].red != i) continue;
            label(form.colours[c].label);
            auto* button = new QPushButton(tr("Choose..."), formBody_);
            button->setObjectName(text(f.name + "Colour"));
            grid->addWidget(button, gridRow++, 1, 1, 2, Qt::AlignLeft);
            colourButtons_.push_back(button);
            const std::string colourLabel = form.colours[c].label;
            const std::size_t red = i;
            connect(button, &QPushButton::clicked, this, [this, red, colourLabel] {
                const LayerForm now = editor_.form();
                if (red + 2 >= now.fields.size()) return;
                const QColor chosen =
                    QColorDialog::getColor(QColor(now.fields[red].value, now.fields[red + 1].value,
                                                  now.fields[red + 2].value),
                                           this, text("Choose the " + colourLabel));
                if (!chosen.isValid()) return;
                forward([&] {
                    editor_.setFields({{now.fields[red].name, chosen.red()},
                                       {now.fields[red + 1].name, chosen.green()},
                                       {now.fields[red + 2].name, chosen.blue()}},
                                      "Change " + colourLabel);
                });
            });
        }
        FieldWidgets widgets;
        widgets.name = f.name;
        if (f.control == FormControl::Weight) {
            if (f.name.back() != ']' || f.name[f.name.size() - 2] != '0') continue;
            // The first weight: the whole 3 x 3 grid, row by row.
            label(f.name.substr(0, f.name.find('[')));
            auto* kernel = new QWidget(formBody_);
            auto* cells = new QGridLayout(kernel);
            cells->setContentsMargins(0, 0, 0, 0);
            for (std::size_t k = 0; k < 9 && i + k < form.fields.size(); ++k) {
                const FormField& w = form.fields[i + k];
                auto* spin = new QSpinBox(kernel);
                spin->setObjectName(text(w.name));
                spin->setRange(w.minimum, w.maximum);
                spin->installEventFilter(this);
                cells->addWidget(spin, int(k / 3), int(k % 3));
                const std::string name = w.name;
                connect(spin, &QSpinBox::valueChanged, this, [this, name](int v) {
                    if (!syncing_) forward([&] { editor_.setField(name, v); });
                });
                connect(spin, &QSpinBox::editingFinished, this, [this] { editor_.endMerge(); });
                fieldWidgets_.push_back({name, spin, nullptr, nullptr});
            }
            grid->addWidget(kernel, gridRow++, 1, 1, 2, Qt::AlignLeft);
            continue;
        }
        label(f.name);
        const std::string name = f.name;
        if (f.control == FormControl::Choice) {
            auto* combo = new QComboBox(formBody_);
            combo->setObjectName(text(name));
            for (const auto& [value, choice] : f.choices) combo->addItem(text(choice), value);
            grid->addWidget(combo, gridRow++, 1, 1, 2, Qt::AlignLeft);
            connect(combo, &QComboBox::activated, this, [this, name, combo](int index) {
                const int v = combo->itemData(index).toInt();
                forward([&] {
                    editor_.setField(name, v);
                    editor_.endMerge();
                });
            });
            widgets.choice = combo;
        } else {
            auto* spin = new QSpinBox(formBody_);
            spin->setObjectName(text(name));
            spin->setRange(f.minimum, f.maximum);
            spin->installEventFilter(this);
            auto* slider = new QSlider(Qt::Horizontal, formBody_);
            slider->setObjectName(text(name + "Slider"));
            slider->setRange(f.minimum, f.maximum);
            slider->setPageStep(std::max(1, (f.maximum - f.minimum) / 16));
            grid->addWidget(spin, gridRow, 1);
            grid->addWidget(slider, gridRow++, 2);
            const auto set = [this, name](int v) {
                if (!syncing_) forward([&] { editor_.setField(name, v); });
            };
            connect(spin, &QSpinBox::valueChanged, this, set);
            connect(slider, &QSlider::valueChanged, this, set);
            connect(spin, &QSpinBox::editingFinished, this, [this] { editor_.endMerge(); });
            connect(slider, &QSlider::sliderReleased, this, [this] { editor_.endMerge(); });
            widgets.spin = spin;
            widgets.slider = slider;
        }
        fieldWidgets_.push_back(std::move(widgets));
    }
    if (form.hasText) {
        label("textString");
        text_ = new QLineEdit(formBody_);
        text_->setObjectName(QString::fromLatin1(names::Text));
        text_->installEventFilter(this);
        grid->addWidget(text_, gridRow++, 1, 1, 2);
        textMessage_ = new QLabel(formBody_);
        textMessage_->setObjectName(QString::fromLatin1(names::TextMessage));
        textMessage_->setWordWrap(true);
        QPalette warning = textMessage_->palette();
        warning.setColor(QPalette::WindowText, QColor(0xB0, 0x10, 0x10));
        textMessage_->setPalette(warning);
        grid->addWidget(textMessage_, gridRow++, 1, 1, 2);
        connect(text_, &QLineEdit::textEdited, this, [this](const QString& typed) {
            forward([&] { editor_.setText(typed.toStdString()); });
        });
        connect(text_, &QLineEdit::editingFinished, this, [this] { editor_.endMerge(); });
    }
    if (form.layer >= 0 && form.fields.empty() && !form.hasText) {
        auto* none = new QLabel(tr("This layer has no parameters."), formBody_);
        none->setEnabled(false);
        grid->addWidget(none, gridRow++, 0, 1, 3);
    }
    grid->setRowStretch(gridRow, 1);
    formScroll_->setWidget(formBody_);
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
        if (widgets.slider != nullptr) {
            const QSignalBlocker block(widgets.slider);
            widgets.slider->setValue(found->value);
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
    status_->setText(text(editor_.statusText()));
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
