/*
 * Shows a team's season as awards and a ranking, filtered by role and sorted by metric. The
 * constructor puts up a spinner and queues load(); a worker counts the season and prepares the
 * first view, and showSeason() either reports the failure or hands over to rebuild(). rebuild()
 * makes a view in parts over several turns of the event loop, hidden in next_, and its last part
 * swaps it in for dynamic_, so the old view stays up meanwhile. A new role or metric goes through
 * rebuild() again, using the aggregates kept in aggs_. A non-null column_ means that the lasting
 * frame exists, and until then both choices are ignored.
 */
#include "features/players/TeamStatsScreen.h"

#include "features/players/PlayerDetailScreen.h"
#include "features/players/PlayerPageParts.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/LocaleCase.h"
#include "logic/players/PlayerSeasonLoad.h"
#include "logic/players/RankingMetric.h"
#include "logic/players/TeamRanking.h"
#include "widgets/AppDropdown.h"
#include "widgets/BusySpinner.h"
#include "widgets/HintCard.h"
#include "widgets/PageNavigator.h"
#include "widgets/PlayerNumberAvatar.h"
#include "widgets/PlayerSectionTitle.h"
#include "widgets/PlayerStatsTours.h"
#include "widgets/RoleFilterRow.h"
#include "widgets/TeamRankingCard.h"
#include "widgets/TopBar.h"

#include <QCoro/QCoroTimer>
#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using playerparts::label;

namespace {

// Limits the page's column as well as the failure message.
constexpr int kMaxContentWidth = 760;

// takeAt() passes the item to the caller, so it is deleted here, while its widget still belongs to
// its parent and is deleted separately. Hiding comes first because deleteLater() waits for the
// event loop and the widget would stay on screen until then. Widgets inside a nested layout are
// not reached; body_'s layout, the one cleared here, holds its widgets directly.
void clear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QFrame* awardCard(const TeamAward& award, const AppLocalizations& t, QWidget* parent)
{
    QFrame* card = playerparts::card(QStringLiteral("teamAwardCard"), parent);
    // Ignored makes the grid disregard the card's width hint, so a long name cannot widen one
    // column at the other's cost.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout();
    heading->setSpacing(6);
    auto* icon = new QLabel(card);
    // Drawn for the screen's pixel ratio and then held at 16 logical units, so it is sharp on a
    // dense screen without growing.
    icon->setPixmap(AppIcon::pixmap(award.icon(), award.color(), 16, card->devicePixelRatioF()));
    icon->setFixedSize(16, 16);
    heading->addWidget(icon);
    auto* title = new ElidingLabel(LocaleCase::upper(t, award.title(t)), card);
    title->setObjectName(QStringLiteral("teamAwardTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(10);
    titleFont.setWeight(QFont::Black);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    title->setFont(titleFont);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, award.color());
    title->setPalette(palette);
    heading->addWidget(title, 1);
    column->addLayout(heading);

    auto* who = new QHBoxLayout();
    who->setSpacing(10);
    who->addWidget(new PlayerNumberAvatar(award.leader.player.number, award.color(), card));
    auto* names = new QVBoxLayout();
    names->setSpacing(1);
    auto* name = new ElidingLabel(award.leader.player.fullName(), card);
    name->setObjectName(QStringLiteral("teamAwardPlayer"));
    QFont nameFont = name->font();
    nameFont.setPixelSize(13);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    names->addWidget(name);
    QLabel* value = label(award.valueText(t), 12, QFont::Bold, award.color(), card);
    value->setObjectName(QStringLiteral("teamAwardValue"));
    names->addWidget(value);
    who->addLayout(names, 1);
    column->addLayout(who);
    return card;
}

} // namespace

// Sets up just the bar, the spinner and the tours. The scroll area and the role filter are made by
// buildFrame() once a season has been read.
TeamStatsScreen::TeamStatsScreen(TeamProfile team, QWidget* parent)
    : QWidget(parent)
    , team_(std::move(team))
    , role_(TeamRanking::kAllRoles)
{
    setObjectName(QStringLiteral("teamStatsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#teamStatsScreen { background: #F5F6FA; }"));
    const AppLocalizations& t = AppLocale::textsOf(parent ? static_cast<QObject*>(parent) : this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new TopBar(LocaleCase::upper(t, t.playerTsTitle()), this);
    QToolButton* back = bar_->addBack(t.commonBack());
    // The navigator is looked up at the click, not here, so the page may be put into one after it
    // is made. Without one the button does nothing.
    connect(back, &QToolButton::clicked, this, [this] {
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop();
    });
    outer->addWidget(bar_);

    body_ = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(24, 24, 24, 24);
    auto* spinner = new BusySpinner(36, 3, body_);
    spinner->setObjectName(QStringLiteral("teamStatsSpinner"));
    bodyLayout->addWidget(spinner, 0, Qt::AlignCenter);
    outer->addWidget(body_, 1);

    // The tour routines may be called when the page is gone; the guarded pointer is then null
    // instead of dangling.
    const QPointer<TeamStatsScreen> self(this);
    auto tour = [self](bool detailed) -> TourRoutine { return [self, detailed] { return runTour(self, detailed); }; };
    tours_.add(playertours::kTeamKey, tour(false));
    tours_.add(playertours::kTeamDetailKey, tour(true));
    // Starts from the event loop, after construction is over. With the page as context, the call
    // is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, &TeamStatsScreen::load);
}

// The coroutine holds the page by guarded pointer, not through this, since the page can be
// destroyed during any wait. self is therefore tested after the waits and before each use. A page
// that has gone ends the tour with false.
QCoro::Task<bool> TeamStatsScreen::runTour(QPointer<TeamStatsScreen> self, bool detailed)
{
    // Point at what the page shows once its season is counted.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Polls every 20 ms and stops at any other state, so a failed or an empty season ends the wait
    // too.
    while (self && self->state_ == State::loading)
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (!self)
        co_return false;
    // Read only now, because rebuild() sets these when its last part runs. For an empty season the
    // awards, the selector and the ranking are null.
    playertours::TeamStatsAnchors anchors;
    anchors.awards = self->awards_;
    anchors.metricSelector = self->metricSelector_;
    anchors.ranking = self->ranking_;
    anchors.roleFilter = self->roleFilter_;
    co_return co_await playertours::runTeamStats(QPointer<QWidget>(self.data()), anchors, detailed);
}

// Works from its arguments alone and touches no member of the page, which lets load() run it on
// the worker and rebuild() on the page's own thread. The metric must be a valid index into
// RankingMetric::all().
TeamStatsScreen::View TeamStatsScreen::View::of(const std::vector<PlayerAggregate>& aggs, const QString& role,
    int metric, const TeamProfile& team, const AppLocalizations& t)
{
    View view;
    // The address serves as the mark of the language: showSeason() compares it with the page's
    // current texts.
    view.texts = &t;
    // The empty page looks at the whole roster: a position nobody plays still shows
    // the awards' and the ranking's own empty cards.
    view.anyData = std::any_of(aggs.begin(), aggs.end(), [](const PlayerAggregate& a) { return a.hasData(); });
    // Awards and ranking stay empty here, so callers test anyData before using them.
    if (!view.anyData)
        return view;
    const std::vector<PlayerAggregate> filtered = TeamRanking::filteredByRole(aggs, role);
    view.awards = TeamAward::of(filtered);
    const std::vector<RankingMetric> metrics = RankingMetric::all(t);
    // The index is not checked here; selectMetric() turns away those outside the list. The awards
    // above depend on the role alone, the ranking on the metric as well.
    view.ranking = TeamRankingLines::of(filtered, metrics[size_t(metric)], team, t);
    return view;
}

void TeamStatsScreen::load()
{
    // Counted on a worker, which then also sorts and writes the first view; the page
    // keeps its spinner until that view is built.
    auto first = std::make_shared<std::optional<View>>();
    // Looked up here because finding the texts needs the page, which the worker does not touch.
    const AppLocalizations* texts = &AppLocale::textsOf(this);
    // The second function runs on the worker with its own copies of team, role and metric; the
    // first receives the result for the page. Both share ownership of `first`, the box that
    // carries the view across. The copies cannot fall behind the page's choices, as selectRole()
    // and selectMetric() do nothing before the frame exists.
    TeamSeasonLoad::start(
        this, team_.players, [this, first](TeamSeasonLoad season) { showSeason(std::move(season), std::move(*first)); },
        [first, texts, team = team_, role = role_, metric = metric_](const TeamSeasonLoad& season) {
            // After a failed read the box stays empty, and showSeason() reports the error without
            // looking at it.
            if (season.ok())
                *first = View::of(season.aggregates, role, metric, team, *texts);
        });
}

// On failure this ends with column_ still null, so later role or metric choices have no effect.
void TeamStatsScreen::showSeason(TeamSeasonLoad season, std::optional<View> first)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    if (!season.ok()) {
        // A season that cannot be read is said so, not shown as a season without data.
        QLayout* layout = body_->layout();
        // Removes the spinner but keeps the layout, which then takes the message.
        clear(layout);
        state_ = State::failed;
        message_ = label(t.playerError(season.error), 15, QFont::Medium, QColor::fromRgba(0xFF546E7A), body_);
        message_->setObjectName(QStringLiteral("teamStatsMessage"));
        message_->setAlignment(Qt::AlignCenter);
        message_->setWordWrap(true);
        message_->setMaximumWidth(kMaxContentWidth);
        // The cast gives access to the addWidget() with stretch and alignment; the layout is the
        // QVBoxLayout made in the constructor.
        static_cast<QVBoxLayout*>(layout)->addWidget(message_, 0, Qt::AlignCenter);
        return;
    }
    // Kept for the page's life, so that another role or metric needs no second read of the season.
    aggs_ = std::move(season.aggregates);
    // Made on the worker in the language of the page then; one of another language
    // (switched meanwhile) is made again.
    if (first && first->texts != &t)
        first.reset();
    // With no view passed on, the first building part makes one from aggs_.
    rebuild(std::move(first));
}

// Runs as a part of the first rebuild(). It sets column_, after which later rebuilds skip it and
// the role filter and metric choices are accepted.
void TeamStatsScreen::buildFrame()
{
    // Made out of sight: the spinner stays until the first view takes its place.
    const AppLocalizations& t = AppLocale::textsOf(this);
    scroll_ = new QScrollArea(body_);
    scroll_->hide();
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll_);
    content->setObjectName(QStringLiteral("teamStatsContent"));
    content->setStyleSheet(QStringLiteral("#teamStatsContent { background: #F5F6FA; }"));
    // Where it stays: a tree moved under another parent is styled again down to its
    // last label.
    scroll_->setWidget(content);
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* host = new QWidget(content);
    host->setMaximumWidth(kMaxContentWidth);
    centre->addStretch(1);
    // The large stretch gives the host nearly all the width until it reaches its maximum; what is
    // left goes to the two sides equally. At 1000 wide the host gets 760 and each side 120.
    centre->addWidget(host, 1000);
    centre->addStretch(1);
    column_ = new QVBoxLayout(host);
    column_->setContentsMargins(16, 16, 16, 24);
    column_->setSpacing(14);
    roleFilter_ = new RoleFilterRow(t, role_, host);
    connect(roleFilter_, &RoleFilterRow::roleSelected, this, &TeamStatsScreen::selectRole);
    column_->addWidget(roleFilter_);
    column_->addWidget(new HintCard(QStringLiteral("team_stats_role_filter"), AppIconKind::tip, t.playerTsRoleHint(), host));
    // The column now holds the filter at 0, the hint at 1 and this stretch at 2. Views go in at 2,
    // which keeps the stretch below them.
    column_->addStretch(1);
}

void TeamStatsScreen::selectRole(const QString& role)
{
    if (!column_ || role == role_)
        return;
    role_ = role;
    // Brings the filter row along when the role was not chosen there. role_ is already set, so a
    // roleSelected signal sent in answer would stop at the check above.
    if (roleFilter_->selected() != role)
        roleFilter_->select(role);
    rebuild();
}

// Ignores the current metric and any index outside the list, which is what lets View::of() use
// metric_ unchecked.
void TeamStatsScreen::selectMetric(int index)
{
    if (!column_ || index == metric_ || index < 0 || index >= int(RankingMetric::all(AppLocale::textsOf(this)).size()))
        return;
    metric_ = index;
    rebuild();
}

// Queues the work and returns before the view is there. Without `made`, the view is computed from
// the current role and metric in the first part that needs it.
void TeamStatsScreen::rebuild(std::optional<View> made)
{
    // A view still being made for an earlier choice is given up.
    parts_.cancel();
    // The last part sets next_ to null, so a value here is a view given up halfway.
    if (next_)
        next_->deleteLater();

    // What the parts make, handed to the page in the last one.
    struct Made {
        std::optional<View> view;
        QVBoxLayout* column = nullptr;
        QWidget* awards = nullptr;
        AppDropdown* metricSelector = nullptr;
        TeamRankingCard* ranking = nullptr;
        QWidget* empty = nullptr;
    };
    // The parts run after this function has returned, so each holds a share of the common state.
    auto out = std::make_shared<Made>();
    out->view = std::move(made);
    // Each part's widgets are styled and measured in a turn of their own, out of
    // sight; shown in the last part, they are then only placed and painted.
    const auto polish = [this] {
        if (!next_)
            return;
        next_->ensurePolished();
        next_->adjustSize();
    };
    std::vector<PartsInTurns::Part> parts;
    // Asks for the frame, not for a first call: once buildFrame() has run, a later rebuild() adds
    // to the same column.
    if (!column_) {
        parts.push_back([this] { buildFrame(); });
        parts.push_back([this] { scroll_->widget()->ensurePolished(); });
    }
    parts.push_back([this, out] {
        const AppLocalizations& t = AppLocale::textsOf(this);
        // Reads the role and metric as they are when the part runs. A change in between cannot mix
        // two choices, since it calls rebuild(), which cancels these parts.
        if (!out->view)
            out->view = View::of(aggs_, role_, metric_, team_, t);
        // Made under the widget it will stay in, and hidden until the last part.
        next_ = new QWidget(column_->parentWidget());
        next_->hide();
        out->column = new QVBoxLayout(next_);
        out->column->setContentsMargins(0, 0, 0, 0);
        out->column->setSpacing(14);
        // The empty notice is then the whole view; the parts for the selector and the ranking see
        // anyData and return.
        if (!out->view->anyData) {
            out->empty = buildEmptyState(next_);
            out->column->addWidget(out->empty);
            return;
        }
        out->column->addWidget(new PlayerSectionTitle(t.playerTsBest(), AppIconKind::trophy, next_));
        out->awards = buildAwards(out->view->awards, next_);
        out->column->addWidget(out->awards);
    });
    parts.push_back(polish);
    parts.push_back([this, out] {
        if (!out->view->anyData)
            return;
        const AppLocalizations& t = AppLocale::textsOf(this);
        out->column->addWidget(new PlayerSectionTitle(t.playerTsRanking(), AppIconKind::chart, next_));
        out->metricSelector = static_cast<AppDropdown*>(buildMetricSelector(next_));
        out->column->addWidget(out->metricSelector);
    });
    // The card in a part of its own: a widget with a style sheet of its own is styled
    // by an event posted as it is made, delivered before the next part, so the two
    // fall in one stretch.
    parts.push_back([this, out] {
        if (!out->view->anyData)
            return;
        const AppLocalizations& t = AppLocale::textsOf(this);
        out->ranking = new TeamRankingCard(out->view->ranking, t, next_);
        const QPointer<TeamStatsScreen> self(this);
        // Outside a navigator there is nowhere to push the player's page, and the click has no
        // effect.
        connect(out->ranking, &TeamRankingCard::playerOpened, this, [self](const TeamPlayer& player, bool captain) {
            if (!self)
                return;
            if (PageNavigator* navigator = PageNavigator::of(self))
                navigator->push(new PlayerDetailScreen(player, captain, {}, navigator));
        });
        out->column->addWidget(out->ranking);
    });
    parts.push_back(polish);
    parts.push_back([this, out] {
        // The new view takes the old one's place in the turn that shows it. The
        // keyboard's place in the old view (the metric just chosen) goes to the new
        // selector, not to the next button the window finds (the back button).
        QWidget* focused = QApplication::focusWidget();
        QWidget* old = dynamic_;
        // Has to be asked before the old view is hidden, because hiding a widget takes the focus
        // away from it.
        const bool focusInView = focused && old && old->isAncestorOf(focused);
        dynamic_ = next_;
        next_ = nullptr;
        // The filter is at 0, so this is index 2, right after the hint. An old view moves down one
        // place and is hidden below.
        column_->insertWidget(column_->indexOf(roleFilter_) + 2, dynamic_);
        dynamic_->show();
        awards_ = out->awards;
        metricSelector_ = out->metricSelector;
        ranking_ = out->ranking;
        empty_ = out->empty;
        // Moves just the awards out of the view, so anyData can still be read on the next line.
        shownAwards_ = std::move(out->view->awards);
        state_ = out->view->anyData ? State::shown : State::empty;
        if (focusInView && metricSelector_)
            metricSelector_->comboBox()->setFocus(Qt::OtherFocusReason);
        // Hidden in the same turn, as deletion waits for the event loop and both views would
        // otherwise show in the column.
        if (old) {
            old->hide();
            old->deleteLater();
        }
        // True until the scroll area has been placed, thus for the first view that gets this far,
        // even if earlier ones were cancelled. The spinner goes, and so do the body's 24 pixel
        // margins, as the column has its own.
        if (body_->layout()->indexOf(scroll_) < 0) {
            QLayout* layout = body_->layout();
            clear(layout);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(scroll_);
            scroll_->show();
        }
    });
    parts_.start(std::move(parts));
}

// Fills two columns row by row: the third award (i = 2) lands in row 1, column 0, and five awards
// take three rows. A role without awards gets an info card instead of a grid.
QWidget* TeamStatsScreen::buildAwards(const std::vector<TeamAward>& awards, QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    if (awards.empty())
        return new RankingInfoCard(t.playerTsNoAwards(), parent);
    auto* grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("teamAwards"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(10);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    for (size_t i = 0; i < awards.size(); ++i)
        layout->addWidget(awardCard(awards[i], t, grid), int(i / 2), int(i % 2));
    return grid;
}

// Each entry's value is the metric's index written as text. The handler turns it back into a
// number for selectMetric(), so entries must keep the order of RankingMetric::all().
QWidget* TeamStatsScreen::buildMetricSelector(QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* dropdown = new AppDropdown(t.playerSortBy(), parent);
    dropdown->setObjectName(QStringLiteral("teamStatsMetric"));
    QList<AppDropdownEntry> entries;
    const std::vector<RankingMetric> metrics = RankingMetric::all(t);
    for (size_t i = 0; i < metrics.size(); ++i)
        entries.append(AppDropdownEntry { QString::number(i), metrics[i].label });
    dropdown->setEntries(entries);
    // Set before the signal is connected, so filling in the current metric cannot count as a
    // choice.
    dropdown->setValue(QString::number(metric_));
    connect(dropdown, &AppDropdown::changed, this, [this](const QString& value) {
        bool ok = false;
        const int index = value.toInt(&ok);
        // Put off to a later turn, so the dropdown is done with its own signal before the rebuild
        // that will replace it begins.
        if (ok)
            QTimer::singleShot(0, this, [this, index] { selectMetric(index); });
    });
    return dropdown;
}

// Used when no player on the roster has data, whatever the role. The role filter and the hint stay
// above it, as they belong to the frame and not to the view.
QWidget* TeamStatsScreen::buildEmptyState(QWidget* parent)
{
    const AppLocalizations& t = AppLocale::textsOf(this);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("teamStatsEmpty"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 40, 16, 40);
    column->setSpacing(10);
    auto* icon = new QLabel(box);
    icon->setPixmap(AppIcon::pixmap(AppIconKind::chart, QColor::fromRgba(0xFFCFD8DC), 64, devicePixelRatioF()));
    icon->setFixedSize(64, 64);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = label(t.playerTsEmptyTitle(), 17, QFont::Bold, QColor::fromRgba(0xFF455A64), box);
    title->setObjectName(QStringLiteral("teamStatsEmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    QLabel* body = label(t.playerTsEmptyBody(), 13, QFont::Normal, QColor::fromRgba(0xFF78909C), box);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    column->addWidget(body);
    return box;
}
