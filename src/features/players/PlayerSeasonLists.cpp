#include "features/players/PlayerSeasonLists.h"

#include "features/players/PlayerPageParts.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "logic/players/PlayerPageFigures.h"
#include "logic/players/PlayerRatingColors.h"
#include "widgets/FlowLayout.h"
#include "widgets/PlayerSectionTitle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

using playerparts::label;
using playerparts::tint;

namespace {

constexpr QRgb kInk = 0xFF263238;
constexpr QRgb kGreen = 0xFF43A047;
constexpr QRgb kRed = 0xFFF44336;
constexpr QRgb kSlate = 0xFF607D8B;
constexpr int kOpponentStretch = 3;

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
    name->setFixedWidth(72);
    row->addWidget(name);
    auto* chipsHost = new QWidget(line);
    auto* chips = new FlowLayout(4, chipsHost);
    const RatingTally& counts = match.counts[size_t(skillIndex(skill))];
    for (Evaluation rating : kAllEvaluations) {
        const int count = tally::of(counts, rating);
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

PlayerMatchRow::PlayerMatchRow(const PlayerMatchStat& match, const QString& languageCode, const AppLocalizations& t,
    QWidget* parent)
    : QFrame(parent)
    , match_(match)
{
    setObjectName(QStringLiteral("playerMatchRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(match.opponent);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 8);
    outer->setSpacing(8);

    auto* line = new QHBoxLayout();
    line->setSpacing(4);
    auto* who = new QWidget(this);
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
    date_ = label(playerpage::shortDate(match.date, languageCode), 11, QFont::Normal, QColor::fromRgba(0xFF78909C), who);
    dateRow->addWidget(date_);
    side_ = match.isHome ? pill(t.commonHome(), QColor::fromRgba(0xFF1976D2), QColor::fromRgba(0xFFE3F2FD), who)
                         : pill(t.commonAway(), QColor::fromRgba(0xFF6A1B9A), QColor::fromRgba(0xFFF3E5F5), who);
    side_->setObjectName(QStringLiteral("playerMatchSide"));
    dateRow->addWidget(side_);
    dateRow->addStretch(1);
    whoColumn->addLayout(dateRow);
    line->addWidget(who, kOpponentStretch);
    columns_ << opponent;

    const playerpage::MatchEfficiency efficiency = playerpage::matchEfficiency(match);
    efficiencyColor_ = efficiency.color;
    const std::pair<QString, QColor> figures[] = {
        { QString::number(match.totalActions()), QColor::fromRgba(0xFF37474F) },
        { QString::number(match.points), QColor::fromRgba(kGreen) },
        { QString::number(match.errors), QColor::fromRgba(kRed) },
        { efficiency.text, efficiency.color },
    };
    for (const auto& [text, color] : figures) {
        QLabel* value = cell(label(text, 13, QFont::Bold, color, this));
        line->addWidget(value, 1);
        columns_ << value;
    }
    arrow_ = new QLabel(this);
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
    setExpanded(false);
}

void PlayerMatchRow::setExpanded(bool expanded)
{
    expanded_ = expanded;
    if (expanded && !detailsMade_) {
        detailsMade_ = true;
        const AppLocalizations& t = AppLocale::textsOf(this);
        for (Skill skill : kAllSkills) {
            if (match_.skillTotal(skill) > 0)
                details_->layout()->addWidget(skillLine(skill, match_, t, details_));
        }
    }
    details_->setVisible(expanded);
    arrow_->setPixmap(AppIcon::pixmap(expanded ? AppIconKind::collapse : AppIconKind::expand,
        QColor::fromRgba(0xFF90A4AE), 16, devicePixelRatioF()));
}

int PlayerMatchRow::heightAt(int width) const
{
    return hasHeightForWidth() && width > 0 ? heightForWidth(width) : sizeHint().height();
}

QStringList PlayerMatchRow::columnTexts() const
{
    QStringList texts;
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

QList<QWidget*> PlayerMatchRow::skillLines() const
{
    return details_->findChildren<QWidget*>(QStringLiteral("playerMatchSkillLine"), Qt::FindDirectChildrenOnly);
}

void PlayerMatchRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        toggle();
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void PlayerMatchRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        toggle();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

// The rows of the match-by-match list, one under the other with a thin line
// between them. Its height is that of every row, each measured once it is made and
// taken as high as the first one made until then; the rows are widgets only in and
// near the view of the page's scroll area, made as they come into it and dropped
// once far out of it. An opened row stays open when it is made again.
class PlayerMatchList : public QWidget {
public:
    PlayerMatchList(std::vector<PlayerMatchStat> stats, QString languageCode, QWidget* parent)
        : QWidget(parent)
        , stats_(std::move(stats))
        , language_(std::move(languageCode))
        , heights_(stats_.size(), 0)
        , measured_(stats_.size(), 0)
        , opened_(stats_.size(), 0)
    {
        setObjectName(QStringLiteral("playerMatchList"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Tab comes to the list in its place on the page and goes on to a row.
        setFocusPolicy(Qt::TabFocus);
        if (!stats_.empty()) {
            PlayerMatchRow sample(stats_.front(), language_, AppLocale::textsOf(parent), this);
            sample.ensurePolished();
            estimate_ = sample.sizeHint().height();
        }
        std::fill(heights_.begin(), heights_.end(), estimate_);
        placeAll();
    }

    int count() const { return int(stats_.size()); }

    PlayerMatchRow* rowAt(int index) const
    {
        const auto it = made_.find(index);
        return it == made_.end() ? nullptr : it->second;
    }

    QList<PlayerMatchRow*> madeRows() const
    {
        QList<PlayerMatchRow*> rows;
        for (const auto& [index, row] : made_)
            rows << row;
        return rows;
    }

    PlayerMatchRow* reveal(int index)
    {
        if (index < 0 || index >= count())
            return nullptr;
        if (auto* area = qobject_cast<QScrollArea*>(area_.data()); area && area->widget()) {
            const int half = heights_[size_t(index)] / 2;
            const QPoint centre = mapTo(area->widget(), QPoint(width() / 2, tops_[size_t(index)] + half));
            area->ensureVisible(centre.x(), centre.y(), 0, half);
        }
        fill();
        if (!rowAt(index)) {
            make(index);
            placeAll();
        }
        return rowAt(index);
    }

    QSize sizeHint() const override { return QSize(0, total()); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override
    {
        // A made row changed its height (it was opened or closed).
        if (event->type() == QEvent::LayoutRequest) {
            remeasure();
            fill();
        }
        return QWidget::event(event);
    }

    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        watchScrollArea();
        fillSoon();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        remeasure();
        fill();
    }

    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        fillSoon();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (area_ && watched == area_->viewport() && event->type() == QEvent::Resize)
            fillSoon();
        // Shift+Tab from below the list comes to the last row made, which follows the
        // list in the tab order: it goes on to the oldest match, as it would in a
        // list of every row.
        if (event->type() == QEvent::FocusIn && !movingFocus_ && qobject_cast<PlayerMatchRow*>(watched)
            && watched != rowAt(count() - 1)
            && static_cast<QFocusEvent*>(event)->reason() == Qt::BacktabFocusReason && made_.size() > 0) {
            QTimer::singleShot(0, this, [this] { moveFocusTo(count() - 1, false); });
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        if (stats_.empty())
            return;
        QPainter p(this);
        const int first = indexAt(event->rect().top());
        const int last = indexAt(event->rect().bottom());
        for (int i = first; i <= last; ++i) {
            // Something above the list moved it into the view without a scroll.
            if (!rowAt(i))
                fillSoon();
            if (i > 0)
                p.fillRect(QRect(kDividerIndent, tops_[size_t(i)] - kDivider, width() - kDividerIndent, kDivider),
                    QColor::fromRgba(kDividerColor));
        }
    }

    bool focusNextPrevChild(bool next) override
    {
        for (const auto& [index, row] : made_) {
            QWidget* focused = QApplication::focusWidget();
            if (row != focused && !row->isAncestorOf(focused))
                continue;
            const int to = index + (next ? 1 : -1);
            if (to >= 0 && to < count()) {
                moveFocusTo(to, next);
                return true;
            }
            return leave(next);
        }
        return QWidget::focusNextPrevChild(next);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        if (stats_.empty())
            return;
        const bool back = event->reason() == Qt::BacktabFocusReason;
        moveFocusTo(back ? count() - 1 : 0, !back);
    }

private:
    static constexpr int kDivider = 1;
    static constexpr int kDividerIndent = 12;
    static constexpr QRgb kDividerColor = 0xFFEEEEEE;

    int total() const { return stats_.empty() ? 0 : tops_.back() - kDivider; }

    int indexAt(int y) const
    {
        const auto after = std::upper_bound(tops_.begin(), tops_.end(), y);
        return std::clamp(int(after - tops_.begin()) - 1, 0, std::max(0, count() - 1));
    }

    // The part of the list inside the scroll area's view, or all of it shown
    // without one.
    QRect inView() const
    {
        if (!isVisible())
            return {};
        if (area_)
            return QRect(mapFrom(area_->viewport(), QPoint(0, 0)), area_->viewport()->size()) & rect();
        return visibleRegion().boundingRect();
    }

    void watchScrollArea()
    {
        if (area_)
            return;
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
                area_ = area;
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &PlayerMatchList::fill);
                area->viewport()->installEventFilter(this);
                return;
            }
        }
    }

    void fillSoon()
    {
        if (fillPending_)
            return;
        fillPending_ = true;
        QTimer::singleShot(0, this, [this] {
            fillPending_ = false;
            fill();
        });
    }

    // Makes the rows in and near the view and drops those far out of it. The rows
    // made may be taller or shorter than thought, which moves the others: a few
    // rounds settle it.
    void fill()
    {
        if (filling_ || stats_.empty())
            return;
        filling_ = true;
        for (int round = 0; round < 4; ++round) {
            const QRect view = inView();
            if (view.isEmpty())
                break;
            const int near = view.height() / 2;
            const int keepFrom = indexAt(view.top() - 3 * near);
            const int keepTo = indexAt(view.bottom() + 3 * near);
            for (auto it = made_.begin(); it != made_.end();) {
                PlayerMatchRow* row = it->second;
                if ((it->first < keepFrom || it->first > keepTo) && !row->isAncestorOf(QApplication::focusWidget())
                    && row != QApplication::focusWidget()) {
                    opened_[size_t(it->first)] = row->isExpanded();
                    delete row;
                    it = made_.erase(it);
                } else {
                    ++it;
                }
            }
            bool moved = false;
            for (int i = indexAt(view.top() - near), last = indexAt(view.bottom() + near); i <= last; ++i)
                moved = (!rowAt(i) && make(i)) || moved;
            placeAll();
            if (!moved)
                break;
        }
        filling_ = false;
    }

    // Makes the row at `index`; true when it is not as high as the list took it.
    bool make(int index)
    {
        auto* row = new PlayerMatchRow(stats_[size_t(index)], language_, AppLocale::textsOf(this), this);
        made_[index] = row;
        row->installEventFilter(this);
        if (opened_[size_t(index)])
            row->setExpanded(true);
        row->ensurePolished();
        const bool changed = measure(index, row);
        row->setGeometry(0, tops_[size_t(index)], width(), heights_[size_t(index)]);
        row->show();
        orderTabs();
        return changed;
    }

    bool measure(int index, PlayerMatchRow* row)
    {
        const int height = row->heightAt(width());
        const bool first = !anyMeasured_;
        anyMeasured_ = true;
        measured_[size_t(index)] = 1;
        if (first && !row->isExpanded() && height != estimate_) {
            // The first closed row made tells the height of those not made yet.
            estimate_ = height;
            for (size_t i = 0; i < heights_.size(); ++i) {
                if (!measured_[i])
                    heights_[i] = estimate_;
            }
        }
        const bool changed = heights_[size_t(index)] != height;
        heights_[size_t(index)] = height;
        return changed;
    }

    void remeasure()
    {
        for (const auto& [index, row] : made_)
            measure(index, row);
        placeAll();
    }

    // Puts every made row at its place and tells the page when the list's height changed.
    void placeAll()
    {
        const int before = tops_.empty() ? -1 : total();
        tops_.resize(stats_.size() + 1);
        tops_[0] = 0;
        for (size_t i = 0; i < stats_.size(); ++i)
            tops_[i + 1] = tops_[i] + heights_[i] + kDivider;
        for (const auto& [index, row] : made_) {
            const QRect place(0, tops_[size_t(index)], width(), heights_[size_t(index)]);
            if (row->geometry() != place)
                row->setGeometry(place);
        }
        if (total() != before) {
            updateGeometry();
            update();
        }
    }

    // The rows made follow the list in the page's tab order, in their own order.
    void orderTabs()
    {
        QWidget* previous = this;
        for (const auto& [index, row] : made_) {
            QWidget::setTabOrder(previous, row);
            previous = row;
        }
    }

    void moveFocusTo(int index, bool next)
    {
        movingFocus_ = true;
        if (PlayerMatchRow* row = reveal(index))
            row->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        movingFocus_ = false;
    }

    // Passes the focus on to the page's widget before or after the list.
    bool leave(bool next)
    {
        for (QWidget* w = next ? nextInFocusChain() : previousInFocusChain(); w && w != this;
             w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
            if (!isAncestorOf(w) && w->window() == window() && w->isVisible() && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        return false;
    }

    std::vector<PlayerMatchStat> stats_; // newest first
    QString language_;
    int estimate_ = 0;
    bool anyMeasured_ = false;
    std::vector<int> heights_;
    std::vector<char> measured_;
    std::vector<char> opened_;
    std::vector<int> tops_; // each row's top, and under the last one the list's height and a divider
    std::map<int, PlayerMatchRow*> made_;
    QPointer<QAbstractScrollArea> area_;
    bool filling_ = false;
    bool fillPending_ = false;
    bool movingFocus_ = false;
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
    heading->setContentsMargins(12, 2, 12 + 16 + 4, 8);
    heading->setSpacing(4);
    const std::pair<QString, QRgb> headers[] = {
        { t.playerVsOpponent(), kSlate },
        { t.playerColActions(), kSlate },
        { t.playerColPoints(), kGreen },
        { t.playerColErrors(), kRed },
        { t.playerColEff(), kSlate },
    };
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
        tiles->addWidget(box, 1);
        tiles_ << value;
    }
    inside->addLayout(tiles);
    inside->addWidget(divider(card));

    bool first = true;
    for (auto it = data.attendance.rbegin(); it != data.attendance.rend(); ++it) {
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
        const QString kind = it->type == EventType::weights ? t.playerAttWeights() : t.playerAttTraining();
        left->addWidget(label(date, 12, QFont::Bold, QColor::fromRgba(kInk), line));
        left->addWidget(label(kind, 11, QFont::Normal, QColor::fromRgba(0xFF78909C), line));
        row->addLayout(left, 1);
        const QColor color = playerpage::attendanceColor(it->status);
        const QString status = DomainLabels::attendance(t, it->status);
        QLabel* statusPill = pill(QStringLiteral("● ") + status, color, tint(color, 0.12), line);
        row->addWidget(statusPill);
        inside->addWidget(line);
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
