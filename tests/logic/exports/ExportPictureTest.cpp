/*
 * Checks how a picture becomes a PNG: choosing a pixel ratio from its size, painting it at that
 * ratio on white, and encoding the result without loss. A small picture class with a known left
 * half lets single pixels tell whether scaling and background are right. The last test covers the
 * cleaning of export file names, which is separate from the rendering.
 */
#include "logic/exports/ExportPicture.h"

#include "support/TestEnvironment.h"

#include <QImage>
#include <QPainter>

namespace {

// A plain picture of a given size: blue on its left half.
class Block : public ExportPicture {
public:
    explicit Block(QSizeF size)
        : size_(size)
    {
    }
    QSizeF size() const override { return size_; }
    void paint(QPainter& painter) const override
    {
        // Only the left half is painted, so whatever shows on the right is the renderer's
        // background. Coordinates are in the picture's own units; the painter does the scaling.
        painter.fillRect(QRectF(0, 0, size_.width() / 2, size_.height()), Qt::blue);
    }

private:
    QSizeF size_;
};

TEST(ExportRenderingTest, PixelRatioKeepsTheLongestSideNearSixThousandPixels)
{
    // The ratio is 6000 divided by the longest side, held between 1.5 and 3. A side of 1277 would
    // give about 4.7 and gets 3, 2000 gives exactly 3, 4000 exactly 1.5, and 5000 would give 1.2
    // but stays at 1.5. Sizes without a positive side take the upper limit instead of dividing by
    // zero.
    const struct {
        QSizeF size;
        qreal ratio;
    } cases[] = {
        { { 1277, 900 }, 3 },
        { { 1277, 2000 }, 3 },
        { { 1277, 2554 }, 6000.0 / 2554 },
        { { 1277, 4000 }, 1.5 },
        { { 1277, 5000 }, 1.5 },
        { { 0, 0 }, 3 },
        { { -5, 0 }, 3 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ExportRendering::pixelRatioFor(c.size), c.ratio) << c.size.width() << "x" << c.size.height();
}

TEST(ExportRenderingTest, RendersThePictureAtTheRatioIntoAPng)
{
    const Block wide(QSizeF(1277, 900));
    const QImage image = ExportRendering::render(wide, ExportRendering::pixelRatioFor(wide.size()));
    // 1277 * 3 by 900 * 3. The blue half ends near x = 1915, between the two columns probed below.
    EXPECT_EQ(image.size(), QSize(3831, 2700));
    // The picture is drawn scaled, on white.
    EXPECT_EQ(image.pixelColor(100, 1350), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(3700, 1350), QColor(Qt::white));

    const QByteArray png = ExportRendering::encodePng(image);
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(png, "png").size(), QSize(3831, 2700));

    const Block tall(QSizeF(1277, 5000));
    // 1277 * 1.5 is 1915.5 and becomes 1916, so no half pixel is cut off. The height shows that
    // the lower limit of the ratio lets tall pictures exceed 6000.
    EXPECT_EQ(ExportRendering::render(tall, 1.5).size(), QSize(1916, 7500));

    // A picture with no area gives a null image, and a null image gives no bytes, so failure
    // passes through both steps without a throw.
    EXPECT_TRUE(ExportRendering::render(Block(QSizeF(0, 100)), 3).isNull());
    EXPECT_TRUE(ExportRendering::encodePng(QImage()).isEmpty());
}

TEST(ExportRenderingTest, PngKeepsEveryPixelAndTheResolution)
{
    // Alpha varies only for ARGB32. Pixel (1, 0) has red 7 at alpha 1, a value that would be lost
    // if the encoder went through a premultiplied format.
    const auto speckled = [](QImage::Format format) {
        QImage image(67, 41, format);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgba((x * 7) % 256, (y * 13) % 256, (x * y) % 256, format == QImage::Format_ARGB32 ? (x + y) % 256 : 255));
        // PNG stores resolution per metre too, so the number can come back exactly, with no
        // rounding from another unit.
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(11811);
        return image;
    };
    for (const QImage::Format format : { QImage::Format_RGB32, QImage::Format_ARGB32 }) {
        const QImage image = speckled(format);
        const QImage back = QImage::fromData(ExportRendering::encodePng(image), "png");
        EXPECT_EQ(back.convertToFormat(format), image) << format;
        EXPECT_EQ(back.dotsPerMeterX(), 11811) << format;
    }
}

TEST(ExportFileNameTest, CleansRunsOfOtherCharactersIntoOneUnderscore)
{
    // Letters outside ASCII count as other characters, and underscores already present join the
    // run: the two city names and the three underscores around them shrink to one. Underscores at
    // the ends are dropped, so the first name loses its accented letter without leaving a mark. If
    // nothing remains, the default name is used.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "VolleyKELM_Lions_Tigers_Set2_Dati", "VolleyKELM_Lions_Tigers_Set2_Dati" },
        { "VolleyKELM_Rosa", "VolleyKELM_Rosa" },
        { "Éclair Team — Set 1", "clair_Team_Set_1" },
        { "  VolleyKELM_A.S.D. Volley  _Olimpia__ ", "VolleyKELM_A_S_D_Volley_Olimpia" },
        { "../../etc/passwd", "etc_passwd" },
        { "VolleyKELM_東京_大阪_Set1", "VolleyKELM_Set1" },
        { " --- ", "VolleyKELM" },
        { "", "VolleyKELM" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportFileName::clean(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // The second argument replaces the default used for names with nothing left.
    EXPECT_EQ(ExportFileName::clean(QStringLiteral("???"), QStringLiteral("Squadra")), QStringLiteral("Squadra"));
}

} // namespace
