#pragma once

#include "core/Json.h"
#include "core/MatchEnums.h"

#include <array>

// Counts of one roster's actions by skill and rating, indexed in the declaration
// order of Skill and Evaluation.
using SkillRatingCounts = std::array<std::array<int, 6>, 4>;

// The skills whose errors make up ETN, our total errors: serve, reception and attack.
// Block errors are left out: ETN counts the errors that hand the opponent a point on
// our own ball. The summary and the ETN card both count these.
inline constexpr std::array<Skill, 3> kEtnSkills { Skill::serve, Skill::reception, Skill::attack };

// The team figures of a roster for a whole match or one set: what the statistics
// table's team rows, the summary header and the analysis cards show.
//
// Ratios are fractions (0.354 is 35.4 %); only the display turns them into
// percentages. Every skill has every rating, zero when it never occurs, and a skill
// without actions has both ratios 0.
struct TeamStats {
    int totalPoints = 0; // perfect serves, attacks and blocks
    int totalErrors = 0; // error ratings of all four skills, block included
    std::array<double, 4> efficacy {}; // (perfect + plus) / n per skill
    std::array<double, 4> efficiency {}; // (perfect - error) / n per skill
    SkillRatingCounts distributions {};
    int etn = 0; // the error ratings of kEtnSkills

    int count(Skill skill, Evaluation rating) const;
    // n of the skill: the sum of its six rating counts, ratings the scouting screen
    // does not offer for it included.
    int total(Skill skill) const;
    double efficacyOf(Skill skill) const;
    double efficiencyOf(Skill skill) const;

    // The figures as the keyed statistics map: "totalPoints", "totalErrors",
    // "efficacy", "efficiency", "distributions", "etn" in this order; skills and
    // ratings by their names ("serve" ... "block", "perfect" ... "error") in
    // declaration order.
    Json toJson() const;

    bool operator==(const TeamStats&) const = default;
};

// The names the keyed map uses.
const char* skillKey(Skill skill);
const char* evaluationKey(Evaluation rating);
