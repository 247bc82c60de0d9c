#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

class QPainter;

// The line icons of the match set-up screen, painted so they stay sharp at any size
// and take the colour of their state.
enum class SetupIconKind {
    close,
    group, // the two sides
    home,
    runner, // the away side
    swapHorizontal,
    swapVertical,
    calendar,
    chevronRight,
    personAdd,
    history, // the last match
    people, // the user's team
    tune, // how the match is recorded
    scoreboard, // live scouting
    timeline, // trajectories
    handshake, // friendly match
    chart, // set results
    remove, // a roster line's delete button
    add,
};

class SetupIcon {
public:
    static void paint(QPainter& painter, const QRectF& box, SetupIconKind kind, const QColor& color);
    static QPixmap pixmap(SetupIconKind kind, const QColor& color, int size, qreal devicePixelRatio = 2.0);
    static QIcon icon(SetupIconKind kind, const QColor& color, int size = 24);
};
