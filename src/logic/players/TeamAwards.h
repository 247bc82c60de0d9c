#pragma once

#include "core/AppIcon.h"
#include "logic/players/PlayerAggregate.h"

#include <QColor>
#include <QString>
#include <vector>

class AppLocalizations;

// The team's leaders of a selection of players: most points, best attack,
// reception and serve efficiency (8 actions of the skill to qualify), most block
// points and the best attendance (one session to qualify). The leader is the
// first by value; a tie goes to the player listed earlier. Points, block points
// and attendance need a value above 0 to be awarded; an efficiency may be negative.
struct TeamAward {
    enum class Kind { mostPoints, bestAttack, bestReception, bestServe, block, attendance };

    Kind kind;
    PlayerAggregate leader;
    double value = 0;

    QString title(const AppLocalizations& texts) const;
    QString valueText(const AppLocalizations& texts) const;
    AppIconKind icon() const;
    QColor color() const;

    static constexpr int kSkillMinimum = 8;

    // The awards that have a leader, in the order above.
    static std::vector<TeamAward> of(const std::vector<PlayerAggregate>& players);
};
