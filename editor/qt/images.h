#pragma once
// The editor's two pictures, drawn here rather than stored: the window icon and the About
// box picture. Both keep to the sixteen colours of the classic VGA palette. The programs that
// put a picture on disk write it with writePng.

#include <QImage>
#include <QList>
#include <QRgb>
#include <string>

namespace kvl {

// Black, the eight dark and light primaries, the greys and white, in the usual order.
const QList<QRgb>& sixteenColourPalette();

// 32 x 32: a black ring with a grey hammer and a blue spanner crossing it, on a transparent
// background (every pixel either fully transparent or an opaque palette colour).
QImage windowIconImage();

// 256 x 255, indexed with the sixteen-colour palette: black dots on concentric rings over
// white, the dots growing from the centre outward.
QImage aboutPicture();

// Writes the picture as a PNG file, through a temporary file that replaces `path` once
// complete. False when it could not be encoded or written.
bool writePng(const QImage& image, const std::string& path);

}  // namespace kvl
