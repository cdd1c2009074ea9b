// kvl-screenshot [--sets-open] [library.kvl] [picture.png]: opens the main window with a
// library loaded, through its own Open Library command, and saves a picture of it. With
// --sets-open the picture shows the texture-set list opened over the window.
// kvl-screenshot --texture-editor [picture.png]: makes a texture in the texture editor the way
// a user would (value noise, cell noise over it, an emboss on top), waits for its preview and
// saves a picture of the editor. Both run without a display.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor_host.h"
#include "editor/qt/control_names.h"
#include "editor/qt/images.h"
#include "editor/qt/library_dlg.h"
#include "editor/qt/texture_editor_window.h"
#include "engine/texture_library.h"

namespace {

// Answers the Open dialog with one path and reports any message on the terminal.
class ScriptedHost : public kvl::EditorHost {
  public:
    explicit ScriptedHost(std::string path) : path_(std::move(path)) {}

    bool chooseFilesToOpen(const kvl::FileDialogSpec&, std::vector<std::string>& paths) override {
        paths = {path_};
        return true;
    }
    bool chooseFileToSave(const kvl::FileDialogSpec&, std::string&) override { return false; }
    void showMessage(const std::string& text, const std::string& caption, kvl::MessageIcon,
                     bool) override {
        std::fprintf(stderr, "kvl-screenshot: %s: %s\n", caption.c_str(), text.c_str());
        failed = true;
    }
    bool askYesNo(const std::string&, const std::string&) override { return false; }
    kvl::SaveChoice askSaveChanges(const std::string&, const std::string&) override {
        return kvl::SaveChoice::Cancel;
    }
    void showCodeView() override {}
    void showAbout() override {}
    void openTextureEditor(kvl::LibraryEditor&, const kvl::Texture&, kvl::TextureKey) override {}
    // The picture is taken once the library is in: the work runs straight through.
    void runWork(kvl::LongWork work, std::function<void(bool)> finished) override {
        kvl::WorkControl control;
        finished(work.run(control));
    }
    void abandonWork() override {}

    bool failed = false;

  private:
    std::string path_;
};

// The window with the set list open: the list is a window of its own, painted in where it
// lies over the main window.
QPixmap withSetsOpen(QWidget& window) {
    auto* sets =
        window.findChild<QComboBox*>(QString::fromLatin1(kvl::controls::library::SetCombo));
    if (sets == nullptr) return {};
    sets->showPopup();
    QApplication::processEvents();
    QWidget* list = sets->view()->window();
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    painter.drawPixmap(window.mapFromGlobal(list->mapToGlobal(QPoint(0, 0))), list->grab());
    painter.end();
    sets->hidePopup();
    return picture;
}

int savePicture(const QPixmap& picture, const std::string& output) {
    if (!kvl::writePng(picture.toImage(), output)) {
        std::fprintf(stderr, "kvl-screenshot: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

int textureEditorPicture(const std::string& output) {
    kvl::TextureLibrary textures;
    ScriptedHost host("");
    kvl::LibraryEditor library(textures, host);
    kvl::TextureEditorWindow window(library, kvl::Texture{}, 0, &host);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    kvl::TextureEditor& editor = window.editor();
    editor.setSize(256, 256);
    editor.addLayer(kvl::LayerKind::ValueNoise);
    for (const char* seed : {"noiseSeedRed", "noiseSeedGreen", "noiseSeedBlue"}) {
        editor.setField(seed, 3);
    }
    editor.addLayer(kvl::LayerKind::CellNoise);
    editor.setField("blendMode", static_cast<int>(kvl::BlendMode::Average));
    for (const char* seed : {"cellSeedRed", "cellSeedGreen", "cellSeedBlue"}) {
        editor.setField(seed, 9);
    }
    editor.setField("cellSizeRed", 40);
    editor.setField("cellSizeGreen", 40);
    editor.setField("cellSizeBlue", 40);
    editor.endMerge();
    editor.addLayer(kvl::LayerKind::Emboss);
    editor.selectLayer(1);
    window.afterChange();
    window.resize(1180, 660);
    window.show();

    QElapsedTimer waited;
    waited.start();
    while (!editor.previewCurrent() && waited.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QApplication::processEvents();
    if (!editor.previewCurrent()) {
        std::fprintf(stderr, "kvl-screenshot: the preview did not arrive\n");
        return 1;
    }
    return savePicture(window.grab(), output);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments.front() == "--texture-editor") {
        return textureEditorPicture(
            arguments.size() > 1 ? arguments[1] : KVL_SOURCE_DIR "/docs/texture-editor.png");
    }
    const bool setsOpen = !arguments.empty() && arguments.front() == "--sets-open";
    if (setsOpen) arguments.erase(arguments.begin());
    const std::string library =
        arguments.size() > 0 ? arguments[0] : KVL_SOURCE_DIR "/examples/examples.kvl";
    const std::string output =
        arguments.size() > 1 ? arguments[1] : KVL_SOURCE_DIR "/docs/screenshot.png";

    kvl::TextureLibrary textures;
    ScriptedHost host(library);
    kvl::CLibraryDlg window(textures, host);
    window.editor().openLibrary();
    window.syncFromEditor();
    if (host.failed || textures.size() == 0) {
        std::fprintf(stderr, "kvl-screenshot: %s holds no textures\n", library.c_str());
        return 1;
    }
    window.show();
    QApplication::processEvents();
    const QPixmap picture = setsOpen ? withSetsOpen(window) : window.grab();
    if (picture.isNull()) {
        std::fprintf(stderr, "kvl-screenshot: the window has no set list to open\n");
        return 1;
    }
    return savePicture(picture, output);
}
