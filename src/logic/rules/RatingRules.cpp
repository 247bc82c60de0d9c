#include "logic/rules/RatingRules.h"

std::vector<Evaluation> ratingsExplained(Skill skill)
{
    // The sheet explains exactly what the scout can pick, so the two lists are one.
    return evaluationsOfferedFor(skill);
}
