#pragma once

#include "core/MatchEnums.h"

#include <QString>
#include <vector>

// What each rating of a skill means, as the scouting screen's rating-rules sheet
// shows it: a title and a body in the current language.
struct EvaluationRuleText {
    QString title;
    QString body;

    bool operator==(const EvaluationRuleText&) const = default;
};

// The rule text of a skill from the current language's text catalog. `Texts` is the
// catalog's interface (AppLocalizations) or anything with the same getters.
//
// The titles repeat the FAQ's rating questions word for word and the block body its
// block answer; the serve, reception and attack bodies are written for the sheet.
// Each body explains the ratings of ratingsExplained(skill), one paragraph per
// rating, in that order.
template <typename Texts>
EvaluationRuleText evaluationRuleText(const Texts& texts, Skill skill)
{
    switch (skill) {
    case Skill::serve: return {texts.scoutRuleServeTitle(), texts.scoutRuleServeBody()};
    case Skill::reception: return {texts.scoutRuleReceptionTitle(), texts.scoutRuleReceptionBody()};
    case Skill::attack: return {texts.scoutRuleAttackTitle(), texts.scoutRuleAttackBody()};
    case Skill::block: return {texts.scoutRuleBlockTitle(), texts.scoutRuleBlockBody()};
    }
    return {};
}

// The ratings a skill's rule text explains, in the order of its paragraphs: the
// ratings the scouting screen offers for the skill (serve and attack # + / - =,
// reception # + ! - / =, block # alone).
std::vector<Evaluation> ratingsExplained(Skill skill);
