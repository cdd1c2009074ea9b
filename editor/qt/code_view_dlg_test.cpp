#include "editor/qt/code_view_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "editor/qt/control_names.h"
#include "editor/qt/dialog_units.h"
#include "files/status.h"

namespace kvl {
namespace {

namespace names = controls::code_view;

TEST(CodeViewDlg, CheckBoxSwitchesBetweenTheArrayWithAndWithoutHeader) {
    TextureLibrary library;  // encodes as 76, 15, 0
    CCodeViewDlg dialog(library);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Texture Libraries values (C-var format)"));
    EXPECT_EQ(dialog.size(), dialogSize(361, 145, DialogScale::forWidget(&dialog)));

    auto* code = dialog.findChild<QPlainTextEdit*>(QString::fromLatin1(names::CodeBox));
    auto* box = dialog.findChild<QCheckBox*>(QString::fromLatin1(names::IncludeHeaderBox));
    auto* size = dialog.findChild<QLabel*>(QString::fromLatin1(names::SizeText));
    auto* ok = dialog.findChild<QPushButton*>(QString::fromLatin1(controls::OkButton));
    ASSERT_TRUE(code && box && size && ok);
    EXPECT_TRUE(code->isReadOnly());
    EXPECT_EQ(code->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(box->text(), QStringLiteral("Include Header"));
    EXPECT_TRUE(ok->isDefault());

    const QString without = QStringLiteral("unsigned char TEX_LIB[1]={0};");
    // The line break after the value at index 0 shows as a new line.
    const QString with = QStringLiteral("unsigned char TEX_LIB[3]={76,\n15,0};");
    struct Step {
        bool click;
        bool ticked;
        QString text;
        QString size;
    };
    const Step steps[] = {
        {false, false, without, QStringLiteral("Library size: 1")},
        {true, true, with, QStringLiteral("Library size: 3")},
        {true, false, without, QStringLiteral("Library size: 1")},
        {true, true, with, QStringLiteral("Library size: 3")},
    };
    for (const Step& step : steps) {
        if (step.click) QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(box->isChecked(), step.ticked);
        EXPECT_EQ(code->toPlainText(), step.text);
        EXPECT_EQ(code->document()->blockCount(), step.ticked ? 2 : 1);
        EXPECT_EQ(size->text(), step.size);
    }
    EXPECT_EQ(library.size(), 0);
}

// A library the count byte cannot describe shows why there is no array, in one line that the
// box shows whole, ticked or not.
TEST(CodeViewDlg, MoreThan255TexturesShowOneLineThatFitsTheBox) {
    TextureLibrary library;
    for (int i = 0; i < 256; ++i) library.append().setSize(32, 32);
    CCodeViewDlg dialog(library);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* code = dialog.findChild<QPlainTextEdit*>(QString::fromLatin1(names::CodeBox));
    auto* box = dialog.findChild<QCheckBox*>(QString::fromLatin1(names::IncludeHeaderBox));
    auto* size = dialog.findChild<QLabel*>(QString::fromLatin1(names::SizeText));
    ASSERT_TRUE(code && box && size);
    for (bool click : {false, true}) {
        if (click) QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(code->toPlainText(), QString::fromUtf8(MessageTooManyTexturesToShow));
        EXPECT_FALSE(code->toPlainText().contains(QStringLiteral("save"), Qt::CaseInsensitive));
        EXPECT_EQ(code->document()->blockCount(), 1);
        EXPECT_EQ(code->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(size->text(),
                  QStringLiteral("Library size: no array (256 textures, at most 255 fit)"));
        // Whole, beside the box.
        EXPECT_LE(size->fontMetrics().horizontalAdvance(size->text()),
                  size->contentsRect().width());
        EXPECT_LE(size->geometry().right(), box->geometry().left());
    }
    EXPECT_EQ(library.size(), 256);
}

}  // namespace
}  // namespace kvl
