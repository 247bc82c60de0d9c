#include "features/help/FaqText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

FaqText::FaqText(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
}

FaqText::~FaqText() = default;

void FaqText::showText(const QString& text)
{
    forget();
    setText(text);
}

void FaqText::forget() const
{
    heights_.clear();
    shaped_.reset();
    linesWidth_ = -1;
}

void FaqText::followText() const
{
    // A text set by any means (QLabel::setText included) is measured afresh.
    if (text() != measured_) {
        forget();
        measured_ = text();
    }
}

int FaqText::heightForWidth(int width) const
{
    followText();
    const auto known = heights_.constFind(width);
    if (known != heights_.constEnd())
        return *known;
    // A window resized by dragging passes through many widths; the last few matter.
    if (heights_.size() > 64)
        heights_.clear();
    // No width at all asks QLabel for its preferred shape, which it works out by trying widths.
    const int height = width >= 0 && measuresShaped() ? shapedHeight(width) : QLabel::heightForWidth(width);
    heights_.insert(width, height);
    return height;
}

bool FaqText::measuresShaped() const
{
    if (text().isEmpty() || !wordWrap() || textFormat() != Qt::PlainText || frameWidth() != 0 || margin() != 0
        || indent() > 0 || minimumWidth() > 0 || !contentsMargins().isNull())
        return false;
    // Tabs, carriage returns and length variants QLabel rewrites before it measures.
    for (const QChar c : text())
        if (c == u'\t' || c == u'\r' || c == QChar(0x9c))
            return false;
    return true;
}

// Measured and placed as QLabel measures and paints a wrapped plain text
// (QFontMetrics::boundingRect, QPainter::drawText): the lines at the width, each
// placed on a whole pixel below the one before with the font's leading in between.
qreal FaqText::shapedLines(int width) const
{
    if (!shaped_) {
        QString lines = text();
        lines.replace(u'\n', QChar::LineSeparator);
        shaped_ = std::make_unique<QTextLayout>(lines, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        option.setTextDirection(Qt::LeftToRight);
        shaped_->setTextOption(option);
        shaped_->setCacheEnabled(true);
        // Starting a layout drops the glyphs of the one before; clearing its lines
        // keeps them. So the layout is started once, and every width after the first
        // only breaks the shaped text into lines again.
        shaped_->beginLayout();
        linesWidth_ = -1;
    }
    if (linesWidth_ == width)
        return linesHeight_;
    shaped_->clearLayout();
    const qreal leading = QFontMetricsF(font()).leading();
    const qreal lineWidth = width;
    qreal height = -leading;
    for (QTextLine line = shaped_->createLine(); line.isValid(); line = shaped_->createLine()) {
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
    }
    linesWidth_ = width;
    linesHeight_ = height;
    return height;
}

int FaqText::shapedHeight(int width) const
{
    return std::max(int(std::ceil(shapedLines(width))), minimumHeight());
}

int FaqText::rasteriseGlyphs(int width, int fromLine, const QDeadlineTimer& until) const
{
    if (width <= 0 || !measuresShaped())
        return -1;
    followText();
    shapedLines(width);
    // The painter rasterises every glyph of a line it draws, wherever the line falls,
    // and keeps it for the font whatever the target: a pixel is enough.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    for (int i = std::max(0, fromLine); i < shaped_->lineCount(); ++i) {
        if (i > fromLine && until.hasExpired())
            return i;
        shaped_->lineAt(i).draw(&painter, QPointF());
    }
    return -1;
}

void FaqText::paintEvent(QPaintEvent* event)
{
    const Qt::Alignment align = alignment();
    if (!measuresShaped() || !(align & Qt::AlignLeft) || !isEnabled()) {
        QLabel::paintEvent(event);
        return;
    }
    followText();
    const QRect area = contentsRect();
    const qreal height = shapedLines(area.width());
    qreal top = 0;
    if (align & Qt::AlignBottom)
        top = area.height() - height;
    else if (align & Qt::AlignVCenter)
        top = (area.height() - height) / 2;
    QPainter painter(this);
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    // Only the lines in the part to paint, and a line's height around it for the
    // glyphs that reach out of their line: a long answer is mostly out of sight.
    const QPointF origin(area.left(), area.top() + top);
    const QRect dirty = event->rect();
    for (int i = 0; i < shaped_->lineCount(); ++i) {
        const QTextLine line = shaped_->lineAt(i);
        const qreal lineTop = origin.y() + line.y();
        const qreal lineHeight = line.ascent() + line.descent();
        if (lineTop > dirty.bottom() + 1 + lineHeight)
            break;
        if (lineTop + 2 * lineHeight >= dirty.top())
            line.draw(&painter, origin);
    }
}

void FaqText::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        forget();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}
