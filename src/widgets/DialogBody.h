#pragma once

#include <QScrollArea>

class QDialog;
class QVBoxLayout;

// The text part of a dialog: shown whole while the window has room for it, and
// scrolling inside the dialog when it has not, so that a long text in a long language
// on a low window is never cut and the dialog's buttons stay in sight. It sits
// directly in the dialog's top layout.
class DialogBody : public QScrollArea {
    Q_OBJECT
public:
    explicit DialogBody(QWidget* parent);

    QVBoxLayout* column() const { return column_; }

    // Gives the dialog its width (within its minimum and maximum) and the body the
    // height its content needs, no more than what the window leaves once the rest of
    // the dialog is placed. Called before the dialog shows.
    void fitIn(QDialog* dialog);

    // The height of the window a dialog opened from `context` stands over: the
    // application's window, whatever dialogs lie between (the screen's without one).
    static int windowHeight(const QWidget* context);
    // The height such a dialog may take: that, less a margin.
    static int roomFor(const QWidget* context);

private:
    QVBoxLayout* column_;
};
