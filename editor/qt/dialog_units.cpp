#include "editor/qt/dialog_units.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <algorithm>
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

QRect availableArea(const QWidget* widget) {
    const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

void centreOnScreen(QWidget* window) {
    const QRect room = availableArea(window);
    if (room.isEmpty()) return;
    const QSize outer = window->size() + QSize(FrameAllowanceX, FrameAllowanceY);
    const int left = room.x() + std::max(0, (room.width() - outer.width()) / 2);
    const int top = room.y() + std::max(0, (room.height() - outer.height()) / 2);
    // The position is the frame's; the title bar is above the contents.
    window->move(left, top);
}

void fitOnScreen(QWidget* window, QSize wanted) {
    const QRect room = availableArea(window);
    if (!room.isEmpty()) {
        wanted = wanted.boundedTo(room.size() - QSize(FrameAllowanceX, FrameAllowanceY));
        wanted = wanted.expandedTo(window->minimumSize());
    }
    window->resize(wanted);
    centreOnScreen(window);
}

DialogScale DialogScale::fitting(const QWidget* widget, int width, int height) {
    DialogScale scale = forWidget(widget);
    const QRect room = availableArea(widget);
    if (room.isEmpty()) return scale;
    const QSize needed = dialogSize(width, height, scale);
    if (needed.width() <= 0 || needed.height() <= 0) return scale;
    const double factor = std::min({1.0, double(room.width() - FrameAllowanceX) / needed.width(),
                                    double(room.height() - FrameAllowanceY) / needed.height()});
    if (factor <= 0 || factor >= 1.0) return scale;
    // A little below the exact factor, so that rounding never takes a pixel too many.
    const double shrink = factor * 0.995;
    return {scale.x * shrink, scale.y * shrink, shrink};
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

QFont dialogFont(double shrink) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    if (shrink < 1.0) {
        font.setPointSizeF(8.0 * shrink);
    } else {
        font.setPointSize(8);
    }
    return font;
}

}  // namespace kvl
