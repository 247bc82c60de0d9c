#pragma once

#include "core/AppIcon.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>

// Small building blocks shared by the player pages: white cards, plain labels and
// the figure cards of the page's first rows.
namespace playerparts {

// A white card with rounded corners and a light border.
QFrame* card(const QString& objectName, QWidget* parent);

// A label that shows its text as given (never as rich text) in a pixel size and
// weight, in a colour. Its colour is also in a style sheet of its own, so a styled
// control around it (a figure that is a button) does not give it the control's.
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent);
// Its twin with the colour in the palette only is plainLabel (widgets/SimpleLabels.h).

// A figure card: an icon, the value in bold in the card's colour and a small grey
// caption under it. The value label is named objectName + "Value".
QFrame* statCard(const QString& objectName, const QString& value, const QString& caption, AppIconKind icon,
    const QColor& color, QWidget* parent);

// The colour at the given opacity.
QColor tint(const QColor& color, qreal opacity);

} // namespace playerparts

// A one-line label that cuts its text with an ellipsis when it has less room than
// the text needs, and shows the whole text again when it gets the room.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QString text, QWidget* parent = nullptr);

    const QString& fullText() const { return full_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString full_;
};
