#pragma once

#include <QColor>
#include <QWidget>

// A box of the help page's long list. Its size hint is its layout's, with the
// heights its parts hint at: Qt's own hint lays every wrapped text inside out
// again at the hint's width, once per box and nesting level, on every change to
// the list – for a height no layout here uses, since each box is given the height
// for the width it really gets.
class FaqBox : public QWidget {
public:
    using QWidget::QWidget;

    QSize sizeHint() const override { return hintOf(this); }

    // The hint for any such box (the tiles and the answer boxes are boxes as well).
    static QSize hintOf(const QWidget* box);

    // A translucent `tint` as it shows over the opaque `under`, as one opaque colour.
    // The painter blends a translucent fill taller than a few dozen rows on worker
    // threads and waits for them, which on a busy machine holds a frame up for
    // milliseconds; an opaque colour it writes straight.
    static QColor over(const QColor& tint, const QColor& under);
};
