#include "editor/qt/qt_editor_host.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "editor/qt/dialog_units.h"
#include "editor/qt/library_dlg.h"
#include "testsupport/temp_folder.h"

// Texts in failure messages as text rather than bytes.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace kvl {
namespace {

TEST(QtNameFilters, KeepTheNamesAndMatchBothLetterCasesAndEveryFile) {
    struct Case {
        const char* filter;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"KVT Files (*.KVT)|*.KVT|All Files (*.*)|*.*||",
         {"KVT Files (*.KVT) (*.KVT *.kvt)", "All Files (*.*) (*)"}},
        {"KVL Files (*.KVL)|*.KVL|All Files (*.*)|*.*||",
         {"KVL Files (*.KVL) (*.KVL *.kvl)", "All Files (*.*) (*)"}},
        {"Pictures (*.png;*.Bmp)|*.png;*.Bmp||",
         {"Pictures (*.png;*.Bmp) (*.png *.PNG *.Bmp *.BMP *.bmp)"}},
        {"Plain|*.txt||", {"Plain (*.txt *.TXT)"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const char* entry : c.expected) expected.append(QString::fromLatin1(entry));
        EXPECT_EQ(qtNameFilters(c.filter), expected) << c.filter;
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
    EXPECT_EQ(filters, (QStringList{QStringLiteral("KVT Files (*.KVT) (*.KVT *.kvt)"),
                                    QStringLiteral("All Files (*.*) (*)")}));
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
    std::string path;
    // A dialog belongs to the window that asks, which takes the focus back when it closes.
    QWidget window;
    host.setWindow(&window, {});
    QWidget* owner = nullptr;
    whenOpen<QFileDialog>([&](QFileDialog* dialog) {
        owner = dialog->parentWidget();
        dialog->reject();
    });
    EXPECT_FALSE(host.chooseFileToSave({"Export PNG", "PNG Files (*.png)|*.png||", false}, path));
    EXPECT_EQ(owner, &window);
    whenOpen<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        acceptMode = dialog->acceptMode();
        asksBeforeReplacing = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        dialog->reject();
    });
    EXPECT_FALSE(
        host.chooseFileToSave({"Texture Generator Library: Save KVL (KestravaTextureLibrary)",
                               "KVL Files (*.KVL)|*.KVL|All Files (*.*)|*.*||", false},
                              path));
    EXPECT_EQ(title,
              QStringLiteral("Texture Generator Library: Save KVL (KestravaTextureLibrary)"));
    EXPECT_EQ(acceptMode, QFileDialog::AcceptSave);
    EXPECT_TRUE(asksBeforeReplacing);
}

// The names of the files the dialog lists in `folder`, once its listing has settled on
// `expected` or after two seconds.
QStringList listedFiles(QFileDialog& dialog, const QString& folder, const QStringList& expected) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (model == nullptr) return {QStringLiteral("no file list")};
    const auto listing = [&] {
        QStringList names;
        const QModelIndex root = model->index(folder);
        for (int row = 0; row < model->rowCount(root); ++row) {
            names.append(model->fileName(model->index(row, 0, root)));
        }
        names.sort();
        return names;
    };
    (void)QTest::qWaitFor([&] { return listing() == expected; }, 2000);
    return listing();
}

TEST(QtEditorHost, FileDialogShowsTheFilterNamesAndListsTheFilesTheyName) {
    TempFolder folder;
    for (const char* name : {"lower.kvt", "UPPER.KVT", "notes.txt", "README"}) {
        writeBytes(folder.file(name), {0x4B});
    }
    const QString path = QString::fromStdString(folder.path().string());
    TextureLibrary library;
    QtEditorHost host(library);

    QStringList shownNames;
    std::vector<QStringList> listings;
    const std::vector<QStringList> expected = {
        {"UPPER.KVT", "lower.kvt"},
        {"README", "UPPER.KVT", "lower.kvt", "notes.txt"},
    };
    whenOpen<QFileDialog>([&](QFileDialog* dialog) {
        dialog->setDirectory(path);
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        for (int i = 0; i < types->count(); ++i) {
            shownNames.append(types->itemText(i));
            dialog->selectNameFilter(dialog->nameFilters().at(i));
            listings.push_back(
                listedFiles(*dialog, path, i < int(expected.size()) ? expected[i] : QStringList()));
        }
        dialog->reject();
    });
    std::vector<std::string> paths;
    host.chooseFilesToOpen({"Texture Generator: Load KVT (KestravaTexture)",
                            "KVT Files (*.KVT)|*.KVT|All Files (*.*)|*.*||", true},
                           paths);
    EXPECT_EQ(shownNames, (QStringList{QStringLiteral("KVT Files (*.KVT)"),
                                       QStringLiteral("All Files (*.*)")}));
    EXPECT_EQ(listings, expected);
}

TEST(QtEditorHost, FileDialogWritesInTheWindowsFontAndFitsItsColumns) {
    TempFolder folder;
    writeBytes(folder.file("library.kvl"), std::vector<std::uint8_t>(3000, 0x4C));
    const QString path = QString::fromStdString(folder.path().string());
    TextureLibrary library;
    QtEditorHost host(library);
    QWidget window;
    QFont windowFont = dialogFont();
    windowFont.setPixelSize(17);  // larger than the dialog's own sample texts allow for
    window.setFont(windowFont);
    host.setWindow(&window, nullptr);

    QFont font;
    struct Column {
        int width = 0, entries = 0, header = 0;
    };
    std::vector<Column> columns;
    whenOpen<QFileDialog>([&](QFileDialog* dialog) {
        font = dialog->font();
        dialog->setDirectory(path);
        listedFiles(*dialog, path, {QStringLiteral("library.kvl")});
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        for (int column : {1, 3}) {  // size and date
            columns.push_back({list->header()->sectionSize(column),
                               static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column),
                               list->header()->sectionSizeHint(column)});
        }
        dialog->reject();
    });
    std::string chosen;
    host.chooseFileToSave({"Texture Generator Library: Save KVL (KestravaTextureLibrary)",
                           "KVL Files (*.KVL)|*.KVL|All Files (*.*)|*.*||", false},
                          chosen);
    EXPECT_EQ(font, windowFont);
    ASSERT_EQ(columns.size(), 2u);
    for (const Column& column : columns) {
        EXPECT_GT(column.entries, 0);
        EXPECT_GE(column.width, column.entries);
        EXPECT_GE(column.width, column.header);
    }
}

TEST(QtEditorHost, MessageBoxesShowTheEditorsTextsAndAnswers) {
    TextureLibrary library;
    QtEditorHost host(library);
    QWidget window;
    QFont windowFont = dialogFont();
    windowFont.setPixelSize(17);  // unlike any default
    window.setFont(windowFont);
    int refreshes = 0;
    host.setWindow(&window, [&refreshes] { ++refreshes; });

    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* owner = nullptr;
    int texts = 0;
    int textsInWindowFont = 0;
    const auto record = [&](QMessageBox* box) {
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        owner = box->parentWidget();
        // Owned or not, the box writes in the window's font.
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            ++texts;
            if (label->font() == windowFont) ++textsInWindowFont;
        }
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
    const struct {
        QMessageBox::StandardButton button;  // NoButton: Escape
        SaveChoice choice;
    } saves[] = {
        {QMessageBox::Save, SaveChoice::Save},
        {QMessageBox::Discard, SaveChoice::Discard},
        {QMessageBox::Cancel, SaveChoice::Cancel},
        {QMessageBox::NoButton, SaveChoice::Cancel},
    };
    for (const auto& c : saves) {
        whenBoxOpens([&, c](QMessageBox* box) {
            record(box);
            if (c.button == QMessageBox::NoButton) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                box->button(c.button)->click();
            }
        });
        EXPECT_EQ(
            host.askSaveChanges("The library has changes.", "Texture Generator Library (KVL)"),
            c.choice);
        EXPECT_EQ(icon, QMessageBox::Warning);
        EXPECT_EQ(owner, &window);
        EXPECT_EQ(text, QStringLiteral("The library has changes."));
    }
    // Yes, No and Cancel: Escape and the frame's close are Cancel, never No.
    const struct {
        QMessageBox::StandardButton button;  // NoButton: Escape; Close: the frame
        Answer answer;
    } answers[] = {
        {QMessageBox::Yes, Answer::Yes},       {QMessageBox::No, Answer::No},
        {QMessageBox::Cancel, Answer::Cancel}, {QMessageBox::NoButton, Answer::Cancel},
        {QMessageBox::Close, Answer::Cancel},
    };
    for (const auto& c : answers) {
        whenBoxOpens([&, c](QMessageBox* box) {
            record(box);
            if (c.button == QMessageBox::NoButton) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else if (c.button == QMessageBox::Close) {
                box->close();
            } else {
                box->button(c.button)->click();
            }
        });
        EXPECT_EQ(host.askYesNoCancel("1 layer is switched off. Leave it out?", "Texture Editor"),
                  c.answer);
        EXPECT_EQ(icon, QMessageBox::Question);
        EXPECT_EQ(owner, &window);
    }
    // The window was brought up to date before each box.
    EXPECT_EQ(refreshes, 13);
    EXPECT_GT(texts, 0);
    EXPECT_EQ(textsInWindowFont, texts);
}

// The question the file dialog asks on its own before replacing a file is a window of its own;
// it writes in the window's font too.
TEST(QtEditorHost, TheFileDialogsOwnQuestionWritesInTheWindowsFont) {
    TempFolder folder;
    writeBytes(folder.file("library.kvl"), {0x4C});
    TextureLibrary library;
    QtEditorHost host(library);
    QWidget window;
    QFont windowFont = dialogFont();
    windowFont.setPixelSize(17);
    window.setFont(windowFont);
    // As the main window has one: the question's buttons must still take the font.
    window.setStyleSheet(QStringLiteral("QPushButton[flat=\"true\"] { padding: 0px 2px; }"));
    host.setWindow(&window, nullptr);

    QFont questionFont;
    QFont buttonFont;
    bool asked = false;
    whenOpen<QFileDialog>([&](QFileDialog* dialog) {
        whenBoxOpens([&](QMessageBox* box) {
            asked = true;
            questionFont = box->font();
            buttonFont = box->button(QMessageBox::Yes)->font();
            box->button(QMessageBox::Yes)->click();
        });
        dialog->setDirectory(QString::fromStdString(folder.path().string()));
        dialog->selectFile(QStringLiteral("library.kvl"));
        static_cast<QDialog*>(dialog)->accept();  // as the Save button does
    });
    std::string chosen;
    EXPECT_TRUE(host.chooseFileToSave({"Save", "KVL Files (*.KVL)|*.KVL||", false}, chosen));
    EXPECT_TRUE(asked);
    EXPECT_EQ(questionFont, windowFont);
    EXPECT_EQ(buttonFont, windowFont);
    EXPECT_EQ(chosen, folder.file("library.kvl"));
}

TEST(QtEditorHost, TheRestoreQuestionAnswersRestoreOrDiscard) {
    TextureLibrary library;
    QtEditorHost host(library);
    for (const bool restore : {true, false}) {
        QString buttons;
        whenBoxOpens([&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons()) buttons += button->text() + ' ';
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() ==
                    (restore ? QStringLiteral("Restore") : QStringLiteral("Discard"))) {
                    button->click();
                }
            }
        });
        EXPECT_EQ(host.askRestore("Restore them?", "Texture Generator Library (KVL)"), restore);
        EXPECT_TRUE(buttons.contains(QStringLiteral("Restore")));
        EXPECT_TRUE(buttons.contains(QStringLiteral("Discard")));
    }
}

// Every box the main window owns writes its text and its buttons in the one font (the
// window's style sheet reaches the box too, and must not leave the buttons in another), and
// is wide enough for its whole title beside the frame's buttons.
TEST(QtEditorHost, BoxesOfTheMainWindowHaveOneFontAndTheirWholeTitle) {
    TextureLibrary library;
    QtEditorHost host(library);
    CLibraryDlg window(library, host);
    host.setWindow(&window, [] {});
    window.show();
    struct Seen {
        std::vector<std::string> fonts;  // the text's first, then each button's
        int width = 0;
        int titleWidth = 0;
    };
    const auto look = [](QMessageBox* box, Seen& seen) {
        seen.fonts.clear();
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                seen.fonts.push_back(label->font().toString().toStdString());
            }
        }
        for (const QAbstractButton* button : box->buttons()) {
            seen.fonts.push_back(button->font().toString().toStdString());
        }
        seen.width = box->width();
        seen.titleWidth = QFontMetrics(QApplication::font()).horizontalAdvance(box->windowTitle());
    };
    const struct {
        const char* name;
        std::function<void()> ask;
    } cases[] = {
        {"error",
         [&] {
             host.showMessage("Could not create the file.", "Err: Write KVL", MessageIcon::Error,
                              true);
         }},
        {"question", [&] { host.askYesNo("Delete all?", "Delete All Textures"); }},
        {"save", [&] { host.askSaveChanges("Save?", "Texture Generator Library (KVL)"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        whenBoxOpens([&](QMessageBox* box) {
            look(box, seen);
            box->buttons().front()->click();
        });
        c.ask();
        ASSERT_GE(seen.fonts.size(), 2);
        for (const std::string& font : seen.fonts) EXPECT_EQ(font, seen.fonts.front());
        EXPECT_EQ(seen.fonts.front(), window.font().toString().toStdString());
        EXPECT_GE(seen.width, seen.titleWidth + TitleButtonsAllowance);
    }
    host.setWindow(nullptr, nullptr);
}

}  // namespace
}  // namespace kvl
