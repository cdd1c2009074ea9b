#include "editor/qt/qt_editor_host.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

TEST(QtFileFilter, MatchesBothLetterCasesAndTurnsEveryFileIntoAStar) {
    struct Case {
        const char* filter;
        const char* expected;
    };
    const Case cases[] = {
        {"KVT Files (*.KVT)|*.KVT|All Files (*.*)|*.*||", "KVT Files (*.KVT *.kvt);;All Files (*)"},
        {"KVL Files (*.KVL)|*.KVL|All Files (*.*)|*.*||", "KVL Files (*.KVL *.kvl);;All Files (*)"},
        {"Pictures (*.png;*.Bmp)|*.png;*.Bmp||", "Pictures (*.png *.PNG *.Bmp *.BMP *.bmp)"},
        {"Plain|*.txt||", "Plain (*.txt *.TXT)"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qtFileFilter(c.filter), QString::fromLatin1(c.expected)) << c.filter;
    }
}

// Runs `answer` on the next modal dialog of that class once it is open.
template <typename Dialog>
void whenOpen(std::function<void(Dialog*)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll->stop();
        poll->deleteLater();
        answer(dialog);
    });
    poll->start(0);
}

void whenBoxOpens(std::function<void(QMessageBox*)> answer) {
    whenOpen<QMessageBox>(std::move(answer));
}

TEST(QtEditorHost, FileDialogsCarryTitleFilterAndMode) {
    TempFolder folder;
    writeBytes(folder.file("one.kvt"), {0x4B});
    TextureLibrary library;
    QtEditorHost host(library);
    const FileDialogSpec add{"Texture Generator: Load KVT (KestravaTexture)",
                             "KVT Files (*.KVT)|*.KVT|All Files (*.*)|*.*||", true};

    QString title;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    whenOpen<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        mode = dialog->fileMode();
        dialog->reject();
    });
    std::vector<std::string> paths{"left over"};
    EXPECT_FALSE(host.chooseFilesToOpen(add, paths));
    EXPECT_EQ(title, QStringLiteral("Texture Generator: Load KVT (KestravaTexture)"));
    EXPECT_EQ(filters, (QStringList{QStringLiteral("KVT Files (*.KVT *.kvt)"),
                                    QStringLiteral("All Files (*)")}));
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);

    whenOpen<QFileDialog>([&](QFileDialog* dialog) {
        dialog->setDirectory(QString::fromStdString(folder.path().string()));
        dialog->selectFile(QStringLiteral("one.kvt"));
        static_cast<QDialog*>(dialog)->accept();  // as the Open button does
    });
    ASSERT_TRUE(host.chooseFilesToOpen(add, paths));
    EXPECT_EQ(paths, std::vector<std::string>{folder.file("one.kvt")});

    bool asksBeforeReplacing = false;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    whenOpen<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        acceptMode = dialog->acceptMode();
        asksBeforeReplacing = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        dialog->reject();
    });
    std::string path;
    EXPECT_FALSE(
        host.chooseFileToSave({"Texture Generator Library: Save KVL (KestravaTextureLibrary)",
                               "KVL Files (*.KVL)|*.KVL|All Files (*.*)|*.*||", false},
                              path));
    EXPECT_EQ(title,
              QStringLiteral("Texture Generator Library: Save KVL (KestravaTextureLibrary)"));
    EXPECT_EQ(acceptMode, QFileDialog::AcceptSave);
    EXPECT_TRUE(asksBeforeReplacing);
}

TEST(QtEditorHost, MessageBoxesShowTheEditorsTextsAndAnswers) {
    TextureLibrary library;
    QtEditorHost host(library);
    QWidget window;
    int refreshes = 0;
    host.setWindow(&window, [&refreshes] { ++refreshes; });

    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* owner = nullptr;
    const auto record = [&](QMessageBox* box) {
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        owner = box->parentWidget();
    };

    whenBoxOpens([&](QMessageBox* box) {
        record(box);
        box->button(QMessageBox::Ok)->click();
    });
    host.showMessage("Delete\xC2\xBF!? what", "Delete one texture", MessageIcon::Warning, true);
    EXPECT_EQ(text, QString::fromUtf16(u"Delete\u00bf!? what"));
    EXPECT_EQ(caption, QStringLiteral("Delete one texture"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(owner, &window);

    whenBoxOpens([&](QMessageBox* box) {
        record(box);
        box->button(QMessageBox::Ok)->click();
    });
    host.showMessage("Could not create the file.", "Err: Write KVL", MessageIcon::Error, false);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(owner, nullptr);

    for (bool yes : {true, false}) {
        whenBoxOpens([&, yes](QMessageBox* box) {
            record(box);
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        EXPECT_EQ(host.askYesNo("Are you sure?", "Delete Textures"), yes);
        EXPECT_EQ(icon, QMessageBox::Question);
        EXPECT_EQ(caption, QStringLiteral("Delete Textures"));
    }
    // The window was brought up to date before each box.
    EXPECT_EQ(refreshes, 4);
}

}  // namespace
}  // namespace kvl
