#include "widgets/EnterPressesButtons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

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
    auto* button = qobject_cast<QAbstractButton*>(target);
    if (!button || button != QApplication::focusWidget() || !button->isEnabled() || !button->isVisible())
        return nullptr;
    // A dialog's push buttons take Enter themselves (its default answer or the focused one).
    if (auto* push = qobject_cast<QPushButton*>(button); push && (push->autoDefault() || push->isDefault()))
        return nullptr;
    if ((qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
        && qobject_cast<QDialog*>(button->window()))
        return nullptr;
    return button;
}

bool EnterPressesButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QAbstractButton* button = buttonPressedBy(watched, key);
    if (!button)
        return QObject::eventFilter(watched, event);
    // A held Enter presses once.
    if (!key->isAutoRepeat())
        button->click();
    return true;
}
