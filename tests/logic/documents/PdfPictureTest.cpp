#include "logic/documents/PdfDocument.h"
#include "logic/documents/PdfPicture.h"

#include "support/PdfTools.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

namespace {

class PdfPictureTest : public VkTest {
protected:
    QTemporaryDir dir;
};

// Flat areas, a gradient, text and a band of noise: every kind of row the
// predictor meets in an exported page.
QImage mixed(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // White stays visible in the lower third, outside the text and the noise. With a height of 200
    // the integer division makes the blue band rows 0 to 65 and the gradient rows 66 to 131, and
    // the noise covers 160 to 199.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, width, height / 3, QColor(0x1E, 0x3A, 0x8A));
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, Qt::yellow);
    gradient.setColorAt(1, Qt::darkGreen);
    painter.fillRect(0, height / 3, width, height / 3, gradient);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, QStringLiteral("Łódź 東京 25:23"));
    // Painting has to end here, because the loop below writes to the image's pixels directly.
    painter.end();
    // The fixed seed makes the noise the same in each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int y = height - 40; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

TEST_F(PdfPictureTest, CompressedInSlicesThePixelsComeBackExactly)
{
    // Tall enough for several slices, so the joins between them are crossed.
    for (const QSize size : { QSize(1, 1), QSize(333, 7), QSize(700, 1900) }) {
        const QImage source = mixed(size.width(), size.height());
        const PdfPicture picture = PdfPicture::encode(source);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(QSize(picture.width, picture.height), size);
        // Image equality covers format and size as well as colour, so decode has to return RGB32
        // like the source.
        EXPECT_EQ(PdfPicture::decode(picture), source) << size.width() << "x" << size.height();
    }
    // Transparency is flattened onto white: a fully transparent pixel comes back as opaque white,
    // not as black.
    QImage clear(20, 10, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    EXPECT_EQ(PdfPicture::decode(PdfPicture::encode(clear)).pixel(3, 3), qRgb(255, 255, 255));
    // An image without pixels gives a null picture, which callers can test for before drawing.
    EXPECT_TRUE(PdfPicture::encode(QImage()).isNull());
}

TEST_F(PdfPictureTest, ADocumentShowsThePicturesAsAReaderDecodesThem)
{
    const QImage first = mixed(900, 1300);
    const QImage second = mixed(300, 200);
    QImage plain(40, 30, QImage::Format_RGB32);
    plain.fill(QColor(0x12, 0x80, 0x40));
    PdfDocument document({ QStringLiteral("Pictures"), QStringLiteral("Volley KELM") });
    ASSERT_TRUE(document.beginPage(QSizeF(450, 650)));
    document.drawText(QStringLiteral("Ankara Şişli"), QRectF(10, 10, 300, 40), {});
    // Covers the whole page on top of the text drawn before it. The text must still be extractable
    // below, so adding the picture may not disturb the page's other content.
    document.drawPicture(PdfPicture::encode(first), QRectF(0, 0, 450, 650));
    ASSERT_TRUE(document.beginPage(QSizeF(300, 200)));
    // An ordinary image and an encoded picture share this page, which shows that the two paths do
    // not replace each other's data.
    document.drawImage(plain, QRectF(0, 0, 40, 30));
    document.drawPicture(PdfPicture::encode(second), QRectF(50, 20, 150, 100));
    QString error;
    const std::optional<QByteArray> bytes = document.finish(&error);
    ASSERT_TRUE(bytes) << error.toStdString();

    const QString path = pdftools::store(dir, *bytes);
    const auto info = pdftools::info(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pages, 2);
    EXPECT_EQ(info->title, QStringLiteral("Pictures"));
    EXPECT_TRUE(pdftools::text(path).contains(QStringLiteral("Ankara Şişli")));
    const QStringList stored = pdftools::images(path, dir.filePath(QStringLiteral("img")));
    // Extraction lists the images in drawing order over the pages: first, then plain, then second,
    // each at its full pixel size although it was drawn smaller or scaled.
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(QImage(stored[0]).convertToFormat(QImage::Format_RGB32), first);
    EXPECT_EQ(QImage(stored[1]).convertToFormat(QImage::Format_RGB32), plain);
    EXPECT_EQ(QImage(stored[2]).convertToFormat(QImage::Format_RGB32), second);
    // Placed where it was drawn: the rendered page shows the picture's colours there.
    const QImage page = QImage(pdftools::pagePng(path, 2, dir.filePath(QStringLiteral("page")), 72));
    ASSERT_FALSE(page.isNull());
    // At 72 dpi a pixel is a point. The picture is drawn at half size from (50, 20), so page point
    // (100, 30) shows its pixel (100, 20), inside the blue band. (20, 15) lies in the plain image,
    // and (250, 150) is outside both.
    EXPECT_EQ(page.pixelColor(100, 30), QColor(0x1E, 0x3A, 0x8A));
    EXPECT_EQ(page.pixelColor(20, 15), QColor(0x12, 0x80, 0x40));
    EXPECT_EQ(page.pixelColor(250, 150), QColor(Qt::white));
}

// A small file laid out the other way PDF writers use: objects listed by a
// cross-reference stream instead of a table.
QByteArray streamFormDocument(const QByteArray& standInPixels)
{
    QByteArray pdf = "%PDF-1.5\n";
    std::vector<qint64> offsets;
    // Appends one object and notes where it starts. The offset is stored before the number is
    // taken from the list's size, so the first object is number 1. The calls below must keep their
    // order, because the bodies refer to one another by number.
    const auto object = [&](const QByteArray& body) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(qint64(offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
    };
    // An image fills a unit square in PDF, so this matrix stretches it over the 200 by 100 page.
    const QByteArray content = "q 200 0 0 100 0 0 cm /Im0 Do Q";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /XObject << /Im0 5 0 R "
           ">> >> >>");
    object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    object("<< /Type /XObject /Subtype /Image /Width 4 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length "
        + QByteArray::number(standInPixels.size()) + " >>\nstream\n" + standInPixels + "\nendstream");
    // Taken before object 6 is appended, because that object is the table itself: the offset goes
    // into its own row and into startxref.
    const qint64 xref = pdf.size();
    QByteArray rows;
    // The length is given explicitly because a zero byte would otherwise end the literal at once.
    rows += QByteArray("\x00\x00\x00\x00\x00\xFF\xFF", 7);
    // A row has 1 + 4 + 2 bytes, as /W declares: the type, the offset with its high byte first,
    // and the generation. Object 1 starts right after the 9-byte header line, so its offset bytes
    // are 0, 0, 0, 9.
    for (qint64 offset : offsets)
        rows += QByteArray("\x01", 1) + char(offset >> 24) + char(offset >> 16) + char(offset >> 8) + char(offset)
            + QByteArray(2, '\0');
    rows += QByteArray("\x01", 1) + char(xref >> 24) + char(xref >> 16) + char(xref >> 8) + char(xref)
        + QByteArray(2, '\0');
    // /Size is one more than the highest object number, 6.
    pdf += "6 0 obj\n<< /Type /XRef /Size 7 /Root 1 0 R /W [1 4 2] /Length " + QByteArray::number(rows.size())
        + " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

TEST_F(PdfPictureTest, BothCrossReferenceFormsAreUpdatedAndAMissingPlaceIsAnError)
{
    const QImage standIn = pdfpictures::standIn(0, 0x0123456789ABCDEFull);
    const QImage source = mixed(120, 60);
    const std::vector<pdfpictures::Placement> placements { { pdfpictures::standInBytes(standIn),
        PdfPicture::encode(source) } };
    QString error;
    const std::optional<QByteArray> updated
        = pdfpictures::replace(streamFormDocument(pdfpictures::standInBytes(standIn)), placements, &error);
    ASSERT_TRUE(updated) << error.toStdString();
    const QStringList stored
        = pdftools::images(pdftools::store(dir, *updated, QStringLiteral("xs.pdf")), dir.filePath(QStringLiteral("xs")));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(QImage(stored[0]).convertToFormat(QImage::Format_RGB32), source);

    // Stand-ins of another document (another salt) are not ours to replace.
    const QByteArray foreign = pdfpictures::standInBytes(pdfpictures::standIn(0, 42));
    EXPECT_FALSE(pdfpictures::replace(streamFormDocument(foreign), placements, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(pdfpictures::replace(QByteArray("%PDF-1.5\nnot a document"), placements, &error));
}

} // namespace
