#include "logic/exports/ExportPicture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

qreal ExportRendering::pixelRatioFor(const QSizeF& size)
{
    const qreal longest = std::max(size.width(), size.height());
    const qreal ratio = longest > 0 ? kLongestSidePixels / longest : kMaxRatio;
    return std::clamp(ratio, kMinRatio, kMaxRatio);
}

QSize ExportRendering::pixelSize(const QSizeF& size, qreal ratio)
{
    return QSize(int(std::ceil(size.width() * ratio - 1e-6)), int(std::ceil(size.height() * ratio - 1e-6)));
}

QImage ExportRendering::render(const ExportPicture& picture, qreal ratio)
{
    const QSize pixels = pixelSize(picture.size(), ratio);
    if (pixels.isEmpty())
        return {};
    // Opaque pixels: the pictures are drawn on white, and RGB PNGs are smaller.
    QImage image(pixels, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(ratio, ratio);
    picture.paint(painter);
    painter.end();
    return image;
}

QByteArray ExportRendering::encodePng(const QImage& image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Pictures are mostly flat colour: light compression is almost as small and
    // several times faster than the default.
    writer.setQuality(80);
    if (!writer.write(image))
        return {};
    return bytes;
}

QString ExportFileName::clean(const QString& text, const QString& fallback)
{
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    QString name = text.trimmed();
    name.replace(others, QStringLiteral("_"));
    while (name.startsWith(QLatin1Char('_')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    return name.isEmpty() ? fallback : name;
}
