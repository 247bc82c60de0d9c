#pragma once

#include <QObject>

class QAbstractButton;
class QKeyEvent;

// Enter (or Return, or the keypad's Enter) presses the button that has the keyboard
// focus, as Space does: the menu button, drawer entries, settings tiles, plain page
// buttons, and in sheets and dialogs their buttons and the rows of a choice. It is
// the last rule: only an Enter that the button and every widget around it left
// unused reaches it, so screens with keys of their own keep them, and a dialog's
// Enter still answers it when the focus is in one of its fields.
//
// A press counts only when it is fresh (see HeldKeys): a held key presses once, and
// a key already held when a sheet, a dialog or a menu opened does nothing in it, so
// that the Enter that opened About or a date picker never goes on to press its
// buttons. A held Enter still types its lines into a text of several lines.
class EnterPressesButtons : public QObject {
    Q_OBJECT
public:
    // Watches the whole application for as long as `owner` lives.
    static void install(QObject* owner);

    // The button that `event`, arriving at `target`, presses; nullptr when it is no
    // Enter, or it has not come up unused to the window of a focused button.
    static QAbstractButton* buttonPressedBy(QObject* target, const QKeyEvent* event);

    // Whether `event`, arriving at `target`, is a held Enter or Space that would press
    // or choose something in a dialog, a sheet or a menu it was not pressed for.
    static bool isHeldPress(QObject* target, const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterPressesButtons(QObject* owner);
};
