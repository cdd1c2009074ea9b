#pragma once
// The editor's two pictures, drawn here rather than stored: the window icon and the About
// box picture. Both keep to the sixteen colours of the classic VGA palette. The programs that
// put a picture on disk write it with writePng.

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <string>

class QPainter;

namespace kvl {

// Black, the eight dark and light primaries, the greys and white, in the usual order.
const QList<QRgb>& sixteenColourPalette();

// 32 x 32: a black ring with a grey hammer and a blue spanner crossing it, on a transparent
// background (every pixel either fully transparent or an opaque palette colour).
QImage windowIconImage();

// 256 x 255, indexed with the sixteen-colour palette: black dots on concentric rings over
// white, the dots growing from the centre outward.
QImage aboutPicture();

// How many device pixels each side of a picture's pixel takes when drawn pixel for pixel at
// `deviceScale` device pixels to a logical one: the whole number nearest below it, at least 1,
// so that every pixel of the picture is a square of whole device pixels.
int wholePixelScale(double deviceScale);

// Draws `image` centred in `area` (logical coordinates of the painter), cut off where it is
// larger: each of its pixels a square of wholePixelScale device pixels, at a whole device pixel
// position, without smoothing, whatever the painter's device pixel ratio. Returns the rectangle
// it covers in device pixels of the painter's device.
QRect drawPixelForPixel(QPainter& painter, const QRect& area, const QImage& image);

// Writes the picture as a PNG file, through a temporary file that replaces `path` once
// complete. False when it could not be encoded or written.
bool writePng(const QImage& image, const std::string& path);

}  // namespace kvl
