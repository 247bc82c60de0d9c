#include "features/help/FaqText.h"

#include <QEvent>
#include <QFontMetricsF>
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
}

int FaqText::heightForWidth(int width) const
{
    // A text set by any means (QLabel::setText included) is measured afresh.
    if (text() != measured_) {
        forget();
        measured_ = text();
    }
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

// Measured as QLabel measures a wrapped plain text (QFontMetrics::boundingRect):
// the lines at the width, each placed on a whole pixel below the one before with
// the font's leading in between.
int FaqText::shapedHeight(int width) const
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
    }
    shaped_->clearLayout();
    const qreal leading = QFontMetricsF(font()).leading();
    const qreal lineWidth = width;
    qreal height = -leading;
    for (QTextLine line = shaped_->createLine(); line.isValid(); line = shaped_->createLine()) {
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        height += line.ascent() + line.descent();
    }
    return std::max(int(std::ceil(height)), minimumHeight());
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
