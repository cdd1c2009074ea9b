#pragma once
// For the window tests: a window's control by its object name (editor/qt/control_names.h),
// failing the test when there is none.

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

namespace kvl {

template <typename Widget>
Widget* child(const QWidget& window, const char* name) {
    auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

}  // namespace kvl
