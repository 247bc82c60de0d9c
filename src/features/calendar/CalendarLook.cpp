#include "features/calendar/CalendarLook.h"

#include "core/AppIcon.h"

#include <QIcon>
#include <QToolButton>
#include <QTransform>

QToolButton* CalendarLook::arrowButton(Arrow arrow, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    QIcon icon;
    for (const qreal ratio : { 1.0, 2.0 }) {
        QPixmap chevron = AppIcon::pixmap(AppIconKind::chevronRight, Qt::white, 24, ratio);
        // The icon set's right chevron, mirrored, points back.
        if (arrow == Arrow::previous) {
            chevron = chevron.transformed(QTransform::fromScale(-1, 1));
            chevron.setDevicePixelRatio(ratio);
        }
        icon.addPixmap(chevron);
    }
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Drawn by the application's look: the style's own hovered or focused panel is
    // light, and the white chevron vanished in it.
    button->setProperty("look", QStringLiteral("onDark"));
    return button;
}
