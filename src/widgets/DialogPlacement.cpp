/*
 * Sizes a dialog to its content, then centres it over its parent's window within the screen's
 * available area. Without a parent it is only sized.
 */
#include "widgets/DialogPlacement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

void DialogPlacement::centreOnOpener(QWidget* dialog)
{
    dialog->adjustSize();
    QWidget* opener = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!opener)
        return;
    const QPoint centre = opener->mapToGlobal(opener->rect().center());
    QPoint topLeft = centre - QPoint(dialog->width() / 2, dialog->height() / 2);
    if (const QScreen* screen = opener->screen()) {
        const QRect room = screen->availableGeometry();
        // QRect::right() is one less than left plus width, hence the + 1. The inner max keeps the
        // clamp's bounds in order for a dialog wider than the screen.
        topLeft.setX(std::clamp(topLeft.x(), room.left(), std::max(room.left(), room.right() + 1 - dialog->width())));
        topLeft.setY(std::clamp(topLeft.y(), room.top(), std::max(room.top(), room.bottom() + 1 - dialog->height())));
    }
    dialog->move(topLeft);
}
