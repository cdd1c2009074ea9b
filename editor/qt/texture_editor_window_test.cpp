/*
 * These tests drive a real TextureEditorWindow through Qt key, mouse, wheel and drop events, or
 * through its widgets' own signals, and check what arrives in the model, in the widgets and in the
 * preview picture. Widgets are found by object name; in the form that is the name of the layer
 * field they edit. The fixture puts a scripted FakeHost in place of the message boxes and file
 * dialogs, so a test must queue an answer before the action that asks for one. Previews arrive
 * from another thread, so a test waits for the current one before it compares pictures. Tests that
 * depend on focus or window shortcuts first wait until the window is active.
 */
#include "editor/qt/texture_editor_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>
#include <QWheelEvent>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "editor/fake_host.h"
#include "editor/qt/control_names.h"
#include "editor/qt/example_gallery.h"
#include "editor/qt/model_undo_stack.h"
#include "editor/qt/preview_view.h"
#include "editor/qt/test_widgets.h"
#include "editor/test_textures.h"
#include "editor/texture_files.h"
#include "engine/layer_fields.h"
#include "engine/pipeline.h"
#include "files/texture_file.h"
#include "testsupport/fixtures.h"
#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

namespace names = controls::texture_editor;

// The picture the preview must show for a description: the engine's image, first stored row
// at the bottom.
QImage expectedPicture(const Texture& description) {
    // Works on a generated copy, since the description is const, and goes through panePicture, so
    // the rows already come in display order and need no flip here.
    const PanePicture picture = panePicture(generatedCopy(description).image);
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // The pixels lie row after row, so (x, y) is at y * width + x, and the cast makes that
            // product a size_t. Format_RGB32 wants its top byte to be 0xff, which the OR supplies.
            image.setPixel(x, y, 0xff000000u | picture.pixels[std::size_t(y) * picture.width + x]);
        }
    }
    // The result has the size of the description itself, without zoom or tiling, so it can be
    // compared with what PreviewView::picture() returns at any zoom.
    return image;
}

// Types the characters as key presses that carry them as text, whatever the keyboard.
void typeText(QWidget* widget, const QString& typed) {
    // sendEvent delivers each press before it returns, so the caller can check the widget at once.
    // A QChar is one UTF-16 unit: a character beyond U+FFFF would arrive as two separate halves.
    for (const QChar c : typed) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// Holds one library and its editor, on which each test opens one or more windows.
class TextureEditorWindowTest : public ::testing::Test {
  protected:
    // Opens a window and makes it the one that waitForCurrentPreview and shownPicture look at. A
    // second call in the same test deletes the window before it, so references and widget pointers
    // taken from that one must not be used afterwards.
    TextureEditorWindow& open(const Texture& texture, TextureKey origin = 0) {
        window = new TextureEditorWindow(libraryEditor, texture, origin, &host);
        // The unique_ptr owns the window. Were it also deleted on close, a test that closes it
        // would leave `owned` with a dangling pointer and delete it twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        owned.reset(window);
        return *window;
    }
    // Waits until the preview shows the window's description as it stands.
    bool waitForCurrentPreview() {
        // The spy exists before the first check, so a signal sent during a wait is not lost. The
        // loop is needed because the picture that arrives may belong to an earlier state of the
        // description. It gives up after 100 waits of 100 ms, about ten seconds, and then returns
        // false.
        QSignalSpy shown(window, &TextureEditorWindow::previewShown);
        for (int i = 0; i < 100 && !window->editor().previewCurrent(); ++i) shown.wait(100);
        return window->editor().previewCurrent();
    }
    // The picture as the view holds it: one tile at its own size, whatever the zoom and the Tile
    // box say.
    QImage shownPicture() { return child<PreviewView>(*window, names::Preview)->picture(); }

    // The order of the members matters. They are destroyed from the last to the first, so the
    // window goes before the library editor, the library and the host that it was given references
    // to.
    FakeHost host;
    TextureLibrary library;
    LibraryEditor libraryEditor{library, host};
    TextureEditorWindow* window = nullptr;
    std::unique_ptr<TextureEditorWindow> owned;
};

// The list runs against the layer order: row 0 is the topmost layer, so in this stack of three,
// row r shows layer 2 - r. Row 2 is therefore layer 0, the value noise at the bottom.
TEST_F(TextureEditorWindowTest, ShowsTheStackTopFirstAndTheFormOfTheSelectedLayer) {
    TextureEditorWindow& w = open(stoneTexture());
    // The window has origin 0 and no file yet, so the title says untitled.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Texture Editor - untitled"));
    auto* layers = child<QListWidget>(w, names::Layers);
    ASSERT_EQ(layers->count(), 3);
    EXPECT_EQ(layers->item(0)->text(), QStringLiteral("Emboss"));
    EXPECT_EQ(layers->item(2)->text(), QStringLiteral("Value noise, Add, 255"));
    EXPECT_EQ(layers->currentRow(), 0);
    EXPECT_EQ(child<QLabel>(w, names::FormTitle)->text(), QStringLiteral("Emboss"));
    EXPECT_EQ(child<QComboBox>(w, names::Width)->currentText(), QStringLiteral("64"));

    // ClearAndSelect makes this row the whole selection, as a plain click does. Row 1 is the
    // middle one of three and so layer 1 counted from either end.
    layers->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(w.editor().selectedLayer(), 1);
    EXPECT_EQ(child<QLabel>(w, names::FormTitle)->text(), QStringLiteral("Cell noise"));
    // The spin box carries the plain field name and the slider the same name with "Slider" added.
    // The three channels are equal here, so the red name stands for the linked row.
    auto* size = child<QSpinBox>(w, "cellSizeRed");
    EXPECT_EQ(size->value(), 32);
    EXPECT_EQ(size->minimum(), 1);
    EXPECT_EQ(child<QSlider>(w, "cellSizeRedSlider")->maximum(), 255);
    auto* metric = child<QComboBox>(w, "cellMetric");
    ASSERT_EQ(metric->count(), 3);
    EXPECT_EQ(metric->itemText(1), QStringLiteral("Manhattan"));
    EXPECT_EQ(child<QComboBox>(w, "blendMode")->currentText(), QStringLiteral("Average"));
}

// Follows one value all the way: slider, model, spin box, preview picture, undo stack, and back
// again.
TEST_F(TextureEditorWindowTest, ASliderChangeReachesThePreviewAndUndoRestoresIt) {
    TextureEditorWindow& w = open(stoneTexture());
    w.show();
    ASSERT_TRUE(waitForCurrentPreview());
    const QImage before = shownPicture();
    // Fixes the starting picture against the engine's own result, so that the comparison with
    // `before` after the undo proves a right picture and not merely the same one.
    EXPECT_EQ(before, expectedPicture(stoneTexture()));

    child<QListWidget>(w, names::Layers)->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    auto* slider = child<QSlider>(w, "cellSizeRedSlider");
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageUp);  // a step of the slider
    QTest::keyClick(slider, Qt::Key_PageUp);
    // A page step of this slider is 15, so two presses take the size from 32 to 47 and then to 62.
    EXPECT_EQ(w.editor().texture().layer(1).cellNoise.cellSizeRed, 32 + 2 * 15);
    EXPECT_EQ(child<QSpinBox>(w, "cellSizeRed")->value(), 62);
    ASSERT_TRUE(waitForCurrentPreview());
    EXPECT_EQ(shownPicture(), expectedPicture(w.editor().texture()));
    EXPECT_NE(shownPicture(), before);
    // Both presses changed the same field with nothing in between, so they are merged and a single
    // undo goes from 62 straight back to 32.
    EXPECT_EQ(w.undoStack()->count(), 1);  // one run on one field

    // The key is sent to the slider, which has no undo of its own, so this reaches the window's
    // shortcut.
    QTest::keyClick(slider, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.editor().texture().layer(1).cellNoise.cellSizeRed, 32);
    EXPECT_EQ(slider->value(), 32);
    ASSERT_TRUE(waitForCurrentPreview());
    EXPECT_EQ(shownPicture(), before);

    QTest::keyClick(slider, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.editor().texture().layer(1).cellNoise.cellSizeRed, 62);
    // The step has just been redone, so the stack is at its end and this key changes nothing. Only
    // after one more undo does Ctrl+Shift+Z have something to redo.
    QTest::keyClick(slider, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.editor().texture().layer(1).cellNoise.cellSizeRed, 62);  // nothing more to redo
    QTest::keyClick(slider, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(slider, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.editor().texture().layer(1).cellNoise.cellSizeRed, 62);
}

// Ctrl+Z in a spin box undoes the model's step, not the spin box's own typing.
TEST_F(TextureEditorWindowTest, UndoInASpinBoxIsTheWindowsUndo) {
    TextureEditorWindow& w = open(stoneTexture());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    child<QListWidget>(w, names::Layers)->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    auto* octaves = child<QSpinBox>(w, "noiseOctavesRed");
    octaves->setFocus();
    // The test means something only if the spin box really has the focus: its inner line edit has
    // its own undo, and that is what could take Ctrl+Z before the window does.
    ASSERT_EQ(QApplication::focusWidget(), octaves);
    QTest::keyClick(octaves, Qt::Key_Down);
    QTest::keyClick(octaves, Qt::Key_Down);
    // Row 2 is layer 0. Two steps down take the octaves from 5 to 3, merged into one undo step.
    EXPECT_EQ(w.editor().texture().layer(0).valueNoise.noiseOctavesRed, 3);
    ASSERT_EQ(w.undoStack()->count(), 1);
    QTest::keyClick(octaves, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.editor().texture().layer(0).valueNoise.noiseOctavesRed, 5);
    EXPECT_EQ(octaves->value(), 5);
    // Qt's stack and the model each keep a position in the history. Both must be back at 0, or the
    // next undo or redo would act on a different step from the one the menu names.
    EXPECT_EQ(w.undoStack()->index(), 0);
    EXPECT_EQ(w.editor().undoIndex(), 0u);

    // Both redo keys are the window's too.
    for (const Qt::KeyboardModifiers redo :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        // Each pass begins undone, at 5, and ends undone again, so the second key is tested from
        // the same state as the first.
        SCOPED_TRACE(redo == Qt::ControlModifier ? "Ctrl+Y" : "Ctrl+Shift+Z");
        QTest::keyClick(octaves, redo == Qt::ControlModifier ? Qt::Key_Y : Qt::Key_Z, redo);
        EXPECT_EQ(w.editor().texture().layer(0).valueNoise.noiseOctavesRed, 3);
        EXPECT_EQ(octaves->value(), 3);
        EXPECT_EQ(w.undoStack()->index(), 1);
        // A redo replays the recorded step. If the value it writes into the spin box came back as
        // a new edit, the model would record a further step and this count would rise.
        EXPECT_EQ(w.editor().stepCount(), 1u);
        QTest::keyClick(octaves, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.editor().texture().layer(0).valueNoise.noiseOctavesRed, 5);
    }
}

// Each button works on the selected layer, so the test also depends on the selection following the
// layer as it moves.
TEST_F(TextureEditorWindowTest, LayerButtonsAndTheAddMenuGoThroughTheModel) {
    TextureEditorWindow& w = open(stoneTexture());
    auto* layers = child<QListWidget>(w, names::Layers);
    layers->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);  // value noise, at the bottom
    // Up takes value noise from layer 0 to layer 1, past cell noise, which in the list is from row
    // 2 to row 1.
    QTest::mouseClick(child<QPushButton>(w, names::UpButton), Qt::LeftButton);
    EXPECT_EQ(layers->item(1)->text(), QStringLiteral("Value noise, Add, 255"));
    EXPECT_EQ(layers->currentRow(), 1);
    QTest::mouseClick(child<QPushButton>(w, names::DuplicateButton), Qt::LeftButton);
    EXPECT_EQ(layers->count(), 4);
    // Duplicate and Remove together give back a stack of three, with value noise still selected
    // above cell noise, so Down returns it to the bottom row.
    QTest::mouseClick(child<QPushButton>(w, names::RemoveButton), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(w, names::DownButton), Qt::LeftButton);
    EXPECT_EQ(layers->item(2)->text(), QStringLiteral("Value noise, Add, 255"));

    auto* menu = child<QMenu>(w, names::AddMenu);
    QAction* plasma = nullptr;
    int sections = 0;
    for (QAction* action : menu->actions()) {
        // A section of a QMenu is a separator action that carries a title, so counting the
        // separators counts the groups.
        if (action->isSeparator()) ++sections;
        if (action->text() == QStringLiteral("Plasma")) plasma = action;
    }
    EXPECT_EQ(sections, int(kindGroups().size()));
    ASSERT_NE(plasma, nullptr);
    plasma->trigger();
    EXPECT_EQ(layers->count(), 4);
    EXPECT_EQ(w.editor().texture().layer(w.editor().selectedLayer()).kind, LayerKind::Plasma);
    // Up, Duplicate, Remove, Down and Add make five steps. Unlike repeated changes of one value,
    // changes to the stack are not merged, and five undos must give the starting description back.
    EXPECT_EQ(w.undoStack()->count(), 5);
    for (int i = 0; i < 5; ++i) w.undoStack()->undo();
    expectSameDescription(w.editor().texture(), stoneTexture());
    EXPECT_EQ(layers->count(), 3);
}

// The text field stores one byte for a character, so the editor has to turn away characters that
// have no such byte.
TEST_F(TextureEditorWindowTest, TheTextRefusesCharactersItCannotHold) {
    Texture t;
    t.appendLayer() = newLayer(LayerKind::Text);
    TextureEditorWindow& w = open(t);
    w.show();
    auto* edit = child<QLineEdit>(w, names::Text);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Text"));
    edit->setFocus();
    typeText(edit, QString::fromUtf8(" é€"));
    // In Windows-1252 é is the byte E9 and € is the byte 80, so each of the two typed characters
    // takes one byte in the model.
    EXPECT_EQ(std::string(w.editor().texture().layer(0).text.textString), "Text \xE9\x80");
    auto* message = child<QLabel>(w, names::TextMessage);
    // isHidden asks only about the label's own state. isVisible would also depend on whether its
    // parents are on screen.
    EXPECT_TRUE(message->isHidden());
    typeText(edit, QString::fromUtf8("東"));
    // The refused character leaves the accepted text as it was, and the message quotes the
    // character.
    EXPECT_EQ(edit->text(), QString::fromUtf8("Text é€"));
    EXPECT_FALSE(message->isHidden());
    EXPECT_TRUE(message->text().contains(QString::fromUtf8("\"東\"")));
}

// The question is put to the host, whose scripted answer decides whether closeEvent lets the
// window go.
TEST_F(TextureEditorWindowTest, ClosingWithUnsavedChangesAsksAndCanStay) {
    TextureEditorWindow& w = open(stoneTexture());
    w.show();
    // Removing a layer is the unsaved change; without one the close would have nothing to ask
    // about.
    QTest::mouseClick(child<QPushButton>(w, names::RemoveButton), Qt::LeftButton);
    host.scriptSaveChoice(SaveChoice::Cancel);
    // QWidget::close() returns false when the close event is ignored, which is how Cancel keeps
    // the window open.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    host.scriptSaveChoice(SaveChoice::Discard);
    EXPECT_TRUE(w.close());
    // One question for each attempt: a cancelled close must not count the changes as dealt with,
    // or the second close would go through without asking.
    EXPECT_EQ(host.saveQuestions.size(), 2u);
}

TEST_F(TextureEditorWindowTest, ZoomTileAndUpToThisLayerChangeWhatIsShown) {
    TextureEditorWindow& w = open(stoneTexture());
    w.show();
    ASSERT_TRUE(waitForCurrentPreview());
    auto* preview = child<PreviewView>(w, names::Preview);
    auto* zoom = child<QComboBox>(w, names::Zoom);
    zoom->setCurrentIndex(zoom->findData(4));
    // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the test
    // sends it itself to stand for that choice.
    emit zoom->activated(zoom->currentIndex());
    // The picture is 64 x 64, so 4x gives 256. Tiling shows it three times each way, which makes 3
    // * 256 = 768.
    EXPECT_EQ(preview->size(), QSize(256, 256));
    child<QCheckBox>(w, names::Tile)->setChecked(true);
    EXPECT_EQ(preview->size(), QSize(768, 768));

    // An angle delta of 120 is one notch of an ordinary wheel. With Ctrl held it is a zoom step,
    // here from 4x to 8x.
    QWheelEvent wheel(QPointF(5, 5), preview->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(preview, &wheel);
    EXPECT_EQ(w.editor().zoom(), 8);
    EXPECT_EQ(preview->size(), QSize(64 * 3 * 8, 64 * 3 * 8));

    child<QListWidget>(w, names::Layers)->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    // Row 2 is the bottom layer, so the preview is limited to layer 0. The description expected
    // below keeps just that layer, with the same picture size.
    child<QCheckBox>(w, names::UpToThisLayer)->setChecked(true);
    ASSERT_TRUE(waitForCurrentPreview());
    Texture bottom = stoneTexture();
    bottom.layers.resize(1);
    EXPECT_EQ(shownPicture(), expectedPicture(bottom));
}

// The layer keys, the layer check boxes and the clipboard, between two windows.
TEST_F(TextureEditorWindowTest, LayerKeysCheckBoxesAndTheClipboard) {
    using K = LayerKind;
    TextureEditorWindow& w = open(stoneTexture());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* layers = child<QListWidget>(w, names::Layers);
    layers->setFocus();
    layers->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);  // cell noise
    // The lambda returns the layers by value, so `start` is a copy that the edits below cannot
    // change.
    const auto stack = [&] { return w.editor().texture().layers; };
    const std::vector<Layer> start = stack();

    QTest::keyClick(layers, Qt::Key_Delete);
    EXPECT_EQ(w.editor().texture().layerCount(), 2);
    QTest::keyClick(layers, Qt::Key_Z, Qt::ControlModifier);
    // The undo before it must bring back both the layer and its selection, since Ctrl+D duplicates
    // whatever is selected.
    QTest::keyClick(layers, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(w.editor().texture().layerCount(), 4);
    // The duplicate goes in directly above its original, so of the four layers both 1 and 2 are
    // now this cell noise.
    EXPECT_TRUE(w.editor().texture().layer(2) == start[1]);
    QTest::keyClick(layers, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(stack(), start);
    QTest::keyClick(layers, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(w.editor().texture().layer(2).kind, K::CellNoise);
    EXPECT_EQ(layers->currentRow(), 0);
    // Ctrl+Up took the layer from 1 to 2. Two moves down bring it to 0, the bottom of the stack.
    QTest::keyClick(layers, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(layers, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(w.editor().texture().layer(0).kind, K::CellNoise);
    // Three moves, three steps. The delete and the duplicate were undone earlier, and a new step
    // after an undo drops whatever could still have been redone.
    EXPECT_EQ(w.undoStack()->count(), 3);
    while (w.undoStack()->canUndo()) w.undoStack()->undo();
    EXPECT_EQ(stack(), start);

    // Switched off through its check box: greyed, left out of the preview, one undo step.
    layers->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(w.editor().layerOn(1));
    EXPECT_EQ(layers->item(1)->foreground().color(),
              layers->palette().color(QPalette::Disabled, QPalette::Text));
    ASSERT_TRUE(waitForCurrentPreview());
    Texture shown = stoneTexture();
    // A layer that is switched off must have the same effect as one that is not there, so the
    // expected picture comes from a stack without it.
    shown.layers.erase(shown.layers.begin() + 1);
    EXPECT_EQ(shownPicture(), expectedPicture(shown));
    EXPECT_EQ(w.undoStack()->undoText(), QStringLiteral("Switch off Cell noise"));
    // The list made anew (the layer above removed) still shows the switched-off layer's box.
    layers->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(layers, Qt::Key_Delete);
    ASSERT_EQ(layers->count(), 2);
    // An item with no check box also reads as Unchecked, because its missing state converts to 0.
    // Only a valid role value shows that the box is really there.
    EXPECT_TRUE(layers->item(0)->data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(layers->item(0)->checkState(), Qt::Unchecked);
    // Two undos, in reverse order: the first returns the removed top layer, the second switches
    // cell noise on again.
    w.undoStack()->undo();
    w.undoStack()->undo();
    EXPECT_EQ(layers->item(1)->checkState(), Qt::Checked);

    // Copied in one window, pasted in another: the same layer; the clipboard holds its text.
    layers->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(layers, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), w.editor().copyText());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("\"CellNoise\"")));
    TextureEditorWindow other(libraryEditor, Texture{}, 0, &host);
    // This window lives on the stack, so Qt must never delete it on close.
    other.setAttribute(Qt::WA_DeleteOnClose, false);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    auto* otherLayers = child<QListWidget>(other, names::Layers);
    otherLayers->setFocus();
    QTest::keyClick(otherLayers, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(other.editor().texture().layerCount(), 1);
    // Layer equality compares the pasted layer with the original copied before any edit, so the
    // trip through clipboard text must not lose or round a value.
    EXPECT_TRUE(other.editor().texture().layer(0) == start[1]);

    // Cut takes it out and keeps it on the clipboard.
    w.activateWindow();
    // Shortcuts go to the active window. Without this wait the key could still be handled while
    // the other window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    layers->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);  // emboss
    QTest::keyClick(layers, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(w.editor().texture().layerCount(), 2);
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(otherLayers, Qt::Key_V, Qt::ControlModifier);
    // The paste lands above the cell noise pasted before, so emboss becomes layer 1.
    EXPECT_EQ(other.editor().texture().layer(1).kind, K::Emboss);

    // Ctrl+click adds a row: both layers go to the clipboard, bottom first.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    layers->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    layers->setCurrentRow(1, QItemSelectionModel::Select);
    // Select without Clear adds the row to the selection. With emboss cut, rows 0 and 1 are layers
    // 1 and 0, and the model lists them in ascending order, bottom first.
    EXPECT_EQ(w.editor().selectedLayers(), (std::vector<int>{0, 1}));
    QTest::keyClick(layers, Qt::Key_C, Qt::ControlModifier);
    // Each layer writes its "kind" key once, so two occurrences mean that two layers were copied.
    EXPECT_EQ(QGuiApplication::clipboard()->text().count(QStringLiteral("\"kind\"")), 2);
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    QGuiApplication::clipboard()->setText(QStringLiteral("not a layer"));
    QTest::keyClick(otherLayers, Qt::Key_V, Qt::ControlModifier);
    // Text that holds no layers must leave the stack as it was, at two, and the reason appears in
    // the status bar instead.
    EXPECT_EQ(other.editor().texture().layerCount(), 2);
    EXPECT_TRUE(other.statusBar()->currentMessage().startsWith(QStringLiteral("Nothing pasted")))
        << other.statusBar()->currentMessage().toStdString();
}

// The target decides what a drop means: on the list the file's layers are added to the stack,
// anywhere else on the window the file is opened in place of the current texture.
TEST_F(TextureEditorWindowTest, DroppedFilesOpenOnTheWindowAndInsertOnTheList) {
    TempFolder folder;
    Texture dropped;
    dropped.setSize(32, 32);
    dropped.appendLayer().kind = LayerKind::XorPattern;
    const std::string path = folder.file("xor.kvt");
    ASSERT_EQ(writeKvtFile(dropped, path), WriteStatus::Ok);
    TextureEditorWindow& w = open(stoneTexture());
    w.show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    // Sends the pair of events that Qt sends for a real drop. The enter event has to be accepted
    // first, since otherwise Qt would never deliver the drop.
    const auto drop = [&](QWidget* target) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        EXPECT_TRUE(event.isAccepted());
        QApplication::processEvents();  // the file is read once the drop has ended
    };
    // An item view receives its drag events on the viewport, not on the list widget itself.
    drop(child<QListWidget>(w, names::Layers)->viewport());
    EXPECT_EQ(w.editor().texture().layerCount(), 4);
    EXPECT_EQ(w.editor().texture().layer(3).kind, LayerKind::XorPattern);
    // Inserting takes over the layers only: the window keeps its width of 64 although the dropped
    // file is 32 wide.
    EXPECT_EQ(w.editor().texture().image.width, 64);

    // The insertion above left an unsaved change, so opening a file now asks first. The answer
    // must be queued before the drop.
    host.scriptSaveChoice(SaveChoice::Discard);
    drop(&w);
    expectSameDescription(w.editor().texture(), dropped);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Texture Editor - xor.kvt"));
    EXPECT_EQ(recentTextureFiles().front(), path);
}

// Ctrl+wheel keeps the picture point under the cursor; a drag pans; Ctrl+0 and a step below
// 1x return to Fit.
TEST_F(TextureEditorWindowTest, ZoomKeepsThePointUnderTheCursorAndReturnsToFit) {
    TextureEditorWindow& w = open(stoneTexture());
    // A fixed size makes the fit scale and the range of the scroll bars predictable for the steps
    // below.
    w.resize(1100, 640);
    w.show();
    ASSERT_TRUE(waitForCurrentPreview());
    auto* preview = child<PreviewView>(w, names::Preview);
    auto* scroll = child<QScrollArea>(w, names::PreviewScroll);
    child<QCheckBox>(w, names::Tile)->setChecked(true);
    auto* zoom = child<QComboBox>(w, names::Zoom);
    zoom->setCurrentIndex(zoom->findData(2));
    emit zoom->activated(zoom->currentIndex());
    // 64 pixels, three tiles, 2x: 384 each way.
    ASSERT_EQ(preview->size(), QSize(384, 384));

    const auto wheel = [&](QPoint at, int notches) {
        QWheelEvent event(at, preview->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview, &event);
    };
    const QPoint at(150, 90);  // picture pixel (75, 45)
    // The point is kept in viewport coordinates, because the preview widget itself grows and moves
    // inside the scroll area with each zoom.
    const QPoint before = preview->mapTo(scroll->viewport(), at);
    wheel(at, 1);
    ASSERT_EQ(w.editor().zoom(), 4);
    // At 4x, picture pixel (75, 45) lies at (300, 180) of the preview, twice its place at 2x. It
    // must still be at the same spot of the viewport, and at 8x, at (600, 360), once more.
    EXPECT_EQ(preview->mapTo(scroll->viewport(), at * 2), before);
    wheel(at * 2, 1);
    ASSERT_EQ(w.editor().zoom(), 8);
    EXPECT_EQ(preview->mapTo(scroll->viewport(), at * 4), before);

    // A drag moves the picture with the cursor.
    QScrollBar* across = scroll->horizontalScrollBar();
    const int scrolled = across->value();
    const QPoint from = preview->mapToGlobal(QPoint(400, 400));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(400, 400), QPointF(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(preview, &press);
    // The cursor goes 30 pixels to the left, in local and global coordinates alike. The content
    // follows it, so the horizontal scroll bar must rise by 30.
    QMouseEvent move(QEvent::MouseMove, QPointF(370, 400), QPointF(from - QPoint(30, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(preview, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(370, 400),
                        QPointF(from - QPoint(30, 0)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(preview, &release);
    EXPECT_EQ(across->value(), scrolled + 30);

    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier);
    // Both are checked because the shortcut changes the model and the zoom list has to be brought
    // in line with it.
    EXPECT_EQ(w.editor().zoom(), ZoomFit);
    EXPECT_EQ(zoom->currentData().toInt(), ZoomFit);
    zoom->setCurrentIndex(zoom->findData(1));
    emit zoom->activated(zoom->currentIndex());
    // At 1x the tiled picture is only 192 pixels wide. Going to Fit from here would make it larger
    // on a step meant to make it smaller, so the zoom stays at 1.
    wheel(QPoint(10, 10), -1);  // Fit shows larger than 1x here: a step down never enlarges
    EXPECT_EQ(w.editor().zoom(), 1);
}

TEST_F(TextureEditorWindowTest, NewFromExampleOpensEveryBuiltInExampleExactly) {
    const std::vector<BuiltInExample>& examples = builtInExamples();
    const QStringList files =
        QDir(QStringLiteral(KVL_EXAMPLES_DIR)).entryList({QStringLiteral("*.kvt")}, QDir::Files);
    // Equal counts, together with loading each example's file by name below, catch a file in the
    // folder that was not built in.
    ASSERT_EQ(examples.size(), std::size_t(files.size()));
    TextureEditorWindow& w = open(stoneTexture());
    w.show();
    QAction* action = nullptr;
    for (QAction* a : w.findChildren<QAction*>()) {
        // The text is compared with its & mnemonic, since QAction::text() returns it as it was
        // set.
        if (a->text() == QStringLiteral("New from E&xample...")) action = a;
    }
    ASSERT_NE(action, nullptr);
    for (std::size_t i = 0; i < examples.size(); ++i) {
        SCOPED_TRACE(examples[i].name.toStdString());
        bool shown = false;
        // trigger() does not return until the modal gallery is closed. The timer is therefore set
        // before it and fires inside the dialog's own event loop, where it picks the row and
        // accepts.
        QTimer::singleShot(0, [&] {
            auto* gallery = qobject_cast<ExampleGallery*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda, not the test, which is why `shown` is
            // checked again after the trigger.
            ASSERT_NE(gallery, nullptr);
            shown = true;
            EXPECT_EQ(gallery->list()->count(), int(examples.size()));
            EXPECT_EQ(gallery->list()->item(int(i))->text(), examples[i].name);
            gallery->list()->setCurrentRow(int(i));
            gallery->accept();
        });
        action->trigger();
        EXPECT_TRUE(shown);
        Texture fromFile;
        TextureFile file(
            QStringLiteral(KVL_EXAMPLES_DIR "/%1.kvt").arg(examples[i].name).toStdString(),
            fromFile);
        ASSERT_EQ(file.load(), StatusOk);
        expectSameDescription(w.editor().texture(), fromFile);
        // An example starts a new, unnamed texture with an empty history. It also leaves nothing
        // unsaved, so the next pass can replace it without a scripted answer.
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Texture Editor - untitled"));
        EXPECT_FALSE(w.editor().canUndo());
    }
}

// Recent files are kept in the user's settings and not in a window, so what one window saves is
// listed in another.
TEST_F(TextureEditorWindowTest, RecentFilesListsWhatWasSavedAndOpensIt) {
    TempFolder folder;
    TextureEditorWindow& w = open(stoneTexture());
    w.show();
    const std::string path = folder.file("recent.kvt");
    host.scriptSave(path);
    ASSERT_TRUE(w.editor().saveKvtAs());
    // The save went directly to the editor, past the window's own commands. afterChange lets the
    // window catch up and note the new path.
    w.afterChange();
    ASSERT_FALSE(recentTextureFiles().empty());
    EXPECT_EQ(recentTextureFiles().front(), path);

    TextureEditorWindow other(libraryEditor, Texture{}, 0, &host);
    auto* menu = child<QMenu>(other, names::RecentMenu);
    // The menu is filled when it is about to open. The signal stands for the user opening it;
    // without it the list would not be up to date.
    emit menu->aboutToShow();
    ASSERT_FALSE(menu->actions().empty());
    // Compares only the end, so the entry may have something in front of the path.
    EXPECT_TRUE(menu->actions().front()->text().endsWith(QString::fromStdString(path)));
    menu->actions().front()->trigger();
    expectSameDescription(other.editor().texture(), stoneTexture());
    EXPECT_EQ(other.windowTitle(), QStringLiteral("Texture Editor - recent.kvt"));
}

// Tab goes through the stack, then the form, then the preview; the window keeps a size at
// which the controls stay usable.
TEST_F(TextureEditorWindowTest, TabOrderAndMinimumSize) {
    TextureEditorWindow& w = open(stoneTexture());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* layers = child<QListWidget>(w, names::Layers);
    layers->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    layers->setFocus();
    std::vector<QWidget*> visited;
    // Sixty presses are meant to be more than one round of the window. Widgets met again are
    // recorded again, which does no harm, because the lookup below takes the first visit.
    for (int i = 0; i < 60 && QApplication::focusWidget() != nullptr; ++i) {
        visited.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const auto at = [&](QWidget* widget) {
        // A widget that was never reached gives visited.size(). The last comparison of the chain
        // below shows that the preview was reached, and so, by the order, that everything before
        // it was too.
        return std::find(visited.begin(), visited.end(), widget) - visited.begin();
    };
    const auto size = at(child<QSpinBox>(w, "cellSizeRed"));
    EXPECT_LT(at(layers), at(child<QPushButton>(w, names::RemoveButton)));
    EXPECT_LT(at(child<QPushButton>(w, names::RemoveButton)), size);
    EXPECT_LT(size, at(child<QComboBox>(w, names::Zoom)));
    EXPECT_LT(at(child<QComboBox>(w, names::Zoom)), at(child<PreviewView>(w, names::Preview)));
    EXPECT_LT(at(child<PreviewView>(w, names::Preview)), std::ptrdiff_t(visited.size()));
    // Tab goes from field to field in the order the rows show them: a value typed, Tab, and the
    // next value lands in the next field; no stop is a widget that shows no focus.
    EXPECT_EQ(at(child<QToolButton>(w, "cellSizeRedLink")), size + 1);
    EXPECT_EQ(at(child<QSpinBox>(w, "cellSeedRed")), size + 2);
    for (QWidget* stop : visited) {
        EXPECT_EQ(qobject_cast<QSlider*>(stop), nullptr) << stop->objectName().toStdString();
        EXPECT_EQ(qobject_cast<QScrollArea*>(stop), nullptr) << stop->objectName().toStdString();
    }

    // Asks for less than the window allows, so Qt stops at its minimum size and the checks below
    // measure that.
    w.resize(300, 200);
    QApplication::processEvents();
    for (QPushButton* button : w.findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        EXPECT_GE(button->width(), button->minimumSizeHint().width())
            << button->objectName().toStdString();
    }
    EXPECT_GE(w.width(), 700);
    EXPECT_GE(w.height(), 400);
    // and the smallest window still fits a 1600 x 1000 screen at scale 2, with room for a panel
    EXPECT_LE(w.minimumWidth(), 780);
    EXPECT_LE(w.minimumHeight(), 470);
}

// The form speaks in labels and tooltips; a grey triple is one linked row until unlinked.
TEST_F(TextureEditorWindowTest, WordsAndLinkedTriples) {
    TextureEditorWindow& w = open(stoneTexture());
    w.show();
    for (QAction* action : child<QMenu>(w, names::AddMenu)->actions()) {
        if (action->isSeparator()) continue;
        bool described = false;
        for (const LayerKindEntry& entry : LayerKinds) {
            if (action->text() == QString::fromUtf8(entry.label)) {
                // Both are needed: the tooltip appears beside the menu item, the status tip in the
                // status bar.
                EXPECT_EQ(action->toolTip(), QString::fromUtf8(entry.description));
                EXPECT_EQ(action->statusTip(), QString::fromUtf8(entry.description));
                described = true;
            }
        }
        // Fails for an item whose label matches no layer kind, for which none of the checks above
        // would have run.
        EXPECT_TRUE(described) << action->text().toStdString();
    }

    child<QListWidget>(w, names::Layers)
        ->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);  // cell noise: 32, 32, 32
    auto* link = child<QToolButton>(w, "cellSizeRedLink");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isChecked());
    // While linked, the green channel has no widget at all; it is not just hidden.
    EXPECT_EQ(w.findChild<QSpinBox*>(QStringLiteral("cellSizeGreen")), nullptr);
    auto* size = child<QSpinBox>(w, "cellSizeRed");
    // The linked row sets all three channels: its tooltip names them all.
    EXPECT_TRUE(
        size->toolTip().endsWith(QStringLiteral("(cellSizeRed, cellSizeGreen, cellSizeBlue)")))
        << size->toolTip().toStdString();
    QStringList labels;
    for (QLabel* label : child<QWidget>(w, names::Form)->findChildren<QLabel*>()) {
        labels << label->text();
    }
    EXPECT_TRUE(labels.contains(QStringLiteral("Cell size")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Intensity")));
    EXPECT_FALSE(labels.contains(QStringLiteral("cellSizeRed")));

    auto* slider = child<QSlider>(w, "cellSizeRedSlider");
    slider->setValue(40);
    slider->setValue(50);
    // A reference, not a copy: the later checks read through it what the edits and undos have left
    // in the model. It holds only while the layer stays where it is in memory.
    const CellNoiseParams& cells = w.editor().texture().layer(1).cellNoise;
    EXPECT_EQ(cells.cellSizeGreen, 50);
    EXPECT_EQ(cells.cellSizeBlue, 50);
    // Each slider change wrote three channels, yet both changes together are one step, so one undo
    // takes back the whole drag.
    EXPECT_EQ(w.undoStack()->count(), 1);
    QAction* undo = nullptr;
    for (QAction* action : w.findChildren<QAction*>()) {
        if (action->text().startsWith(QStringLiteral("&Undo"))) undo = action;
    }
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Cell size"));

    // The form gets a different set of rows here and its widgets are made anew. Pointers such as
    // `link` and `size` must not be used after this, so the widgets are looked up again.
    link->click();  // unlinked: three rows
    auto* green = child<QSpinBox>(w, "cellSizeGreen");
    ASSERT_NE(green, nullptr);
    green->setValue(9);
    EXPECT_EQ(cells.cellSizeGreen, 9);
    EXPECT_EQ(cells.cellSizeRed, 50);
    // Unlinked, the step names the channel it changed; linked, it had the name of the whole row.
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Cell size (green)"));

    // Linking three different values gives them the first one, as one step; when an undo takes
    // them apart again, the row shows its three channels, not one value that hides two.
    const int steps = w.undoStack()->count();
    child<QToolButton>(w, "cellSizeRedLink")->click();
    EXPECT_EQ(cells.cellSizeGreen, 50);
    EXPECT_EQ(w.findChild<QSpinBox*>(QStringLiteral("cellSizeGreen")), nullptr);
    // Linking overwrites green's 9 with red's 50. That loses a value, so it has to be a step that
    // can be undone.
    EXPECT_EQ(w.undoStack()->count(), steps + 1);
    undo->trigger();
    EXPECT_EQ(cells.cellSizeGreen, 9);
    ASSERT_NE(w.findChild<QSpinBox*>(QStringLiteral("cellSizeGreen")), nullptr);
    EXPECT_FALSE(child<QToolButton>(w, "cellSizeRedLink")->isChecked());

    // Every control of every kind's form says what it does.
    for (const LayerKindEntry& entry : LayerKinds) {
        SCOPED_TRACE(entry.name);
        Texture t;
        t.appendLayer() = newLayer(entry.kind);
        // open() deletes the window before it, so from the first pass on `w` and everything taken
        // from it, such as `cells` and `undo`, is gone.
        TextureEditorWindow& k = open(t);
        for (QWidget* control : child<QWidget>(k, names::Form)->findChildren<QWidget*>()) {
            if (qobject_cast<QSpinBox*>(control) || qobject_cast<QSlider*>(control) ||
                qobject_cast<QComboBox*>(control) || qobject_cast<QLineEdit*>(control)) {
                // A spin box has a line edit of its own inside it. Only a line edit placed
                // directly in the form is a field that needs a tooltip.
                if (qobject_cast<QLineEdit*>(control) &&
                    control->parent() != child<QWidget>(k, names::Form))
                    continue;
                EXPECT_FALSE(control->toolTip().isEmpty()) << control->objectName().toStdString();
            }
        }
    }
}

// Sends `notches` of the wheel to the control under the pointer.
void turnWheel(QWidget* target, int notches) {
    // Aims at the middle of the control with no modifier key held. Negative notches turn the wheel
    // towards the user, which scrolls down and lowers a value.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// The wheel over the form scrolls it; a value changes by the wheel only in the control that
// has the focus, and the wheel gives no control the focus.
TEST_F(TextureEditorWindowTest, TheWheelScrollsTheFormAndChangesOnlyTheFocusedValue) {
    Texture t;
    t.appendLayer() = newLayer(LayerKind::Plasma);
    TextureEditorWindow& w = open(t);
    w.resize(800, 450);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* form = child<QWidget>(w, names::Form);
    // A scroll area puts its content inside a viewport, so the area itself is two parents above
    // the form.
    auto* scroll = qobject_cast<QScrollArea*>(form->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);  // the form is taller than its view
    const PlasmaParams before = w.editor().texture().layer(0).plasma;
    auto* spin = child<QSpinBox>(w, "plasmaCosineA");
    auto* slider = child<QSlider>(w, "plasmaCosineASlider");
    auto* blend = child<QComboBox>(w, "blendMode");
    auto* width = child<QComboBox>(w, names::Width);
    // Puts the focus outside all four controls, so that none of them may react to the wheel.
    child<QListWidget>(w, names::Layers)->setFocus();
    for (QWidget* control : std::initializer_list<QWidget*>{spin, slider, blend, width}) {
        SCOPED_TRACE(control->objectName().toStdString());
        const int scrolled = bar->value();
        turnWheel(control, -3);
        EXPECT_FALSE(control->hasFocus());
        // The width list stands outside the form, so turning the wheel over it need not scroll
        // anything; it must only keep its value.
        if (control != width) {
            EXPECT_GT(bar->value(), scrolled);  // the form scrolled down
            bar->setValue(0);
        }
    }
    // Compares the whole parameter block, so a change to another field than the one under the
    // pointer would show as well.
    EXPECT_EQ(std::memcmp(&w.editor().texture().layer(0).plasma, &before, sizeof before), 0);
    EXPECT_EQ(w.editor().texture().image.width, 256);
    EXPECT_EQ(blend->currentData().toInt(), 0);
    EXPECT_EQ(w.undoStack()->count(), 0);

    spin->setFocus();
    const int scrolled = bar->value();
    turnWheel(spin, -3);
    // With the focus each notch is one step, so three notches down take 3 off. The form must not
    // scroll at the same time.
    EXPECT_EQ(w.editor().texture().layer(0).plasma.plasmaCosineA, before.plasmaCosineA - 3);
    EXPECT_EQ(bar->value(), scrolled);
}

// After Link or Linked the focus stays on the switch, in the form built anew, and Tab goes on
// from there to the next row.
TEST_F(TextureEditorWindowTest, TheFocusStaysOnTheLinkSwitch) {
    TextureEditorWindow& w = open(stoneTexture());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    child<QListWidget>(w, names::Layers)->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    const auto focused = [] {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName().toStdString() : std::string("none");
    };
    // The row starts linked, at 32 for each channel. The first Space splits it, so Tab leads to
    // the green row; the second joins it again, so Tab goes on to the seed.
    struct Step {
        const char* linkedAfter;
        const char* afterTab;
    } steps[] = {{"unlinked", "cellSizeGreen"}, {"linked", "cellSeedRed"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.linkedAfter);
        // Looked up in every pass, since the last press replaced the switch along with the rest of
        // the form.
        auto* link = child<QToolButton>(w, "cellSizeRedLink");
        link->setFocus(Qt::TabFocusReason);
        QTest::keyClick(link, Qt::Key_Space);
        QApplication::processEvents();
        EXPECT_EQ(child<QToolButton>(w, "cellSizeRedLink")->isChecked(),
                  std::string(step.linkedAfter) == "linked");
        EXPECT_EQ(focused(), "cellSizeRedLink");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focused(), step.afterTab);
    }
}

// A click into a value selects it: what is typed replaces it.
TEST_F(TextureEditorWindowTest, AClickIntoAValueSelectsItSoTypingReplacesIt) {
    TextureEditorWindow& w = open(stoneTexture());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    child<QListWidget>(w, names::Layers)->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    auto* spin = child<QSpinBox>(w, "intensity");
    // The click has to go to the line edit inside the spin box, which is the widget a real click
    // lands on.
    auto* edit = spin->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    child<QListWidget>(w, names::Layers)->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
    // Lets queued events run before the selection is read; the click's own handling would
    // otherwise place the cursor and leave nothing selected.
    QApplication::processEvents();
    EXPECT_TRUE(spin->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("255"));
    typeText(edit, QStringLiteral("90"));
    // The two digits take the place of 255. Without the selection they would have been typed in
    // beside the old ones.
    EXPECT_EQ(spin->value(), 90);
}

// The status line says what did not happen, and stops saying it once something has.
TEST_F(TextureEditorWindowTest, TheStatusLineFollowsEveryAction) {
    Texture t;
    t.appendLayer() = newLayer(LayerKind::Plasma);
    TextureEditorWindow& w = open(t);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QStatusBar* status = w.statusBar();
    QGuiApplication::clipboard()->setText(QStringLiteral("not layers"));
    QTest::keyClick(&w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(status->currentMessage().startsWith(QStringLiteral("Nothing pasted: ")))
        << status->currentMessage().toStdString();
    // Puts the selected Plasma layer on the clipboard as valid text, so the same key now succeeds
    // and the message must go away.
    QGuiApplication::clipboard()->setText(QString::fromStdString(w.editor().copyText()));
    QTest::keyClick(&w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.editor().texture().layerCount(), 2);
    EXPECT_EQ(status->currentMessage(), QString());

    // Plasma has no seed fields, so the command changes nothing, and the status line has to say so
    // instead of staying silent.
    QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(status->currentMessage(),
              QStringLiteral("Plasma has no seeds: New Seeds changes nothing here."));
    // An ordinary change of a value, not only a repeat of the command, must clear the notice.
    child<QSpinBox>(w, "plasmaOffset")->setValue(5);
    EXPECT_EQ(status->currentMessage(), QString());
}

// The blend list's choices say what they do, one by one and all together in the field's
// tooltip.
TEST_F(TextureEditorWindowTest, TheBlendListDescribesEveryMode) {
    TextureEditorWindow& w = open(stoneTexture());
    child<QListWidget>(w, names::Layers)->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    auto* blend = child<QComboBox>(w, "blendMode");
    // With equal counts and every mode found below, the list can hold neither an extra choice nor
    // a missing one.
    ASSERT_EQ(blend->count(), int(std::size(BlendModes)));
    for (const BlendModeEntry& entry : BlendModes) {
        SCOPED_TRACE(entry.name);
        // Looks the entry up by the mode stored as its data, so the test does not depend on the
        // order of the list.
        const int index = blend->findData(int(entry.mode));
        ASSERT_GE(index, 0);
        EXPECT_EQ(blend->itemData(index, Qt::ToolTipRole).toString(),
                  QString::fromUtf8(entry.description));
        EXPECT_TRUE(blend->toolTip().contains(QString::fromUtf8(entry.label) +
                                              QStringLiteral(": ") +
                                              QString::fromUtf8(entry.description)));
    }
}

// Choosing a mode in the blend list changes Intensity's tooltip to what intensity does in it.
TEST_F(TextureEditorWindowTest, IntensityTooltipFollowsTheChosenBlendMode) {
    TextureEditorWindow& w = open(stoneTexture());
    child<QListWidget>(w, names::Layers)->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    // The layer starts with Add, so this order makes every pass a real change: Add to Mix, to
    // Overlay, and back to Add.
    for (BlendMode mode : {BlendMode::Mix, BlendMode::Overlay, BlendMode::Add}) {
        // The widgets are found afresh in each pass, because choosing a mode may build the form
        // anew.
        auto* blend = child<QComboBox>(w, "blendMode");
        ASSERT_NE(blend, nullptr);
        const int index = blend->findData(int(mode));
        ASSERT_GE(index, 0);
        blend->setCurrentIndex(index);
        emit blend->activated(index);
        ASSERT_EQ(w.editor().texture().layer(w.editor().selectedLayer()).blendMode, mode);
        const QString wanted =
            QStringLiteral("In ") + QString::fromUtf8(blendModeLabel(mode)) + QStringLiteral(": ");
        auto* spin = child<QSpinBox>(w, "intensity");
        ASSERT_NE(spin, nullptr);
        EXPECT_TRUE(spin->toolTip().contains(wanted)) << spin->toolTip().toStdString();
        // Leaves out the first character of the text, so the tooltip may write it differently, as
        // a capital for example. The text must therefore not be empty.
        EXPECT_TRUE(spin->toolTip().contains(QString::fromUtf8(blendModeIntensity(mode) + 1)))
            << spin->toolTip().toStdString();
    }
}

// The Add menu's sections are the model's groups, in order, each item with its description.
TEST_F(TextureEditorWindowTest, TheAddMenuShowsTheModelsGroups) {
    TextureEditorWindow& w = open(stoneTexture());
    QStringList sections;
    for (QAction* action : child<QMenu>(w, names::AddMenu)->actions()) {
        if (action->isSeparator()) sections << action->text();
    }
    QStringList groups;
    for (const KindGroup& group : kindGroups()) groups << QString::fromUtf8(group.title);
    // Comparing the two lists whole checks the titles, their number and their order at once.
    EXPECT_EQ(sections, groups);
}

}  // namespace
}  // namespace kvl
