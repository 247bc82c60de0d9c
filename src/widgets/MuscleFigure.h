#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <optional>
#include <stdexcept>

// The drawn human figure behind the muscle picker, front and back view, in a space
// 200 units wide and 440 tall that is symmetric about x = 100. Every outline is
// written for the half at x >= 100 and drawn twice, once mirrored.
class MuscleFigure {
public:
    static constexpr qreal kWidth = 200;
    static constexpr qreal kHeight = 440;
    static constexpr QPointF kHeadCentre { 100, 34 };
    static constexpr qreal kHeadRadius = 19;

    enum class View { front, back };

    // A muscle's zone in one view.
    struct Zone {
        QString muscle;
        QPainterPath path;
    };

    class PathError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Absolute "M", "L", "C" and "Z" commands with their numbers; anything else
    // throws PathError. Paths fill by the winding rule.
    static QPainterPath parsePath(const QString& text);

    // The trunk-and-leg half and the arm (parsed once for the process).
    static const QPainterPath& bodyOutline();
    static const QPainterPath& armOutline();
    // The zones of a view in drawing order (the later one lies on top).
    static const QList<Zone>& zones(View view);
    // The thin decorative strokes of a view.
    static const QList<QPainterPath>& details(View view);

    // The muscle whose zone holds the point (in figure units) on either half; the
    // zone drawn on top wins. Nothing for the head, the bare body or outside.
    static std::optional<QString> hit(View view, QPointF point);
};
