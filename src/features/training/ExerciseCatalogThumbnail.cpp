/*
 * Turns a stored Base64 photo into a square pixmap with transparent rounded corners. The image
 * size is checked before any pixels are decoded, the reader then delivers an already scaled image,
 * and that is painted centred through a clip path.
 */
#include "features/training/ExerciseCatalogThumbnail.h"

#include "models/TrainingFields.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kPixelRatio = 2.0;
constexpr qint64 kMaxPixels = 120'000'000;

} // namespace

std::optional<QPixmap> coverThumbnail(const QString& base64, int side, int radius)
{
    const std::optional<QByteArray> bytes = TrainingFields::safeDecodePhoto(base64);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // The size comes from the reader without a full decode; the qint64 cast keeps width times
    // height from overflowing int.
    if (!full.isValid() || full.isEmpty() || qint64(full.width()) * full.height() > kMaxPixels)
        return std::nullopt;
    const int pixels = int(side * kPixelRatio);
    // Expanding makes the image cover the square: for side 48 the square is 96 pixels, and a
    // 4000x3000 photo is read at 128x96.
    reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding));
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, pixels, pixels), radius * kPixelRatio, radius * kPixelRatio);
    p.setClipPath(clip);
    // The overhang is cut evenly: 128 wide in 96 starts at x = -16.
    p.drawImage(QPointF((pixels - image.width()) / 2.0, (pixels - image.height()) / 2.0), image);
    p.end();
    // Set after painting, so the drawing above works in physical pixels.
    pixmap.setDevicePixelRatio(kPixelRatio);
    return pixmap;
}
