#include "editor/qt/library_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "editor/fake_host.h"
#include "editor/qt/dialog_units.h"
#include "engine/pipeline.h"
#include "files/texture_file.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

template <typename Widget>
Widget* child(const QWidget& window, const char* name) {
    auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QString comboText(const QComboBox* combo, int i) { return combo->itemText(i); }

void clickListItem(QTreeWidget* list, int row) {
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

struct Control {
    const char* name;
    const char* kind;  // the widget class
    const char* text;  // nullptr: the control shows no text of its own
    int x, y, width, height;
};

// The main window's controls as the dialog's template lays them out.
const Control Controls[] = {
    {"1", "QPushButton", "EXIT", 7, 381, 495, 14},
    {"1000", "QLabel", nullptr, 12, 42, 175, 160},
    {"1001", "QLabel", nullptr, 193, 42, 175, 160},
    {"1002", "QLabel", nullptr, 12, 217, 175, 160},
    {"1003", "QLabel", nullptr, 193, 217, 175, 160},
    {"libraryStackGroup", "QGroupBox", "Library Stack", 374, 30, 128, 226},
    {"countCaption", "QLabel", "Number of textures:", 378, 44, 65, 8},
    {"1004", "QLineEdit", "0", 448, 44, 29, 12},
    {"1005", "QTreeWidget", nullptr, 379, 60, 96, 136},
    {"1006", "QPushButton", "Add Texture", 381, 201, 55, 15},
    {"1013", "QPushButton", "Delete Texture", 438, 201, 55, 15},
    {"1007", "QPushButton", "Delete All Textures", 381, 217, 112, 15},
    {"1018", "QPushButton", "Regenerate All Textures", 381, 233, 112, 15},
    {"1009", "QPushButton", "UP", 476, 61, 18, 67},
    {"1010", "QPushButton", "DW", 476, 129, 18, 67},
    {"setsCaption", "QLabel", "TEXTURE SETS:", 80, 12, 60, 9},
    {"1014", "QLineEdit", "No Texture", 58, 28, 65, 12},
    {"1015", "QLineEdit", "No Texture", 242, 28, 65, 12},
    {"1016", "QLineEdit", "No Texture", 53, 205, 65, 12},
    {"1017", "QLineEdit", "No Texture", 243, 205, 65, 12},
    {"libraryFileGroup", "QGroupBox", ":: KVL == Library File ::", 374, 267, 128, 77},
    {"1011", "QPushButton", "Open Library", 381, 283, 112, 15},
    {"1012", "QPushButton", "Save Library", 381, 299, 112, 15},
    {"1019", "QPushButton", "View Library (CODE)", 381, 315, 112, 15},
    {"1020", "QPushButton", "ABOUT", 382, 354, 112, 15},
};

QString shownText(const QWidget* widget) {
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
    return QString();
}

TEST(LibraryDlg, OpensWithEveryControlInPlaceAndAnEmptyLibrary) {
    TextureLibrary library;
    FakeHost host;
    CLibraryDlg window(library, host);
    const DialogScale scale = DialogScale::forWidget(&window);

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Texture Generator Library (KVL)"));
    EXPECT_EQ(window.size(), dialogSize(509, 403, scale));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    for (const Control& control : Controls) {
        SCOPED_TRACE(control.name);
        auto* widget = child<QWidget>(window, control.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), control.kind);
        EXPECT_EQ(shownText(widget), control.text ? QString::fromLatin1(control.text) : QString());
        EXPECT_EQ(widget->geometry(),
                  dialogRect(control.x, control.y, control.width, control.height, scale));
    }

    // The set combo: a drop-down list whose closed box is as high as its text.
    auto* sets = child<QComboBox>(window, "1008");
    EXPECT_EQ(sets->pos(), dialogRect(142, 10, 128, 118, scale).topLeft());
    EXPECT_FALSE(sets->isEditable());
    EXPECT_EQ(sets->count(), 0);
    EXPECT_EQ(sets->currentIndex(), -1);

    auto* list = child<QTreeWidget>(window, "1005");
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->columnCount(), 1);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Texture"));
    EXPECT_FALSE(list->header()->isHidden());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);

    EXPECT_TRUE(child<QLineEdit>(window, "1004")->isReadOnly());
    for (const char* name : {"1014", "1015", "1016", "1017"}) {
        auto* label = child<QLineEdit>(window, name);
        EXPECT_TRUE(label->isReadOnly()) << name;
        EXPECT_FALSE(label->isEnabled()) << name;
    }
    for (const char* name : {"1000", "1001", "1002", "1003"}) {
        auto* pane = child<QLabel>(window, name);
        EXPECT_TRUE(pane->pixmap().isNull()) << name;
        EXPECT_EQ(pane->frameShadow(), QFrame::Sunken) << name;
    }
    EXPECT_TRUE(child<QPushButton>(window, "1")->isDefault());
    EXPECT_FALSE(child<QPushButton>(window, "1")->isFlat());
    for (const char* name :
         {"1006", "1013", "1007", "1018", "1009", "1010", "1011", "1012", "1019", "1020"}) {
        EXPECT_TRUE(child<QPushButton>(window, name)->isFlat()) << name;
    }
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_TRUE(window.acceptDrops());
}

TEST(LibraryDlg, ButtonsReachTheirCommands) {
    TextureLibrary library;
    FakeHost host;
    CLibraryDlg window(library, host);

    QTest::mouseClick(child<QPushButton>(window, "1013"), Qt::LeftButton);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(QString::fromStdString(host.messages[0].text),
              QString::fromUtf8("Delete\u00bf!? what I have to delete?? first select the texture "
                                "to delete!!! ... lamah!"));
    EXPECT_EQ(host.messages[0].caption, "Delete one texture");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(host.messages[0].ownedByWindow);

    host.scriptYesNo(false);
    QTest::mouseClick(child<QPushButton>(window, "1007"), Qt::LeftButton);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].caption, "Delete Textures");

    host.scriptOpen(std::nullopt);
    QTest::mouseClick(child<QPushButton>(window, "1006"), Qt::LeftButton);
    host.scriptOpen(std::nullopt);
    QTest::mouseClick(child<QPushButton>(window, "1011"), Qt::LeftButton);
    ASSERT_EQ(host.openDialogs.size(), 2u);
    EXPECT_EQ(host.openDialogs[0].title, "Texture Generator: Load KVT (KestravaTexture)");
    EXPECT_TRUE(host.openDialogs[0].allowMultiple);
    EXPECT_EQ(host.openDialogs[1].title,
              "Texture Generator Library: Load KVL (KestravaTextureLibrary)");

    host.scriptSave(std::nullopt);
    QTest::mouseClick(child<QPushButton>(window, "1012"), Qt::LeftButton);
    ASSERT_EQ(host.saveDialogs.size(), 1u);
    EXPECT_EQ(host.saveDialogs[0].title,
              "Texture Generator Library: Save KVL (KestravaTextureLibrary)");

    QTest::mouseClick(child<QPushButton>(window, "1019"), Qt::LeftButton);
    EXPECT_EQ(host.codeViews, 1);
    QTest::mouseClick(child<QPushButton>(window, "1020"), Qt::LeftButton);
    EXPECT_EQ(host.abouts, 1);

    // The window's own menu, opened by a right click, carries the About entry of the system
    // menu.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(&window, &menuEvent);
    EXPECT_TRUE(window.systemMenu()->isVisible());
    window.systemMenu()->hide();
    ASSERT_EQ(window.systemMenu()->actions().size(), 1);
    QAction* entry = window.systemMenu()->actions().front();
    EXPECT_EQ(entry->text(), QStringLiteral("&Acerca de orvalin..."));
    entry->trigger();
    EXPECT_EQ(host.abouts, 2);

    // Regenerate All rebuilds the list from the library, which has grown behind its back.
    library.append();
    library.append();
    QTest::mouseClick(child<QPushButton>(window, "1018"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(window, "1004")->text(), QStringLiteral("2"));
    EXPECT_EQ(child<QTreeWidget>(window, "1005")->topLevelItemCount(), 2);
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST(LibraryDlg, UpAndDownMoveTheSelectedTextureAndClearTheSelection) {
    TextureLibrary library;
    library.append().setSize(64, 32);
    library.append().setSize(32, 128);
    library.publishCount();
    library.regenerateAll();  // as every command that adds textures does
    FakeHost host;
    CLibraryDlg window(library, host);
    auto* list = child<QTreeWidget>(window, "1005");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("Texture 1"));

    clickListItem(list, 1);
    EXPECT_EQ(window.editor().selectionMark(), 1);
    QTest::mouseClick(child<QPushButton>(window, "1009"), Qt::LeftButton);
    EXPECT_EQ(library.at(0).image.width, 32);
    EXPECT_EQ(library.at(1).image.width, 64);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    // Pane 0 shows the texture now at position 0.
    EXPECT_EQ(child<QLabel>(window, "1000")->pixmap().size(), QSize(32, 128));

    clickListItem(list, 0);
    QTest::mouseClick(child<QPushButton>(window, "1010"), Qt::LeftButton);
    EXPECT_EQ(library.at(0).image.width, 64);
    EXPECT_EQ(library.at(1).image.width, 32);
}

TEST(LibraryDlg, DoubleClickShowsTheSelectedTextureInTheFirstPaneOnly) {
    TextureLibrary library;
    library.append().setSize(64, 64);
    library.append().setSize(32, 32);
    library.publishCount();
    library.regenerateAll();  // as every command that adds textures does
    FakeHost host;
    CLibraryDlg window(library, host);
    auto* list = child<QTreeWidget>(window, "1005");

    const QRect rect = list->visualItemRect(list->topLevelItem(1));
    // A double click is a press and release followed by a second press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(child<QLabel>(window, "1000")->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(child<QLineEdit>(window, "1014")->text(), QStringLiteral("Texture: 0"));
}

TEST(LibraryDlg, ChoosingASetShowsItsTextures) {
    TextureLibrary library;
    for (int i = 0; i < 5; ++i) library.append();
    library.publishCount();
    library.regenerateAll();  // as every command that adds textures does
    FakeHost host;
    CLibraryDlg window(library, host);
    auto* sets = child<QComboBox>(window, "1008");
    ASSERT_EQ(sets->count(), 2);
    EXPECT_EQ(comboText(sets, 0), QStringLiteral("Texture Set 0 [0 - 3]"));
    EXPECT_EQ(comboText(sets, 1), QStringLiteral("Texture Set 1 [4 - 7]"));
    EXPECT_EQ(sets->currentIndex(), 1);
    EXPECT_EQ(child<QLineEdit>(window, "1014")->text(), QStringLiteral("Texture: 4"));
    EXPECT_EQ(child<QLineEdit>(window, "1015")->text(), QStringLiteral("No Texture"));
    EXPECT_TRUE(child<QLabel>(window, "1001")->pixmap().isNull());

    QTest::keyClick(sets, Qt::Key_Up);  // the user's choice of the first set
    EXPECT_EQ(window.editor().selectedSet(), 0);
    const char* labels[] = {"1014", "1015", "1016", "1017"};
    const char* panes[] = {"1000", "1001", "1002", "1003"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(child<QLineEdit>(window, labels[k])->text(),
                  QStringLiteral("Texture: %1").arg(k));
        EXPECT_FALSE(child<QLabel>(window, panes[k])->pixmap().isNull()) << panes[k];
    }
}

TEST(LibraryDlg, PanePictureKeepsColoursAndPutsTheFirstStoredRowAtTheBottom) {
    TextureLibrary library;
    Texture& texture = library.append();
    texture.setSize(32, 64);                                         // 32 wide, 64 high
    generate(texture);                                               // black
    for (int x = 0; x < 32; ++x) texture.image.pixels[3 * x] = 255;  // first stored row red
    texture.image.pixels[3 * (32 * 63 + 5) + 2] = 255;               // one blue pixel, last row
    FakeHost host;
    CLibraryDlg window(library, host);

    const QImage shown = child<QLabel>(window, "1000")->pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(32, 64));
    EXPECT_EQ(shown.pixel(0, 63), 0xffff0000u);
    EXPECT_EQ(shown.pixel(31, 63), 0xffff0000u);
    EXPECT_EQ(shown.pixel(0, 0), 0xff000000u);
    EXPECT_EQ(shown.pixel(5, 0), 0xff0000ffu);
    EXPECT_EQ(shown.pixel(5, 62), 0xff000000u);
}

TEST(LibraryDlg, DroppedFilesAreAddedInOrder) {
    TempFolder folder;
    const auto writeKvt = [&folder](const std::string& name, std::uint16_t width,
                                    std::uint16_t height) {
        Texture texture;
        texture.setSize(width, height);
        TextureFile file(folder.file(name), texture);
        file.encode();
        writeBytes(folder.file(name), file.buffer());
        return folder.file(name);
    };
    const std::string wide = writeKvt("wide.kvt", 128, 32);
    const std::string tall = writeKvt("tall.KVT", 32, 64);

    TextureLibrary library;
    FakeHost host;
    CLibraryDlg window(library, host);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(wide)),
                  QUrl::fromLocalFile(QString::fromStdString(folder.file("missing.kvt"))),
                  QUrl::fromLocalFile(QString::fromStdString(tall))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &drop);

    ASSERT_EQ(library.size(), 2);
    EXPECT_EQ(library.at(0).image.width, 128);
    EXPECT_EQ(library.at(1).image.width, 32);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Err: Load KVT");
    EXPECT_EQ(child<QLineEdit>(window, "1004")->text(), QStringLiteral("2"));
    EXPECT_EQ(child<QLabel>(window, "1001")->pixmap().size(), QSize(32, 64));
}

TEST(LibraryDlg, ExitEscapeAndEnterCloseTheWindowAtOnce) {
    enum class Way { ExitButton, Escape, EnterOnList };
    for (Way way : {Way::ExitButton, Way::Escape, Way::EnterOnList}) {
        SCOPED_TRACE(static_cast<int>(way));
        TextureLibrary library;
        library.append();  // unsaved work asks nothing
        FakeHost host;
        CLibraryDlg window(library, host);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        switch (way) {
            case Way::ExitButton:
                QTest::mouseClick(child<QPushButton>(window, "1"), Qt::LeftButton);
                break;
            case Way::Escape:
                QTest::keyClick(&window, Qt::Key_Escape);
                break;
            case Way::EnterOnList: {
                auto* list = child<QTreeWidget>(window, "1005");
                list->setFocus();
                QTest::keyClick(list, Qt::Key_Return);
                break;
            }
        }
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(host.messages.empty());
        EXPECT_TRUE(host.questions.empty());
    }
}

TEST(LibraryDlg, EnterPressesTheFocusedButtonRatherThanExit) {
    TextureLibrary library;
    FakeHost host;
    CLibraryDlg window(library, host);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* about = child<QPushButton>(window, "1020");
    about->setFocus();
    QTest::keyClick(about, Qt::Key_Return);
    EXPECT_EQ(host.abouts, 1);
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace kvl
