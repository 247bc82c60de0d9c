/*
 * Draws a number centred on a rounded, coloured square. The static painting routine does the work
 * for the widget and for callers with a painter and box of their own.
 */
#include "widgets/PlayerNumberAvatar.h"

#include <QPainter>

PlayerNumberAvatar::PlayerNumberAvatar(int number, QColor color, QWidget* parent)
    : QWidget(parent)
    , number_(number)
    , color_(std::move(color))
{
    setFixedSize(kSize, kSize);
}

void PlayerNumberAvatar::paint(QPainter& painter, const QRectF& box, int number, const QColor& color)
{
    // Saved and restored so that a caller's pen, brush and font survive.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(box, box.width() * 0.28, box.height() * 0.28);
    QFont font(QStringLiteral("Roboto"));
    // A 34 px box gives 14 px text; the lower bound matters because QFont rejects a pixel size of
    // zero.
    font.setPixelSize(std::max(1, int(box.height() * 0.42)));
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, QString::number(number));
    painter.restore();
}

void PlayerNumberAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), number_, color_);
}
