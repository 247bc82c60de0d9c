/*
 * Checks how a picked picture becomes the JPEG that is kept: a photo is limited to 1600 pixels on
 * its longer side and to a byte target, an avatar is cut to a centred square of at most 512, and
 * unusable input gives an empty optional. The pictures are made in memory by the helpers, and
 * results are decoded again to look at size and colour. shrinkPhotoBytes and shrinkAvatarBytes
 * answer at once, while PhotoDownscale::shrink and shrinkAvatar return a future that must be
 * waited for.
 */
#include "logic/media/PhotoDownscale.h"

#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

class PhotoDownscaleTest : public VkTest { };

QByteArray encoded(const QImage& image, const char* format, QImageIOHandler::Transformations transform = {})
{
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore has to outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    if (transform)
        writer.setTransformation(transform);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

QImage flat(int width, int height, QColor color = QColor(0x42, 0x86, 0xF4))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Noise JPEG compresses badly, so the later, smaller steps are reached.
QImage noise(int width, int height)
{
    // The fixed seed gives the same pixels in every run, so the step at which the picture fits
    // does not vary. Format_RGB32 expects the top byte of a pixel to be 0xFF, hence the OR below.
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    return image;
}

QImage decoded(const QByteArray& bytes)
{
    QImage image;
    EXPECT_TRUE(image.loadFromData(bytes, "JPEG"));
    return image;
}

// Computes the CRC-32 that PNG requires for each chunk, bit by bit with the reflected polynomial,
// starting from all ones and inverting at the end.
quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // Where char is signed, a byte of 0x80 or more would be sign-extended and disturb the
        // upper bits without the cast.
        crc ^= quint8(byte);
        // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header declares width x height while its data is a few bytes.
QByteArray declaredPng(quint32 width, quint32 height)
{
    // The length counts the data alone, while the checksum covers type and data. Both are
    // big-endian, as PNG demands; with a wrong checksum a reader could reject the header before
    // its size matters.
    auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray out(4, 0);
        qToBigEndian<quint32>(quint32(data.size()), out.data());
        const QByteArray body = type + data;
        out += body;
        QByteArray crc(4, 0);
        qToBigEndian<quint32>(crc32Of(body), crc.data());
        return out + crc;
    };
    QByteArray header(13, 0);
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // RGB
    // qCompress writes a zlib stream after a four-byte length.
    const QByteArray deflated = qCompress(QByteArray(16, 0)).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", deflated) + chunk("IEND", {});
}

TEST_F(PhotoDownscaleTest, PhotosComeOutAtMost1600WideNeverEnlarged)
{
    struct Case {
        QSize picked;
        QSize stored;
    };
    // The longer side sets the scale: 2000x1000 shrinks by 0.8, and so does 1000x2000. 1600x1200
    // sits exactly on the limit and stays.
    const Case cases[] = {
        { { 2000, 1000 }, { 1600, 800 } },
        { { 1000, 2000 }, { 800, 1600 } },
        { { 1600, 1200 }, { 1600, 1200 } },
        { { 500, 400 }, { 500, 400 } },
        { { 4000, 3000 }, { 1600, 1200 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.picked.width()).arg(c.picked.height()).toStdString());
        for (const char* format : { "PNG", "JPEG" }) {
            const auto result = shrinkPhotoBytes(encoded(flat(c.picked.width(), c.picked.height()), format));
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(decoded(*result).size(), c.stored);
            EXPECT_LE(result->size(), PhotoDownscale::kPhotoTarget);
        }
    }
}

TEST_F(PhotoDownscaleTest, AHardPictureFallsToTheFirstSmallerStepThatFits)
{
    const auto result = shrinkPhotoBytes(encoded(noise(2400, 1600), "PNG"));
    ASSERT_TRUE(result.has_value());
    const QImage image = decoded(*result);
    // Noise does not fit 600 KiB at 1600 pixels, at either quality; at 1300 it does.
    EXPECT_EQ(image.size(), QSize(1300, 866));
    EXPECT_LE(result->size(), PhotoDownscale::kPhotoTarget);
}

TEST_F(PhotoDownscaleTest, TransparencyTurnsWhiteAndTheCamerasOrientationIsApplied)
{
    QImage clear(300, 200, QImage::Format_ARGB32);
    // JPEG has no alpha channel, and Qt::transparent is black underneath, so merely dropping the
    // alpha would give a black corner.
    clear.fill(Qt::transparent);
    const auto white = shrinkPhotoBytes(encoded(clear, "PNG"));
    ASSERT_TRUE(white.has_value());
    const QColor corner = decoded(*white).pixelColor(10, 10);
    EXPECT_GT(corner.lightness(), 245);

    const QByteArray turned = encoded(flat(300, 100), "JPEG", QImageIOHandler::TransformationRotate90);
    QBuffer buffer;
    buffer.setData(turned);
    buffer.open(QIODevice::ReadOnly);
    // Without the tag the picture is simply 300x100, and the turned size expected below would
    // prove nothing.
    if (QImageReader(&buffer).transformation() != QImageIOHandler::TransformationRotate90)
        GTEST_SKIP() << "this JPEG writer keeps no orientation tag";
    const auto upright = shrinkPhotoBytes(turned);
    ASSERT_TRUE(upright.has_value());
    EXPECT_EQ(decoded(*upright).size(), QSize(100, 300));
}

TEST_F(PhotoDownscaleTest, UnreadableAndCraftedPicturesGiveNothing)
{
    // Decoded at four bytes a pixel, this picture would need about 10 GB, though the file stays
    // under 200 bytes.
    const QByteArray bomb = declaredPng(50000, 50000);
    ASSERT_LT(bomb.size(), 200);
    QBuffer buffer;
    buffer.setData(bomb);
    buffer.open(QIODevice::ReadOnly);
    // The header must be readable, so that the refusals below are not owed to a malformed file.
    ASSERT_EQ(QImageReader(&buffer).size(), QSize(50000, 50000));
    EXPECT_FALSE(shrinkPhotoBytes(bomb).has_value());
    EXPECT_FALSE(shrinkAvatarBytes(bomb).has_value());
    EXPECT_FALSE(shrinkPhotoBytes(QByteArray("not a picture at all")).has_value());
    EXPECT_FALSE(shrinkPhotoBytes({}).has_value());
    // Within the pixel cap but with no picture data behind the header.
    EXPECT_FALSE(shrinkPhotoBytes(declaredPng(4000, 4000)).has_value());

    auto later = PhotoDownscale::shrink(bomb);
    later.waitForFinished();
    // A failure arrives as one result holding an empty optional, not as a future without results,
    // so a caller can read result() either way.
    ASSERT_EQ(later.resultCount(), 1);
    EXPECT_FALSE(later.result().has_value());
}

TEST_F(PhotoDownscaleTest, AvatarsAreTheCentredSquareAtMost512)
{
    // Red and blue bands left and right of a green centre square.
    QImage picture(1000, 600, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // The bands cover x from 0 to 199 and from 800 to 999, which leaves exactly the middle 600x600
    // green. A shifted or squeezed crop would bring red or blue to an edge.
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 200; ++x) {
            picture.setPixelColor(x, y, Qt::red);
            picture.setPixelColor(999 - x, y, Qt::blue);
        }
    }
    auto avatar = PhotoDownscale::shrinkAvatar(encoded(picture, "PNG"));
    avatar.waitForFinished();
    ASSERT_TRUE(avatar.result().has_value());
    const QImage square = decoded(*avatar.result());
    EXPECT_EQ(square.size(), QSize(512, 512));
    // The points lie close to the edges, and the loose colour limits leave room for JPEG loss.
    for (const QPoint p : { QPoint(2, 2), QPoint(509, 256), QPoint(256, 509) }) {
        const QColor c = square.pixelColor(p);
        EXPECT_GT(c.green(), 200);
        EXPECT_LT(c.red(), 60);
        EXPECT_LT(c.blue(), 60);
    }
    // The shorter side gives the square, and 200 is not enlarged to 512.
    const auto small = shrinkAvatarBytes(encoded(flat(300, 200), "PNG"));
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(decoded(*small).size(), QSize(200, 200));
}

} // namespace
