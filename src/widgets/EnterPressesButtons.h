#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

// Enter (or Return) presses the button that has the keyboard focus, as Space does:
// the menu button, drawer entries, settings tiles, plain page buttons. A held key
// presses once; its repeats do nothing. Buttons that already take Enter themselves
// (a dialog's default buttons) and check boxes in a dialog (where Enter answers the
// dialog) are left to their own rule.
class EnterPressesButtons : public QObject {
    Q_OBJECT
public:
    // Watches the whole application for as long as `owner` lives.
    static void install(QObject* owner);

    // The button that `event`, sent to `target`, presses; nullptr when it is no such key
    // or the target is no button this rule serves.
    static class QAbstractButton* buttonPressedBy(QObject* target, const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterPressesButtons(QObject* owner);
};
