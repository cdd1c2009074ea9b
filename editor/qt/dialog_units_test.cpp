#include "editor/qt/dialog_units.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

TEST(DialogUnits, ConvertAtOneAndAHalfByOneAndFiveEighthsPixelsPerUnit) {
    struct Case {
        int x, y, width, height;
        DialogScale scale;
        QRect expected;
    };
    const Case cases[] = {
        // 10.5 -> 11, 619.125 -> 619, right 753, bottom 641.875 -> 642.
        {7, 381, 495, 14, {1.0, 1.0}, QRect(11, 619, 742, 23)},
        {0, 0, 509, 403, {1.0, 1.0}, QRect(0, 0, 764, 655)},
        // At 192 dpi every length doubles before rounding.
        {7, 381, 495, 14, {2.0, 2.0}, QRect(21, 1238, 1485, 46)},
        // Horizontal and vertical scales stay apart.
        {2, 2, 4, 8, {2.0, 1.0}, QRect(6, 3, 12, 13)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dialogRect(c.x, c.y, c.width, c.height, c.scale), c.expected)
            << c.x << "," << c.y << " " << c.width << "x" << c.height;
    }
    EXPECT_EQ(dialogSize(361, 145, {1.0, 1.0}), QSize(542, 236));
}

TEST(DialogUnits, NeighboursThatTouchInUnitsTouchInPixels) {
    const DialogScale scale{1.25, 1.25};
    for (int x = 0; x < 40; ++x) {
        const QRect left = dialogRect(x, x, 7, 3, scale);
        const QRect right = dialogRect(x + 7, x + 3, 5, 5, scale);
        EXPECT_EQ(left.right() + 1, right.left()) << x;
        EXPECT_EQ(left.bottom() + 1, right.top()) << x;
    }
}

}  // namespace
}  // namespace kvl
