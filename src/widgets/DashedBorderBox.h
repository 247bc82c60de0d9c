#pragma once

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QWidget>

class QPainterPath;

// A child framed by a dashed rounded border. The dashes run on continuously
// around the whole outline, so corners do not restart the pattern.
class DashedBorderBox : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kDashLength = 5.0;
    static constexpr qreal kGapLength = 3.5;

    DashedBorderBox(QWidget* child, const QColor& color, qreal radius, qreal strokeWidth = 1.2,
                    int padding = 0, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setRadius(qreal radius);
    QColor color() const { return color_; }
    qreal radius() const { return radius_; }
    QWidget* child() const { return child_; }

    // The dashes along an outline, walked from its start: each dash `dash` long
    // (the last one cut to what remains), then a gap of `gap`.
    static QList<QPolygonF> dashes(const QPainterPath& outline, qreal dash, qreal gap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* child_;
    QColor color_;
    qreal radius_;
    qreal strokeWidth_;
};
