#include "editor/qt/texture_editor_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>
#include <QWheelEvent>
#include <memory>

#include "editor/fake_host.h"
#include "editor/qt/control_names.h"
#include "editor/qt/model_undo_stack.h"
#include "editor/qt/preview_view.h"
#include "editor/qt/test_widgets.h"
#include "editor/test_textures.h"
#include "engine/pipeline.h"
#include "testsupport/fixtures.h"

namespace kvl {
namespace {

namespace names = controls::texture_editor;

// The picture the preview must show for a description: the engine's image, first stored row
// at the bottom.
QImage expectedPicture(const Texture& description) {
    const PanePicture picture = panePicture(generatedCopy(description).image);
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            image.setPixel(x, y, 0xff000000u | picture.pixels[std::size_t(y) * picture.width + x]);
        }
    }
    return image;
}

// Types the characters as key presses that carry them as text, whatever the keyboard.
void typeText(QWidget* widget, const QString& typed) {
    for (const QChar c : typed) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

class TextureEditorWindowTest : public ::testing::Test {
  protected:
    TextureEditorWindow& open(const Texture& texture, TextureKey origin = 0) {
        window = new TextureEditorWindow(libraryEditor, texture, origin, &host);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        owned.reset(window);
        return *window;
    }
    // Waits until the preview shows the window's description as it stands.
    bool waitForCurrentPreview() {
        QSignalSpy shown(window, &TextureEditorWindow::previewShown);
        for (int i = 0; i < 100 && !window->editor().previewCurrent(); ++i) shown.wait(100);
        return window->editor().previewCurrent();
    }
    QImage shownPicture() { return child<PreviewView>(*window, names::Preview)->picture(); }

    FakeHost host;
    TextureLibrary library;
    LibraryEditor libraryEditor{library, host};
    TextureEditorWindow* window = nullptr;
    std::unique_ptr<TextureEditorWindow> owned;
};

TEST_F(TextureEditorWindowTest, ShowsTheStackTopFirstAndTheFormOfTheSelectedLayer) {
    TextureEditorWindow& w = open(stoneTexture());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Texture Editor - untitled"));
    auto* layers = child<QListWidget>(w, names::Layers);
    ASSERT_EQ(layers->count(), 3);
    EXPECT_EQ(layers->item(0)->text(), QStringLiteral("Emboss"));
    EXPECT_EQ(layers->item(2)->text(), QStringLiteral("Value Noise, Add, 255"));
    EXPECT_EQ(layers->currentRow(), 0);
    EXPECT_EQ(child<QLabel>(w, names::FormTitle)->text(), QStringLiteral("Emboss"));
    EXPECT_EQ(child<QComboBox>(w, names::Width)->currentText(), QStringLiteral("64"));

    layers->setCurrentRow(1);
    EXPECT_EQ(w.editor().selectedLayer(), 1);
    EXPECT_EQ(child<QLabel>(w, names::FormTitle)->text(), QStringLiteral("Cell Noise"));
    auto* size = child<QSpinBox>(w, "cellSizeRed");
    EXPECT_EQ(size->value(), 32);
    EXPECT_EQ(size->minimum(), 1);
    EXPECT_EQ(child<QSlider>(w, "cellSizeRedSlider")->maximum(), 255);
    auto* metric = child<QComboBox>(w, "cellMetric");
    ASSERT_EQ(metric->count(), 3);
    EXPECT_EQ(metric->itemText(1), QStringLiteral("Manhattan"));
    EXPECT_EQ(child<QComboBox>(w, "blendMode")->currentText(), QStringLiteral("Average"));
}

TEST_F(TextureEditorWindowTest, ASliderChangeReachesThePreviewAndUndoRestoresIt) {
    TextureEditorWindow& w = open(stoneTexture());
    w.show();
    ASSERT_TRUE(waitForCurrentPreview());
    const QImage before = shownPicture();
    EXPECT_EQ(before, expectedPicture(stoneTexture()));

    child<QListWidget>(w, names::Layers)->setCurrentRow(1);
    auto* slider = child<QSlider>(w, "cellSizeRedSlider");
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageUp);  // a step of the slider
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_EQ(w.editor().texture().layer(1).cellNoise.cellSizeRed, 32 + 2 * 15);
    EXPECT_EQ(child<QSpinBox>(w, "cellSizeRed")->value(), 62);
    ASSERT_TRUE(waitForCurrentPreview());
    EXPECT_EQ(shownPicture(), expectedPicture(w.editor().texture()));
    EXPECT_NE(shownPicture(), before);
    EXPECT_EQ(w.undoStack()->count(), 1);  // one run on one field

    QTest::keyClick(slider, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.editor().texture().layer(1).cellNoise.cellSizeRed, 32);
    EXPECT_EQ(slider->value(), 32);
    ASSERT_TRUE(waitForCurrentPreview());
    EXPECT_EQ(shownPicture(), before);

    QTest::keyClick(slider, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.editor().texture().layer(1).cellNoise.cellSizeRed, 62);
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
    child<QListWidget>(w, names::Layers)->setCurrentRow(2);
    auto* octaves = child<QSpinBox>(w, "noiseOctavesRed");
    octaves->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), octaves);
    QTest::keyClick(octaves, Qt::Key_Down);
    QTest::keyClick(octaves, Qt::Key_Down);
    EXPECT_EQ(w.editor().texture().layer(0).valueNoise.noiseOctavesRed, 3);
    ASSERT_EQ(w.undoStack()->count(), 1);
    QTest::keyClick(octaves, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.editor().texture().layer(0).valueNoise.noiseOctavesRed, 5);
    EXPECT_EQ(octaves->value(), 5);
    EXPECT_EQ(w.undoStack()->index(), 0);
    EXPECT_EQ(w.editor().undoIndex(), 0u);

    // Both redo keys are the window's too.
    for (const Qt::KeyboardModifiers redo :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        SCOPED_TRACE(redo == Qt::ControlModifier ? "Ctrl+Y" : "Ctrl+Shift+Z");
        QTest::keyClick(octaves, redo == Qt::ControlModifier ? Qt::Key_Y : Qt::Key_Z, redo);
        EXPECT_EQ(w.editor().texture().layer(0).valueNoise.noiseOctavesRed, 3);
        EXPECT_EQ(octaves->value(), 3);
        EXPECT_EQ(w.undoStack()->index(), 1);
        EXPECT_EQ(w.editor().stepCount(), 1u);
        QTest::keyClick(octaves, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.editor().texture().layer(0).valueNoise.noiseOctavesRed, 5);
    }
}

TEST_F(TextureEditorWindowTest, LayerButtonsAndTheAddMenuGoThroughTheModel) {
    TextureEditorWindow& w = open(stoneTexture());
    auto* layers = child<QListWidget>(w, names::Layers);
    layers->setCurrentRow(2);  // value noise, at the bottom
    QTest::mouseClick(child<QPushButton>(w, names::UpButton), Qt::LeftButton);
    EXPECT_EQ(layers->item(1)->text(), QStringLiteral("Value Noise, Add, 255"));
    EXPECT_EQ(layers->currentRow(), 1);
    QTest::mouseClick(child<QPushButton>(w, names::DuplicateButton), Qt::LeftButton);
    EXPECT_EQ(layers->count(), 4);
    QTest::mouseClick(child<QPushButton>(w, names::RemoveButton), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(w, names::DownButton), Qt::LeftButton);
    EXPECT_EQ(layers->item(2)->text(), QStringLiteral("Value Noise, Add, 255"));

    auto* menu = child<QMenu>(w, names::AddMenu);
    QAction* plasma = nullptr;
    int sections = 0;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) ++sections;
        if (action->text() == QStringLiteral("Plasma")) plasma = action;
    }
    EXPECT_EQ(sections, 3);
    ASSERT_NE(plasma, nullptr);
    plasma->trigger();
    EXPECT_EQ(layers->count(), 4);
    EXPECT_EQ(w.editor().texture().layer(w.editor().selectedLayer()).kind, LayerKind::Plasma);
    EXPECT_EQ(w.undoStack()->count(), 5);
    for (int i = 0; i < 5; ++i) w.undoStack()->undo();
    expectSameDescription(w.editor().texture(), stoneTexture());
    EXPECT_EQ(layers->count(), 3);
}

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
    EXPECT_EQ(std::string(w.editor().texture().layer(0).text.textString), "Text \xE9\x80");
    auto* message = child<QLabel>(w, names::TextMessage);
    EXPECT_TRUE(message->isHidden());
    typeText(edit, QString::fromUtf8("東"));
    EXPECT_EQ(edit->text(), QString::fromUtf8("Text é€"));
    EXPECT_FALSE(message->isHidden());
    EXPECT_TRUE(message->text().contains(QString::fromUtf8("\"東\"")));
}

TEST_F(TextureEditorWindowTest, ClosingWithUnsavedChangesAsksAndCanStay) {
    TextureEditorWindow& w = open(stoneTexture());
    w.show();
    QTest::mouseClick(child<QPushButton>(w, names::RemoveButton), Qt::LeftButton);
    host.scriptSaveChoice(SaveChoice::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    host.scriptSaveChoice(SaveChoice::Discard);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(host.saveQuestions.size(), 2u);
}

TEST_F(TextureEditorWindowTest, ZoomTileAndUpToThisLayerChangeWhatIsShown) {
    TextureEditorWindow& w = open(stoneTexture());
    w.show();
    ASSERT_TRUE(waitForCurrentPreview());
    auto* preview = child<PreviewView>(w, names::Preview);
    auto* zoom = child<QComboBox>(w, names::Zoom);
    zoom->setCurrentIndex(zoom->findData(4));
    emit zoom->activated(zoom->currentIndex());
    EXPECT_EQ(preview->size(), QSize(256, 256));
    child<QCheckBox>(w, names::Tile)->setChecked(true);
    EXPECT_EQ(preview->size(), QSize(768, 768));

    QWheelEvent wheel(QPointF(5, 5), preview->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(preview, &wheel);
    EXPECT_EQ(w.editor().zoom(), 8);
    EXPECT_EQ(preview->size(), QSize(64 * 3 * 8, 64 * 3 * 8));

    child<QListWidget>(w, names::Layers)->setCurrentRow(2);
    child<QCheckBox>(w, names::UpToThisLayer)->setChecked(true);
    ASSERT_TRUE(waitForCurrentPreview());
    Texture bottom = stoneTexture();
    bottom.layers.resize(1);
    bottom.layerCount = 1;
    EXPECT_EQ(shownPicture(), expectedPicture(bottom));
}

}  // namespace
}  // namespace kvl
