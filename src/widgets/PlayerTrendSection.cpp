/*
 * Shows a player's matches as a chart with a legend, in which one match can be selected by mouse
 * or keyboard. The canvas holds the rows and a date label for each; presses and keys go through
 * setSelected, which checks the index, repaints and signals a change. Painting derives tags and
 * date positions from the current width and selection, so nothing has to be recomputed on a
 * resize. The section wraps the canvas in a titled card.
 */
#include "widgets/PlayerTrendSection.h"

#include "l10n/AppLocalizations.h"
#include "l10n/TeamLabels.h"
#include "logic/players/PlayerTrendChart.h"
#include "widgets/PlayerSectionTitle.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal kTagFontSize = 10;
constexpr qreal kTagPadX = 3;
constexpr qreal kTagPadY = 1;
constexpr QRgb kSelectedDate = 0xFF455A64;
constexpr QRgb kDate = 0xFF78909C;
constexpr QRgb kLegendText = 0xFF607D8B;

QFont tagFont()
{
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(int(kTagFontSize));
    font.setWeight(QFont::ExtraBold);
    return font;
}

// A disc in the series colour and its label.
QWidget* legendDot(const QColor& color, const QString& label, QWidget* parent)
{
    auto* item = new QWidget(parent);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* dot = new QLabel(item);
    QPixmap disc(16, 16);
    // At ratio 2 the 16 px pixmap measures 8 by 8 in painter units, so the ellipse below fills it.
    disc.setDevicePixelRatio(2);
    disc.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to the label.
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(0, 0, 8, 8));
    }
    dot->setPixmap(disc);
    dot->setFixedSize(8, 8);
    row->addWidget(dot);
    auto* text = new QLabel(label, item);
    text->setTextFormat(Qt::PlainText);
    QFont font = text->font();
    font.setPixelSize(11);
    text->setFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(kLegendText));
    text->setPalette(palette);
    row->addWidget(text);
    return item;
}

} // namespace

// The rows are moved into the member first, so the body must read rows_ and not the emptied
// parameter.
PlayerTrendCanvas::PlayerTrendCanvas(std::vector<PlayerMatchStat> rows, QString languageCode, QWidget* parent)
    : QWidget(parent)
    , rows_(std::move(rows))
{
    // A label says only the month and the day: a season of thousands of matches has
    // at most 366 of them, each formatted once (formatting is the costly part).
    QHash<int, QString> formatted;
    // This list runs parallel to the rows: entry i is the label of match i, which paintEvent
    // relies on.
    dates_.reserve(qsizetype(rows_.size()));
    for (const PlayerMatchStat& row : rows_) {
        const QDate day = row.date.date();
        // Days stay below 32, so month and day cannot collide: 31 March gives 127 and 1 April
        // gives 129. The year is left out on purpose, as the label does not show it.
        const int key = day.month() * 32 + day.day();
        auto it = formatted.constFind(key);
        if (it == formatted.cend())
            it = formatted.insert(key, TeamLabels::monthDayText(row.date, languageCode));
        dates_ << *it;
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A fixed height also sets the minimum height, which both size hints return.
    setFixedHeight(int(PlayerTrendChart::kHeight + PlayerTrendChart::kDateGap + PlayerTrendChart::kDateRowHeight));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize PlayerTrendCanvas::sizeHint() const
{
    return QSize(320, minimumHeight());
}

QSize PlayerTrendCanvas::minimumSizeHint() const
{
    return QSize(80, minimumHeight());
}

// An index outside the rows counts as no selection. Setting the current value again does nothing,
// so listeners hear real changes only.
void PlayerTrendCanvas::setSelected(std::optional<int> index)
{
    if (index && (*index < 0 || *index >= int(rows_.size())))
        index.reset();
    if (selected_ == index)
        return;
    selected_ = index;
    update();
    Q_EMIT selectionChanged(selected_);
}

// Computes the three value tags of the selected match, or none without a selection. The boxes are
// built afresh from the current width, so they follow a resize.
std::vector<PlayerTrendCanvas::Tag> PlayerTrendCanvas::tags() const
{
    std::vector<Tag> out;
    const int n = int(rows_.size());
    if (!selected_ || *selected_ >= n)
        return out;
    const PlayerMatchStat& row = rows_[size_t(*selected_)];
    // The scale comes from all rows, not just the selected one, so it stays the same as the
    // selection moves.
    const int max = PlayerTrendChart::scaleMax(rows_);
    const qreal slot = PlayerTrendChart::slotWidth(width(), n);
    // With slots 40 wide, match 2 has its centre at 2 * 40 + 20 = 100.
    const qreal centre = *selected_ * slot + slot / 2;
    const QFontMetricsF metrics(tagFont());
    const auto tag = [&](int value, QRgb color, qreal offset) {
        const QString text = QString::number(value);
        // The box is the text's own size plus 3 on the left and right and 1 above and below.
        const QSizeF size(metrics.horizontalAdvance(text) + 2 * kTagPadX, metrics.height() + 2 * kTagPadY);
        out.push_back(Tag { text, QColor::fromRgba(color),
            QRectF(QPointF(centre + offset, PlayerTrendChart::tagTop(value, max)), size) });
    };
    // The offset moves a box's left edge from the slot's centre. Points and errors share one
    // offset, so only their values set them apart vertically.
    tag(row.totalActions(), PlayerTrendChart::kActionsTagColor, PlayerTrendChart::kActionsTagOffset);
    tag(row.points, PlayerTrendChart::kPointsTagColor, PlayerTrendChart::kLineTagOffset);
    tag(row.errors, PlayerTrendChart::kErrorsTagColor, PlayerTrendChart::kLineTagOffset);
    return out;
}

void PlayerTrendCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PlayerTrendChart::paint(painter, QSizeF(width(), PlayerTrendChart::kHeight), rows_, selected_);

    painter.setFont(tagFont());
    // Drawn after the chart so the tags lie on top of it; the nearly opaque white keeps the
    // figures readable over bars and lines.
    for (const Tag& tag : tags()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, int(255 * 0.88)));
        painter.drawRoundedRect(tag.rect, 3, 3);
        painter.setPen(tag.color);
        painter.drawText(tag.rect, Qt::AlignCenter, tag.text);
    }

    const int n = int(rows_.size());
    const qreal slot = PlayerTrendChart::slotWidth(width(), n);
    const qreal top = PlayerTrendChart::kHeight + PlayerTrendChart::kDateGap;
    QFont dateFont(QStringLiteral("Roboto"));
    dateFont.setPixelSize(9);
    for (int i = 0; i < n; ++i) {
        // An empty selection equals no index, so without one every date is drawn in the normal
        // style.
        const bool chosen = selected_ == i;
        dateFont.setWeight(chosen ? QFont::Bold : QFont::Normal);
        painter.setFont(dateFont);
        painter.setPen(QColor::fromRgba(chosen ? kSelectedDate : kDate));
        // value() gives an empty string for a missing entry instead of failing.
        painter.drawText(QRectF(i * slot, top, slot, PlayerTrendChart::kDateRowHeight), Qt::AlignCenter,
            dates_.value(i));
    }
}

void PlayerTrendCanvas::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, and presses on an empty chart, go to the base class, which lets a parent
    // handle them.
    if (event->button() != Qt::LeftButton || rows_.empty()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The present selection is passed in as well, so the result can depend on it and may be empty.
    setSelected(PlayerTrendChart::selectionAfterPress(event->position().x(), width(), int(rows_.size()), selected_));
    event->accept();
}

// Left and Right move by one match and stop at the ends. With nothing selected, Left starts at the
// last match and Right at the first: of 10 matches, index 9 or 0.
void PlayerTrendCanvas::keyPressEvent(QKeyEvent* event)
{
    const int n = int(rows_.size());
    if (n == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        setSelected(selected_ ? std::max(0, *selected_ - 1) : n - 1);
        break;
    case Qt::Key_Right:
        setSelected(selected_ ? std::min(n - 1, *selected_ + 1) : 0);
        break;
    case Qt::Key_Escape:
        // Escape is used up only when there is a selection to clear; otherwise it passes on, so a
        // surrounding widget can still react to it.
        if (!selected_) {
            QWidget::keyPressEvent(event);
            return;
        }
        setSelected(std::nullopt);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// The data and texts are needed during construction only: the canvas gets its own copy of the rows
// and the labels hold finished strings.
PlayerTrendSection::PlayerTrendSection(const PlayerStatsData& data, const AppLocalizations& t, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new PlayerSectionTitle(t.playerSecTrend(), AppIconKind::timeline, this));

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("playerTrendCard"));
    // The rule names the card because QLabel is a QFrame too: a plain QFrame rule would draw the
    // border around the legend's labels as well.
    card->setStyleSheet(QStringLiteral(
        "QFrame#playerTrendCard { background: white; border: 1px solid #EEEEEE; border-radius: 14px; }"));
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(12, 14, 12, 8);
    inside->setSpacing(12);
    auto* legend = new QHBoxLayout();
    legend->setSpacing(16);
    legend->addWidget(legendDot(QColor::fromRgba(PlayerTrendChart::kBarLegendColor), t.playerMetricTotalActions(), card));
    legend->addWidget(legendDot(QColor::fromRgba(PlayerTrendChart::kPointsColor), t.playerCmpPoints(), card));
    legend->addWidget(legendDot(QColor::fromRgba(PlayerTrendChart::kErrorsColor), t.playerCmpErrors(), card));
    // The stretch takes the spare width, keeping the legend entries together at the start of the
    // row.
    legend->addStretch(1);
    inside->addLayout(legend);
    canvas_ = new PlayerTrendCanvas(data.matchRows, t.localeName(), card);
    inside->addWidget(canvas_);
    column->addWidget(card);
}
