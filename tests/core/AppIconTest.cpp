/*
 * Paints icons into memory images and inspects the pixels, so the checks cover what is drawn and
 * not just that a call succeeds. A render helper makes the image and an ink counter reduces it to
 * coverage, colour errors and bounds. Other checks compare the set of kinds with the embedded icon
 * files, and the sizes an icon offers with the pixel ratio.
 */
#include "core/AppIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QImage render(AppIconKind kind, const QColor& color, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Clearing it means that any alpha found later was put
    // there by the icon.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    AppIcon::paint(painter, QRectF(QPointF(0, 0), size), kind, color);
    painter.end();
    return image;
}

struct Ink {
    int covered = 0;      // pixels with any ink
    int wrongColour = 0;  // opaque pixels not of the asked colour
    QRect bounds;
};

Ink inkOf(const QImage& image, const QColor& color)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            ++ink.covered;
            // A null rectangle united with another gives the other, so the first inked pixel sets
            // the bounds; an image without ink leaves them null.
            ink.bounds |= QRect(x, y, 1, 1);
            // Only fully opaque pixels are compared, as blending at soft edges can shift a colour
            // by rounding.
            if (pixel.alpha() == 255 && pixel.rgb() != color.rgb())
                ++ink.wrongColour;
        }
    return ink;
}

TEST(AppIconTest, EveryKindDrawsItsOwnPictureInTheAskedColour)
{
    const QColor orange(0xE8, 0x86, 0x2B);
    QSet<QByteArray> pictures;
    for (int i = 0; i < kAppIconKindCount; ++i) {
        const auto kind = AppIconKind(i);
        SCOPED_TRACE(AppIcon::resourcePath(kind).toStdString());
        ASSERT_TRUE(QFileInfo::exists(AppIcon::resourcePath(kind)));
        const QImage image = render(kind, orange, QSize(48, 48));
        const Ink ink = inkOf(image, orange);
        // A real picture (even a thin minus sign inks 40 pixels), nothing in another colour.
        EXPECT_GT(ink.covered, 40);
        EXPECT_EQ(ink.wrongColour, 0);
        // The byte array copies the pixels (48 x 48 x 4 = 9216 bytes), so it outlives the image.
        // Identical pictures collapse into one entry, which the size check after the loop notices.
        pictures.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes())));
    }
    // No two kinds show the same picture.
    EXPECT_EQ(pictures.size(), kAppIconKindCount);
}

TEST(AppIconTest, EveryIconFileIsOneKindsPicture)
{
    QSet<QString> used;
    for (int i = 0; i < kAppIconKindCount; ++i)
        used.insert(QFileInfo(AppIcon::resourcePath(AppIconKind(i))).fileName());
    const QStringList files = QDir(QStringLiteral(":/icons")).entryList(QDir::Files);
    // Comparing whole sets fails both ways: for a file that no kind uses and for a kind whose file
    // is missing.
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()), used);
}

TEST(AppIconTest, SitsCentredInAWideBoxAndKeepsTheColoursOpacity)
{
    QImage wide(96, 48, QImage::Format_ARGB32);
    wide.fill(Qt::transparent);
    QPainter painter(&wide);
    AppIcon::paint(painter, QRectF(0, 0, 96, 48), AppIconKind::add, QColor(0, 0, 0, 128));
    painter.end();
    const Ink ink = inkOf(wide, Qt::black);
    ASSERT_GT(ink.covered, 0);
    // A 48-pixel square centred in a width of 96 begins at (96 - 48) / 2 = 24 and ends before 72,
    // so a stretched or left-aligned icon fails.
    EXPECT_GE(ink.bounds.left(), 24);
    EXPECT_LE(ink.bounds.right(), 72);
    EXPECT_NEAR(ink.bounds.center().x(), 48, 1);
    // The cross's centre is fully inked, at half opacity.
    EXPECT_NEAR(wide.pixelColor(48, 24).alpha(), 128, 2);
}

TEST(AppIconTest, IconsAreSharpAtBothPixelRatios)
{
    const QIcon icon = AppIcon::icon(AppIconKind::check, Qt::black, 24);
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(24, 24)));
    EXPECT_TRUE(sizes.contains(QSize(48, 48)));
    const QPixmap pixmap = AppIcon::pixmap(AppIconKind::check, Qt::black, 24, 3.0);
    // 24 logical pixels at ratio 3.0 make 72 real ones, while the size used for layout stays 24.
    EXPECT_EQ(pixmap.size(), QSize(72, 72));
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(24, 24));
}

} // namespace
