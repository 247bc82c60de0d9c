#pragma once

#include "logic/stats/TeamStats.h"
#include "models/MatchSet.h"
#include "models/Player.h"

#include <QString>
#include <optional>
#include <vector>

// One player's row of a table section: the player's own figures (Player's
// count, total, efficiency, efficacy, points and errors) for a set or the match.
struct PlayerStatsLine {
    qint64 playerId = 0;
    int number = 0;
    QString name;
    SkillRatingCounts counts {};
    std::array<int, 4> totals {};
    std::array<double, 4> efficiency {};
    std::array<double, 4> efficacy {};
    int points = 0;
    int errors = 0;

    int count(Skill skill, Evaluation rating) const;
    int total(Skill skill) const;
    double efficiencyOf(Skill skill) const;
    double efficacyOf(Skill skill) const;
};

// One section of the statistics table: a set with actions, or the whole match.
struct StatsSectionFigures {
    std::optional<int> setNumber; // none for the whole match
    std::optional<MatchSet> set; // the set's stored score and notes, when found
    std::vector<PlayerStatsLine> players; // every roster player, in roster order
    TeamStats team;

    bool isWholeMatch() const { return !setNumber.has_value(); }
    // The set was found and its notes are not empty.
    bool hasNotes() const;
};

// Everything the statistics table shows, computed afresh from a roster.
struct StatsTableFigures {
    TeamStats match; // whole match: the summary header
    // One section per given set number that has actions (in the given order), then
    // the whole match.
    std::vector<StatsSectionFigures> sections;
    bool resultFlag = false;
    std::vector<int> playedSets;
};

// The statistics of a match roster. Pure functions of their arguments: nothing is
// cached, so callers compute again whenever the match changed.
class StatsEngine {
public:
    // Team totals of the roster for one set, or the whole match without a set.
    static TeamStats calculateTeamStats(const std::vector<Player>& players, std::optional<int> setId = std::nullopt);

    static PlayerStatsLine playerLine(const Player& player, std::optional<int> setId = std::nullopt);

    // Whether some roster player has an action of that set.
    static bool setHasActions(const std::vector<Player>& players, int setNumber);
    // Whether some set has a score of 1 or more on either side.
    static bool resultFlag(const std::vector<MatchSet>& sets);
    // The sets the analysis panel covers: with a result or any set with actions, the
    // set numbers whose first stored set is not 0-0 or that have actions, in the
    // given order; otherwise every given set number. One rule for every caller, so
    // the screen and the exports show the same set columns.
    static std::vector<int> playedSets(
        const std::vector<Player>& players, const std::vector<int>& setNumbers, const std::vector<MatchSet>& sets);

    // One section; a set number whose set has no actions still gets its figures
    // (all zero), the table leaves such sets out.
    static StatsSectionFigures section(
        const std::vector<Player>& players, std::optional<int> setNumber, const std::vector<MatchSet>& sets);
    static StatsTableFigures tableFigures(
        const std::vector<Player>& players, const std::vector<int>& setNumbers, const std::vector<MatchSet>& sets);
};
