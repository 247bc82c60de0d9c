/*
 * Paints a rating as a raised, coloured button with its symbol and, if given, a word below it. The
 * constructor fixes the rating and the word; after that only the symbol size can be set.
 * paintEvent works out the font sizes afresh from the current size on each paint, so resizing
 * needs no further bookkeeping.
 */
#include "features/scouting/RatingButton.h"

#include "logic/court/RatingColors.h"
#include "widgets/FocusRing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

RatingButton::RatingButton(Skill skill, Evaluation evaluation, const QString& word, QWidget* parent)
    : QAbstractButton(parent), skill_(skill), evaluation_(evaluation), word_(word)
{
    setObjectName(QStringLiteral("rating_%1_%2").arg(skillIndex(skill)).arg(evaluationIndex(evaluation)));
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::markOwnRing(this);
    setCursor(Qt::PointingHandCursor);
    setText(evaluationSymbol(evaluation));
    setAccessibleName(word.isEmpty() ? evaluationSymbol(evaluation) : evaluationSymbol(evaluation) + QLatin1Char(' ') + word);
    // The layout ignores the width hint, so buttons sharing a row can stretch or shrink with it,
    // while the height follows sizeHint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void RatingButton::setSymbolPixels(int pixels)
{
    symbolPixels_ = pixels;
    update();
}

QSize RatingButton::sizeHint() const
{
    return {64, 64};
}

QSize RatingButton::minimumSizeHint() const
{
    return {24, 24};
}

void RatingButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = RatingColors::of(evaluation_);
    const QColor fill = isDown() ? base.darker(118) : underMouse() ? base.lighter(106) : base;
    const qreal radius = 10;
    // The larger bottom margin leaves room for the shadow, which is shifted down by up to 2
    // pixels.
    const QRectF body = QRectF(rect()).adjusted(2, 1, -2, -3);

    // A soft shadow under the button makes it read as raised.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, isDown() ? 20 : 45));
    p.drawRoundedRect(body.translated(0, isDown() ? 1 : 2), radius, radius);
    p.setBrush(fill);
    p.drawRoundedRect(body, radius, radius);
    // A dark ring with a white one just inside it, so that the focus contrasts with both light and
    // dark fills.
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x26, 0x32, 0x38), 3));
        p.drawRoundedRect(body.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, radius - 1);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawRoundedRect(body.adjusted(4, 4, -4, -4), radius - 3, radius - 3);
    }

    const QRectF inner = body.adjusted(4, 4, -4, -4);
    const bool withWord = !word_.isEmpty();
    int symbolSize = symbolPixels_ > 0 ? symbolPixels_ : int(inner.height() * (withWord ? 0.48 : 0.55));
    // The width cap also applies to a size set by the caller, and the floor of 10 wins over it. At
    // 64 by 64 the inner area is 52 by 52: with a word the symbol gets 24 pixels, without one 28,
    // both below the cap of 36.
    symbolSize = std::max(10, std::min(symbolSize, int(inner.width() * 0.7)));
    QFont symbolFont = font();
    symbolFont.setBold(true);
    symbolFont.setWeight(QFont::Black);
    symbolFont.setPixelSize(symbolSize);

    QFont wordFont = font();
    wordFont.setPixelSize(std::clamp(int(inner.height() * 0.15), 9, 14));
    wordFont.setWeight(QFont::DemiBold);
    QFontMetricsF wm(wordFont);
    // Long words shrink until they fit the width.
    while (withWord && wordFont.pixelSize() > 7 && wm.horizontalAdvance(word_) > inner.width()) {
        wordFont.setPixelSize(wordFont.pixelSize() - 1);
        // Metrics keep the font they were built from, so they must be renewed for the loop to see
        // the smaller width. A word still too wide at 7 pixels is elided when drawn.
        wm = QFontMetricsF(wordFont);
    }
    QFontMetricsF sm(symbolFont);
    const qreal wordHeight = withWord ? wm.height() : 0;
    const qreal total = sm.height() + wordHeight;
    // Symbol and word are centred as one block; without a word its height counts as 0 and the
    // symbol sits in the middle.
    qreal top = inner.top() + (inner.height() - total) / 2;

    p.setPen(Qt::white);
    p.setFont(symbolFont);
    p.drawText(QRectF(inner.left(), top, inner.width(), sm.height()), Qt::AlignCenter, evaluationSymbol(evaluation_));
    if (withWord) {
        top += sm.height();
        p.setFont(wordFont);
        p.drawText(QRectF(inner.left(), top, inner.width(), wordHeight), Qt::AlignCenter,
                   wm.elidedText(word_, Qt::ElideRight, inner.width()));
    }
}
