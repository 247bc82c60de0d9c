/*
 * Gives access to the team figures by skill and rating and writes them out as a keyed map. The
 * arrays are filled elsewhere; the lookups turn the enum values into array positions with
 * skillIndex and evaluationIndex. toJson reads through the same lookups and names its entries with
 * skillKey and evaluationKey.
 */
#include "logic/stats/TeamStats.h"

int TeamStats::count(Skill skill, Evaluation rating) const
{
    return distributions[size_t(skillIndex(skill))][size_t(evaluationIndex(rating))];
}

int TeamStats::total(Skill skill) const
{
    // Summed on each call from the counts, so it follows a change in distributions, while the
    // stored ratios below do not.
    int n = 0;
    for (int c : distributions[size_t(skillIndex(skill))])
        n += c;
    return n;
}

double TeamStats::efficacyOf(Skill skill) const
{
    // Returns the stored fraction without computing it; whoever changes the counts has to set the
    // ratios again.
    return efficacy[size_t(skillIndex(skill))];
}

double TeamStats::efficiencyOf(Skill skill) const
{
    return efficiency[size_t(skillIndex(skill))];
}

Json TeamStats::toJson() const
{
    Json out = Json::object();
    out["totalPoints"] = totalPoints;
    out["totalErrors"] = totalErrors;
    Json efc = Json::object();
    Json eff = Json::object();
    Json dist = Json::object();
    // Looping over both enum lists writes an entry for each pair, zeros included, so a reader need
    // not handle missing keys.
    for (Skill skill : kAllSkills) {
        efc[skillKey(skill)] = efficacyOf(skill);
        eff[skillKey(skill)] = efficiencyOf(skill);
        Json ratings = Json::object();
        for (Evaluation rating : kAllEvaluations)
            ratings[evaluationKey(rating)] = count(skill, rating);
        dist[skillKey(skill)] = std::move(ratings);
    }
    out["efficacy"] = std::move(efc);
    out["efficiency"] = std::move(eff);
    out["distributions"] = std::move(dist);
    out["etn"] = etn;
    return out;
}

const char* skillKey(Skill skill)
{
    // These strings become keys in the map from toJson, so renaming one changes the output format.
    // They are literals, so the pointer stays valid and must not be freed.
    switch (skill) {
    case Skill::serve:
        return "serve";
    case Skill::reception:
        return "reception";
    case Skill::attack:
        return "attack";
    case Skill::block:
        return "block";
    }
    return "";
}

const char* evaluationKey(Evaluation rating)
{
    switch (rating) {
    case Evaluation::perfect:
        return "perfect";
    case Evaluation::plus:
        return "plus";
    case Evaluation::neutral:
        return "neutral";
    case Evaluation::slash:
        return "slash";
    case Evaluation::minus:
        return "minus";
    case Evaluation::error:
        return "error";
    }
    return "";
}
