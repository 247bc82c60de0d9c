/*
 * Decodes a picture, reduces it and encodes it as JPEG, going down a table of sizes and qualities
 * until the result fits its target. The two shrink functions share decoding and encoding but
 * differ in shape: photos keep their proportions, avatars are cropped to a square. The class
 * methods run those same functions through QtConcurrent and hand back a future.
 */
#include "logic/media/PhotoDownscale.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

namespace {

struct Step {
    int side;
    int quality;
};

// Steps run from best to smallest. The first photo step also sets the decoding size, so no later
// step may have a larger side.
constexpr Step kPhotoSteps[] = { { 1600, 85 }, { 1600, 72 }, { 1300, 68 }, { 1000, 62 }, { 750, 55 } };
constexpr Step kAvatarSteps[] = { { 512, 85 }, { 512, 72 }, { 400, 68 }, { 300, 60 } };

// The picture upright (as the camera's orientation tag says) on white: JPEG has no
// transparency, and left alone the transparent parts would turn black.
std::optional<QImage> decode(const QByteArray& bytes, std::optional<int> longestSide = std::nullopt)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    // QBuffer accepts new data only while it is closed, so this comes before open.
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The declared size is checked before read, because reading is what allocates the pixels. The
    // product is taken in 64 bits, as 60,000 x 60,000 would overflow an int.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty()
        || qint64(declared.width()) * qint64(declared.height()) > PhotoDownscale::kMaxPixels)
        return std::nullopt;
    // A picture far larger than it will be stored is decoded straight at the stored
    // size where the format can (JPEG scales while decoding): a 24-megapixel photo
    // then never exists whole in memory.
    if (longestSide && std::max(declared.width(), declared.height()) > *longestSide
        && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(declared.scaled(*longestSide, *longestSide, Qt::KeepAspectRatio));
    // With a limit of 1600, an 8000 x 4000 JPEG arrives here as 1600 x 800.
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image.hasAlphaChannel() ? flattenedOnWhite(image) : image;
}

QByteArray jpeg(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// The longer side brought down to `side` (never up), the other following.
QImage fitted(const QImage& image, int side)
{
    // For a side of 1300, a 1600 x 1200 picture becomes 1300 x 975, while one of 900 x 700 stays
    // as it is.
    if (std::max(image.width(), image.height()) <= side)
        return image;
    if (image.width() >= image.height())
        return image.scaledToWidth(side, Qt::SmoothTransformation);
    return image.scaledToHeight(side, Qt::SmoothTransformation);
}

} // namespace

std::optional<QByteArray> shrinkPhotoBytes(const QByteArray& bytes)
{
    const std::optional<QImage> image = decode(bytes, kPhotoSteps[0].side);
    if (!image)
        return std::nullopt;
    QByteArray encoded;
    for (const Step& step : kPhotoSteps) {
        // Each step starts again from the decoded picture, so JPEG losses do not add up. If no
        // step meets the target, the last and smallest result is returned.
        encoded = jpeg(fitted(*image, step.side), step.quality);
        if (encoded.size() <= PhotoDownscale::kPhotoTarget)
            break;
    }
    return encoded;
}

std::optional<QByteArray> shrinkAvatarBytes(const QByteArray& bytes)
{
    // No size limit is passed, because the crop depends on the shorter side: 3000 x 500 limited to
    // 512 would leave a square of only about 85 pixels.
    const std::optional<QImage> image = decode(bytes);
    if (!image)
        return std::nullopt;
    const int side = std::min(image->width(), image->height());
    // A 4000 x 3000 picture gives a 3000 square starting at x 500, y 0.
    const QImage square = image->copy((image->width() - side) / 2, (image->height() - side) / 2, side, side);
    QByteArray encoded;
    for (const Step& step : kAvatarSteps) {
        const QImage sized
            = side > step.side ? square.scaled(step.side, step.side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               : square;
        encoded = jpeg(sized, step.quality);
        if (encoded.size() <= PhotoDownscale::kAvatarTarget)
            break;
    }
    return encoded;
}

QImage flattenedOnWhite(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    // Painting has to be finished before the image is handed out.
    painter.end();
    return flat;
}

QFuture<std::optional<QByteArray>> PhotoDownscale::shrink(const QByteArray& bytes)
{
    // run keeps its own copy of the argument for the worker, so the caller's byte array need not
    // outlive this call.
    return QtConcurrent::run(shrinkPhotoBytes, bytes);
}

QFuture<std::optional<QByteArray>> PhotoDownscale::shrinkAvatar(const QByteArray& bytes)
{
    return QtConcurrent::run(shrinkAvatarBytes, bytes);
}
