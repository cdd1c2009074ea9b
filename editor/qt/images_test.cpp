#include "editor/qt/images.h"

#include <gtest/gtest.h>

#include <QSet>
#include <string>
#include <vector>

#include "testsupport/temp_folder.h"

namespace kvl {
namespace {

TEST(Images, WindowIconIsARingWithToolsInSixteenColours) {
    const QImage icon = windowIconImage();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    const QList<QRgb>& palette = sixteenColourPalette();
    ASSERT_EQ(palette.size(), 16);
    QSet<QRgb> used;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            if (qAlpha(pixel) == 0) continue;
            ASSERT_EQ(qAlpha(pixel), 255) << x << "," << y;
            ASSERT_TRUE(palette.contains(pixel)) << x << "," << y << " " << std::hex << pixel;
            used.insert(pixel);
        }
    }
    EXPECT_TRUE(used.contains(0xff000000u));                                // the ring
    EXPECT_TRUE(used.contains(0xff0000ffu));                                // the spanner
    EXPECT_TRUE(used.contains(0xff808080u) || used.contains(0xffc0c0c0u));  // the hammer
    // The ring passes through the middle of each edge; the corners stay clear.
    EXPECT_EQ(icon.pixel(16, 3), 0xff000000u);
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(31, 31)), 0);
}

TEST(Images, AboutPictureIsBlackDotsOverWhiteInSixteenColours) {
    const QImage picture = aboutPicture();
    ASSERT_EQ(picture.size(), QSize(256, 255));
    ASSERT_EQ(picture.format(), QImage::Format_Indexed8);
    EXPECT_LE(picture.colorCount(), 16);
    int black = 0;
    int white = 0;
    int blackNearCentre = 0;
    int blackFarOut = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const double distance = std::hypot(x - 128.0, y - 127.5);
            if (pixel == 0xff000000u) {
                ++black;
                if (distance < 40) ++blackNearCentre;
                if (distance >= 80 && distance < 120) ++blackFarOut;
            }
            if (pixel == 0xffffffffu) ++white;
        }
    }
    EXPECT_GT(white, picture.width() * picture.height() / 2);
    EXPECT_GT(black, 0);
    // Larger dots outward: the outer band holds more black per unit of area than the centre.
    const double innerArea = M_PI * 40 * 40;
    const double outerArea = M_PI * (120 * 120 - 80 * 80);
    EXPECT_GT(blackFarOut / outerArea, blackNearCentre / innerArea);
    EXPECT_EQ(picture.pixel(0, 0), 0xffffffffu);
}

// The icon file the desktop entry names is written whole or not at all: a write into a
// folder that does not exist fails and leaves nothing behind, a file already there is replaced.
TEST(Images, WritePngReplacesTheFileWithThePicture) {
    TempFolder folder;
    const std::string path = folder.file("icon.png");
    writeBytes(path, {'o', 'l', 'd'});
    ASSERT_TRUE(writePng(windowIconImage(), path));
    const QImage read(QString::fromStdString(path));
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32),
              windowIconImage().convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"icon.png"});  // no temporary left

    EXPECT_FALSE(writePng(windowIconImage(), folder.file("missing/icon.png")));
    EXPECT_FALSE(writePng(QImage(), folder.file("empty.png")));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"icon.png"});
}

}  // namespace
}  // namespace kvl
