#include "editor/qt/library_dlg.h"

#include <QAbstractItemView>
#include <QColor>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <initializer_list>

#include "editor/qt/control_names.h"
#include "editor/qt/dialog_units.h"
#include "editor/qt/images.h"
#include "editor/qt/library_layout.h"
#include "editor/qt/model_undo_stack.h"
#include "editor/qt/preview_view.h"
#include "editor/qt/qt_editor_host.h"
#include "editor/qt/texture_editor_window.h"

namespace kvl {

namespace {

QString text(const std::string& utf8) { return QString::fromUtf8(utf8); }

// The window's look beyond the style's defaults.
// - Flat buttons keep a thin flat border; Qt's own flat buttons have none and look like labels.
// - A group box's caption sits on its frame, the line passing behind the middle of the text.
// - The set combo's list drops below the box, so that it keeps to the height it is given.
QString windowStyleSheet() {
    return QStringLiteral(
        "QPushButton[flat=\"true\"] { border: 1px solid palette(shadow);"
        " background-color: palette(button); padding: 0px 2px; }"
        "QPushButton[flat=\"true\"]:focus { border: 1px solid palette(highlight); }"
        "QPushButton[flat=\"true\"]:pressed { background-color: palette(mid); }"
        "QGroupBox { border: 1px solid palette(mid); margin-top: 0.5em; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0px 1px; background-color: palette(window); }"
        "QComboBox { combobox-popup: 0; }");
}

// The style greys disabled text nearly into its background. This keeps the disabled look but
// draws the text 40% of the way from the normal text colour to the background, which leaves
// it clearly readable.
QPalette legibleWhenDisabled(QPalette palette) {
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor base = palette.color(QPalette::Disabled, QPalette::Base);
    const auto mix = [](int from, int to) { return from + (to - from) * 2 / 5; };
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     QColor(mix(text.red(), base.red()), mix(text.green(), base.green()),
                            mix(text.blue(), base.blue())));
    return palette;
}

// A drop-down list whose open list keeps to a given height: as many whole rows as fit, and a
// scroll bar for the rest. The style sheet has the list drop below the box, where the combo
// honours its number of visible items; the list window's maximum height bounds it in any case.
class SetCombo : public QComboBox {
  public:
    SetCombo(int listHeight, QWidget* parent) : QComboBox(parent), listHeight_(listHeight) {
        view()->parentWidget()->setMaximumHeight(listHeight);
    }

    void showPopup() override {
        if (count() > 0) {
            const QMargins outer = view()->parentWidget()->contentsMargins();
            const QMargins inner = view()->contentsMargins();
            const int frame = outer.top() + outer.bottom() + inner.top() + inner.bottom();
            const int row = std::max(1, view()->sizeHintForRow(0));
            setMaxVisibleItems(std::max(1, (listHeight_ - frame) / row));
        }
        QComboBox::showPopup();
    }

  private:
    int listHeight_;
};

// A preview pane: its frame, and the picture as the label holds it (the texture's own pixels),
// drawn pixel for pixel and centred at any scale of the screen rather than enlarged smoothly
// from a place the label's own drawing rounds.
class PaneLabel : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawFrame(&painter);
        drawPixelForPixel(painter, contentsRect(), pixmap().toImage());
    }
};

bool samePicture(const PanePicture& a, const PanePicture& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// Local paths of the dropped items, in the order they were dropped.
std::vector<std::string> droppedPaths(const QMimeData* data) {
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return paths;
}

}  // namespace

CLibraryDlg::CLibraryDlg(TextureLibrary& library, EditorHost& host, QWidget* parent)
    : QDialog(parent), editor_(library, host) {
    buildControls();
    connectControls();
    buildKeysAndMenus();

    // Files dropped from the desktop are added as textures.
    setAcceptDrops(true);

    systemMenu_ = new QMenu(this);
    systemMenu_->setFont(font());
    const QString aboutText = QString::fromUtf8(AboutEntryText);
    if (!aboutText.isEmpty()) {
        aboutEntry_ = systemMenu_->addAction(aboutText);
        aboutEntry_->setObjectName(QString::fromLatin1(controls::library::AboutEntry));
        connect(aboutEntry_, &QAction::triggered, this,
                [this] { forward([this] { editor_.systemCommand(AboutCommandId); }); });
    }

    QIcon icon;
    const QImage iconImage = windowIconImage();
    icon.addPixmap(QPixmap::fromImage(iconImage));
    icon.addPixmap(QPixmap::fromImage(
        iconImage.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    setWindowIcon(icon);

    // A command's long work ends outside any event of the window.
    editor_.setStateListener([this] {
        syncFromEditor();
        if (closeAfterWork_ && !editor_.busy()) {
            closeAfterWork_ = false;
            QTimer::singleShot(0, this, [this] { done(closeResult_); });
        }
    });
    // Changes made from a texture editor window show here too.
    subscription_ = editor_.subscribe([this] {
        syncFromEditor();
        undoStack_->follow(editor_);
    });

    editor_.initialize();
    syncFromEditor();
}

CLibraryDlg::~CLibraryDlg() {
    // The texture editors use the editor: they go before it does.
    qDeleteAll(findChildren<TextureEditorWindow*>(QString(), Qt::FindDirectChildrenOnly));
    editor_.unsubscribe(subscription_);
}

void CLibraryDlg::buildControls() {
    namespace names = controls::library;
    // The screen's scale, smaller when the window would not fit the screen's free area (a
    // large scale factor on a small screen); the font shrinks with it.
    scale_ = DialogScale::fitting(this, LibraryWidthUnits, LibraryHeightUnits);
    const DialogScale scale = scale_;
    setFont(dialogFont(scale.shrink));
    setWindowTitle(QStringLiteral("Texture Generator Library (KVL)"));
    setFixedSize(dialogSize(LibraryWidthUnits, LibraryHeightUnits, scale));
    centreOnScreen(this);
    setStyleSheet(windowStyleSheet());

    // Each control's name, rectangle and text come from the layout table.
    const auto rectOf = [scale](const LibraryControl& at) {
        return dialogRect(at.x, at.y, at.width, at.height, scale);
    };
    const auto place = [rectOf](QWidget* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(rectOf(libraryControl(name)));
    };
    const auto label = [](const char* name) {
        return QString::fromLatin1(libraryControl(name).text);
    };
    const auto button = [this, &place, &label](const char* name) {
        auto* pushButton = new QPushButton(label(name), this);
        place(pushButton, name);
        pushButton->setFlat(true);
        return pushButton;
    };
    const auto pane = [this, &place](const char* name) {
        auto* picture = new PaneLabel(this);
        place(picture, name);
        // A static edge; the picture unscaled and centred, cut off where it is larger.
        picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        picture->setLineWidth(1);
        picture->setAlignment(Qt::AlignCenter);
        picture->setScaledContents(false);
        return picture;
    };
    const auto staticText = [this, &place, &label](const char* name) {
        auto* widget = new QLabel(label(name), this);
        place(widget, name);
        widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return widget;
    };
    const auto edit = [this, &place](const char* name) {
        auto* lineEdit = new QLineEdit(this);
        place(lineEdit, name);
        lineEdit->setReadOnly(true);
        lineEdit->setAcceptDrops(false);  // drops belong to the window
        return lineEdit;
    };
    const auto group = [this, &place, &label](const char* name) {
        auto* box = new QGroupBox(label(name), this);
        place(box, name);
        return box;
    };

    // In the keyboard order.
    exit_ = new QPushButton(label(names::ExitButton), this);
    place(exit_, names::ExitButton);
    exit_->setDefault(true);
    for (std::size_t k = 0; k < panes_.size(); ++k) panes_[k] = pane(names::Panes[k]);
    group(names::LibraryStackGroup);
    staticText(names::CountCaption);
    count_ = edit(names::CountBox);

    list_ = new QTreeWidget(this);
    place(list_, names::TextureList);
    list_->setColumnCount(1);
    list_->setHeaderLabels({QStringLiteral("Texture")});
    list_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->header()->setSectionsMovable(false);
    list_->header()->setStretchLastSection(true);
    list_->header()->setFont(font());  // the style sheet would otherwise give it the default
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAllColumnsShowFocus(true);
    list_->setAcceptDrops(false);
    list_->viewport()->installEventFilter(this);

    add_ = button(names::AddButton);
    delete_ = button(names::DeleteButton);
    deleteAll_ = button(names::DeleteAllButton);
    regenerate_ = button(names::RegenerateButton);
    up_ = button(names::UpButton);
    down_ = button(names::DownButton);
    staticText(names::SetsCaption);

    // The rectangle's height is that of the open list; the closed box is as high as its font.
    const QRect setsRect = rectOf(libraryControl(names::SetCombo));
    sets_ = new SetCombo(setsRect.height(), this);
    sets_->setObjectName(QString::fromLatin1(names::SetCombo));
    const int closedHeight = std::min(sets_->sizeHint().height(),
                                      dialogSize(0, SetComboClosedHeightUnits, scale).height());
    sets_->setGeometry(setsRect.x(), setsRect.y(), setsRect.width(), closedHeight);
    sets_->setInsertPolicy(QComboBox::NoInsert);  // items stay in the order they are added

    for (std::size_t k = 0; k < labels_.size(); ++k) labels_[k] = edit(names::PaneLabels[k]);
    // The labels take no input, but what they name must stay readable.
    for (QLineEdit* paneLabel : labels_) {
        paneLabel->setEnabled(false);
        paneLabel->setPalette(legibleWhenDisabled(paneLabel->palette()));
    }

    group(names::LibraryFileGroup);
    open_ = button(names::OpenButton);
    save_ = button(names::SaveButton);
    code_ = button(names::CodeButton);
    about_ = button(names::AboutButton);
}

template <typename Command>
void CLibraryDlg::forward(Command command) {
    command();
    syncFromEditor();
    undoStack_->follow(editor_);
}

void CLibraryDlg::buildKeysAndMenus() {
    namespace names = controls::library;
    undoStack_ = new ModelUndoStack(
        editor_, [this] { syncFromEditor(); }, this);
    // While long work runs the library waits, and so does its history.
    const auto stackKey = [this](const char* name, std::initializer_list<const char*> keys,
                                 bool undo) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        QList<QKeySequence> sequences;
        for (const char* key : keys) sequences.append(QKeySequence(QString::fromLatin1(key)));
        action->setShortcuts(sequences);
        connect(action, &QAction::triggered, this, [this, undo] {
            if (editor_.busy()) return;
            if (undo) {
                undoStack_->undo();
            } else {
                undoStack_->redo();
            }
        });
        addAction(action);
    };
    stackKey(names::UndoAction, {"Ctrl+Z"}, true);
    // Both redo keys, as the texture editor has them.
    stackKey(names::RedoAction, {"Ctrl+Shift+Z", "Ctrl+Y"}, false);

    const auto command = [this](const char* label, const char* name, const QKeySequence& keys,
                                void (LibraryEditor::*run)()) {
        auto* action = new QAction(QString::fromLatin1(label), this);
        action->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) action->setShortcut(keys);
        connect(action, &QAction::triggered, this,
                [this, run] { forward([this, run] { (editor_.*run)(); }); });
        addAction(action);
        return action;
    };
    QAction* newTexture =
        command("New Texture...", names::NewTextureAction, QKeySequence(QStringLiteral("Ctrl+N")),
                &LibraryEditor::newTexture);
    QAction* editTexture =
        command("Edit Texture...", names::EditTextureAction, QKeySequence(QStringLiteral("Ctrl+E")),
                &LibraryEditor::editTexture);
    command("Open Library", names::OpenLibraryAction, QKeySequence(QStringLiteral("Ctrl+O")),
            &LibraryEditor::openLibrary);
    command("Save Library", names::SaveLibraryAction, QKeySequence(QStringLiteral("Ctrl+S")),
            &LibraryEditor::saveLibrary);
    command("Delete Texture", names::DeleteTextureAction, QKeySequence(Qt::Key_Delete),
            &LibraryEditor::deleteTexture);
    QAction* saveKvt = command("Save Texture As KVT...", names::SaveTextureAction, QKeySequence(),
                               &LibraryEditor::saveTextureAsKvt);
    QAction* exportPng = command("Export PNG...", names::ExportPngAction, QKeySequence(),
                                 &LibraryEditor::exportTexturePng);

    listMenu_ = new QMenu(this);
    listMenu_->setFont(font());  // a menu is a window of its own and inherits no font
    listMenu_->setObjectName(QString::fromLatin1(names::TextureListMenu));
    listMenu_->addAction(newTexture);
    listMenu_->addAction(editTexture);
    listMenu_->addSeparator();
    listMenu_->addAction(saveKvt);
    listMenu_->addAction(exportPng);
    // The window has no button for a new texture: the list says where the command is.
    QStringList commands;
    for (QAction* action : {newTexture, editTexture}) {
        commands.append(action->text() + QStringLiteral(" (") +
                        action->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
    }
    list_->setToolTip(tr("Right-click for ") + commands.join(QStringLiteral(", ")));
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right click on an item has selected it, and so set the selection mark.
        listMenu_->popup(list_->viewport()->mapToGlobal(at));
    });
    list_->installEventFilter(this);
}

void CLibraryDlg::openFiles(const std::vector<std::string>& paths) {
    forward([this, &paths] { editor_.openFiles(paths); });
}

std::vector<TextureEditorWindow*> CLibraryDlg::openTextureEditors() const {
    std::vector<TextureEditorWindow*> open;
    for (TextureEditorWindow* window :
         findChildren<TextureEditorWindow*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (window->isVisible()) open.push_back(window);
    }
    return open;
}

bool CLibraryDlg::confirmCloseAll() {
    // A window that waits for a file is in the middle of a command: nothing closes under it.
    if (QtEditorHost::anyWaits()) return false;
    for (TextureEditorWindow* window : openTextureEditors()) {
        const bool closes = window->editor().confirmClose();
        window->afterChange();  // a save on the way names the window anew
        if (!closes) return false;
    }
    const bool closes = editor_.confirmClose();
    syncFromEditor();  // a save on the way may have been cancelled or failed
    undoStack_->follow(editor_);
    return closes;
}

void CLibraryDlg::done(int result) {
    if (editor_.busy()) {
        closeAfterWork_ = true;
        closeResult_ = result;
        editor_.cancelWork();
        return;
    }
    // A texture editor that waits for a file (this window takes input meanwhile) is cancelled
    // first, and the close goes on once its command has ended: its questions come then.
    if (QtEditorHost::anyWaits()) {
        QtEditorHost::cancelWaits();
        QTimer::singleShot(WaitEndLookMs, this, [this, result] { done(result); });
        return;
    }
    if (confirmCloseAll()) closeAnswered(result);
}

void CLibraryDlg::closeAnswered(int result) {
    for (TextureEditorWindow* window : openTextureEditors()) {
        window->hide();
        window->deleteLater();
    }
    QDialog::done(result);
}

void CLibraryDlg::connectControls() {
    // EXIT closes the window as Escape and the close box do (see done()).
    connect(exit_, &QPushButton::clicked, this, &QDialog::accept);

    const auto onClick = [this](QPushButton* button, void (LibraryEditor::*command)()) {
        connect(button, &QPushButton::clicked, this,
                [this, command] { forward([this, command] { (editor_.*command)(); }); });
    };
    onClick(add_, &LibraryEditor::addTexture);
    onClick(delete_, &LibraryEditor::deleteTexture);
    onClick(deleteAll_, &LibraryEditor::deleteAllTextures);
    onClick(up_, &LibraryEditor::moveUp);
    onClick(down_, &LibraryEditor::moveDown);
    onClick(regenerate_, &LibraryEditor::regenerateAllTextures);
    onClick(save_, &LibraryEditor::saveLibrary);
    onClick(open_, &LibraryEditor::openLibrary);
    onClick(code_, &LibraryEditor::viewLibraryCode);
    onClick(about_, &LibraryEditor::about);

    // Only the user's choices: the window's own updates run with signals blocked.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (syncing_) return;
        const QList<QTreeWidgetItem*> selected = list_->selectedItems();
        // The selection mark names the item the user last selected: clearing the selection
        // (a click below the items) leaves it where it was.
        if (selected.size() != 1) return;
        const int row = list_->indexOfTopLevelItem(selected.front());
        forward([this, row] { editor_.listItemSelected(row); });
    });
    connect(sets_, &QComboBox::activated, this, [this](int index) {
        if (syncing_) return;
        forward([this, index] { editor_.setChosen(index); });
    });
}

bool CLibraryDlg::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a list item edits that texture, rather than pressing the default button.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && editor_.selectionMark() >= 0) {
            forward([this] { editor_.editTexture(); });
            return true;
        }
    }
    // A double click anywhere in the list, on an item or below them, shows the marked
    // texture. Its first click has already set the selection mark.
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        forward([this] { editor_.listDoubleClicked(); });
    }
    return QDialog::eventFilter(watched, event);
}

void CLibraryDlg::syncFromEditor() {
    syncing_ = true;
    const QSignalBlocker blockList(list_);
    const QSignalBlocker blockSets(sets_);

    count_->setText(text(editor_.countText()));

    // While a command's long work runs, every control but EXIT waits with it.
    const bool idle = !editor_.busy();
    for (QWidget* control :
         std::initializer_list<QWidget*>{add_, delete_, deleteAll_, regenerate_, up_, down_, open_,
                                         save_, code_, about_, list_, sets_}) {
        control->setEnabled(idle);
    }

    if (shownItems_ != editor_.listItems()) {
        list_->clear();
        QList<QTreeWidgetItem*> items;
        for (const std::string& item : editor_.listItems()) {
            items.append(new QTreeWidgetItem(QStringList{text(item)}));
        }
        list_->addTopLevelItems(items);
        shownItems_ = editor_.listItems();
    }
    const int mark = editor_.selectionMark();
    if (mark >= 0 && mark < list_->topLevelItemCount()) {
        QTreeWidgetItem* item = list_->topLevelItem(mark);
        if (list_->currentItem() != item || !item->isSelected()) list_->setCurrentItem(item);
    } else {
        list_->selectionModel()->clear();
    }

    if (shownSets_ != editor_.setItems()) {
        sets_->clear();
        for (const std::string& item : editor_.setItems()) sets_->addItem(text(item));
        shownSets_ = editor_.setItems();
    }
    sets_->setCurrentIndex(editor_.selectedSet());

    for (std::size_t k = 0; k < labels_.size(); ++k) {
        labels_[k]->setText(text(editor_.labels()[k]));
        const PanePicture& picture = editor_.panes()[k];
        if (samePicture(shownPictures_[k], picture)) continue;
        const QImage image = pictureImage(picture);
        if (image.isNull()) {
            panes_[k]->clear();
        } else {
            panes_[k]->setPixmap(QPixmap::fromImage(image));
        }
        shownPictures_[k] = picture;
    }
    update();
    syncing_ = false;
}

void CLibraryDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (systemMenu_->isEmpty()) {
        QDialog::contextMenuEvent(event);
        return;
    }
    systemMenu_->popup(event->globalPos());
    event->accept();
}

void CLibraryDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (editor_.busy()) return;
    if (!droppedPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void CLibraryDlg::dragMoveEvent(QDragMoveEvent* event) {
    if (editor_.busy()) return;
    if (!droppedPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void CLibraryDlg::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths = droppedPaths(event->mimeData());
    if (paths.empty()) return;
    event->acceptProposedAction();
    forward([this, &paths] { editor_.dropFiles(paths); });
}

}  // namespace kvl
