#pragma once

#include "models/Trajectory.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

class QPainter;

// The one drawing of a volleyball court and of ball paths on it. Every stored
// Trajectory uses its convention: points are fractions of the whole drawing area
// (not of the field), the court stands upright with the net across the middle.
class CourtGeometry {
public:
    static constexpr double kFieldLeft = 0.14;
    static constexpr double kFieldRight = 0.86;
    static constexpr double kFieldTop = 0.06;
    static constexpr double kFieldBottom = 0.94;

    static QRectF courtRect(const QSizeF& size);
    // A fraction point of the area in pixels; a zero-sized area gives the origin.
    static QPointF toPixels(const QSizeF& size, double x, double y);
};

// One arrow to draw: the main flight, the optional flight after a touch (dashed),
// and the colour of the whole arrow.
struct TrajectoryShot {
    Trajectory main;
    std::optional<Trajectory> second;
    QColor color;
};

// The court over the whole area from (0, 0): grey surround, orange field, white
// boundary and net, faint attack lines. An empty area draws nothing.
void paintCourt(QPainter& painter, const QSizeF& size);
// The shots in list order over a court the caller drew first. Points are drawn
// where they fall, also outside the field or the area. `scale` multiplies line
// widths, the start dot and the heads (not the dash pattern). An empty area draws
// nothing.
void paintTrajectories(QPainter& painter, const QSizeF& size, const std::vector<TrajectoryShot>& shots, double scale);

namespace court {
// Dashes of 8 pixels every 13 pixels from `from` to `to`, the last cut at the end.
void paintDashed(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width);
// A filled arrow head with its tip at `to`, sides `size` long, half-angle 0.5 rad.
void paintHead(QPainter& painter, QPointF from, QPointF to, const QColor& color, double size);
} // namespace court
