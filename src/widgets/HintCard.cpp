#include "widgets/HintCard.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/OnboardingService.h"
#include "widgets/AppColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QTextLayout>
#include <QToolButton>
#include <array>
#include <cmath>
#include <memory>

namespace {

constexpr int kIconSize = 18;
constexpr int kTextPixelSize = 13; // 12.5 px rounded: fonts take whole pixels
constexpr int kLineHeightPercent = 135;

// The tip, wrapped at word boundaries with its lines 135 % of their height apart: what a
// rich-text label makes of `<div style="line-height:135%">` and the text, pixel for
// pixel and size for size, without the document behind it. That label lays the whole
// text out twice for every height it is asked, several times for its size hints and
// again on every paint; this one keeps the lines it made for the last widths it used.
class HintText : public QLabel {
public:
    explicit HintText(const QString& text, QWidget* parent)
        : QLabel(parent)
    {
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        // As the markup shows it: spaces run together, none at a line's ends.
        QStringList parts = text.split(QLatin1Char('\n'));
        for (QString& part : parts)
            part = part.simplified();
        setText(parts.join(QChar::LineSeparator));
    }

    int heightForWidth(int width) const override { return sizeFor(width).height(); }

    QSize sizeHint() const override
    {
        ensurePolished();
        return sizeFor(-1);
    }

    QSize minimumSizeHint() const override
    {
        ensurePolished();
        // One line's height (unless the text is shorter still), the widest word's width.
        return { sizeFor(0).width(), std::min(sizeFor(QWIDGETSIZE_MAX).height(), sizeFor(-1).height()) };
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
            for (Lines& lines : lines_)
                lines = Lines();
        return QLabel::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawFrame(&painter);
        const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        const Lines& lines = laidOut(room.width());
        qreal below = 0;
        if (alignment() & Qt::AlignVCenter)
            below = std::max((room.height() - lines.height) / 2, qreal(0));
        else if (alignment() & Qt::AlignBottom)
            below = std::max(room.height() - lines.height, qreal(0));
        // On whole pixels, as the label places its document.
        const QRect placed = QRectF(room.x(), room.y() + below, room.width(), room.height()).toAlignedRect();
        painter.translate(placed.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), placed.size()));
        QStyleOption option;
        option.initFrom(this);
        painter.setPen(option.palette.color(foregroundRole()));
        lines.layout->draw(&painter, QPointF(0, 0));
    }

private:
    struct Lines {
        qreal width = -1;
        qreal height = 0;
        qreal widest = 0;  // the longest line's natural width
        std::unique_ptr<QTextLayout> layout;
    };

    // The label's size when given `width` (-1: the size the document picks for itself),
    // as QLabel works it out for a document.
    QSize sizeFor(int width) const
    {
        const QMargins m = contentsMargins();
        const QSize extra(2 * margin() + m.left() + m.right(), 2 * margin() + m.top() + m.bottom());
        if (minimumWidth() > 0)
            width = std::max(width, minimumWidth());
        const QSizeF document = width >= 0 ? documentSize(std::max(width - extra.width(), 0)) : adjustedSize();
        return (QSize(int(std::ceil(document.width())), int(std::ceil(document.height()))) + extra).expandedTo(minimumSize());
    }

    QSizeF documentSize(qreal width) const
    {
        const Lines& lines = laidOut(width);
        return { std::max(width, lines.widest), lines.height };
    }

    // The width a document picks for itself: about five to three, then its longest line.
    QSizeF adjustedSize() const
    {
        const int most = fontMetrics().horizontalAdvance(QLatin1Char('x')) * 80;
        const auto root = [](qreal value) { return int(std::sqrt(double(uint(value)))); };
        QSizeF size = documentSize(most);
        const Lines* last = &laidOut(most);
        if (size.width() != 0) {
            int width = root(5 * size.height() * size.width() / 3);
            size = documentSize(std::min(width, most));
            last = &laidOut(std::min(width, most));
            if (width * 3 < 5 * size.height()) {
                width = root(2 * size.height() * size.width());
                last = &laidOut(std::min(width, most));
            }
        }
        return documentSize(last->widest);
    }

    // As the document lays out a block: each line's height (a font's leading left out)
    // rounded up to whole pixels, times the block's line height, cut to 1/64 pixel; each
    // line at the sum of those above it.
    const Lines& laidOut(qreal width) const
    {
        for (const Lines& lines : lines_)
            if (lines.layout && lines.width == width)
                return lines;
        Lines& lines = lines_[next_];
        next_ = (next_ + 1) % lines_.size();
        const QString shown = text();
        lines.width = width;
        lines.widest = 0;
        lines.layout = std::make_unique<QTextLayout>(shown, font(), this);
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WordWrap);
        option.setTextDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        lines.layout->setTextOption(option);
        lines.layout->setCacheEnabled(true);
        const auto fixed = [](qreal value) { return qint64(value * 64); };
        qint64 y = 0;
        lines.layout->beginLayout();
        for (QTextLine line = lines.layout->createLine(); line.isValid(); line = lines.layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, qreal(y) / 64));
            lines.widest = std::max(lines.widest, qreal(fixed(line.naturalTextWidth())) / 64);
            const qreal raw = std::ceil(line.ascent() + line.descent());
            y += fixed(raw * kLineHeightPercent / 100.0);
        }
        lines.layout->endLayout();
        lines.height = qreal(y) / 64;
        return lines;
    }

    mutable std::array<Lines, 8> lines_;
    mutable size_t next_ = 0;
};

} // namespace

QIcon HintCard::icon(AppIconKind kind, const QColor& color)
{
    return AppIcon::icon(kind, color, kIconSize);
}

HintCard::HintCard(QString id, AppIconKind icon, QString text, QWidget* parent)
    : HintCard(std::move(id), HintCard::icon(icon), std::move(text), QColor::fromRgba(kAccent), parent)
{
}

HintCard::HintCard(QString id, const QIcon& icon, QString text, QColor accent, QWidget* parent)
    : QFrame(parent)
    , id_(std::move(id))
    , text_(std::move(text))
    , accent_(accent)
{
    setObjectName(QStringLiteral("hint-card"));
    // The card paints its own tinted box, whatever style the screen gives its widgets.
    setStyleSheet(QStringLiteral("QFrame#hint-card { background: transparent; border: none; }"
                                 "QFrame#hint-card QLabel { background: transparent; }"));

    auto* row = new QHBoxLayout(this);
    // The inner space, plus the room kept free below the box.
    row->setContentsMargins(12, 10, 4, 10 + kSpaceBelow);
    row->setSpacing(10);

    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("hint-card-icon"));
    iconLabel->setPixmap(icon.pixmap(kIconSize, kIconSize));
    iconLabel->setFixedSize(kIconSize, kIconSize);
    row->addWidget(iconLabel, 0, Qt::AlignTop);

    label_ = new HintText(text_, this);
    label_->setObjectName(QStringLiteral("hint-card-text"));
    QFont font = label_->font();
    font.setPixelSize(kTextPixelSize);
    label_->setFont(font);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(AppColors::bodyText));
    label_->setPalette(palette);
    // Its height follows the width it gets: without that the card would take the
    // height of the text wrapped at a guessed, narrower width, an empty band below
    // a one-line text.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label_->setSizePolicy(policy);
    row->addWidget(label_, 1, Qt::AlignTop);

    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("hint-card-close"));
    close_->setIcon(AppIcon::icon(AppIconKind::close, QColor::fromRgba(AppColors::muted), kIconSize));
    close_->setIconSize(QSize(kIconSize, kIconSize));
    close_->setAutoRaise(true);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setToolTip(AppLocale::textsOf(parent).miscHintGotIt());
    close_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px; background: transparent; }"));
    row->addWidget(close_, 0, Qt::AlignTop);
    connect(close_, &QToolButton::clicked, this, &HintCard::dismiss);

    if (OnboardingService::dismissedHints().contains(id_)) {
        dismissed_ = true;
        setVisible(false);
    }
}

void HintCard::dismiss()
{
    if (dismissed_)
        return;
    dismissed_ = true;
    hide();
    // Not stored, the card only comes back on the next start: nothing to tell.
    static_cast<void>(OnboardingService::dismissHint(id_));
    Q_EMIT dismissed();
}

void HintCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - kSpaceBelow);
    QColor fill = accent_;
    fill.setAlphaF(0.07);
    QColor border = accent_;
    border.setAlphaF(0.25);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 12, 12);
}
