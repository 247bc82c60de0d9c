#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Makes the keyboard focus visible on every control of a screen, and of the dialogs
// and sheets opened over it: the control that has the focus gets a ring drawn over
// its edge, blue with a white line inside, so it shows on light and dark controls. Controls that draw a focus ring of
// their own are marked with `markOwnRing` and are left alone. The ring is a child
// of the focused control, so it scrolls, moves and hides with it.
class FocusRing : public QObject {
    Q_OBJECT
public:
    // Watches the focus inside `root` (its controls now and later) for as long as it lives.
    static void attach(QWidget* root);
    static void markOwnRing(QWidget* control);
    static bool hasOwnRing(const QWidget* control);
    // The ring shown on `control`, if any.
    static QWidget* ringOf(const QWidget* control);

private:
    explicit FocusRing(QWidget* root);
    void focusChanged(QWidget* old, QWidget* now);

    QPointer<QWidget> root_;
};
