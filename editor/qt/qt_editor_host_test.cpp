#include "editor/qt/qt_editor_host.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>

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

// Runs `answer` on the next message box once it is open.
void whenBoxOpens(std::function<void(QMessageBox*)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        poll->stop();
        poll->deleteLater();
        answer(box);
    });
    poll->start(0);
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
