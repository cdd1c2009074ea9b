#include "editor/qt/dialog_units.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <cmath>

namespace kvl {

namespace {

constexpr double PixelsPerUnitX = 1.5;
constexpr double PixelsPerUnitY = 1.625;

int toPixels(int units, double pixelsPerUnit, double scale) {
    return static_cast<int>(std::lround(units * pixelsPerUnit * scale));
}

}  // namespace

DialogScale DialogScale::forWidget(const QWidget* widget) {
    const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const double dpiX = screen->logicalDotsPerInchX();
    const double dpiY = screen->logicalDotsPerInchY();
    // A screen that reports nothing usable is treated as 96 dpi.
    return {dpiX > 0 ? dpiX / 96.0 : 1.0, dpiY > 0 ? dpiY / 96.0 : 1.0};
}

QRect dialogRect(int x, int y, int width, int height, DialogScale scale) {
    const int left = toPixels(x, PixelsPerUnitX, scale.x);
    const int top = toPixels(y, PixelsPerUnitY, scale.y);
    const int right = toPixels(x + width, PixelsPerUnitX, scale.x);
    const int bottom = toPixels(y + height, PixelsPerUnitY, scale.y);
    return QRect(left, top, right - left, bottom - top);
}

QSize dialogSize(int width, int height, DialogScale scale) {
    return dialogRect(0, 0, width, height, scale).size();
}

QFont dialogFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

}  // namespace kvl
