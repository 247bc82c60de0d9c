/*
 * Turns a team's action counts into the rows of the targets card, and turns target numbers into
 * text and back. For each skill rows() takes the percentage from efficiencyPercent(), formats a
 * copy of it for display and passes the unrounded value to met(), so the verdict does not depend
 * on the rounding. The targets come in as an argument and rows() does not choose between them;
 * effective() is the separate step that does. No state is kept between calls.
 */
#include "logic/stats/analysis/MatchObjectivesRules.h"

#include "core/Numbers.h"
#include "l10n/AppLocalizations.h"

#include <cmath>

MatchObjectives MatchObjectivesRules::effective(const std::optional<MatchObjectives>& matchOwn,
                                                const std::optional<MatchObjectives>& teamDefault)
{
    // The first source present is taken whole. Single fields are not filled in from the team
    // default, so a match with its own targets ignores every default value.
    if (matchOwn)
        return *matchOwn;
    if (teamDefault)
        return *teamDefault;
    return MatchObjectives{};
}

double MatchObjectivesRules::efficiencyPercent(const TeamStats& stats, Skill skill)
{
    // Without actions there is nothing to divide by, so the result is 0, which can still meet a
    // serve range that includes 0.
    const int total = stats.total(skill);
    if (total < 1)
        return 0.0;
    // More errors than perfects give a negative result: 2 perfect and 5 errors in 20 actions are
    // 100 * -3 / 20 = -15.
    return 100.0 * double(stats.count(skill, Evaluation::perfect) - stats.count(skill, Evaluation::error))
        / double(total);
}

bool MatchObjectivesRules::met(ObjectiveKind kind, double percent, const MatchObjectives& targets)
{
    switch (kind) {
    // Serve is a range with both ends included, so being too high misses as well: with -10 to 10,
    // a value of 10 is met and 12 is not. The other two skills have a lower limit only.
    case ObjectiveKind::serve: return targets.serveEffMin <= percent && percent <= targets.serveEffMax;
    case ObjectiveKind::reception: return percent >= targets.receptionEffMin;
    case ObjectiveKind::attack: return percent >= targets.attackEffMin;
    }
    return false;
}

QString MatchObjectivesRules::targetNumber(double value)
{
    // The ending is cut after rounding to one decimal, so 34.96 becomes "35.0" and then reads
    // "35", while 35.5 stays as it is.
    QString text = numbers::formatFixed(value, 1);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text;
}

QString MatchObjectivesRules::targetText(ObjectiveKind kind, const MatchObjectives& targets)
{
    switch (kind) {
    case ObjectiveKind::serve: {
        // A negative maximum carries its own sign: "-20% / -5%", never "+-5%".
        const QString max = targetNumber(targets.serveEffMax);
        const QString sign = max.startsWith(u'-') ? QString() : QStringLiteral("+");
        return targetNumber(targets.serveEffMin) + QStringLiteral("% / ") + sign + max + QStringLiteral("%");
    }
    case ObjectiveKind::reception: return QStringLiteral("≥ ") + targetNumber(targets.receptionEffMin) + u'%';
    case ObjectiveKind::attack: return QStringLiteral("≥ ") + targetNumber(targets.attackEffMin) + u'%';
    }
    return {};
}

std::vector<ObjectiveRow> MatchObjectivesRules::rows(const TeamStats& stats, const MatchObjectives& targets,
                                                     const AppLocalizations& texts)
{
    struct RowSource {
        ObjectiveKind kind;
        Skill skill;
        QString code;
        QString description;
    };
    // The array order is the row order of the result, and each entry ties a kind to the skill
    // whose counts it is judged on.
    const RowSource sources[] = {
        {ObjectiveKind::serve, Skill::serve, texts.skillCodeServe(), texts.statsEffServe()},
        {ObjectiveKind::reception, Skill::reception, texts.skillCodeReception(), texts.statsEffReception()},
        {ObjectiveKind::attack, Skill::attack, texts.skillCodeAttack(), texts.statsEffAttack()},
    };
    std::vector<ObjectiveRow> out;
    for (const RowSource& source : sources) {
        ObjectiveRow row;
        row.kind = source.kind;
        row.label = QStringLiteral("Eff(") + source.code + u')';
        row.description = source.description;
        row.percent = efficiencyPercent(stats, source.skill);
        row.valueText = numbers::formatFixed(row.percent, 1) + u'%';
        row.targetText = targetText(source.kind, targets);
        // Judged on the unrounded value: 49.96 is shown as "50.0%" yet misses a minimum of 50.
        row.met = met(source.kind, row.percent, targets);
        out.push_back(row);
    }
    return out;
}

QString MatchObjectivesRules::editorText(double value)
{
    // The fraction is lost in this text: a target of 35.4 opens as "35", and reading that text
    // back gives 35.
    return numbers::formatFixed(value, 0);
}

double MatchObjectivesRules::fieldValue(const QString& typed, double openedWith)
{
    // A point is the only decimal sign: a comma, like letters, leaves the value the
    // editor opened with rather than a guess at what was meant.
    if (typed.contains(u','))
        return openedWith;
    return numbers::parseDecimal(typed).value_or(openedWith);
}
