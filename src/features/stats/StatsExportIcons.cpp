/*
 * Paints the export icons in code instead of loading image files. Each public function hands a
 * drawing callback to painted, which supplies a transparent canvas, runs the callback and wraps
 * the result as an icon. Nothing is cached, so each call paints afresh, and the callbacks share
 * one coordinate space of 52 by 52 pixels.
 */
#include "features/stats/StatsExportIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

QIcon painted(const std::function<void(QPainter&)>& draw)
{
    // The canvas is 52 real pixels wide; with the ratio of 2 set below it counts as 52 / 2 = 26
    // logical pixels.
    QPixmap pixmap(52, 52);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // The painter must let go of the pixmap before the pixmap is changed and copied into the icon.
    p.end();
    // Set only after drawing: a painter opened on a pixmap with ratio 2 would double all
    // coordinates, pushing x = 44 to 88, off the canvas.
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

} // namespace

namespace StatsExportIcons {

QIcon grid()
{
    return painted([](QPainter& p) {
        p.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 3.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(8, 10, 36, 32), 4, 4);
        p.drawLine(QPointF(8, 21), QPointF(44, 21));
        p.drawLine(QPointF(8, 31), QPointF(44, 31));
        p.drawLine(QPointF(20, 10), QPointF(20, 42));
        p.drawLine(QPointF(32, 10), QPointF(32, 42));
    });
}

QIcon pdf()
{
    return painted([](QPainter& p) {
        const QColor red(0xC6, 0x28, 0x28);
        QPainterPath sheet;
        sheet.moveTo(12, 6);
        sheet.lineTo(32, 6);
        sheet.lineTo(42, 16);
        sheet.lineTo(42, 46);
        sheet.lineTo(12, 46);
        sheet.closeSubpath();
        p.setPen(QPen(red, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(sheet);
        // Painted after the outline so that the band covers it; starting at x = 6, it sticks out
        // left of the sheet's edge at 12.
        p.fillRect(QRectF(6, 22, 30, 14), red);
        QFont f;
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(6, 22, 30, 14), Qt::AlignCenter, QStringLiteral("PDF"));
    });
}

QIcon image()
{
    return painted([](QPainter& p) {
        const QColor blue(0x15, 0x65, 0xC0);
        p.setPen(QPen(blue, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawRoundedRect(QRectF(7, 9, 38, 34), 4, 4);
        p.setBrush(blue);
        p.drawPolygon(QPolygonF({ QPointF(12, 38), QPointF(22, 24), QPointF(29, 32), QPointF(33, 27), QPointF(40, 38) }));
        p.drawEllipse(QPointF(34, 17), 3.5, 3.5);
    });
}

QIcon table()
{
    return painted([](QPainter& p) {
        const QColor ink(0x45, 0x5A, 0x64);
        p.setPen(QPen(ink, 3.5));
        p.drawRect(QRectF(8, 10, 36, 32));
        for (int y : { 20, 30 })
            p.drawLine(QPointF(8, y), QPointF(44, y));
    });
}

QIcon insights()
{
    return painted([](QPainter& p) {
        const QColor amber(0xF5, 0x7C, 0x00);
        p.setPen(Qt::NoPen);
        p.setBrush(amber);
        p.drawRect(QRectF(9, 28, 8, 16));
        p.drawRect(QRectF(22, 18, 8, 26));
        p.drawRect(QRectF(35, 8, 8, 36));
    });
}

} // namespace StatsExportIcons
