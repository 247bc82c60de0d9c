/*
 * Builds the frames and labels the player pages are put together from, and a label that shortens
 * its own text. statCard() stacks an icon and two labels from label() inside a frame from card(),
 * and derives their object names from the one it is given. ElidingLabel keeps the whole text apart
 * from the shown one and cuts it anew on each resize.
 */
#include "features/players/PlayerPageParts.h"

#include "widgets/SimpleLabels.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace playerparts {

QFrame* card(const QString& objectName, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    // The rule is tied to the object name because QLabel is a QFrame too: a bare QFrame rule would
    // draw the border around the labels inside as well.
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: 1px solid #E6E9EC; border-radius: 14px; }").arg(objectName));
    return frame;
}

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    QLabel* l = ::plainLabel(text, pixelSize, weight, color, parent);
    // A label inside a styled control (a figure that is a button) takes the control's
    // text colour unless it carries its own in a style sheet.
    l->setStyleSheet(QStringLiteral("color: %1;").arg(styleColor(color)));
    return l;
}

QFrame* statCard(const QString& objectName, const QString& value, const QString& caption, AppIconKind icon,
    const QColor& color, QWidget* parent)
{
    QFrame* frame = card(objectName, parent);
    // The caption's length has no say in the width, so cards with equal stretch in a row come out
    // equally wide.
    frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(6, 10, 6, 10);
    column->setSpacing(3);
    auto* iconLabel = new QLabel(frame);
    iconLabel->setPixmap(AppIcon::pixmap(icon, color, 20, frame->devicePixelRatioF()));
    iconLabel->setFixedSize(20, 20);
    column->addWidget(iconLabel, 0, Qt::AlignHCenter);
    QLabel* valueLabel = label(value, 18, QFont::Bold, color, frame);
    valueLabel->setObjectName(objectName + QStringLiteral("Value"));
    valueLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(valueLabel);
    QLabel* captionLabel = label(caption, 10, QFont::Medium, QColor::fromRgba(0xFF78909C), frame);
    captionLabel->setObjectName(objectName + QStringLiteral("Caption"));
    captionLabel->setAlignment(Qt::AlignCenter);
    captionLabel->setWordWrap(true);
    column->addWidget(captionLabel);
    return frame;
}

QColor tint(const QColor& color, qreal opacity)
{
    QColor c = color;
    // This replaces the alpha the colour came with, it does not multiply it; opacity runs from 0
    // to 1.
    c.setAlphaF(opacity);
    return c;
}

} // namespace playerparts

ElidingLabel::ElidingLabel(QString text, QWidget* parent)
    : QLabel(parent)
    , full_(std::move(text))
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(full_);
    setText(full_);
}

QSize ElidingLabel::minimumSizeHint() const
{
    // QLabel's own minimum would be the width of the text it shows, which would keep the label
    // from shrinking.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height());
}

void ElidingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidingLabel::elide()
{
    // The cut starts from full_, not from text(), or a label once shortened could not grow back.
    // Setting the text only when it differs spares a new layout pass on resizes that change
    // nothing.
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, width());
    if (shown != text())
        setText(shown);
}
