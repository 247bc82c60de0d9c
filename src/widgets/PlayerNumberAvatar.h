#pragma once

#include <QColor>
#include <QWidget>

// A small rounded square in a player's colour holding the shirt number in white:
// the player's mark in rankings and award cards.
class PlayerNumberAvatar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 34;

    PlayerNumberAvatar(int number, QColor color, QWidget* parent = nullptr);

    static void paint(QPainter& painter, const QRectF& box, int number, const QColor& color);

    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_;
    QColor color_;
};
