/*
 * Turns the typed rows into numbered sets and decides whether a match may be saved with them. The
 * check works on a copy in which a live match's running set may be blanked, so the sets to save
 * keep their scores.
 */
#include "logic/setup/SetupSetRules.h"

#include <algorithm>

std::vector<MatchSet> SetupSetRules::buildSets(const std::vector<SetupRow>& rows)
{
    std::vector<MatchSet> sets;
    sets.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const SetupRow& row = rows[i];
        const QString note = row.note.trimmed();
        const int home = row.homeValue();
        const int away = row.awayValue();
        if (i >= size_t(kAlwaysKeptRows) && home == 0 && away == 0 && note.isEmpty())
            continue;
        MatchSet set;
        // The number comes from the row, not from the count of sets kept: with row 6 blank and row
        // 7 played, the result is sets 1 to 5 and 7.
        set.setNumber = int(i) + 1;
        set.ourScore = home;
        set.opponentScore = away;
        if (!note.isEmpty())
            set.notes = note;
        sets.push_back(set);
    }
    return sets;
}

std::optional<SetupMessage> SetupSetRules::validate(
    const std::vector<MatchSet>& sets, bool isFriendly, bool liveScouting)
{
    if (isFriendly)
        return std::nullopt;
    // Scores are checked before the number of sets, so a match that fails both reports the score
    // problem.
    if (const auto problem = MatchScoreRules::check(setsToCheck(sets, liveScouting)))
        return messageOf(*problem);
    if (sets.size() > size_t(kMaxOfficialSets))
        return SetupMessage { SetupMessageKey::moreSets };
    return std::nullopt;
}

SetupMessage SetupSetRules::messageOf(const ScoreCheck& check)
{
    switch (check.problem) {
    case ScoreProblem::afterEnd:
        return SetupMessage { SetupMessageKey::afterEnd };
    case ScoreProblem::minScore:
        return SetupMessage { SetupMessageKey::minScore, check.set, check.target };
    case ScoreProblem::lead2:
        return SetupMessage { SetupMessageKey::lead2, check.set };
    case ScoreProblem::leadBeyond:
        return SetupMessage { SetupMessageKey::leadBeyond, check.set, check.target };
    }
    return SetupMessage { SetupMessageKey::minScore, check.set, check.target };
}

bool SetupSetRules::hasEnded(const MatchSet& set, int position)
{
    return setEndReached(SetScore{set.ourScore, set.opponentScore}, setTarget(false, position));
}

std::vector<MatchSet> SetupSetRules::setsToCheck(const std::vector<MatchSet>& sets, bool liveScouting)
{
    std::vector<MatchSet> checked = sets;
    if (!liveScouting)
        return checked;
    // Walks back to the last set with points and looks at no other. With 25-20, 12-8 and 0-0, the
    // second set becomes 0-0 for the check, while an unfinished set before it would still be
    // checked.
    for (size_t i = checked.size(); i-- > 0;) {
        if (checked[i].isZeroZero())
            continue;
        if (!hasEnded(checked[i], int(i) + 1)) {
            checked[i].ourScore = 0;
            checked[i].opponentScore = 0;
        }
        break;
    }
    return checked;
}
