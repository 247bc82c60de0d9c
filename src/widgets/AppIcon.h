#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

class QPainter;

// The handful of line icons the shared components draw. They are painted, not
// loaded from files, so they stay sharp at any size and take any colour.
enum class AppIconKind {
    check,          // check mark
    exclamation,    // exclamation mark
    info,           // information sign (an "i" in a circle outline)
    warning,        // warning triangle
    checkCircle,    // check mark in a circle outline
    add,
    remove,
    expand,         // downward chevron
    arrowBack,
    list,
    devices,
    editNote,
    analytics,
};

class AppIcon {
public:
    static void paint(QPainter& painter, const QRectF& box, AppIconKind kind, const QColor& color);
    static QPixmap pixmap(AppIconKind kind, const QColor& color, int size, qreal devicePixelRatio = 2.0);
    static QIcon icon(AppIconKind kind, const QColor& color, int size = 24);
};
