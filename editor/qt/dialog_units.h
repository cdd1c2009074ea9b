#pragma once
// Dialog units to pixels. The windows are laid out in the units of a dialog set in
// MS Sans Serif 8 pt, whose average character is 6 x 13 pixels at 96 dpi: one horizontal
// unit is a quarter of that width (1.5 px) and one vertical unit an eighth of that height
// (1.625 px). Screens with another logical resolution scale both.

#include <QRect>
#include <QSize>

class QFont;
class QWidget;

namespace kvl {

struct DialogScale {
    double x = 1.0;  // logical dots per inch / 96, horizontally
    double y = 1.0;  // and vertically
    // The factor x and y were reduced by so that a dialog fits its screen (see fitting); 1 when
    // it fits at the screen's own scale. Its font shrinks by the same factor.
    double shrink = 1.0;

    // The scale of the screen the widget is on (the primary screen when it has none yet).
    static DialogScale forWidget(const QWidget* widget);
    // The scale of forWidget, reduced in both directions by one factor when a dialog of
    // `width` x `height` units would not fit the screen's available area with its frame (the
    // title bar and borders a window manager adds), so that the whole dialog stays on screen.
    static DialogScale fitting(const QWidget* widget, int width, int height);
};

// What a window manager's frame is taken to add around a dialog, in logical pixels.
inline constexpr int FrameAllowanceX = 16;
inline constexpr int FrameAllowanceY = 48;

// A rectangle x, y, width, height in dialog units. Both edges are rounded, so that controls
// that touch in units also touch in pixels.
QRect dialogRect(int x, int y, int width, int height, DialogScale scale);
QSize dialogSize(int width, int height, DialogScale scale);

// The available area of the widget's screen (the primary screen when it has none yet); empty
// when there is no screen.
QRect availableArea(const QWidget* widget);
// Sizes a window as `wanted`, or smaller where it would not fit the available area with its
// frame, and centres it there, so that every part of it opens on screen.
void fitOnScreen(QWidget* window, QSize wanted);
// Centres a window of fixed size in the available area, its frame included.
void centreOnScreen(QWidget* window);

// The dialogs' font: MS Sans Serif 8 pt, or the nearest sans-serif face installed; `shrink`
// times as large for a dialog made smaller to fit its screen.
QFont dialogFont(double shrink = 1.0);

}  // namespace kvl
