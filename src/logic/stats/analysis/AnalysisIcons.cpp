/*
 * Paints the small icons of the analysis panel from lines and simple shapes, without image files.
 * paintAnalysisIcon maps a 24 x 24 grid onto the largest centred square of the box and calls the
 * one function that draws the chosen icon. Those functions work purely in grid coordinates and set
 * the pen and brush they need, leaving them changed; the save and restore around the call protect
 * the caller's painter.
 */
#include "logic/stats/analysis/AnalysisIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Every icon is drawn on a 24 x 24 grid scaled into its box.
QPen line(const QColor& color, qreal width)
{
    // The width is in grid units and scales with the icon: 2 becomes 4 pixels in a box of 48.
    // Round caps and joins extend half the width past the end points, so shapes keep some distance
    // from the grid's edge.
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void warning(QPainter& p, const QColor& c)
{
    QPainterPath triangle;
    triangle.moveTo(12, 2.5);
    triangle.lineTo(23, 21.5);
    triangle.lineTo(1, 21.5);
    triangle.closeSubpath();
    // The thin outline in the fill colour rounds the corners of the triangle.
    p.setPen(line(c, 1.2));
    p.setBrush(c);
    p.drawPath(triangle);
    p.setPen(line(Qt::white, 2.2));
    p.drawLine(QPointF(12, 9), QPointF(12, 14.5));
    // Without this the white pen, 2.2 wide, would also outline the dot and nearly double its
    // radius.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 18), 1.3, 1.3);
}

void scoreboard(QPainter& p, const QColor& c)
{
    p.setPen(line(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
    p.drawLine(QPointF(12, 5), QPointF(12, 19));
    // The digits get a slightly thinner pen than the frame so that they stay open at small sizes.
    p.setPen(line(c, 1.8));
    // "1" on the left, "0" on the right.
    p.drawLine(QPointF(7.5, 9), QPointF(7.5, 15));
    p.drawLine(QPointF(6.2, 10), QPointF(7.5, 9));
    p.drawEllipse(QRectF(14.5, 9, 4, 6));
}

void target(QPainter& p, const QColor& c)
{
    p.setBrush(Qt::NoBrush);
    // The pen straddles the circle: radius 9.5 with width 2 reaches 10.5 from the centre, which
    // still fits the 12 available.
    p.setPen(line(c, 2));
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    p.drawEllipse(QPointF(12, 12), 5.5, 5.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(12, 12), 2.2, 2.2);
}

void rotateRight(QPainter& p, const QColor& c)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(line(c, 2.2));
    // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock. The arc starts
    // at 100 degrees, just left of the top, and runs 250 degrees to 350, leaving a gap at the
    // upper right for the arrow head.
    p.drawArc(QRectF(4, 4.5, 16, 16), 100 * 16, 250 * 16);
    QPainterPath head;
    head.moveTo(13, 1.5);
    head.lineTo(18.5, 4.8);
    head.lineTo(13, 8.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(head);
}

void calculator(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(4, 2, 16, 20), 2.5, 2.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 5, 10, 4));
    // Nine keys at x = 8, 12, 16 and y = 12.5, 15.8, 19.1. The lowest reach 20.2, inside the body
    // that ends at 22.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            p.drawEllipse(QPointF(8 + col * 4, 12.5 + row * 3.3), 1.1, 1.1);
    }
}

void percent(QPainter& p, const QColor& c)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(line(c, 2.2));
    // The slash runs from upper right to lower left, leaving the other two corners for the rings.
    p.drawLine(QPointF(18.5, 4.5), QPointF(5.5, 19.5));
    p.drawEllipse(QPointF(7, 7), 2.8, 2.8);
    p.drawEllipse(QPointF(17, 17), 2.8, 2.8);
}

void timeline(QPainter& p, const QColor& c)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(line(c, 2));
    const QPointF points[] = {{3, 17}, {9, 9}, {15, 14}, {21, 6}};
    p.drawPolyline(points, 4);
    // The dots are filled after the line is drawn, so they cover its bends.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (const QPointF& point : points)
        p.drawEllipse(point, 2.3, 2.3);
}

void volleyball(QPainter& p, const QColor& c)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(line(c, 1.9));
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    // Three curved seams leave the centre and end near the outline. Each moveTo starts a new
    // subpath in the same path, and the brush must stay off, or the curves would be filled as
    // areas.
    QPainterPath seams;
    seams.moveTo(12, 12);
    seams.cubicTo(12, 7, 9, 4, 6, 3.8);
    seams.moveTo(12, 12);
    seams.cubicTo(16.5, 14.5, 20.5, 13.5, 21.4, 11);
    seams.moveTo(12, 12);
    seams.cubicTo(8, 15, 7, 19, 8.5, 20.7);
    p.drawPath(seams);
}

void shield(QPainter& p, const QColor& c)
{
    QPainterPath path;
    path.moveTo(12, 2);
    path.lineTo(20, 5);
    // The two curves mirror each other about x = 12: control points at 20 and 17 on the right
    // match 4 and 7 on the left. Move them in pairs to keep the shield symmetrical.
    path.cubicTo(20, 13, 17, 19, 12, 22);
    path.cubicTo(7, 19, 4, 13, 4, 5);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
}

void lightning(QPainter& p, const QColor& c)
{
    QPainterPath bolt;
    bolt.moveTo(14, 1.5);
    bolt.lineTo(5, 13.5);
    bolt.lineTo(11, 13.5);
    bolt.lineTo(9.5, 22.5);
    bolt.lineTo(19, 9.5);
    bolt.lineTo(13, 9.5);
    bolt.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(bolt);
}

void checkCircle(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(12, 12), 10, 10);
    // The tick is painted in white over the disc rather than cut out of it, so it stays white on
    // any background.
    p.setPen(line(Qt::white, 2.4));
    const QPointF tick[] = {{7, 12.5}, {10.5, 16}, {17, 8.5}};
    p.drawPolyline(tick, 3);
}

void cancel(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(12, 12), 10, 10);
    p.setPen(line(Qt::white, 2.4));
    p.drawLine(QPointF(8, 8), QPointF(16, 16));
    p.drawLine(QPointF(16, 8), QPointF(8, 16));
}

void edit(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath pencil;
    // The outline starts at the tip in the lower left corner and runs round the slanted shaft; the
    // small square drawn afterwards is the pencil's other end.
    pencil.moveTo(3, 21);
    pencil.lineTo(4, 16);
    pencil.lineTo(15.5, 4.5);
    pencil.lineTo(19.5, 8.5);
    pencil.lineTo(8, 20);
    pencil.closeSubpath();
    p.drawPath(pencil);
    p.drawRoundedRect(QRectF(16.3, 1.6, 5.6, 5.6).translated(0, 0), 1, 1);
}

void filter(QPainter& p, const QColor& c)
{
    QPainterPath funnel;
    funnel.moveTo(3, 4);
    funnel.lineTo(21, 4);
    funnel.lineTo(14, 12.5);
    // The spout ends lower on the right (20) than on the left (18), which gives it a slanted cut.
    funnel.lineTo(14, 20);
    funnel.lineTo(10, 18);
    funnel.lineTo(10, 12.5);
    funnel.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(funnel);
}

void eventNote(QPainter& p, const QColor& c)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(line(c, 2));
    p.drawRoundedRect(QRectF(3.5, 5, 17, 16), 2, 2);
    // The two short strokes cross the page's top edge at y = 5, like the rings of a calendar.
    p.drawLine(QPointF(8, 2.5), QPointF(8, 6.5));
    p.drawLine(QPointF(16, 2.5), QPointF(16, 6.5));
    p.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
    p.setPen(line(c, 1.6));
    p.drawLine(QPointF(7.5, 13.5), QPointF(16.5, 13.5));
    p.drawLine(QPointF(7.5, 17), QPointF(13, 17));
}

void layers(QPainter& p, const QColor& c)
{
    // Builds a diamond 20 wide and 11 high whose upper corner lies at the given height.
    auto diamond = [](qreal top) {
        QPainterPath path;
        path.moveTo(12, top);
        path.lineTo(22, top + 5.5);
        path.lineTo(12, top + 11);
        path.lineTo(2, top + 5.5);
        path.closeSubpath();
        return path;
    };
    p.setPen(line(c, 1.8));
    p.setBrush(Qt::NoBrush);
    // The lower sheet has to be drawn first: it spans 10 to 21 and the filled upper one 3 to 14,
    // which then hides the part where they overlap.
    p.drawPath(diamond(10));
    p.setPen(line(c, 1.2));
    p.setBrush(c);
    p.drawPath(diamond(3));
}

void trend(QPainter& p, const QColor& c, bool up)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(line(c, 2.2));
    if (up) {
        const QPointF points[] = {{2.5, 18}, {9, 11.5}, {13, 15.5}, {20.5, 8}};
        p.drawPolyline(points, 4);
        p.drawPolyline(QPolygonF({QPointF(15, 7.5), QPointF(21, 7.5), QPointF(21, 13.5)}));
    } else {
        // The falling line is the rising one mirrored at y = 12, each y becoming 24 - y: 18 turns
        // into 6 and the arrow corner at 7.5 into 16.5.
        const QPointF points[] = {{2.5, 6}, {9, 12.5}, {13, 8.5}, {20.5, 16}};
        p.drawPolyline(points, 4);
        p.drawPolyline(QPolygonF({QPointF(15, 16.5), QPointF(21, 16.5), QPointF(21, 10.5)}));
    }
}

void arrowVertical(QPainter& p, const QColor& c, bool up)
{
    p.save();
    if (!up) {
        // Turns the grid by 180 degrees about its centre, so the tip at (12, 4.5) lands on (12,
        // 19.5). The arrow is symmetrical about x = 12, so this looks the same as flipping it.
        p.translate(12, 12);
        p.rotate(180);
        p.translate(-12, -12);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(line(c, 2.6));
    p.drawLine(QPointF(12, 20), QPointF(12, 5));
    p.drawPolyline(QPolygonF({QPointF(5.5, 11), QPointF(12, 4.5), QPointF(18.5, 11)}));
    p.restore();
}

void dropDown(QPainter& p, const QColor& c)
{
    QPainterPath path;
    // The triangle fills just the middle of the grid, 10 wide and 5 high, so it looks smaller than
    // the other icons in an equal box.
    path.moveTo(7, 10);
    path.lineTo(17, 10);
    path.lineTo(12, 15);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
}

} // namespace

void paintAnalysisIcon(QPainter& painter, const QRectF& box, AnalysisIcon icon, const QColor& color)
{
    // A box without width or height would lead to a zero or negative scale.
    if (box.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the size, so icons are not distorted. A 40 x 20 box at the origin
    // gives side 20, an offset of (10, 0) and a scale of 20 / 24. The translation must come before
    // the scaling, since its offsets are in the caller's units.
    const qreal side = std::min(box.width(), box.height());
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    switch (icon) {
    case AnalysisIcon::warning: warning(painter, color); break;
    case AnalysisIcon::scoreboard: scoreboard(painter, color); break;
    case AnalysisIcon::target: target(painter, color); break;
    case AnalysisIcon::rotateRight: rotateRight(painter, color); break;
    case AnalysisIcon::calculator: calculator(painter, color); break;
    case AnalysisIcon::percent: percent(painter, color); break;
    case AnalysisIcon::timeline: timeline(painter, color); break;
    case AnalysisIcon::volleyball: volleyball(painter, color); break;
    case AnalysisIcon::shield: shield(painter, color); break;
    case AnalysisIcon::lightning: lightning(painter, color); break;
    case AnalysisIcon::checkCircle: checkCircle(painter, color); break;
    case AnalysisIcon::cancel: cancel(painter, color); break;
    case AnalysisIcon::edit: edit(painter, color); break;
    case AnalysisIcon::filter: filter(painter, color); break;
    case AnalysisIcon::eventNote: eventNote(painter, color); break;
    case AnalysisIcon::layers: layers(painter, color); break;
    case AnalysisIcon::trendUp: trend(painter, color, true); break;
    case AnalysisIcon::trendDown: trend(painter, color, false); break;
    case AnalysisIcon::arrowUpward: arrowVertical(painter, color, true); break;
    case AnalysisIcon::arrowDownward: arrowVertical(painter, color, false); break;
    case AnalysisIcon::dropDown: dropDown(painter, color); break;
    }
    painter.restore();
}
