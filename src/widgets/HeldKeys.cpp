#include "widgets/HeldKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

HeldKeys::HeldKeys(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("heldKeys"));
}

HeldKeys* HeldKeys::instance()
{
    // Owned by the application object and gone with it; a new application (one per
    // test process, rarely more) gets a new watcher.
    static QPointer<HeldKeys> watcher;
    if (!watcher && QCoreApplication::instance()) {
        watcher = new HeldKeys(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher);
    }
    return watcher;
}

void HeldKeys::watch()
{
    instance();
}

bool HeldKeys::isFreshPress(const QKeyEvent& press)
{
    if (press.isAutoRepeat())
        return false;
    // Only the window system's own events carry a native code and its clock; events
    // made up without them (a test's, an input method's) are taken at their word.
    if (press.nativeScanCode() == 0 || press.timestamp() == 0)
        return true;
    HeldKeys* watcher = instance();
    if (!watcher)
        return true;
    const auto released = watcher->lastRelease_.constFind(press.nativeScanCode());
    return released == watcher->lastRelease_.constEnd() || *released != press.timestamp();
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event)
{
    // A release travels up to the parents of its receiver: noting it again changes nothing.
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->nativeScanCode() != 0 && key->timestamp() != 0)
            lastRelease_.insert(key->nativeScanCode(), key->timestamp());
    }
    return QObject::eventFilter(watched, event);
}
