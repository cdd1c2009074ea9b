#include "editor/qt/library_dlg.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <initializer_list>

#include "editor/qt/dialog_units.h"
#include "editor/qt/images.h"

namespace kvl {

namespace {

QString text(const std::string& utf8) { return QString::fromUtf8(utf8); }

// The pane's picture. The editor gives 0x00RRGGBB words; QImage's RGB32 wants 0xffRRGGBB.
QPixmap toPixmap(const PanePicture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint32_t* source = picture.pixels.data() + std::size_t(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) line[x] = 0xff000000u | (source[x] & 0xffffffu);
    }
    return QPixmap::fromImage(image);
}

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

    // Files dropped from the desktop are added as textures.
    setAcceptDrops(true);

    systemMenu_ = new QMenu(this);
    const QString aboutText = QString::fromUtf8(AboutEntryText);
    if (!aboutText.isEmpty()) {
        aboutEntry_ = systemMenu_->addAction(aboutText);
        aboutEntry_->setObjectName(QStringLiteral("aboutEntry"));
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
    editor_.setStateListener([this] { syncFromEditor(); });
    editor_.initialize();
    syncFromEditor();
}

CLibraryDlg::~CLibraryDlg() = default;

void CLibraryDlg::buildControls() {
    const DialogScale scale = DialogScale::forWidget(this);
    setFont(dialogFont());
    setWindowTitle(QStringLiteral("Texture Generator Library (KVL)"));
    setFixedSize(dialogSize(509, 403, scale));
    // A flat button keeps a thin flat border, as on the system the layout was made for;
    // Qt's own flat buttons have none and look like labels.
    setStyleSheet(
        QStringLiteral("QPushButton[flat=\"true\"] { border: 1px solid palette(shadow);"
                       " background-color: palette(button); padding: 0px 2px; }"
                       "QPushButton[flat=\"true\"]:focus { border: 1px solid palette(highlight); }"
                       "QPushButton[flat=\"true\"]:pressed { background-color: palette(mid); }"));

    const auto place = [this, scale](QWidget* widget, const char* name, int x, int y, int width,
                                     int height) {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(dialogRect(x, y, width, height, scale));
    };
    const auto button = [this, &place](const char* label, const char* name, int x, int y, int width,
                                       int height) {
        auto* pushButton = new QPushButton(QString::fromLatin1(label), this);
        place(pushButton, name, x, y, width, height);
        pushButton->setFlat(true);
        return pushButton;
    };
    const auto pane = [this, &place](const char* name, int x, int y) {
        auto* label = new QLabel(this);
        place(label, name, x, y, 175, 160);
        // A static edge; the picture unscaled and centred, cut off where it is larger.
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
        label->setAlignment(Qt::AlignCenter);
        label->setScaledContents(false);
        return label;
    };
    const auto staticText = [this, &place](const char* label, const char* name, int x, int y,
                                           int width, int height) {
        auto* widget = new QLabel(QString::fromLatin1(label), this);
        place(widget, name, x, y, width, height);
        widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return widget;
    };
    const auto edit = [this, &place](const char* name, int x, int y, int width, int height) {
        auto* lineEdit = new QLineEdit(this);
        place(lineEdit, name, x, y, width, height);
        lineEdit->setReadOnly(true);
        lineEdit->setAcceptDrops(false);  // drops belong to the window
        return lineEdit;
    };
    const auto group = [this, &place](const char* title, const char* name, int x, int y, int width,
                                      int height) {
        auto* box = new QGroupBox(QString::fromLatin1(title), this);
        place(box, name, x, y, width, height);
        return box;
    };

    // In the order of the dialog's controls, which is also the keyboard order.
    exit_ = new QPushButton(QStringLiteral("EXIT"), this);
    place(exit_, "1", 7, 381, 495, 14);
    exit_->setDefault(true);
    panes_[0] = pane("1000", 12, 42);
    panes_[1] = pane("1001", 193, 42);
    panes_[2] = pane("1002", 12, 217);
    panes_[3] = pane("1003", 193, 217);
    group("Library Stack", "libraryStackGroup", 374, 30, 128, 226);
    staticText("Number of textures:", "countCaption", 378, 44, 65, 8);
    count_ = edit("1004", 448, 44, 29, 12);

    list_ = new QTreeWidget(this);
    place(list_, "1005", 379, 60, 96, 136);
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

    add_ = button("Add Texture", "1006", 381, 201, 55, 15);
    delete_ = button("Delete Texture", "1013", 438, 201, 55, 15);
    deleteAll_ = button("Delete All Textures", "1007", 381, 217, 112, 15);
    regenerate_ = button("Regenerate All Textures", "1018", 381, 233, 112, 15);
    up_ = button("UP", "1009", 476, 61, 18, 67);
    down_ = button("DW", "1010", 476, 129, 18, 67);
    staticText("TEXTURE SETS:", "setsCaption", 80, 12, 60, 9);

    sets_ = new QComboBox(this);
    sets_->setObjectName(QStringLiteral("1008"));
    // The rectangle's height is that of the open list; the closed box is as high as its font.
    const QRect setsRect = dialogRect(142, 10, 128, 118, scale);
    const int closedHeight = sets_->sizeHint().height();
    sets_->setGeometry(setsRect.x(), setsRect.y(), setsRect.width(), closedHeight);
    const int rowHeight = QFontMetrics(font()).height() + 2;
    sets_->setMaxVisibleItems(std::max(1, (setsRect.height() - closedHeight) / rowHeight));
    sets_->setInsertPolicy(QComboBox::NoInsert);  // items stay in the order they are added

    labels_[0] = edit("1014", 58, 28, 65, 12);
    labels_[1] = edit("1015", 242, 28, 65, 12);
    labels_[2] = edit("1016", 53, 205, 65, 12);
    labels_[3] = edit("1017", 243, 205, 65, 12);
    for (QLineEdit* label : labels_) label->setEnabled(false);

    group(":: KVL == Library File ::", "libraryFileGroup", 374, 267, 128, 77);
    open_ = button("Open Library", "1011", 381, 283, 112, 15);
    save_ = button("Save Library", "1012", 381, 299, 112, 15);
    code_ = button("View Library (CODE)", "1019", 381, 315, 112, 15);
    about_ = button("ABOUT", "1020", 382, 354, 112, 15);
}

template <typename Command>
void CLibraryDlg::forward(Command command) {
    command();
    syncFromEditor();
}

void CLibraryDlg::connectControls() {
    // EXIT closes the window at once, as Escape and the close box do.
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
        if (selected.size() != 1) return;  // deselecting keeps the mark, as the list control did
        const int row = list_->indexOfTopLevelItem(selected.front());
        forward([this, row] { editor_.listItemSelected(row); });
    });
    connect(sets_, &QComboBox::activated, this, [this](int index) {
        if (syncing_) return;
        forward([this, index] { editor_.setChosen(index); });
    });
}

bool CLibraryDlg::eventFilter(QObject* watched, QEvent* event) {
    // A double click anywhere in the list, as the list control reports it. Its first click
    // has already set the selection mark.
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
        const std::size_t needed =
            std::size_t(std::max(picture.width, 0)) * std::size_t(std::max(picture.height, 0));
        if (picture.empty() || needed == 0 || picture.pixels.size() < needed) {
            panes_[k]->clear();
        } else {
            panes_[k]->setPixmap(toPixmap(picture));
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
