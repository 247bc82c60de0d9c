#include "widgets/EnterPressesButtons.h"

#include "widgets/HeldKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>

EnterPressesButtons::EnterPressesButtons(QObject* owner) : QObject(owner)
{
    qApp->installEventFilter(this);
}

void EnterPressesButtons::install(QObject* owner)
{
    if (owner && !owner->findChild<EnterPressesButtons*>(QString(), Qt::FindDirectChildrenOnly))
        new EnterPressesButtons(owner);
}

QAbstractButton* EnterPressesButtons::buttonPressedBy(QObject* target, const QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return nullptr;
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return nullptr;
    // A key nobody used travels up from the focused widget to its window, which
    // is where it is seen here.
    auto* window = qobject_cast<QWidget*>(target);
    if (!window || !window->isWindow() || qobject_cast<QDialog*>(window))
        return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (!button || button->window() != window || !button->isEnabled() || !button->isVisible())
        return nullptr;
    return button;
}

bool EnterPressesButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The Enter that opened a menu goes on repeating into it while it is held: the
    // first repeat would mark an entry and the next one choose it.
    if (qobject_cast<QMenu*>(watched) && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && !HeldKeys::isFreshPress(*key)) {
        key->accept();
        return true;
    }
    QAbstractButton* button = buttonPressedBy(watched, key);
    if (!button)
        return QObject::eventFilter(watched, event);
    // A held Enter presses once, whether or not the window system marked its repeats.
    if (HeldKeys::isFreshPress(*key))
        button->click();
    key->accept();
    return true;
}
