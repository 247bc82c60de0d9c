#pragma once

#include <QObject>

class QAbstractButton;
class QKeyEvent;

// Enter (or Return) presses the button that has the keyboard focus, as Space does:
// the menu button, drawer entries, settings tiles, plain page buttons. It is the
// last rule: only an Enter that the button and every widget around it left unused
// reaches it, so screens with keys of their own keep them. Dialogs and sheets keep
// theirs too (Enter answers them). A held key presses once; its repeats do nothing,
// in the menu it may have opened as anywhere else.
class EnterPressesButtons : public QObject {
    Q_OBJECT
public:
    // Watches the whole application for as long as `owner` lives.
    static void install(QObject* owner);

    // The button that `event`, arriving at `target`, presses; nullptr when it is no
    // Enter, or it has not come up unused to the window of a focused page button.
    static QAbstractButton* buttonPressedBy(QObject* target, const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterPressesButtons(QObject* owner);
};
