#include "widgets/EnterPressesButtons.h"

#include "widgets/HeldKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool isEnter(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A text of several lines the user types into: Enter starts a line there.
bool typesLines(const QWidget* widget)
{
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    return false;
}

} // namespace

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
    if (!isEnter(event))
        return nullptr;
    // A key nobody used travels up from the focused widget to its window, which
    // is where it is seen here.
    auto* window = qobject_cast<QWidget*>(target);
    if (!window || !window->isWindow())
        return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (!button || button->window() != window || !button->isEnabled() || !button->isVisible())
        return nullptr;
    return button;
}

bool EnterPressesButtons::isHeldPress(QObject* target, const QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* widget = qobject_cast<const QWidget*>(target);
    if (!widget)
        return false;
    const QWidget* window = widget->window();
    if (!qobject_cast<const QDialog*>(window) && !qobject_cast<const QMenu*>(window))
        return false;
    const bool space = event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier;
    if (!isEnter(event) && !space)
        return false;
    // Texts keep the repeats of their keys: a held Space types spaces, a held Enter lines.
    if (space && !qobject_cast<const QAbstractButton*>(widget) && !qobject_cast<const QMenu*>(widget))
        return false;
    if (typesLines(widget))
        return false;
    return !HeldKeys::isFreshPress(*event);
}

bool EnterPressesButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The Enter that opened a menu, a sheet or a dialog goes on repeating into it
    // while it is held: the first repeat would mark an entry or press the button that
    // took the focus, and close what it had just opened.
    if (isHeldPress(watched, key)) {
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
