/*
 * Turns prepared ranking lines into nested Qt widgets. The card walks the lines once, in the order
 * given, and adds a row widget for each, with separators chosen by comparing a line's group with
 * the one before it. A row copies the player, rank, group and captain flag it needs, so the lines
 * may go away after construction. A click or key on a row emits its signal, which the card passes
 * on as its own. Widgets belong to their Qt parents, so deleting the card deletes its rows.
 */
#include "widgets/TeamRankingCard.h"

#include "l10n/AppLocalizations.h"
#include "logic/players/RoleColors.h"
#include "widgets/AppColors.h"
#include "widgets/CaptainBadge.h"
#include "widgets/PlayerNumberAvatar.h"
#include "widgets/SimpleLabels.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr QRgb kRankedValue = 0xFF263238;
constexpr QRgb kFewValue = 0xFF78909C;
constexpr QRgb kNoValue = 0xFFB0BEC5;
constexpr QRgb kCardBorder = 0xFFE6E9EE;
constexpr QRgb kHeaderBand = 0xFFF1F3F6;
// The same square for trophy, number and dot, so the avatars to its right line up from row to row.
constexpr int kRankSlot = 28;

// The rank column: a trophy for ranks 1 to 3, the number below them, a dot for an
// unranked row.
class RankSlot : public QWidget {
public:
    RankSlot(std::optional<int> rank, QWidget* parent)
        : QWidget(parent)
        , rank_(rank)
    {
        setFixedSize(kRankSlot, kRankSlot);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Insets the 28 px slot by 4 px on each side, leaving the trophy a 20 by 20 px box.
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        // The rank is tested for presence before it is read, so an unranked row falls through to
        // the text branch.
        if (rank_ && *rank_ <= 3) {
            paintTrophy(p, box, TeamRankingRow::trophyColor(*rank_));
            return;
        }
        QFont font(QStringLiteral("Roboto"));
        font.setPixelSize(13);
        font.setWeight(QFont::Bold);
        p.setFont(font);
        p.setPen(QColor::fromRgba(rank_ ? AppColors::softText : kFewValue));
        // Centred in the whole slot rather than the inset box, which leaves more room for ranks of
        // several digits.
        p.drawText(rect(), Qt::AlignCenter, rank_ ? QString::number(*rank_) : QStringLiteral("·"));
    }

private:
    // A cup on a stem and base, with two handles.
    static void paintTrophy(QPainter& p, const QRectF& box, const QColor& color)
    {
        // Every coordinate below is a fraction of the box, so the trophy scales with it. For a 20
        // px box starting at x = 4, the rim runs from 4 + 4.4 = 8.4 to 4 + 15.6 = 19.6.
        const qreal w = box.width();
        const qreal h = box.height();
        const qreal x = box.left();
        const qreal y = box.top();
        QPainterPath cup;
        cup.moveTo(x + 0.22 * w, y + 0.05 * h);
        cup.lineTo(x + 0.78 * w, y + 0.05 * h);
        cup.cubicTo(x + 0.78 * w, y + 0.45 * h, x + 0.65 * w, y + 0.58 * h, x + 0.5 * w, y + 0.58 * h);
        cup.cubicTo(x + 0.35 * w, y + 0.58 * h, x + 0.22 * w, y + 0.45 * h, x + 0.22 * w, y + 0.05 * h);
        cup.closeSubpath();
        p.fillPath(cup, color);
        // The handles thicken with the box but stay at least 1.2 px: a 20 px box gives 20 * 0.08 =
        // 1.6.
        p.setPen(QPen(color, std::max(1.2, w * 0.08)));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 90 and sweeping 180 degrees draws the left half; the next arc starts at 270
        // and draws the right half.
        p.drawArc(QRectF(x + 0.02 * w, y + 0.1 * h, 0.3 * w, 0.3 * h), 90 * 16, 180 * 16);
        p.drawArc(QRectF(x + 0.68 * w, y + 0.1 * h, 0.3 * w, 0.3 * h), 270 * 16, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRect(QRectF(x + 0.44 * w, y + 0.56 * h, 0.12 * w, 0.2 * h));
        p.drawRoundedRect(QRectF(x + 0.26 * w, y + 0.76 * h, 0.48 * w, 0.16 * h), 1.5, 1.5);
    }

    std::optional<int> rank_;
};

// The name on one line, cut with an ellipsis when the row is narrow.
class ElidedName : public QLabel {
public:
    using QLabel::QLabel;
    // A single-line QLabel asks for its full text width as its minimum, which would stop the row
    // from shrinking. The 40 px floor lets the layout narrow it.
    QSize minimumSizeHint() const override { return QSize(40, QLabel::minimumSizeHint().height()); }

protected:
    // Replaces QLabel's own painting and shortens the text for the current width on each paint, so
    // text() keeps the full name and widening the row brings it back.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(rect(), int(Qt::AlignLeft | Qt::AlignVCenter),
            fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

QWidget* groupHeader(const QString& text, QWidget* parent)
{
    auto* band = new QFrame(parent);
    band->setObjectName(QStringLiteral("rankingGroupHeader"));
    // The object name in the selector keeps the style off the label inside, since QLabel is itself
    // a QFrame and a bare QFrame rule would match it too.
    band->setStyleSheet(QStringLiteral("QFrame#rankingGroupHeader { background: %1; border: none; }")
                            .arg(QColor::fromRgba(kHeaderBand).name()));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(14, 6, 14, 6);
    row->addWidget(plainLabel(text, 11, QFont::Bold, QColor::fromRgba(AppColors::muted), band));
    return band;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #EEF0F3; border: none;"));
    return line;
}

} // namespace

QColor TeamRankingRow::trophyColor(int rank)
{
    switch (rank) {
    case 1:
        return QColor::fromRgb(0xFFF9A825);
    case 2:
        return QColor::fromRgb(0xFF90A4AE);
    // Takes rank 3, and any other number as well; RankSlot calls this only for ranks up to 3.
    default:
        return QColor::fromRgb(0xFFBF8A5A);
    }
}

TeamRankingRow::TeamRankingRow(const TeamRankingLines::Line& row, QWidget* parent)
    : QFrame(parent)
    , player_(row.player)
    , rank_(row.rank)
    , group_(row.group)
    , captain_(row.captain)
{
    setCursor(Qt::PointingHandCursor);
    // Lets Tab reach the row, without which keyPressEvent would get no keys; a click does not move
    // the focus here.
    setFocusPolicy(Qt::TabFocus);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 8, 14, 8);
    line->setSpacing(10);
    line->addWidget(new RankSlot(rank_, this));
    line->addWidget(new PlayerNumberAvatar(player_.number, RoleColors::ofPlayer(player_), this));

    auto* names = new QVBoxLayout();
    names->setSpacing(1);
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(6);
    auto* name = new ElidedName(player_.fullName(), this);
    name->setTextFormat(Qt::PlainText);
    QFont nameFont = name->font();
    nameFont.setPixelSize(14);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, QColor::fromRgba(AppColors::seed));
    name->setPalette(namePalette);
    // The name takes its natural width when there is room, and the stretch added after it keeps
    // the captain badge right beside it instead of at the far edge.
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    nameRow->addWidget(name);
    if (captain_)
        nameRow->addWidget(new CaptainBadge(16, this));
    nameRow->addStretch(1);
    names->addLayout(nameRow);
    if (!player_.roles.isEmpty()) {
        auto* roleLine = plainLabel(row.roles, 11, QFont::Normal, QColor::fromRgba(AppColors::muted), this);
        // The width hint is ignored, so a long list of roles cannot widen the row and push the
        // value column out.
        roleLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        names->addWidget(roleLine);
    }
    line->addLayout(names, 1);

    // A missing value is tested first and wins over the group: a ranked line without a value still
    // gets kNoValue.
    const QRgb color = !row.valued ? kNoValue : group_ == Group::ranked ? kRankedValue : kFewValue;
    auto* values = new QVBoxLayout();
    values->setSpacing(0);
    value_ = plainLabel(row.value, 15, QFont::ExtraBold, QColor::fromRgba(color), this);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    values->addWidget(value_);
    // Without a sample the pointer stays null, which sampleText() relies on to return an empty
    // string.
    if (!row.sample.isEmpty()) {
        sample_ = plainLabel(row.sample, 10, QFont::Normal, QColor::fromRgba(AppColors::muted), this);
        sample_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        values->addWidget(sample_);
    }
    line->addLayout(values);
}

QString TeamRankingRow::valueText() const
{
    return value_->text();
}

QString TeamRankingRow::sampleText() const
{
    return sample_ ? sample_->text() : QString();
}

QColor TeamRankingRow::valueColor() const
{
    return value_->palette().color(QPalette::WindowText);
}

// Acts on release, and only while the pointer is still inside, so dragging off the row before
// letting go cancels the click.
void TeamRankingRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT opened(player_, captain_);
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void TeamRankingRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT opened(player_, captain_);
        return;
    }
    // Other keys go to the base class, which leaves them unaccepted so that a parent widget can
    // handle them.
    QFrame::keyPressEvent(event);
}

// The temporary lines live until the delegated constructor has finished, which is long enough
// because the rows copy what they keep.
TeamRankingCard::TeamRankingCard(const std::vector<PlayerAggregate>& aggs, const RankingMetric& metric,
    const TeamProfile& team, const AppLocalizations& t, QWidget* parent)
    : TeamRankingCard(TeamRankingLines::of(aggs, metric, team, t), t, parent)
{
}

TeamRankingCard::TeamRankingCard(const TeamRankingLines& lines, const AppLocalizations& t, QWidget* parent)
    : QFrame(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Returns before the card's own name and style are set, so only the inner info card draws a
    // border. headers_ and rows() stay empty.
    if (lines.isEmpty()) {
        noPlayers_ = true;
        column->addWidget(new RankingInfoCard(t.playerTsNoPlayersRole(), this));
        return;
    }
    setObjectName(QStringLiteral("rankingCard"));
    setStyleSheet(QStringLiteral("QFrame#rankingCard { background: white; border: 1px solid %1; border-radius: 14px; }")
                      .arg(QColor::fromRgba(kCardBorder).name()));
    // The 1 px at the sides keeps the full-width header bands from painting over the border.
    column->setContentsMargins(1, 6, 1, 6);

    // A divider between ranked rows; a header before the first row of each later group.
    std::optional<TeamRankingRow::Group> previous;
    // Ranked, ranked, few, few, no data gives: row, divider, row, header, row, row, header, row.
    // With no ranked lines, the empty previous differs from the first group, so that group still
    // gets its header. Lines must arrive grouped, as returning to an earlier later group would
    // repeat its header.
    for (const TeamRankingLines::Line& line : lines.lines) {
        if (line.group == TeamRankingRow::Group::ranked && previous)
            column->addWidget(divider(this));
        else if (line.group != previous && line.group != TeamRankingRow::Group::ranked) {
            headers_ << (line.group == TeamRankingRow::Group::few ? lines.fewHeader : lines.noDataHeader);
            column->addWidget(groupHeader(headers_.last(), this));
        }
        previous = line.group;
        auto* widget = new TeamRankingRow(line, this);
        connect(widget, &TeamRankingRow::opened, this, &TeamRankingCard::playerOpened);
        column->addWidget(widget);
    }
}

QList<TeamRankingRow*> TeamRankingCard::rows() const
{
    // Finds the rows by type among the card's direct children, in the order they were created,
    // which skips dividers and headers. A row must therefore keep the card as its parent.
    return findChildren<TeamRankingRow*>(Qt::FindDirectChildrenOnly);
}

RankingInfoCard::RankingInfoCard(const QString& text, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("rankingInfoCard"));
    setStyleSheet(QStringLiteral("QFrame#rankingInfoCard { background: white; border: 1px solid %1; border-radius: 14px; }")
                      .arg(QColor::fromRgba(kCardBorder).name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 20, 16, 20);
    label_ = plainLabel(text, 13, QFont::Normal, QColor::fromRgba(AppColors::muted), this);
    label_->setAlignment(Qt::AlignCenter);
    // Wrapping lets a long text grow in height instead of forcing the card wider.
    label_->setWordWrap(true);
    column->addWidget(label_);
}

QString RankingInfoCard::text() const
{
    return label_->text();
}
