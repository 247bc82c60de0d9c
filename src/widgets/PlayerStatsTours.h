#pragma once

#include "widgets/SpotlightStep.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class AppLocalizations;

// The coach-mark tours of a player's page and of the team ranking page. The pages
// register them under their keys for as long as they are open (register*Tours) and
// hand over the parts to point at; a part the page does not show has no step.
namespace playertours {

struct PlayerDetailAnchors {
    QPointer<QWidget> quickStats;
    QPointer<QWidget> trend;
    QPointer<QWidget> skills;
    QPointer<QWidget> shotMap;
    QPointer<QWidget> share;
    QPointer<QWidget> matchHistory;
};

struct TeamStatsAnchors {
    QPointer<QWidget> awards;
    QPointer<QWidget> metricSelector;
    QPointer<QWidget> ranking;
    QPointer<QWidget> roleFilter;
};

inline const QString kPlayerKey = QStringLiteral("playerStats");
inline const QString kPlayerDetailKey = QStringLiteral("playerStats:detail");
inline const QString kTeamKey = QStringLiteral("teamStats");
inline const QString kTeamDetailKey = QStringLiteral("teamStats:detail");

// The short tour shows the quick figures and the trend; the detailed one all six parts.
QList<SpotlightStep> playerDetailSteps(const PlayerDetailAnchors& anchors, bool detailed, const AppLocalizations& texts);
// Awards and ranking; the detailed tour adds the metric selector and the role filter.
QList<SpotlightStep> teamStatsSteps(const TeamStatsAnchors& anchors, bool detailed, const AppLocalizations& texts);

// After the current frame: false when the page has closed meanwhile, else the
// tour's own answer.
QCoro::Task<bool> runPlayerDetail(QPointer<QWidget> page, PlayerDetailAnchors anchors, bool detailed);
QCoro::Task<bool> runTeamStats(QPointer<QWidget> page, TeamStatsAnchors anchors, bool detailed);

} // namespace playertours
