/*
 * Frames a child widget with a dashed outline cut by hand into polylines. paintEvent builds the
 * rounded rectangle, dashes walks it and returns one polyline per dash, and each is drawn with a
 * solid pen. The setters repaint only when the value changes.
 */
#include "widgets/DashedBorderBox.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

DashedBorderBox::DashedBorderBox(QWidget* child, const QColor& color, qreal radius, qreal strokeWidth, int padding,
                                 QWidget* parent)
    : QWidget(parent), child_(child), color_(color), radius_(radius), strokeWidth_(strokeWidth)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    // The layout makes the child a child widget of this box; a null child leaves an empty frame.
    if (child_)
        layout->addWidget(child_);
}

void DashedBorderBox::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void DashedBorderBox::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, radius_))
        return;
    radius_ = radius;
    update();
}

QList<QPolygonF> DashedBorderBox::dashes(const QPainterPath& outline, qreal dash, qreal gap)
{
    QList<QPolygonF> result;
    // With a dash and a gap of 0 the walk below would never advance. A gap of 0 alone is fine and
    // gives dashes that touch.
    if (dash <= 0 || gap < 0)
        return result;
    for (const QPolygonF& polygon : outline.toSubpathPolygons()) {
        // Each subpath starts with a full dash.
        bool drawing = true;
        qreal left = dash;  // length left in the current dash or gap
        QPolygonF current;
        // The remaining length carries over from edge to edge. With dash 5 and gap 3.5, an edge of
        // 6 ends 1 into a gap, so the next edge begins with the other 2.5 of it.
        for (int i = 0; i + 1 < polygon.size(); ++i) {
            QPointF from = polygon[i];
            const QPointF to = polygon[i + 1];
            qreal edge = QLineF(from, to).length();
            while (edge > 1e-9) {
                const qreal take = std::min(left, edge);
                const QPointF end = from + (to - from) * (take / edge);
                if (drawing) {
                    if (current.isEmpty())
                        current << from;
                    current << end;
                }
                from = end;
                edge -= take;
                left -= take;
                // The tolerance absorbs rounding left by the subtractions, which would otherwise
                // add tiny extra pieces.
                if (left <= 1e-9) {
                    if (drawing) {
                        result << current;
                        current.clear();
                    }
                    drawing = !drawing;
                    left = drawing ? dash : gap;
                }
            }
        }
        if (!current.isEmpty())
            result << current;
    }
    return result;
}

void DashedBorderBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the stroke lies outside the path, so the inset keeps it within the widget.
    const qreal inset = strokeWidth_ / 2;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_, radius_);
    painter.setPen(QPen(color_, strokeWidth_, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    for (const QPolygonF& dash : dashes(outline, kDashLength, kGapLength))
        painter.drawPolyline(dash);
}
