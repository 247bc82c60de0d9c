#pragma once

#include "logic/players/PlayerAggregate.h"
#include "logic/players/PlayerSeasonLoad.h"
#include "logic/players/TeamAwards.h"
#include "logic/players/TeamRanking.h"
#include "logic/tours/ScreenTours.h"
#include "models/TeamProfile.h"
#include "widgets/PartsInTurns.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

class AppDropdown;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class RoleFilterRow;
class TeamRankingCard;
class TopBar;

// The team's statistics page: the roster's leaders in six categories and a ranking
// by a chosen metric, both narrowed by position. The season is read once when the
// page opens; a position or a metric only rearranges it. A ranking row opens that
// player's page.
//
// What a position and a metric show is made in turns of the event loop, out of
// sight, and takes the old one's place in the last: the window answers meanwhile and
// never shows half of it. The page stays `loading` until its first view is in.
class TeamStatsScreen : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, failed, empty, shown };

    // What the page shows for one position and metric, every figure and text made,
    // no widget needed: the first is made on the worker that counts the season.
    struct View {
        const AppLocalizations* texts = nullptr;  // the language of its texts
        bool anyData = false;  // a player of the whole roster has an action or a record
        std::vector<TeamAward> awards;
        TeamRankingLines ranking;

        static View of(const std::vector<PlayerAggregate>& aggs, const QString& role, int metric,
            const TeamProfile& team, const AppLocalizations& texts);
    };

    explicit TeamStatsScreen(TeamProfile team, QWidget* parent = nullptr);

    State state() const { return state_; }
    // A view is still being made (the first, or that of a new position or metric).
    bool building() const { return parts_.running(); }
    const std::vector<PlayerAggregate>& aggregates() const { return aggs_; }
    QString selectedRole() const { return role_; }
    int selectedMetric() const { return metric_; }
    void selectRole(const QString& role);
    void selectMetric(int index);

    TopBar* topBar() const { return bar_; }
    QLabel* message() const { return message_; }
    RoleFilterRow* roleFilter() const { return roleFilter_; }
    AppDropdown* metricSelector() const { return metricSelector_; }
    TeamRankingCard* ranking() const { return ranking_; }
    QWidget* awardsSection() const { return awards_; }
    // The awards shown now, in order; none when the no-awards card is shown.
    const std::vector<TeamAward>& shownAwards() const { return shownAwards_; }
    QWidget* emptyState() const { return empty_; }

private:
    static QCoro::Task<bool> runTour(QPointer<TeamStatsScreen> self, bool detailed);
    void load();
    void showSeason(TeamSeasonLoad season, std::optional<View> first);
    void buildFrame();
    void rebuild(std::optional<View> made = std::nullopt);
    QWidget* buildAwards(const std::vector<TeamAward>& awards, QWidget* parent);
    QWidget* buildMetricSelector(QWidget* parent);
    QWidget* buildEmptyState(QWidget* parent);

    TeamProfile team_;
    State state_ = State::loading;
    std::vector<PlayerAggregate> aggs_;
    QString role_;
    int metric_ = 0;
    std::vector<TeamAward> shownAwards_;

    TopBar* bar_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* message_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* dynamic_ = nullptr;
    RoleFilterRow* roleFilter_ = nullptr;
    AppDropdown* metricSelector_ = nullptr;
    TeamRankingCard* ranking_ = nullptr;
    QWidget* awards_ = nullptr;
    QWidget* empty_ = nullptr;
    ScreenTours::Registration tours_;
    // The view being made, out of sight until its last part; given up with its parts.
    QPointer<QWidget> next_;
    PartsInTurns parts_;
};
