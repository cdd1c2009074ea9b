#include "editor/qt/about_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "editor/qt/control_names.h"
#include "generated/version.h"

namespace kvl {
namespace {

namespace names = controls::about;

TEST(AboutDlg, ShowsTheToolAndBothFileVersions) {
    CAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Texture Library Generator"));
    const auto text = [&dialog](const char* name) {
        auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(label, nullptr) << name;
        return label ? label->text() : QString();
    };
    EXPECT_EQ(text(names::Title), QStringLiteral("Texture Library Generator tool (KVL)"));
    EXPECT_EQ(text(names::Version),
              QStringLiteral("Version: ") + QString::fromLatin1(ProgramVersion));
    EXPECT_EQ(text(names::KvtVersion), QStringLiteral("KVT file versions: 15 (base) and 16"));
    EXPECT_EQ(text(names::KvlVersion), QStringLiteral("KVL file versions: 15 (base) and 16"));
    EXPECT_FALSE(text(names::FirstCredit).isEmpty());
    EXPECT_FALSE(text(names::SecondCredit).isEmpty());

    auto* picture = dialog.findChild<QLabel*>(QString::fromLatin1(names::Picture));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixmap().size(), QSize(256, 255));
    EXPECT_FALSE(picture->hasScaledContents());

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(controls::OkButton)),
                      Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace kvl
