/*
 * Builds documents through PdfDocument and reads the bytes back with the pdftools helpers, so the
 * checks rest on what another reader finds in the file and not on the writer's own state. A test
 * begins a page, draws on it, calls finish and stores the bytes in a temporary directory for
 * inspection. The calls have an order: drawing needs a begun page, finish needs at least one page,
 * and a finished document takes no further page. Measuring text is the exception and works with no
 * page at all.
 */
#include "logic/documents/PdfDocument.h"

#include "support/PdfTools.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QPainter>

namespace {

class PdfDocumentTest : public VkTest {
protected:
    QTemporaryDir dir;
};

TEST_F(PdfDocumentTest, PagesTakeTheirOwnSizesAndTheDocumentCarriesTitleAndAuthor)
{
    PdfDocument document({ QStringLiteral("Statystyki łódź"), QStringLiteral("Volley KELM") });
    // One size has a fractional height and the last is portrait beside a landscape one, so
    // rounding to whole points or reusing the first page's size would break the 0.01 pt comparison
    // below.
    const std::vector<QSizeF> sizes { PdfDocument::a4(), QSizeF(1400, 986.69), QSizeF(700, 1400) };
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (const QSizeF& size : sizes) {
        ASSERT_TRUE(document.beginPage(size));
        document.drawImage(picture, QRectF(QPointF(0, 0), size));
    }
    EXPECT_EQ(document.pageCount(), 3);
    QString error;
    const std::optional<QByteArray> bytes = document.finish(&error);
    // Fatal on purpose, because the next lines dereference the optional.
    ASSERT_TRUE(bytes) << error.toStdString();
    ASSERT_TRUE(bytes->startsWith("%PDF-"));

    const auto info = pdftools::info(pdftools::store(dir, *bytes));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pages, 3);
    EXPECT_EQ(info->title, QStringLiteral("Statystyki łódź"));
    EXPECT_EQ(info->author, QStringLiteral("Volley KELM"));
    ASSERT_EQ(info->pageSizes.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_NEAR(info->pageSizes[i].width(), sizes[i].width(), 0.01) << i;
        EXPECT_NEAR(info->pageSizes[i].height(), sizes[i].height(), 0.01) << i;
    }
}

TEST_F(PdfDocumentTest, TextOfEveryScriptIsWrittenWithEmbeddedFonts)
{
    PdfDocument document({ QStringLiteral("t"), QStringLiteral("a") });
    ASSERT_TRUE(document.beginPage(PdfDocument::a4()));
    const QStringList lines { QStringLiteral("東京ヴォレー 対 大阪ブルース"), QStringLiteral("Łódź Żubry – Gdańsk"),
        QStringLiteral("İstanbul Şişli ğıİ"), QStringLiteral("Müller Straße") };
    // drawText returns the height it used, so y walks down the page: it starts at 40 and grows by
    // that height plus a 6 pt gap per line.
    qreal y = 40;
    for (const QString& line : lines)
        y += document.drawText(line, QRectF(40, y, 500, 40), {}) + 6;
    // The four gaps alone bring y to 64, so passing 80 needs the returned heights to add up to
    // more than 16 pt; a drawText that returned 0 would fail here.
    EXPECT_GT(y, 40 + 4 * 10.0);
    const auto bytes = document.finish();
    ASSERT_TRUE(bytes);
    const QString path = pdftools::store(dir, *bytes);

    const QString text = pdftools::text(path);
    for (const QString& line : lines)
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << " in " << text.toStdString();
    const QStringList fonts = pdftools::fonts(path);
    // An empty font list would let the loop below pass without checking anything.
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& font : fonts)
        EXPECT_TRUE(font.contains(QStringLiteral(" yes "))) << "not embedded: " << font.toStdString();
}

TEST_F(PdfDocumentTest, WrappedTextMeasuresAsItIsDrawn)
{
    PdfDocument document({});
    PdfDocument::TextStyle style;
    style.size = 12;
    const QString longText = QStringLiteral("Servizio Ricezione Attacco Muro ").repeated(12);
    // Measured before the first page exists, which shows that layout does not depend on a page
    // having been begun.
    const qreal before = document.textHeight(longText, 200, style);
    ASSERT_TRUE(document.beginPage(PdfDocument::a4()));
    const qreal drawn = document.drawText(longText, QRectF(20, 20, 200, 800), style);
    EXPECT_NEAR(before, drawn, 0.5);
    // With 12 pt text this asks for more than 60 pt, while the single line below must stay under
    // 24 pt. Together they rule out a height that ignores the wrapping width.
    EXPECT_GT(drawn, 5 * style.size); // several lines
    EXPECT_LT(document.textHeight(QStringLiteral("one line"), 200, style), 2 * style.size);
}

// Every pixel its own colour, so a picture cannot come out right by chance.
QImage speckled(int width, int height, QImage::Format format, int seed)
{
    // Red steps by 7 per column and green by 13 per row. Both are odd, so modulo 256 neither
    // repeats within 256 pixels and the pair fixes the position. Seed 1 gives pixel (1, 0) the
    // colour (8, 3, 1).
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed) % 256, (y * 13 + seed * 3) % 256, (x * y + seed) % 256));
    return image;
}

TEST_F(PdfDocumentTest, PicturesAreStoredAsDrawnWhatTheCallerDoesWithItsImageAfterwards)
{
    const QImage first = speckled(64, 48, QImage::Format_RGB32, 1);
    const QImage second = speckled(50, 30, QImage::Format_RGB888, 2);
    PdfDocument document({});
    {
        // The copy shares pixels with first until the fill below detaches it, so first stays
        // intact as the reference.
        QImage drawn = first;
        ASSERT_TRUE(document.beginPage(QSizeF(200, 150)));
        document.drawImage(drawn, QRectF(0, 0, 200, 150));
        drawn.fill(Qt::green); // painted on again before the page is written
    }
    {
        // A deep copy, so this image alone owns its buffer and the buffer dies with the scope. A
        // plain assignment would share it with second and keep it alive, and the test would prove
        // nothing.
        QImage drawn = second.copy();
        ASSERT_TRUE(document.beginPage(QSizeF(100, 60)));
        document.drawImage(drawn, QRectF(0, 0, 100, 60));
    } // gone before the document is written
    const auto bytes = document.finish();
    ASSERT_TRUE(bytes);

    const QStringList stored = pdftools::images(pdftools::store(dir, *bytes), dir.filePath(QStringLiteral("img")));
    ASSERT_EQ(stored.size(), 2);
    // Images in different formats do not compare equal, so the extracted file is brought to RGB32
    // first.
    EXPECT_EQ(QImage(stored[0]).convertToFormat(QImage::Format_RGB32), first);
    EXPECT_EQ(QImage(stored[1]).convertToFormat(QImage::Format_RGB32), second.convertToFormat(QImage::Format_RGB32));
}

TEST_F(PdfDocumentTest, ADocumentWithoutPagesIsAFailureNotAnEmptyFile)
{
    PdfDocument empty({ QStringLiteral("t"), QStringLiteral("a") });
    // A page with no width is refused and does not count, so finish still sees a document without
    // pages and has to report why.
    EXPECT_FALSE(empty.beginPage(QSizeF(0, 100)));
    QString error;
    EXPECT_FALSE(empty.finish(&error));
    EXPECT_FALSE(error.isEmpty());

    PdfDocument once({});
    ASSERT_TRUE(once.beginPage(PdfDocument::a4()));
    ASSERT_TRUE(once.finish());
    // The first finish closes the document: no page can be added and no second set of bytes can be
    // had.
    EXPECT_FALSE(once.beginPage(PdfDocument::a4()));
    EXPECT_FALSE(once.finish());
}

} // namespace
