#include "editor/qt/library_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "editor/fake_host.h"
#include "editor/qt/control_names.h"
#include "editor/qt/dialog_units.h"
#include "editor/qt/library_layout.h"
#include "editor/qt/model_undo_stack.h"
#include "editor/qt/qt_editor_host.h"
#include "editor/qt/test_widgets.h"
#include "editor/qt/texture_editor_window.h"
#include "editor/recovery_file.h"
#include "editor/texture_editor.h"
#include "engine/pipeline.h"
#include "files/library_file.h"
#include "files/texture_file.h"
#include "testsupport/fixtures.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

namespace names = controls::library;

QString comboText(const QComboBox* combo, int i) { return combo->itemText(i); }

void clickListItem(QTreeWidget* list, int row) {
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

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
    const DialogScale scale = window.layoutScale();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Texture Generator Library (KVL)"));
    EXPECT_EQ(window.size(), dialogSize(LibraryWidthUnits, LibraryHeightUnits, scale));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    for (const LibraryControl& control : library_layout::Controls) {
        SCOPED_TRACE(control.name);
        auto* widget = child<QWidget>(window, control.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), control.kind);
        if (widget->objectName() == QLatin1String(names::SetCombo)) continue;  // below
        EXPECT_EQ(shownText(widget), control.text ? QString::fromLatin1(control.text) : QString());
        EXPECT_EQ(widget->geometry(),
                  dialogRect(control.x, control.y, control.width, control.height, scale));
    }

    // The set combo: a drop-down list whose closed box is as high as its text.
    auto* sets = child<QComboBox>(window, names::SetCombo);
    EXPECT_EQ(sets->pos(), dialogRect(142, 10, 128, 118, scale).topLeft());
    EXPECT_FALSE(sets->isEditable());
    EXPECT_EQ(sets->count(), 0);
    EXPECT_EQ(sets->currentIndex(), -1);

    auto* list = child<QTreeWidget>(window, names::TextureList);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->columnCount(), 1);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Texture"));
    EXPECT_FALSE(list->header()->isHidden());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);

    EXPECT_TRUE(child<QLineEdit>(window, names::CountBox)->isReadOnly());
    for (const char* name : names::PaneLabels) {
        auto* label = child<QLineEdit>(window, name);
        EXPECT_TRUE(label->isReadOnly()) << name;
        EXPECT_FALSE(label->isEnabled()) << name;
    }
    for (const char* name : names::Panes) {
        auto* pane = child<QLabel>(window, name);
        EXPECT_TRUE(pane->pixmap().isNull()) << name;
        EXPECT_EQ(pane->frameShadow(), QFrame::Sunken) << name;
    }
    EXPECT_TRUE(child<QPushButton>(window, names::ExitButton)->isDefault());
    EXPECT_FALSE(child<QPushButton>(window, names::ExitButton)->isFlat());
    for (const char* name :
         {names::AddButton, names::DeleteButton, names::DeleteAllButton, names::RegenerateButton,
          names::UpButton, names::DownButton, names::OpenButton, names::SaveButton,
          names::CodeButton, names::AboutButton}) {
        EXPECT_TRUE(child<QPushButton>(window, name)->isFlat()) << name;
    }
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_TRUE(window.acceptDrops());
}

TEST(LibraryDlg, ButtonsReachTheirCommands) {
    TextureLibrary library;
    FakeHost host;
    CLibraryDlg window(library, host);

    QTest::mouseClick(child<QPushButton>(window, names::DeleteButton), Qt::LeftButton);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(QString::fromStdString(host.messages[0].text),
              QString::fromUtf8("Delete\u00bf!? what I have to delete?? first select the texture "
                                "to delete!!! ... lamah!"));
    EXPECT_EQ(host.messages[0].caption, "Delete one texture");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(host.messages[0].ownedByWindow);

    host.scriptYesNo(false);
    QTest::mouseClick(child<QPushButton>(window, names::DeleteAllButton), Qt::LeftButton);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].caption, "Delete Textures");

    host.scriptOpen(std::nullopt);
    QTest::mouseClick(child<QPushButton>(window, names::AddButton), Qt::LeftButton);
    host.scriptOpen(std::nullopt);
    QTest::mouseClick(child<QPushButton>(window, names::OpenButton), Qt::LeftButton);
    ASSERT_EQ(host.openDialogs.size(), 2u);
    EXPECT_EQ(host.openDialogs[0].title, "Texture Generator: Load KVT (KestravaTexture)");
    EXPECT_TRUE(host.openDialogs[0].allowMultiple);
    EXPECT_EQ(host.openDialogs[1].title,
              "Texture Generator Library: Load KVL (KestravaTextureLibrary)");

    host.scriptSave(std::nullopt);
    QTest::mouseClick(child<QPushButton>(window, names::SaveButton), Qt::LeftButton);
    ASSERT_EQ(host.saveDialogs.size(), 1u);
    EXPECT_EQ(host.saveDialogs[0].title,
              "Texture Generator Library: Save KVL (KestravaTextureLibrary)");

    QTest::mouseClick(child<QPushButton>(window, names::CodeButton), Qt::LeftButton);
    EXPECT_EQ(host.codeViews, 1);
    QTest::mouseClick(child<QPushButton>(window, names::AboutButton), Qt::LeftButton);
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
    QTest::mouseClick(child<QPushButton>(window, names::RegenerateButton), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(window, names::CountBox)->text(), QStringLiteral("2"));
    EXPECT_EQ(child<QTreeWidget>(window, names::TextureList)->topLevelItemCount(), 2);
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST(LibraryDlg, UpAndDownMoveTheSelectedTextureAndClearTheSelection) {
    TextureLibrary library;
    library.append().setSize(64, 32);
    library.append().setSize(32, 128);
    library.regenerateAll();  // as every command that adds textures does
    FakeHost host;
    CLibraryDlg window(library, host);
    auto* list = child<QTreeWidget>(window, names::TextureList);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("Texture 1"));

    clickListItem(list, 1);
    EXPECT_EQ(window.editor().selectionMark(), 1);
    QTest::mouseClick(child<QPushButton>(window, names::UpButton), Qt::LeftButton);
    EXPECT_EQ(library.at(0).image.width, 32);
    EXPECT_EQ(library.at(1).image.width, 64);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    // Pane 0 shows the texture now at position 0.
    EXPECT_EQ(child<QLabel>(window, names::Panes[0])->pixmap().size(), QSize(32, 128));

    clickListItem(list, 0);
    QTest::mouseClick(child<QPushButton>(window, names::DownButton), Qt::LeftButton);
    EXPECT_EQ(library.at(0).image.width, 64);
    EXPECT_EQ(library.at(1).image.width, 32);
}

TEST(LibraryDlg, DoubleClickShowsTheSelectedTextureInTheFirstPaneOnly) {
    TextureLibrary library;
    library.append().setSize(64, 64);
    library.append().setSize(32, 32);
    library.regenerateAll();  // as every command that adds textures does
    FakeHost host;
    CLibraryDlg window(library, host);
    auto* list = child<QTreeWidget>(window, names::TextureList);

    const QRect rect = list->visualItemRect(list->topLevelItem(1));
    // A double click is a press and release followed by a second press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(child<QLabel>(window, names::Panes[0])->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(child<QLineEdit>(window, names::PaneLabels[0])->text(), QStringLiteral("Texture: 0"));
}

TEST(LibraryDlg, ChoosingASetShowsItsTextures) {
    TextureLibrary library;
    for (int i = 0; i < 5; ++i) library.append();
    library.regenerateAll();  // as every command that adds textures does
    FakeHost host;
    CLibraryDlg window(library, host);
    auto* sets = child<QComboBox>(window, names::SetCombo);
    ASSERT_EQ(sets->count(), 2);
    EXPECT_EQ(comboText(sets, 0), QStringLiteral("Texture Set 0 [0 - 3]"));
    EXPECT_EQ(comboText(sets, 1), QStringLiteral("Texture Set 1 [4 - 7]"));
    EXPECT_EQ(sets->currentIndex(), 1);
    EXPECT_EQ(child<QLineEdit>(window, names::PaneLabels[0])->text(), QStringLiteral("Texture: 4"));
    EXPECT_EQ(child<QLineEdit>(window, names::PaneLabels[1])->text(), QStringLiteral("No Texture"));
    EXPECT_TRUE(child<QLabel>(window, names::Panes[1])->pixmap().isNull());

    QTest::keyClick(sets, Qt::Key_Up);  // the user's choice of the first set
    EXPECT_EQ(window.editor().selectedSet(), 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(child<QLineEdit>(window, names::PaneLabels[k])->text(),
                  QStringLiteral("Texture: %1").arg(k));
        EXPECT_FALSE(child<QLabel>(window, names::Panes[k])->pixmap().isNull()) << k;
    }
}

TEST(LibraryDlg, OpenSetListKeepsToItsRectangleAndScrollsTheRest) {
    struct Case {
        int textures;
        bool scrolls;
    };
    for (const Case& c : {Case{10, false}, Case{128, true}, Case{255, true}}) {
        SCOPED_TRACE(c.textures);
        TextureLibrary library;
        for (int i = 0; i < c.textures; ++i) library.append().setSize(32, 32);
        FakeHost host;
        CLibraryDlg window(library, host);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* sets = child<QComboBox>(window, names::SetCombo);
        ASSERT_EQ(sets->count(), (c.textures + 3) / 4);
        const int limit = dialogRect(142, 10, 128, 118, window.layoutScale()).height();

        sets->showPopup();
        QAbstractItemView* view = sets->view();
        QWidget* list = view->window();
        ASSERT_TRUE(list->isVisible());
        const int row = view->sizeHintForRow(0);
        EXPECT_LE(list->height(), limit);
        // It drops from the closed box's lower edge, rather than opening over the box.
        EXPECT_GE(list->mapToGlobal(QPoint(0, 0)).y(),
                  sets->mapToGlobal(sets->rect().bottomLeft()).y());
        if (c.scrolls) {
            // As many whole rows as fit; a scroll bar for the rest.
            EXPECT_GT(list->height() + row, limit);
            EXPECT_TRUE(view->verticalScrollBar()->isVisible());
            EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
        } else {
            EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
        }
        // The selected set, the last, is in view and not cut.
        const QRect current = view->visualRect(view->currentIndex());
        EXPECT_EQ(view->currentIndex().row(), sets->count() - 1);
        EXPECT_TRUE(view->viewport()->rect().contains(current));
        sets->hidePopup();
    }
}

// The contrast of two colours as the accessibility guidelines measure it, from 1 to 21.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](int value) {
            const double v = value / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
               0.0722 * linear(colour.blue());
    };
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

TEST(LibraryDlg, PaneLabelsStayDisabledWithReadableText) {
    TextureLibrary library;
    library.append().setSize(32, 32);
    FakeHost host;
    CLibraryDlg window(library, host);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const char* name : names::PaneLabels) {
        SCOPED_TRACE(name);
        auto* label = child<QLineEdit>(window, name);
        ASSERT_FALSE(label->isEnabled());
        ASSERT_FALSE(label->text().isEmpty());
        // Inside the frame, the right end is background and the darkest pixel is the text's.
        const QImage picture = label->grab().toImage();
        const QRect inside = picture.rect().adjusted(3, 3, -3, -3);
        const QColor background = picture.pixelColor(inside.right(), inside.center().y());
        QColor darkest = background;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor colour = picture.pixelColor(x, y);
                if (colour.lightness() < darkest.lightness()) darkest = colour;
            }
        }
        EXPECT_GE(contrast(darkest, background), 4.5)
            << darkest.name().toStdString() << " on " << background.name().toStdString();
    }
}

TEST(LibraryDlg, GroupCaptionsSitOnTheirFrames) {
    TextureLibrary library;
    FakeHost host;
    CLibraryDlg window(library, host);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const char* name : {names::LibraryStackGroup, names::LibraryFileGroup}) {
        SCOPED_TRACE(name);
        auto* group = child<QGroupBox>(window, name);
        const QImage picture = group->grab().toImage();
        // The frame's top line: going down from the top edge near the right, where no caption
        // reaches, the first pixel that is not the window's background.
        const int lineX = picture.width() - 12;
        const QColor background = picture.pixelColor(lineX, 0);
        int line = -1;
        for (int y = 1; y < picture.height() && line < 0; ++y) {
            if (picture.pixelColor(lineX, y) != background) line = y;
        }
        // The caption's dark pixels, at the left of the top edge.
        const int captionWidth = QFontMetrics(group->font()).horizontalAdvance(group->title());
        int top = picture.height();
        int bottom = -1;
        for (int y = 0; y < picture.height() / 2; ++y) {
            for (int x = 0; x < std::min(captionWidth + 12, lineX - 4); ++x) {
                if (picture.pixelColor(x, y).lightness() < 100) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GE(line, 0);
        ASSERT_GE(bottom, 0);
        EXPECT_GT(line, top) << "caption " << top << " to " << bottom;
        EXPECT_LT(line, bottom) << "caption " << top << " to " << bottom;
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

    const QImage shown = child<QLabel>(window, names::Panes[0])->pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(32, 64));
    EXPECT_EQ(shown.pixel(0, 63), 0xffff0000u);
    EXPECT_EQ(shown.pixel(31, 63), 0xffff0000u);
    EXPECT_EQ(shown.pixel(0, 0), 0xff000000u);
    EXPECT_EQ(shown.pixel(5, 0), 0xff0000ffu);
    EXPECT_EQ(shown.pixel(5, 62), 0xff000000u);
}

// Every device pixel inside the pane's frame, rendered at `scale`, is the texture pixel it
// covers when the texture is drawn centred, each of its pixels a square of `scale` device
// pixels; outside the texture, the pane's own background (nothing smoothed spills over). False
// with the first difference.
::testing::AssertionResult showsPixelForPixel(QLabel& pane, const QImage& texture, int scale) {
    QImage rendered(pane.size() * scale, QImage::Format_RGB32);
    rendered.setDevicePixelRatio(scale);
    rendered.fill(Qt::magenta);
    pane.render(&rendered);
    const QRect inside(pane.contentsRect().topLeft() * scale, pane.contentsRect().size() * scale);
    const QSize drawn = texture.size() * scale;
    const QRgb background = pane.palette().color(pane.backgroundRole()).rgb();
    const QRect clear = inside.adjusted(scale, scale, -scale, -scale);
    // Centred: the space left over is split evenly, to the device pixel.
    const int leftoverX = inside.width() - drawn.width();
    const int leftoverY = inside.height() - drawn.height();
    for (const int left : {leftoverX / 2, (leftoverX + 1) / 2}) {
        for (const int top : {leftoverY / 2, (leftoverY + 1) / 2}) {
            const QPoint at = inside.topLeft() + QPoint(left, top);
            bool same = true;
            for (int y = inside.top(); same && y <= inside.bottom(); ++y) {
                for (int x = inside.left(); same && x <= inside.right(); ++x) {
                    const QPoint source((x - at.x()) / scale, (y - at.y()) / scale);
                    const bool onTexture =
                        x >= at.x() && y >= at.y() && texture.rect().contains(source);
                    // The frame's lines may reach a device pixel into the contents at a scale.
                    if (!onTexture && !clear.contains(x, y)) continue;
                    const QRgb wanted = onTexture ? texture.pixel(source) : background;
                    same = (rendered.pixel(x, y) | 0xff000000u) == (wanted | 0xff000000u);
                }
            }
            if (same) return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure()
           << texture.width() << "x" << texture.height() << " at scale " << scale
           << " differs from the texture drawn centred pixel for pixel";
}

TEST(LibraryDlg, PreviewsShowTheTexturesOwnPixelsCentredAtScaleOneAndTwo) {
    struct Case {
        int width;
        int height;
    };
    // Smaller than the pane, and larger than it (cut off on every side).
    const Case cases[] = {{32, 64}, {128, 32}, {256, 256}};
    TextureLibrary library;
    for (const Case& c : cases) {
        Texture& texture = library.append();
        texture.setSize(c.width, c.height);
        generate(texture);
        // Every pixel differs from its neighbours: any shift or smoothing shows.
        for (std::size_t k = 0; k < texture.image.pixels.size(); ++k) {
            texture.image.pixels[k] = static_cast<std::uint8_t>((k * 37) ^ (k / 3 * 11));
        }
    }
    FakeHost host;
    CLibraryDlg window(library, host);
    window.show();
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        auto* pane = child<QLabel>(window, names::Panes[k]);
        const QImage texture = pane->pixmap().toImage();
        ASSERT_EQ(texture.size(), QSize(cases[k].width, cases[k].height));
        for (int scale : {1, 2}) EXPECT_TRUE(showsPixelForPixel(*pane, texture, scale));
    }
}

// What Qt logs while it lives.
struct LoggedWarnings {
    static inline std::vector<std::string>* seen = nullptr;
    std::vector<std::string> messages;
    QtMessageHandler previous;
    LoggedWarnings() {
        seen = &messages;
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type != QtDebugMsg && seen != nullptr) seen->push_back(text.toStdString());
            });
    }
    ~LoggedWarnings() {
        qInstallMessageHandler(previous);
        seen = nullptr;
    }
};

// The form of every kind of layer, a colour's among them, orders its tabs without a word from
// Qt: no widget of another window (a list's open popup) joins the chain.
TEST(LibraryDlg, EveryLayersFormShowsWithoutWarnings) {
    TextureLibrary library;
    QtEditorHost host(library);
    CLibraryDlg window(library, host);
    Texture texture;
    texture.setSize(32, 32);
    auto* editor = new TextureEditorWindow(window.editor(), texture, 0, nullptr, &window);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    const LoggedWarnings logged;
    for (const LayerKindEntry& entry : LayerKinds) {
        SCOPED_TRACE(entry.name);
        editor->editor().addLayer(entry.kind);
        editor->afterChange();
        QApplication::processEvents();
    }
    EXPECT_EQ(logged.messages, std::vector<std::string>{});
    delete editor;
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
    EXPECT_EQ(child<QLineEdit>(window, names::CountBox)->text(), QStringLiteral("2"));
    EXPECT_EQ(child<QLabel>(window, names::Panes[1])->pixmap().size(), QSize(32, 64));
}

// A 32 x 32 texture without layers as one.kvt in the folder; its full name.
std::string writeSmallKvt(const TempFolder& folder) {
    Texture texture;
    texture.setSize(32, 32);
    TextureFile file(folder.file("one.kvt"), texture);
    file.encode();
    writeBytes(folder.file("one.kvt"), file.buffer());
    return folder.file("one.kvt");
}

// The window with the texture added (a change in no file), shown; false when it never showed.
bool showWithTextureAdded(CLibraryDlg& window, const std::string& kvt) {
    window.editor().dropFiles({kvt});
    window.syncFromEditor();
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

enum class Way { ExitButton, Escape, EnterOnList, CloseBox };

void closeBy(CLibraryDlg& window, Way way) {
    switch (way) {
        case Way::ExitButton:
            QTest::mouseClick(child<QPushButton>(window, names::ExitButton), Qt::LeftButton);
            break;
        case Way::Escape:
            QTest::keyClick(&window, Qt::Key_Escape);
            break;
        case Way::EnterOnList: {  // with no item selected
            auto* list = child<QTreeWidget>(window, names::TextureList);
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
            break;
        }
        case Way::CloseBox:
            window.close();
            break;
    }
}

TEST(LibraryDlg, ExitEscapeAndEnterCloseAnUnchangedLibraryAtOnce) {
    for (Way way : {Way::ExitButton, Way::Escape, Way::EnterOnList, Way::CloseBox}) {
        SCOPED_TRACE(static_cast<int>(way));
        TextureLibrary library;
        library.append();  // not changed by a command since the start
        FakeHost host;
        CLibraryDlg window(library, host);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        closeBy(window, way);
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(host.messages.empty());
        EXPECT_TRUE(host.questions.empty());
        EXPECT_TRUE(host.saveQuestions.empty());
    }
}

// Closing over changes that are in no file asks first; Cancel keeps the window and the work.
TEST(LibraryDlg, EveryWayOutAsksAboutUnsavedChanges) {
    TempFolder folder;
    const std::string kvt = writeSmallKvt(folder);
    for (Way way : {Way::ExitButton, Way::Escape, Way::EnterOnList, Way::CloseBox}) {
        SCOPED_TRACE(static_cast<int>(way));
        TextureLibrary library;
        FakeHost host;
        CLibraryDlg window(library, host);
        ASSERT_TRUE(showWithTextureAdded(window, kvt));
        host.scriptSaveChoice(SaveChoice::Cancel);
        closeBy(window, way);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(library.size(), 1);
        host.scriptSaveChoice(SaveChoice::Discard);
        closeBy(window, way);
        EXPECT_FALSE(window.isVisible());
        ASSERT_EQ(host.saveQuestions.size(), 2u);
        EXPECT_EQ(host.saveQuestions[0].text,
                  "The library has changes that are not saved. Save them?");
    }
}

// Closing asks every open texture editor and then the library, and nothing closes until every
// answer is Save or Discard: a Cancel at any question keeps every window and every history.
TEST(LibraryDlg, ACancelAtAnyQuestionKeepsEveryWindowAndItsHistory) {
    TempFolder folder;
    const std::string kvt = writeSmallKvt(folder);
    TextureLibrary library;
    FakeHost host;
    CLibraryDlg window(library, host);
    ASSERT_TRUE(showWithTextureAdded(window, kvt));
    std::vector<TextureEditorWindow*> editors;
    for (int i = 0; i < 2; ++i) {
        auto* editor = new TextureEditorWindow(window.editor(), Texture{}, 0, &host, &window);
        editor->editor().addLayer(LayerKind::SolidColor);
        editor->afterChange();
        editor->show();
        editors.push_back(editor);
    }
    const auto everyWindowStays = [&] {
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(library.size(), 1);
        EXPECT_TRUE(window.editor().canUndo());
        for (TextureEditorWindow* editor : editors) {
            EXPECT_TRUE(editor->isVisible());
            EXPECT_TRUE(editor->editor().canUndo());
        }
    };
    const struct {
        std::vector<SaveChoice> answers;
        bool closes;
    } rounds[] = {
        {{SaveChoice::Cancel}, false},
        {{SaveChoice::Discard, SaveChoice::Cancel}, false},
        {{SaveChoice::Discard, SaveChoice::Discard, SaveChoice::Cancel}, false},
        {{SaveChoice::Discard, SaveChoice::Discard, SaveChoice::Discard}, true},
    };
    for (const auto& round : rounds) {
        host.saveQuestions.clear();
        for (SaveChoice answer : round.answers) host.scriptSaveChoice(answer);
        closeBy(window, Way::ExitButton);
        EXPECT_EQ(host.saveQuestions.size(), round.answers.size());
        if (!round.closes) {
            everyWindowStays();
            continue;
        }
        EXPECT_FALSE(window.isVisible());
        for (TextureEditorWindow* editor : editors) EXPECT_FALSE(editor->isVisible());
    }
    ASSERT_EQ(host.saveQuestions.size(), 3u);
    EXPECT_NE(host.saveQuestions[0].text.find("The texture"), std::string::npos);
    EXPECT_EQ(host.saveQuestions[2].text, "The library has changes that are not saved. Save them?");
}

TEST(LibraryDlg, EnterPressesTheFocusedButtonRatherThanExit) {
    TextureLibrary library;
    FakeHost host;
    CLibraryDlg window(library, host);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* about = child<QPushButton>(window, names::AboutButton);
    about->setFocus();
    QTest::keyClick(about, Qt::Key_Return);
    EXPECT_EQ(host.abouts, 1);
    EXPECT_TRUE(window.isVisible());
}

// ---- the texture editor's entry points, undo and the keys

// A library of `count` 32 x 32 textures, each of one solid colour, added through the editor.
void addSolidTextures(CLibraryDlg& window, const TempFolder& folder, int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        Texture texture;
        texture.setSize(32, 32);
        texture.appendLayer().solidColor = {static_cast<std::uint8_t>(40 * i + 10), 0, 0};
        TextureFile file(folder.file(std::to_string(i) + ".kvt"), texture);
        file.encode();
        writeBytes(folder.file(std::to_string(i) + ".kvt"), file.buffer());
        paths.push_back(folder.file(std::to_string(i) + ".kvt"));
    }
    window.editor().dropFiles(paths);
    // A host of the program's own reads and generates them on a thread of its own.
    for (int i = 0; i < 1000 && window.editor().busy(); ++i) QTest::qWait(10);
    ASSERT_FALSE(window.editor().busy());
    window.syncFromEditor();
}

std::vector<TextureEditorWindow*> editorWindows(const CLibraryDlg& window) {
    const QList<TextureEditorWindow*> found =
        window.findChildren<TextureEditorWindow*>(QString(), Qt::FindDirectChildrenOnly);
    return {found.begin(), found.end()};
}

void activate(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST(LibraryDlg, CtrlNCtrlEAndEnterOpenTextureEditorsEachOnItsOwnCopy) {
    TempFolder folder;
    TextureLibrary library;
    QtEditorHost host(library);
    CLibraryDlg window(library, host);
    host.setWindow(&window, [&window] { window.syncFromEditor(); });
    addSolidTextures(window, folder, 2);
    activate(window);

    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    std::vector<TextureEditorWindow*> opened = editorWindows(window);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0]->windowTitle(), QStringLiteral("Texture Editor - untitled"));
    EXPECT_TRUE(opened[0]->isVisible());
    opened[0]->editor().addLayer(LayerKind::Plasma);
    EXPECT_EQ(opened[0]->editor().texture().layerCount(), 1);
    EXPECT_EQ(opened[1]->editor().texture().layerCount(), 0);

    activate(window);
    auto* list = child<QTreeWidget>(window, names::TextureList);
    clickListItem(list, 1);
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
    opened = editorWindows(window);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2]->windowTitle(), QStringLiteral("Texture Editor - Texture 1"));
    expectSameDescription(opened[2]->editor().texture(), library.at(1));
    EXPECT_TRUE(opened[2]->editor().canApply());

    activate(window);
    clickListItem(list, 0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    opened = editorWindows(window);
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[3]->windowTitle(), QStringLiteral("Texture Editor - Texture 0"));
    EXPECT_TRUE(window.isVisible());  // Enter on an item edits, it does not press EXIT

    QStringList entries;
    for (QAction* action : window.listMenu()->actions()) {
        if (!action->isSeparator()) entries.append(action->text());
    }
    // Menus are windows of their own: they take the window's font explicitly.
    EXPECT_EQ(window.listMenu()->font(), window.font());
    EXPECT_EQ(window.systemMenu()->font(), window.font());
    EXPECT_EQ(
        entries,
        (QStringList{QStringLiteral("New Texture..."), QStringLiteral("Edit Texture..."),
                     QStringLiteral("Save Texture As KVT..."), QStringLiteral("Export PNG...")}));
    // Nothing on the window shows how to make a texture: the list's tooltip names the commands
    // with their keys.
    EXPECT_EQ(list->toolTip(),
              QStringLiteral("Right-click for New Texture... (Ctrl+N), Edit Texture... (Ctrl+E)"));
    for (TextureEditorWindow* editor : editorWindows(window)) {
        editor->editor().endMerge();
    }
    // The plasma window has unsaved work: the main window's destructor takes them all down
    // without asking, as the program's end would after the windows were closed.
}

TEST(LibraryDlg, KeysDeleteUndoAndRedoTheLibraryCommands) {
    TempFolder folder;
    TextureLibrary library;
    FakeHost host;
    CLibraryDlg window(library, host);
    addSolidTextures(window, folder, 3);
    activate(window);
    clickListItem(child<QTreeWidget>(window, names::TextureList), 1);
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(library.size(), 2);
    EXPECT_EQ(child<QLineEdit>(window, names::CountBox)->text(), QStringLiteral("2"));
    EXPECT_EQ(window.undoStack()->count(), 2);  // the files added, the delete

    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(library.size(), 3);
    EXPECT_EQ(library.at(1).layer(0).solidColor.solidRed, 50);
    EXPECT_EQ(child<QLineEdit>(window, names::CountBox)->text(), QStringLiteral("3"));
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(library.size(), 2);
    // Ctrl+Y redoes as well, as in the texture editor.
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(library.size(), 3);
    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(library.size(), 2);
    EXPECT_EQ(child<QLineEdit>(window, names::CountBox)->text(), QStringLiteral("2"));
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(library.size(), 0);
    EXPECT_TRUE(host.messages.empty());
}

// While long work runs the library's history waits with it: the keys change neither the
// library nor the window's undo stack, which stays in step with the editor for later.
TEST(LibraryDlg, UndoAndRedoKeysWaitForLongWork) {
    TempFolder folder;
    TextureLibrary library;
    FakeHost host;
    CLibraryDlg window(library, host);
    addSolidTextures(window, folder, 2);
    activate(window);
    clickListItem(child<QTreeWidget>(window, names::TextureList), 1);
    QTest::keyClick(&window, Qt::Key_Delete);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(library.size(), 2);
    ASSERT_EQ(window.undoStack()->index(), 1);

    host.scriptWork(WorkAnswer::Hold);
    QTest::mouseClick(child<QPushButton>(window, names::RegenerateButton), Qt::LeftButton);
    ASSERT_TRUE(host.holdsWork());
    for (const Qt::KeyboardModifiers keys :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        QTest::keyClick(&window, Qt::Key_Z, keys);
        EXPECT_EQ(library.size(), 2);
        EXPECT_EQ(window.editor().undoIndex(), 1u);
        EXPECT_EQ(window.undoStack()->index(), 1);
    }
    host.finishHeldWork(WorkAnswer::Complete);
    ASSERT_FALSE(window.editor().busy());

    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(library.size(), 1);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(library.size(), 0);
    EXPECT_EQ(window.editor().undoIndex(), 0u);
    EXPECT_EQ(window.undoStack()->index(), 0);
}

TEST(LibraryDlg, CtrlOAndCtrlSReachOpenAndSaveLibrary) {
    TextureLibrary library;
    FakeHost host;
    CLibraryDlg window(library, host);
    activate(window);
    host.scriptOpen(std::nullopt);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    host.scriptSave(std::nullopt);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(host.openDialogs.size(), 1u);
    EXPECT_EQ(host.openDialogs[0].title,
              "Texture Generator Library: Load KVL (KestravaTextureLibrary)");
    ASSERT_EQ(host.saveDialogs.size(), 1u);
    EXPECT_EQ(host.saveDialogs[0].title,
              "Texture Generator Library: Save KVL (KestravaTextureLibrary)");
}

TEST(LibraryDlg, ApplyFromATextureEditorShowsAtOnceAndUndoesHere) {
    TempFolder folder;
    TextureLibrary library;
    FakeHost host;
    CLibraryDlg window(library, host);
    addSolidTextures(window, folder, 1);
    const QImage before = child<QLabel>(window, names::Panes[0])->pixmap().toImage();
    auto* editor = new TextureEditorWindow(window.editor(), library.at(0), window.editor().keyAt(0),
                                           &host, &window);
    editor->editor().addLayer(LayerKind::XorPattern);
    editor->editor().applyToLibrary();
    EXPECT_EQ(library.at(0).layerCount(), 2);
    const QImage applied = child<QLabel>(window, names::Panes[0])->pixmap().toImage();
    EXPECT_NE(applied, before);
    EXPECT_EQ(window.undoStack()->count(), 2);
    EXPECT_EQ(window.undoStack()->undoText(), QStringLiteral("Apply to Library"));

    window.undoStack()->undo();
    EXPECT_EQ(library.at(0).layerCount(), 1);
    EXPECT_EQ(child<QLabel>(window, names::Panes[0])->pixmap().toImage(), before);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Texture Editor - Texture 0*"));
}

TEST(LibraryDlg, ClosingAsksTheTextureEditorsFirst) {
    TextureLibrary library;
    library.append();
    FakeHost host;
    CLibraryDlg window(library, host);
    activate(window);
    auto* editor = new TextureEditorWindow(window.editor(), library.at(0), window.editor().keyAt(0),
                                           &host, &window);
    editor->show();
    editor->editor().addLayer(LayerKind::Blur);
    editor->afterChange();

    host.scriptSaveChoice(SaveChoice::Cancel);  // the texture editor's question
    closeBy(window, Way::ExitButton);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(editor->isVisible());
    ASSERT_EQ(host.saveQuestions.size(), 1u);
    EXPECT_EQ(host.saveQuestions[0].caption, "Texture Editor");

    host.scriptSaveChoice(SaveChoice::Discard);
    closeBy(window, Way::ExitButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(host.saveQuestions.size(), 2u);  // the library itself had no changes
}

// A recovered copy comes back through the program's own host: the library, generated, and a
// texture editor window for each description, naming its file and unsaved.
TEST(LibraryDlg, ARestoredCopyOpensItsTextureEditorsUnsaved) {
    TextureLibrary library;
    QtEditorHost host(library);
    CLibraryDlg window(library, host);
    host.setWindow(&window, [&window] { window.syncFromEditor(); });
    RecoveryCopy copy;
    {
        TextureLibrary held;
        held.append().setSize(32, 32);
        std::vector<const Texture*> textures = {&held.at(0)};
        ASSERT_EQ(encodeLibraryBytes(textures, copy.library), EncodeStatus::Ok);
    }
    copy.libraryChanged = true;
    Texture described;
    described.setSize(64, 64);
    described.appendLayer().kind = LayerKind::CellNoise;
    TextureFile file("", described);
    file.encode();
    copy.editors.push_back({"/somewhere/cells.kvt", 0, file.buffer()});

    window.editor().restoreRecovered(copy);
    for (int i = 0; i < 1000 && window.editor().busy(); ++i) QTest::qWait(10);
    ASSERT_FALSE(window.editor().busy());
    EXPECT_EQ(library.size(), 1);
    EXPECT_TRUE(window.editor().changedSinceSaved());
    const std::vector<TextureEditorWindow*> opened = editorWindows(window);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0]->isVisible());
    EXPECT_TRUE(opened[0]->editor().modified());
    EXPECT_EQ(opened[0]->editor().fileName(), "/somewhere/cells.kvt");
    EXPECT_TRUE(opened[0]->editor().canApply());
    EXPECT_EQ(opened[0]->editor().texture().layers, described.layers);
    for (TextureEditorWindow* editor : opened) editor->hide();
    host.setWindow(nullptr, nullptr);
}

}  // namespace
}  // namespace kvl
