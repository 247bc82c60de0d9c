#include "logic/scouting/ScoutingKeys.h"

#include "logic/scouting/ScoutingInputRules.h"
#include "logic/stats/StatsTableColumns.h"

#include <algorithm>
#include <utility>

QString ScoutingKeys::skillKey(const AppLocalizations& texts, Skill skill)
{
    return StatsTableColumns::skillCode(skill, texts).left(1).toUpper();
}

std::optional<Skill> ScoutingKeys::skillOfKey(const AppLocalizations& texts, const QString& typed)
{
    if (typed.size() != 1 || !typed.at(0).isLetter())
        return std::nullopt;
    for (Skill skill : ScoutingInputRules::skills())
        if (skillKey(texts, skill).compare(typed, Qt::CaseInsensitive) == 0)
            return skill;
    return std::nullopt;
}

std::optional<Evaluation> ScoutingKeys::ratingOfKey(Skill skill, const QString& typed)
{
    for (Evaluation e : evaluationsOfferedFor(skill))
        if (evaluationSymbol(e) == typed)
            return e;
    return std::nullopt;
}

bool ScoutingKeys::isRatingKey(const QString& typed)
{
    for (Evaluation e : evaluationsOfferedFor(Skill::reception))
        if (evaluationSymbol(e) == typed)
            return true;
    return false;
}

namespace {

bool shown(const std::vector<int>& numbers, const QString& digits)
{
    return std::any_of(numbers.begin(), numbers.end(),
                       [&digits](int n) { return QString::number(n) == digits; });
}

bool longerShown(const std::vector<int>& numbers, const QString& digits)
{
    return std::any_of(numbers.begin(), numbers.end(), [&digits](int n) {
        const QString text = QString::number(n);
        return text.size() > digits.size() && text.startsWith(digits);
    });
}

}  // namespace

ShirtNumberTyping::Outcome ShirtNumberTyping::type(QChar digit, const std::vector<int>& numbers)
{
    if (!digit.isDigit())
        return Outcome::none;
    if (rejecting_) {
        rejected_ += digit;
        return Outcome::nobody;
    }
    digits_ += digit;
    if (longerShown(numbers, digits_))
        return Outcome::waiting;
    if (shown(numbers, digits_)) {
        chosen_ = digits_.toInt();
        digits_.clear();
        return Outcome::chosen;
    }
    rejected_ = std::exchange(digits_, QString());
    rejecting_ = true;
    return Outcome::nobody;
}

ShirtNumberTyping::Outcome ShirtNumberTyping::finish(const std::vector<int>& numbers)
{
    rejecting_ = false;
    const QString typed = std::exchange(digits_, QString());
    if (typed.isEmpty())
        return Outcome::none;
    if (!shown(numbers, typed)) {
        rejected_ = typed;
        return Outcome::nobody;
    }
    chosen_ = typed.toInt();
    return Outcome::chosen;
}

void ShirtNumberTyping::clear()
{
    digits_.clear();
    rejecting_ = false;
}
