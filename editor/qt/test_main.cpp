// The window tests run under one QApplication on the offscreen platform. What Qt's dialogs
// remember between runs (a file dialog's folder and column widths) goes to a folder of this run
// alone, so that no test sees what an earlier run or the user left there. Qt's runtime folder
// too: without $XDG_RUNTIME_DIR Qt makes /tmp/runtime-USER, which would outlive the run; the
// editors the tests start inherit the run's folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    if (runtime.isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QTemporaryDir settings;
    if (settings.isValid()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
