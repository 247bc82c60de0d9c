#pragma once

#include "logic/stats/TeamStats.h"
#include "models/MatchObjectives.h"

#include <QString>
#include <optional>
#include <vector>

class AppLocalizations;

enum class ObjectiveKind { serve, reception, attack };

// One row of the targets card: the team's efficiency in a skill against its target.
struct ObjectiveRow {
    ObjectiveKind kind = ObjectiveKind::serve;
    QString label;        // "Eff(S)"
    QString description;  // "Serve Efficiency"
    double percent = 0;   // efficiency x 100, unrounded
    QString valueText;    // one decimal and "%"
    QString targetText;   // "-10% / +10%", "≥ 50%"
    bool met = false;
};

// The match targets: which ones hold, how they read and how the editor's fields
// are read back.
class MatchObjectivesRules {
public:
    // The match's own targets, else its team's default, else the built-in ones.
    static MatchObjectives effective(const std::optional<MatchObjectives>& matchOwn,
                                     const std::optional<MatchObjectives>& teamDefault);

    // Efficiency x 100 of a skill from the counts, 0 without actions. Worked out
    // from the counts rather than the rounded fraction so that 7 of 20 is exactly 35.
    static double efficiencyPercent(const TeamStats& stats, Skill skill);
    static bool met(ObjectiveKind kind, double percent, const MatchObjectives& targets);

    // A target number: no decimals when whole, else one ("35", "35.5", "-10").
    static QString targetNumber(double value);
    // Serve: min + "% / " + max + "%", the max with "+" unless it is negative;
    // reception and attack: "≥ " + min + "%".
    static QString targetText(ObjectiveKind kind, const MatchObjectives& targets);

    // The three rows in card order, from the team figures of the match or one set.
    static std::vector<ObjectiveRow> rows(const TeamStats& stats, const MatchObjectives& targets,
                                          const AppLocalizations& texts);

    // What an editor field starts with: the value rounded to a whole number.
    static QString editorText(double value);
    // A confirmed field: a number with "." as its decimal point (blanks around it
    // allowed), or the value the editor opened with when the field is empty or
    // holds anything else (a comma, letters).
    static double fieldValue(const QString& typed, double openedWith);
};
