// Both windows open inside the screen's available area at any scale. The test runs itself
// again, in processes of its own, on a 1600 x 1000 screen at scale factors 1 and 2 (the scale
// is fixed when the application starts); there it opens the windows and checks that every part
// of them is on screen and that no two controls of the main window overlap.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "editor/fake_host.h"
#include "editor/qt/control_names.h"
#include "editor/qt/dialog_units.h"
#include "editor/qt/example_gallery.h"
#include "editor/qt/library_dlg.h"
#include "editor/qt/library_layout.h"
#include "editor/qt/test_widgets.h"
#include "editor/qt/texture_editor_window.h"
#include "engine/layer_fields.h"
#include "testsupport/processes.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

constexpr const char* ChildVariable = "KVL_WINDOWS_FIT_CHILD";
namespace names = controls::texture_editor;

// The window with the frame a window manager adds lies inside the available area.
void expectOnScreen(const QWidget& window) {
    const QRect room = availableArea(&window);
    const QRect outer(window.pos(), window.size() + QSize(FrameAllowanceX, FrameAllowanceY));
    EXPECT_TRUE(room.contains(outer))
        << "window " << outer.x() << "," << outer.y() << " " << outer.width() << "x"
        << outer.height() << " on " << room.width() << "x" << room.height();
}

// The widget lies wholly inside `area`, a rectangle of `within`.
void expectInside(const QWidget& widget, const QWidget& within, const QRect& area) {
    const QRect shown(widget.mapTo(&within, QPoint()), widget.size());
    EXPECT_TRUE(area.contains(shown))
        << widget.objectName().toStdString() << " at " << shown.x() << "," << shown.y() << " "
        << shown.width() << "x" << shown.height() << " outside " << area.width() << "x"
        << area.height();
}

// A texture whose form has linked and unlinked triples and whose stack has a long row.
Texture wideTexture() {
    Texture t;
    Layer& plasma = t.appendLayer() = newLayer(LayerKind::Plasma);
    plasma.blendMode = BlendMode::QuadraticMean;
    Layer& cells = t.appendLayer() = newLayer(LayerKind::CellNoise);
    cells.blendMode = BlendMode::QuadraticMean;
    cells.cellNoise.cellSeedGreen = 7;  // three rows beside a linked one
    return t;
}

// The texture editor's windows and dialogs, each on screen with nothing cut: the form's scroll
// bar beside its Link switches, the layer list without a horizontal scroll bar, the gallery's
// buttons on screen.
void checkTheTextureEditorsWindows(CLibraryDlg& main, FakeHost& host) {
    struct Case {
        const char* name;
        std::function<void(QWidget& parent)> check;
    };
    const Case cases[] = {
        {"texture editor",
         [&](QWidget& parent) {
             auto* editor =
                 new TextureEditorWindow(main.editor(), wideTexture(), 0, &host, &parent);
             editor->show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
             expectOnScreen(*editor);
             for (int layer : {1, 0}) {
                 editor->editor().selectLayer(layer);
                 editor->afterChange();
                 QApplication::processEvents();
                 auto* form = child<QWidget>(*editor, names::Form);
                 ASSERT_NE(form, nullptr);
                 auto* scroll = qobject_cast<QScrollArea*>(form->parentWidget()->parentWidget());
                 ASSERT_NE(scroll, nullptr);
                 QWidget* viewport = scroll->viewport();
                 int links = 0;
                 // The scroll bar lies whole inside the form's column, and every switch to
                 // the left of it (a switch scrolled out of view up or down is not covered).
                 QScrollBar* bar = scroll->verticalScrollBar();
                 QWidget* column = scroll->parentWidget();
                 expectInside(*scroll, *column, column->contentsRect());
                 const int barLeft = bar->isVisible()
                                         ? bar->mapTo(editor, QPoint()).x()
                                         : scroll->mapTo(editor, QPoint()).x() + scroll->width();
                 for (QToolButton* link : form->findChildren<QToolButton*>()) {
                     EXPECT_LE(link->mapTo(editor, QPoint(link->width(), 0)).x(), barLeft)
                         << link->objectName().toStdString();
                     ++links;
                 }
                 EXPECT_GT(links, 0);
                 // The rows of the stack are cut short rather than scrolled sideways.
                 auto* layers = child<QListWidget>(*editor, names::Layers);
                 EXPECT_FALSE(layers->horizontalScrollBar()->isVisible());
                 EXPECT_LE(layers->visualItemRect(layers->item(0)).right(),
                           layers->viewport()->width());
             }
             delete editor;
         }},
        {"new from example",
         [&](QWidget& parent) {
             ExampleGallery gallery(&parent);
             gallery.show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
             expectOnScreen(gallery);
             for (QPushButton* button : gallery.findChildren<QPushButton*>()) {
                 expectInside(*button, gallery, gallery.rect());
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(main);
    }
}

void checkTheWindowsOnThisScreen() {
    TextureLibrary library;
    FakeHost host;
    CLibraryDlg window(library, host);
    // The screen is the one asked for: 1600 x 1000 device pixels at the scale factor.
    const double factor = std::atof(std::getenv("QT_SCALE_FACTOR"));
    ASSERT_GT(factor, 0);
    ASSERT_EQ(availableArea(&window).size(), QSize(int(1600 / factor), int(1000 / factor)));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    expectOnScreen(window);
    std::vector<std::pair<const LibraryControl*, QRect>> controls;
    for (const LibraryControl& control : library_layout::Controls) {
        auto* widget = child<QWidget>(window, control.name);
        ASSERT_NE(widget, nullptr) << control.name;
        EXPECT_TRUE(window.rect().contains(widget->geometry())) << control.name;
        controls.emplace_back(&control, widget->geometry());
    }
    // A control lies inside a group box or apart from it; other controls never overlap.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const auto& [a, ra] = controls[i];
            const auto& [b, rb] = controls[j];
            const bool aGroup = std::string(a->kind) == "QGroupBox";
            const bool bGroup = std::string(b->kind) == "QGroupBox";
            if (aGroup != bGroup) {
                const QRect& group = aGroup ? ra : rb;
                const QRect& inner = aGroup ? rb : ra;
                EXPECT_TRUE(group.contains(inner) || !group.intersects(inner))
                    << a->name << " / " << b->name;
                continue;
            }
            EXPECT_FALSE(ra.intersects(rb)) << a->name << " / " << b->name;
        }
    }

    auto* editor = new TextureEditorWindow(window.editor(), Texture{}, 0, &host, &window);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    expectOnScreen(*editor);
    auto* status = editor->statusBar();
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(editor->rect().contains(QRect(status->mapTo(editor, QPoint()), status->size())));
    delete editor;
    checkTheTextureEditorsWindows(window, host);
}

TEST(WindowsFit, BothWindowsOpenOnA1600By1000ScreenAtScale1And2) {
    if (std::getenv(ChildVariable) != nullptr) {
        checkTheWindowsOnThisScreen();
        return;
    }
    TempFolder folder;
    const std::string config = folder.write("screen.json", [] {
        const std::string text =
            R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1600,)"
            R"( "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }());
    for (const char* factor : {"1", "2"}) {
        SCOPED_TRACE(factor);
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=WindowsFit.*";
        std::vector<char*> argv = {self.data(), filter.data(), nullptr};
        const ChildEnvironment environment({
            "QT_QPA_PLATFORM=offscreen:configfile=" + config,
            std::string("QT_SCALE_FACTOR=") + factor,
            std::string(ChildVariable) + "=1",
        });
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environment.get()),
                  0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the windows do not fit at scale " << factor << " (its output is above)";
    }
}

}  // namespace
}  // namespace kvl
