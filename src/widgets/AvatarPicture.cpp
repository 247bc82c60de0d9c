/*
 * Produces round avatar pixmaps, either from an image clipped to a circle or as a drawn disc with
 * an icon. Both ways paint in device pixels and tag the result with its ratio at the end.
 */
#include "widgets/AvatarPicture.h"

#include "core/AppIcon.h"

#include <QPainter>
#include <QPainterPath>

QPixmap AvatarPicture::round(const QImage& image, int side, qreal ratio)
{
    // Side 40 at ratio 1.5 gives 60 pixels.
    const int pixels = qRound(side * ratio);
    QPixmap out(pixels, pixels);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, pixels, pixels));
    painter.setClipPath(circle);
    // Expanding makes the shorter side fit and the longer one overhang: 200 x 100 becomes 120 x 60
    // for 60 pixels, drawn at x = -30 to centre it.
    const QImage square = image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage(QPoint((pixels - square.width()) / 2, (pixels - square.height()) / 2), square);
    painter.end();
    out.setDevicePixelRatio(ratio);
    return out;
}

QPixmap AvatarPicture::placeholder(int side, qreal ratio)
{
    const int pixels = qRound(side * ratio);
    QPixmap out(pixels, pixels);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xEC, 0xEF, 0xF1));
    painter.drawEllipse(QRectF(0, 0, pixels, pixels));
    AppIcon::paint(painter, QRectF(pixels * 0.2, pixels * 0.2, pixels * 0.6, pixels * 0.6), AppIconKind::person,
                   QColor(0x90, 0xA4, 0xAE));
    painter.end();
    // Set only after painting; earlier, the painter would scale the pixel coordinates a second
    // time.
    out.setDevicePixelRatio(ratio);
    return out;
}
