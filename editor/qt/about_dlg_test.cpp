#include "editor/qt/about_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "generated/version.h"

namespace kvl {
namespace {

TEST(AboutDlg, ShowsTheToolAndBothFileVersions) {
    CAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Texture Library Generator"));
    const auto text = [&dialog](const char* name) {
        auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(label, nullptr) << name;
        return label ? label->text() : QString();
    };
    EXPECT_EQ(text("title"), QStringLiteral("Texture Library Generator tool (KVL)"));
    EXPECT_EQ(text("version"), QStringLiteral("Version: ") + QString::fromLatin1(ProgramVersion));
    EXPECT_EQ(text("1013"), QStringLiteral("KVT file version: 15"));
    EXPECT_EQ(text("1014"), QStringLiteral("KVL file version: 15"));
    EXPECT_FALSE(text("credit1").isEmpty());
    EXPECT_FALSE(text("credit2").isEmpty());

    auto* picture = dialog.findChild<QLabel*>(QStringLiteral("picture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixmap().size(), QSize(256, 255));
    EXPECT_FALSE(picture->hasScaledContents());

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace kvl
