#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <optional>

class QPainter;

// A miniature court for the guides: the net across the middle, a ball with its
// arrow, further arrows, spots, one highlighted cell of the upper half and a
// magnifier. Points are fractions of the whole drawing (0,0 top left, 1,1 bottom
// right). It fills its width and keeps width : height = 1.35 : 1.
class GuideCourt : public QWidget {
    Q_OBJECT
public:
    struct Arrow {
        QPointF from;
        QPointF to;
        QColor colour;
    };
    struct Spec {
        std::optional<QPointF> ball;
        std::optional<QPointF> target; // ignored without a ball
        QList<Arrow> arrows;
        QList<QPointF> spots;
        std::optional<int> cell;        // 0 to 2 the far row, 3 to 5 the row at the net
        std::optional<QString> cellLabel; // shown only with a cell
        std::optional<QPointF> lens;
        QColor colour;
    };
    static constexpr qreal kAspect = 1.35;
    static constexpr qreal kMargin = 6;

    explicit GuideCourt(Spec spec, QWidget* parent = nullptr);

    const Spec& spec() const { return spec_; }

    // Draws the court into a drawing of `size`; nothing is clipped.
    static void paint(QPainter& painter, const QSizeF& size, const Spec& spec);
    // A line with rounded ends and, unless both points coincide, a head 12 long and
    // 12 wide whose tip is the end point.
    static void arrow(QPainter& painter, QPointF from, QPointF to, const QColor& colour, qreal width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Spec spec_;
};
