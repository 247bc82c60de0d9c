#pragma once

#include "logic/players/PlayerAggregate.h"
#include "logic/players/PlayerSeasonLoad.h"
#include "logic/players/TeamAwards.h"
#include "logic/tours/ScreenTours.h"
#include "models/TeamProfile.h"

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
class TeamStatsScreen : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, failed, empty, shown };

    explicit TeamStatsScreen(TeamProfile team, QWidget* parent = nullptr);

    State state() const { return state_; }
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
    void showSeason(TeamSeasonLoad season);
    void rebuild();
    QWidget* buildAwards(const std::vector<PlayerAggregate>& players);
    QWidget* buildMetricSelector();
    QWidget* buildEmptyState();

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
};
