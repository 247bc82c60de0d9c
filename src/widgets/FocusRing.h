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
    // The same for a whole window, its dialogs and overlays included, but only for
    // controls (buttons, fields, choosers, sliders): the pages' own watchers decide
    // about their other focusable parts, and a list or page that takes the focus
    // gets no ring around its whole extent.
    static void attachControls(QWidget* window);
    static void markOwnRing(QWidget* control);
    static bool hasOwnRing(const QWidget* control);
    // The ring shown on `control`, if any.
    static QWidget* ringOf(const QWidget* control);

private:
    FocusRing(QWidget* root, bool controlsOnly);
    void focusChanged(QWidget* old, QWidget* now);

    QPointer<QWidget> root_;
    bool controlsOnly_ = false;
};
