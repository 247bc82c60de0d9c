/*
 * One static routine paints the shadow, a white disc, a smaller amber disc and the letter; the
 * widget calls it for its own area, and other painters can call it for any box.
 */
#include "widgets/CaptainBadge.h"

#include <QPainter>
#include <cmath>

namespace {
// The shadow reaches 1 px down plus its blur, so the widget keeps a margin for it.
constexpr int kShadowMargin = 2;
} // namespace

CaptainBadge::CaptainBadge(qreal size, QWidget* parent) : QWidget(parent), size_(size)
{
    // A size of 16 gives a side of 20.
    const int side = int(std::ceil(size_)) + kShadowMargin * 2;
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CaptainBadge::paint(QPainter& painter, const QRectF& box)
{
    // The shorter side sets the diameter, so a box that is not square still gets a circle.
    const qreal size = std::min(box.width(), box.height());
    const QRectF circle(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Soft shadow: black at 28 %, 1 px down, blurred over about 2 px.
    painter.setPen(Qt::NoPen);
    // The larger, fainter ring goes first (alpha 23, then 35); where they overlap the shadow
    // darkens, which gives the soft edge.
    for (int ring = 2; ring >= 1; --ring) {
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.28 / (ring + 1))));
        painter.drawEllipse(circle.translated(0, 1).adjusted(-ring * 0.5, -ring * 0.5, ring * 0.5, ring * 0.5));
    }
    const qreal border = size * 0.09;
    painter.setBrush(Qt::white);
    painter.drawEllipse(circle);
    painter.setBrush(QColor(0xFF, 0xB3, 0x00));
    painter.drawEllipse(circle.adjusted(border, border, -border, -border));
    QFont font = painter.font();
    // A size of 16 gives 11 px; the floor of 1 keeps tiny badges from asking for a pixel size of
    // 0, which QFont rejects.
    font.setPixelSize(std::max(1, int(std::lround(size * 0.66))));
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.setPen(QColor(0x3E, 0x27, 0x23));
    painter.drawText(circle, Qt::AlignCenter, QStringLiteral("C"));
    painter.restore();
}

void CaptainBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(kShadowMargin, kShadowMargin, size_, size_));
}
