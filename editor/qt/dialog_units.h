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

    // The scale of the screen the widget is on (the primary screen when it has none yet).
    static DialogScale forWidget(const QWidget* widget);
};

// A rectangle x, y, width, height in dialog units. Both edges are rounded, so that controls
// that touch in units also touch in pixels.
QRect dialogRect(int x, int y, int width, int height, DialogScale scale);
QSize dialogSize(int width, int height, DialogScale scale);

// The dialogs' font: MS Sans Serif 8 pt, or the nearest sans-serif face installed.
QFont dialogFont();

}  // namespace kvl
