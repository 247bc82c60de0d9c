/*
 * Builds two sections of a player's season, a list of matches whose rows open to show rating
 * counts by skill, and an attendance card with totals above its entries. The match history
 * reverses the stored matches and hands them to a list that makes its rows on demand through
 * makeRow(). Since a row can be dropped and made again, the list, not the row, remembers which
 * ones are open. The attendance section has no such list: its constructor makes a line for each
 * record at once. The heading and the rows are separate layouts that line up only because their
 * stretches, gaps and margins agree.
 */
#include "features/players/PlayerSeasonLists.h"

#include "features/players/PlayerPageParts.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "logic/players/PlayerPageFigures.h"
#include "logic/players/PlayerRatingColors.h"
#include "widgets/FlowLayout.h"
#include "widgets/LazyRowList.h"
#include "widgets/PlayerSectionTitle.h"
#include "widgets/SimpleLabels.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

using playerparts::label;
using playerparts::tint;

namespace {

// The top byte is the alpha, which is why these values go through QColor::fromRgba(); without the
// leading FF a colour would be fully transparent.
constexpr QRgb kInk = 0xFF263238;
constexpr QRgb kGreen = 0xFF43A047;
constexpr QRgb kRed = 0xFFF44336;
constexpr QRgb kSlate = 0xFF607D8B;
// With four figure columns of stretch 1 beside it, the opponent gets 3 of 7 parts of the shared
// width.
constexpr int kOpponentStretch = 3;

// Ignoring the width hint makes the stretch alone decide a column's width. With the usual policies
// a long number or heading would widen its column in one row and break the alignment with the
// others.
QSizePolicy figureColumn()
{
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    return policy;
}

QFrame* divider(QWidget* parent, int indent = 0)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #EEEEEE; border: none;"));
    line->setContentsMargins(indent, 0, 0, 0);
    return line;
}

// A label in a row's column: the opponent takes three parts of the width, each
// figure one.
QLabel* cell(QLabel* l, bool opponent = false)
{
    QSizePolicy policy = figureColumn();
    policy.setHorizontalStretch(opponent ? kOpponentStretch : 1);
    l->setSizePolicy(policy);
    l->setAlignment(opponent ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    return l;
}

// The style sheet set here replaces the one label() gave, so it has to name the text colour again.
// The background is written with its alpha, because the callers pass tints such as 0.12 opacity
// that a plain #RRGGBB name would turn solid; the ink is written without alpha.
QLabel* pill(const QString& text, const QColor& ink, const QColor& background, QWidget* parent)
{
    QLabel* l = label(text, 10, QFont::Bold, ink, parent);
    l->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 1px 6px;")
                         .arg(background.name(QColor::HexArgb), ink.name()));
    return l;
}

// The opened line of one skill: its name, a chip per rating with actions and the total.
QWidget* skillLine(Skill skill, const PlayerMatchStat& match, const AppLocalizations& t, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("playerMatchSkillLine"));
    line->setProperty("skill", skillIndex(skill));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QLabel* name = label(DomainLabels::skill(t, skill), 12, QFont::DemiBold, QColor::fromRgba(0xFF455A64), line);
    // A fixed name width makes the chips start at the same place in all the lines of a match.
    name->setFixedWidth(72);
    row->addWidget(name);
    auto* chipsHost = new QWidget(line);
    auto* chips = new FlowLayout(4, chipsHost);
    // The tallies are indexed by skillIndex(), so the order of match.counts and that function must
    // stay in step.
    const RatingTally& counts = match.counts[size_t(skillIndex(skill))];
    for (Evaluation rating : kAllEvaluations) {
        const int count = tally::of(counts, rating);
        // A rating that never occurred gets no chip: counts of 4, 0 and 2 give two chips, while
        // the total at the end of the line comes from skillTotal().
        if (count <= 0)
            continue;
        const QColor color = PlayerRatingColors::of(rating);
        QLabel* chip = pill(evaluationSymbol(rating) + QStringLiteral(" ") + QString::number(count), color,
            tint(color, 0.12), chipsHost);
        chip->setObjectName(QStringLiteral("playerMatchRatingChip"));
        chips->addWidget(chip);
    }
    row->addWidget(chipsHost, 1);
    QLabel* total = label(t.playerTotShort(match.skillTotal(skill)), 11, QFont::Medium, QColor::fromRgba(0xFFB0BEC5), line);
    row->addWidget(total);
    return line;
}

} // namespace

// Lays out the closed row and leaves details_ empty. The match is held in match_ because
// setExpanded() reads it later to make the skill lines.
PlayerMatchRow::PlayerMatchRow(const PlayerMatchStat& match, const QString& languageCode, const AppLocalizations& t,
    QWidget* parent)
    : QFrame(parent)
    , match_(match)
{
    setObjectName(QStringLiteral("playerMatchRow"));
    setCursor(Qt::PointingHandCursor);
    // The row can be reached with the Tab key, which is what lets keyPressEvent() open it without
    // a mouse; a click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(match.opponent);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 8);
    outer->setSpacing(8);

    auto* line = new QHBoxLayout();
    line->setSpacing(4);
    auto* who = new QWidget(this);
    // The opponent's side is a widget holding two lines, so it can't go through cell(); it takes
    // the same policy and stretch by hand to match the heading's first column.
    QSizePolicy whoPolicy = figureColumn();
    whoPolicy.setHorizontalStretch(kOpponentStretch);
    who->setSizePolicy(whoPolicy);
    auto* whoColumn = new QVBoxLayout(who);
    whoColumn->setContentsMargins(0, 0, 0, 0);
    whoColumn->setSpacing(2);
    auto* opponent = new ElidingLabel(match.opponent, who);
    opponent->setObjectName(QStringLiteral("playerMatchOpponent"));
    QFont bold = opponent->font();
    bold.setPixelSize(13);
    bold.setWeight(QFont::Bold);
    opponent->setFont(bold);
    QPalette ink = opponent->palette();
    ink.setColor(QPalette::WindowText, QColor::fromRgba(kInk));
    opponent->setPalette(ink);
    whoColumn->addWidget(opponent);
    auto* dateRow = new QHBoxLayout();
    dateRow->setSpacing(6);
    // The row's own labels carry no style sheet: the rows coming into view are made
    // within one turn as the page scrolls, and a label with a sheet of its own costs
    // its polish several times over. Nothing around a row styles its text.
    date_ = plainLabel(playerpage::shortDate(match.date, languageCode), 11, QFont::Normal, QColor::fromRgba(0xFF78909C), who);
    dateRow->addWidget(date_);
    side_ = match.isHome ? pill(t.commonHome(), QColor::fromRgba(0xFF1976D2), QColor::fromRgba(0xFFE3F2FD), who)
                         : pill(t.commonAway(), QColor::fromRgba(0xFF6A1B9A), QColor::fromRgba(0xFFF3E5F5), who);
    side_->setObjectName(QStringLiteral("playerMatchSide"));
    dateRow->addWidget(side_);
    dateRow->addStretch(1);
    whoColumn->addLayout(dateRow);
    line->addWidget(who, kOpponentStretch);
    // columns_ is filled from left to right, the opponent first and then the four figures, and
    // columnTexts() returns its texts in that order.
    columns_ << opponent;

    const playerpage::MatchEfficiency efficiency = playerpage::matchEfficiency(match);
    efficiencyColor_ = efficiency.color;
    // The order here must be that of the headers in PlayerMatchHistory: actions, points, errors,
    // efficiency. Nothing else ties a figure to its heading, so a change in one place needs the
    // same change in the other.
    const std::pair<QString, QColor> figures[] = {
        { QString::number(match.totalActions()), QColor::fromRgba(0xFF37474F) },
        { QString::number(match.points), QColor::fromRgba(kGreen) },
        { QString::number(match.errors), QColor::fromRgba(kRed) },
        { efficiency.text, efficiency.color },
    };
    for (const auto& [text, color] : figures) {
        QLabel* value = cell(plainLabel(text, 13, QFont::Bold, color, this));
        line->addWidget(value, 1);
        columns_ << value;
    }
    arrow_ = new QLabel(this);
    // This width and the gap before it are counted in the heading's right margin, so changing
    // either shifts the columns away from their headings.
    arrow_->setFixedSize(16, 16);
    line->addWidget(arrow_);
    outer->addLayout(line);

    // The skill lines are made when the row is first opened: a history of thousands
    // of matches is read closed, and its rating chips would outnumber everything else.
    details_ = new QWidget(this);
    auto* lines = new QVBoxLayout(details_);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    outer->addWidget(details_);
    // This comes last because it uses both details_ and arrow_: it hides the empty details and
    // gives the arrow its first icon.
    setExpanded(false);
}

// Opens or closes the row; calling it again with the same value changes nothing visible. The skill
// lines are made once, guarded by detailsMade_, and closing only hides them, so opening a second
// time is cheap.
void PlayerMatchRow::setExpanded(bool expanded)
{
    expanded_ = expanded;
    if (expanded && !detailsMade_) {
        detailsMade_ = true;
        const AppLocalizations& t = AppLocale::textsOf(this);
        for (Skill skill : kAllSkills) {
            // Skills without actions are left out, so a match without a single action opens to an
            // empty area.
            if (match_.skillTotal(skill) > 0)
                details_->layout()->addWidget(skillLine(skill, match_, t, details_));
        }
    }
    // A hidden widget takes no room in the layout, and the gap above it goes too, so a closed row
    // is only as high as its first line.
    details_->setVisible(expanded);
    arrow_->setPixmap(AppIcon::pixmap(expanded ? AppIconKind::collapse : AppIconKind::expand,
        QColor::fromRgba(0xFF90A4AE), 16, devicePixelRatioF()));
}

// Gives the height the row needs at a width. The size hint stands in when the layout's height does
// not depend on the width, or when the width is still zero and heightForWidth() would have nothing
// to work with.
int PlayerMatchRow::heightAt(int width) const
{
    return hasHeightForWidth() && width > 0 ? heightForWidth(width) : sizeHint().height();
}

QStringList PlayerMatchRow::columnTexts() const
{
    QStringList texts;
    // The opponent's label may be showing a shortened name, so its full text is taken instead; the
    // figures are never cut and give their text as it is.
    for (QLabel* l : columns_)
        texts << (qobject_cast<ElidingLabel*>(l) ? static_cast<ElidingLabel*>(l)->fullText() : l->text());
    return texts;
}

QString PlayerMatchRow::dateText() const
{
    return date_->text();
}

QString PlayerMatchRow::sideText() const
{
    return side_->text();
}

QColor PlayerMatchRow::efficiencyColor() const
{
    return efficiencyColor_;
}

// Empty until the row is first opened. After that the lines are still returned when the row is
// closed, since they are hidden and not deleted.
QList<QWidget*> PlayerMatchRow::skillLines() const
{
    return details_->findChildren<QWidget*>(QStringLiteral("playerMatchSkillLine"), Qt::FindDirectChildrenOnly);
}

void PlayerMatchRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that got the press even when the pointer has left it, so
    // the check on the rectangle lets the user cancel a click by dragging off the row.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        toggle();
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void PlayerMatchRow::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key and Key_Enter the one on the keypad. Other keys go to the base
    // class, so that a widget further up can still use them, for scrolling for example.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        toggle();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

// The rows of the match-by-match list. An opened row stays open when it is made again.
class PlayerMatchList : public LazyRowList {
public:
    // The order matters twice. The base class is initialised first and reads stats.size() before
    // the vector is moved away, and opened_ takes its size from stats_, which is declared before
    // it. begin() stays last because makeRow() needs all three members filled.
    PlayerMatchList(std::vector<PlayerMatchStat> stats, QString languageCode, QWidget* parent)
        : LazyRowList(int(stats.size()), Divider {}, parent)
        , stats_(std::move(stats))
        , language_(std::move(languageCode))
        , opened_(stats_.size(), 0)
    {
        setObjectName(QStringLiteral("playerMatchList"));
        begin();
    }

    // The cast holds because makeRow() creates nothing but PlayerMatchRow; the same goes for the
    // other casts in this class.
    PlayerMatchRow* rowAt(int index) const { return static_cast<PlayerMatchRow*>(LazyRowList::rowAt(index)); }
    PlayerMatchRow* reveal(int index) { return static_cast<PlayerMatchRow*>(LazyRowList::reveal(index)); }

    QList<PlayerMatchRow*> madeRows() const
    {
        QList<PlayerMatchRow*> rows;
        for (QWidget* row : LazyRowList::madeRows())
            rows << static_cast<PlayerMatchRow*>(row);
        return rows;
    }

protected:
    // A row starts closed, so one that was open when it was dropped is opened again here, which
    // also makes its skill lines anew.
    QWidget* makeRow(int index) override
    {
        auto* row = new PlayerMatchRow(stats_[size_t(index)], language_, AppLocale::textsOf(this), this);
        if (opened_[size_t(index)])
            row->setExpanded(true);
        return row;
    }

    int rowHeight(QWidget* row, int width) const override { return static_cast<PlayerMatchRow*>(row)->heightAt(width); }
    // An opened row can be higher by its skill lines, so only closed ones are reported as typical.
    bool typical(QWidget* row) const override { return !static_cast<PlayerMatchRow*>(row)->isExpanded(); }
    // Saves the state while the row still exists; makeRow() reads it back under the same index.
    void dropping(int index, QWidget* row) override
    {
        opened_[size_t(index)] = static_cast<PlayerMatchRow*>(row)->isExpanded();
    }

private:
    std::vector<PlayerMatchStat> stats_; // newest first
    QString language_;
    // One flag per match at the same index as in stats_, 1 for an open row. It is brought up to
    // date only in dropping(), so for a row that exists now isExpanded() is the one to ask.
    std::vector<char> opened_;
};

PlayerMatchHistory::PlayerMatchHistory(const PlayerStatsData& data, const QString& languageCode,
    const AppLocalizations& t, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("playerMatchHistory"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new PlayerSectionTitle(t.playerSecMatchByMatch(), AppIconKind::list, this));
    QFrame* card = playerparts::card(QStringLiteral("playerMatchCard"), this);
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(0, 8, 0, 8);
    inside->setSpacing(0);

    auto* heading = new QHBoxLayout();
    // The right margin is the row's own 12 plus the 16 of the arrow and the gap of 4 before it, as
    // the heading has no arrow. At a width of 410 the heading keeps 366, less four gaps of 4 is
    // 350. A row keeps 386, less the arrow and five gaps is 350 too. Both then give 150 to the
    // opponent and 50 to each figure.
    heading->setContentsMargins(12, 2, 12 + 16 + 4, 8);
    heading->setSpacing(4);
    const std::pair<QString, QRgb> headers[] = {
        { t.playerVsOpponent(), kSlate },
        { t.playerColActions(), kSlate },
        { t.playerColPoints(), kGreen },
        { t.playerColErrors(), kRed },
        { t.playerColEff(), kSlate },
    };
    // Marks the opponent's heading, the only one aligned left and given the wide stretch.
    bool first = true;
    for (const auto& [text, color] : headers) {
        heading->addWidget(cell(label(text, 11, QFont::Bold, QColor::fromRgba(color), card), first), first ? kOpponentStretch : 1);
        first = false;
    }
    inside->addLayout(heading);
    inside->addWidget(divider(card));

    // Newest first; rows of the same day keep their order.
    list_ = new PlayerMatchList({ data.matchRows.rbegin(), data.matchRows.rend() }, languageCode, card);
    inside->addWidget(list_);
    column->addWidget(card);
}

int PlayerMatchHistory::rowCount() const
{
    return list_->count();
}

PlayerMatchRow* PlayerMatchHistory::rowAt(int index) const
{
    return list_->rowAt(index);
}

PlayerMatchRow* PlayerMatchHistory::showRow(int index)
{
    return list_->reveal(index);
}

QList<PlayerMatchRow*> PlayerMatchHistory::madeRows() const
{
    return list_->madeRows();
}

// Fills the card from top to bottom: the tiles come from the summary of all the records, the lines
// under them from the records themselves. The texts needed by the accessors are gathered along the
// way in tiles_ and entries_.
PlayerAttendanceSection::PlayerAttendanceSection(const PlayerStatsData& data, const QString& languageCode,
    const AppLocalizations& t, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("playerAttendance"));
    const playerpage::AttendanceSummary summary = playerpage::summarize(data.attendance);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new PlayerSectionTitle(t.playerSecAttendance(), AppIconKind::eventAvailable, this));
    QFrame* card = playerparts::card(QStringLiteral("playerAttendanceCard"), this);
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(12, 12, 12, 12);
    inside->setSpacing(10);

    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(6);
    struct Tile {
        QString value;
        QString caption;
        QRgb color;
        bool highlight;
    };
    // tileValues() returns the values in this order: sessions, rate, absent, injured, sick. Only
    // the rate has the green background.
    const Tile list[] = {
        { QString::number(summary.sessions), t.playerCmpSessions(), 0xFF546E7A, false },
        { summary.rateText(), t.playerAttendanceLabel(), 0xFF43A047, true },
        { QString::number(summary.absent), t.playerAbsences(), 0xFFF44336, false },
        { QString::number(summary.injured), t.playerAttInjuredShort(), 0xFFFB8C00, false },
        { QString::number(summary.sick), t.playerAttSickShort(), 0xFF1E88E5, false },
    };
    for (const Tile& tile : list) {
        auto* box = new QFrame(card);
        box->setObjectName(QStringLiteral("playerAttTile"));
        box->setStyleSheet(QStringLiteral("QFrame#playerAttTile { background: %1; border-radius: 10px; }")
                               .arg(tile.highlight ? QStringLiteral("#E8F5E9") : QStringLiteral("#FAFAFA")));
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* stack = new QVBoxLayout(box);
        stack->setContentsMargins(4, 8, 4, 8);
        stack->setSpacing(2);
        QLabel* value = label(tile.value, 16, QFont::Bold, QColor::fromRgba(tile.color), box);
        value->setAlignment(Qt::AlignCenter);
        stack->addWidget(value);
        QLabel* caption = label(tile.caption, 10, QFont::Medium, QColor::fromRgba(0xFF78909C), box);
        caption->setAlignment(Qt::AlignCenter);
        caption->setWordWrap(true);
        stack->addWidget(caption);
        // Equal stretch and the ignored width hint make the tiles equally wide: 324 pixels inside
        // the card's margins, less four gaps of 6, leave 60 for each of the five.
        tiles->addWidget(box, 1);
        tiles_ << value;
    }
    inside->addLayout(tiles);
    inside->addWidget(divider(card));

    bool first = true;
    // Walks the records from the last to the first, the reverse of their stored order, as the
    // match list does.
    for (auto it = data.attendance.rbegin(); it != data.attendance.rend(); ++it) {
        // The divider under the tiles already stands above the first entry, so lines are added
        // only between entries: three records add two.
        if (!first)
            inside->addWidget(divider(card));
        first = false;
        auto* line = new QWidget(card);
        line->setObjectName(QStringLiteral("playerAttEntry"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 2, 0, 2);
        auto* left = new QVBoxLayout();
        left->setSpacing(1);
        const QString date = playerpage::shortDate(it->date, languageCode);
        // Any type other than weights is shown as training, so a new kind of event would need its
        // own case here.
        const QString kind = it->type == EventType::weights ? t.playerAttWeights() : t.playerAttTraining();
        left->addWidget(label(date, 12, QFont::Bold, QColor::fromRgba(kInk), line));
        left->addWidget(label(kind, 11, QFont::Normal, QColor::fromRgba(0xFF78909C), line));
        row->addLayout(left, 1);
        const QColor color = playerpage::attendanceColor(it->status);
        const QString status = DomainLabels::attendance(t, it->status);
        QLabel* statusPill = pill(QStringLiteral("● ") + status, color, tint(color, 0.12), line);
        row->addWidget(statusPill);
        inside->addWidget(line);
        // The text is put together from the same strings the labels show, without the dot of the
        // pill, and its position follows the order on the page.
        entries_ << date + QStringLiteral(" ") + kind + QStringLiteral(" ") + status;
    }
    column->addWidget(card);
}

QStringList PlayerAttendanceSection::tileValues() const
{
    QStringList values;
    for (QLabel* l : tiles_)
        values << l->text();
    return values;
}

QStringList PlayerAttendanceSection::entryTexts() const
{
    return entries_;
}
