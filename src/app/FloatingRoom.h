#pragma once

#include <QMetaObject>
#include <QWidget>

// Tells a screen how much room to keep free beside its left and right edges for a
// button floating over them; a screen without `setFloatingRoom(int,int)` is left
// alone. False when the screen has no such routine.
inline bool giveFloatingRoom(QWidget* screen, int left, int right)
{
    if (!screen || screen->metaObject()->indexOfMethod("setFloatingRoom(int,int)") < 0)
        return false;
    return QMetaObject::invokeMethod(screen, "setFloatingRoom", Q_ARG(int, left), Q_ARG(int, right));
}
