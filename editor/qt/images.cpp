#include "editor/qt/images.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "files/whole_file.h"

namespace kvl {

namespace {

constexpr QRgb Black = 0xff000000;
constexpr QRgb DarkGrey = 0xff808080;
constexpr QRgb LightGrey = 0xffc0c0c0;
constexpr QRgb Blue = 0xff0000ff;
constexpr QRgb DarkBlue = 0xff000080;
constexpr QRgb White = 0xffffffff;

// A bar of the given thickness from one point to another, as a filled polygon: drawn without
// anti-aliasing, it keeps to the palette.
void fillBar(QPainter& painter, QPointF from, QPointF to, double thickness, QRgb colour) {
    const QPointF along = to - from;
    const double length = std::hypot(along.x(), along.y());
    const QPointF across(-along.y() / length * thickness / 2, along.x() / length * thickness / 2);
    const QPolygonF bar({from + across, to + across, to - across, from - across});
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(colour));
    painter.drawPolygon(bar);
}

}  // namespace

const QList<QRgb>& sixteenColourPalette() {
    static const QList<QRgb> palette = {
        0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080,
        0xff008080, 0xffc0c0c0, 0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00,
        0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff,
    };
    return palette;
}

QImage windowIconImage() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The ring.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(Black), 3));
    painter.drawEllipse(QPoint(16, 16), 13, 13);

    // The spanner, from bottom right to top left, with an open jaw at its head.
    fillBar(painter, QPointF(26, 26), QPointF(9.5, 9.5), 3.5, Blue);
    painter.setPen(QPen(QColor::fromRgba(DarkBlue), 1));
    painter.setBrush(QColor::fromRgba(Blue));
    painter.drawEllipse(QPoint(8, 8), 4, 4);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRect(QRect(4, 4, 4, 4));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // The hammer over it, from bottom left to top right, its head across the handle.
    fillBar(painter, QPointF(6, 26), QPointF(21, 11), 3, DarkGrey);
    painter.save();
    painter.translate(22, 10);
    painter.rotate(45);
    painter.setPen(QPen(QColor::fromRgba(Black), 1));
    painter.setBrush(QColor::fromRgba(LightGrey));
    painter.drawRect(QRect(-7, -3, 14, 6));
    painter.restore();
    painter.end();
    return image;
}

QImage aboutPicture() {
    constexpr int Width = 256;
    constexpr int Height = 255;
    constexpr int Rings = 9;
    constexpr double RingStep = 13.0;
    const QPointF centre(Width / 2.0, Height / 2.0);

    QImage canvas(Width, Height, QImage::Format_RGB32);
    canvas.fill(QColor::fromRgb(White));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, false);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(LightGrey), 1));
    for (int ring = 1; ring <= Rings; ++ring) {
        painter.drawEllipse(centre, ring * RingStep, ring * RingStep);
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(Black));
    painter.drawEllipse(centre, 2.0, 2.0);
    for (int ring = 1; ring <= Rings; ++ring) {
        const double radius = ring * RingStep;
        const double dotRadius = 1.0 + 0.45 * ring;
        const int dots = 6 * ring;
        // Every other ring is turned by half a step, so that the dots do not line up in spokes.
        const double turn = (ring % 2) * M_PI / dots;
        for (int i = 0; i < dots; ++i) {
            const double angle = turn + 2.0 * M_PI * i / dots;
            const QPointF at = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
            painter.drawEllipse(at, dotRadius, dotRadius);
        }
    }
    painter.end();
    return canvas.convertToFormat(QImage::Format_Indexed8, sixteenColourPalette(),
                                  Qt::ThresholdDither | Qt::AvoidDither);
}

int wholePixelScale(double deviceScale) {
    // A ratio of 2 that arrives as 1.9999999 is still 2.
    return std::max(1, static_cast<int>(std::floor(deviceScale + 1e-6)));
}

QRect drawPixelForPixel(QPainter& painter, const QRect& area, const QImage& image) {
    if (image.isNull() || area.isEmpty()) return {};
    // The device transform takes logical coordinates to the device's pixels: the scale of a
    // high-density screen (or of an image rendered into) and the widget's place on it.
    const QTransform device = painter.deviceTransform();
    const double scale = device.m11() > 0 ? device.m11() : 1.0;
    const int factor = wholePixelScale(scale);
    const QRectF areaOnDevice = device.mapRect(QRectF(area));
    const QSize size = image.size() * factor;
    const auto centred = [](double start, double length, int inside) {
        return static_cast<int>(std::floor(start + (length - inside) / 2.0 + 0.5));
    };
    const QRect target(centred(areaOnDevice.left(), areaOnDevice.width(), size.width()),
                       centred(areaOnDevice.top(), areaOnDevice.height(), size.height()),
                       size.width(), size.height());
    // Enlarged by repeating pixels, and told its ratio, the picture maps one of its pixels to
    // one device pixel at a position that is whole on the device: nothing is resampled.
    QImage drawn =
        factor == 1 ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    drawn.setDevicePixelRatio(scale);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setClipRect(area, Qt::IntersectClip);
    const QTransform back = device.inverted();
    painter.drawImage(back.map(QPointF(target.topLeft())), drawn);
    painter.restore();
    return target;
}

bool writePng(const QImage& image, const std::string& path) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
    const std::vector<std::uint8_t> bytes(encoded.begin(), encoded.end());
    return static_cast<bool>(replaceFileContents(path, bytes));
}

}  // namespace kvl
