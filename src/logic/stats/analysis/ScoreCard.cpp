/*
 * Turns a stored match into the texts, colours and arrows of the score card, without drawing
 * anything. figures() fills one column for each played set and builds the cells through setCell()
 * and totalCell(), so both teams' rows follow the same rules.
 */
#include "logic/stats/analysis/ScoreCard.h"

#include "models/MatchScore.h"
#include "models/Match.h"

#include <algorithm>

namespace {

ScoreCell setCell(int own, int other, bool scored)
{
    if (!scored)
        return ScoreCell{QStringLiteral("-"), false, 0};
    // At a level score, such as 12:12, neither side is ahead, so both cells get kOtherBackground
    // and normal weight.
    const bool ahead = own > other;
    return ScoreCell{QString::number(own), ahead, ahead ? ScoreCard::kWinnerBackground : ScoreCard::kOtherBackground};
}

ScoreCell totalCell(int sum)
{
    return ScoreCell{sum == 0 ? QStringLiteral("-") : QString::number(sum), true, ScoreCard::kTotalBackground};
}

} // namespace

int ScoreCard::teamRowHeight(const QString& first, const QString& second)
{
    const qsizetype longest = std::max(first.size(), second.size());
    if (longest <= 15)
        return 38;
    return longest <= 30 ? 54 : 70;
}

ScoreCardFigures ScoreCard::figures(const Match& match, const std::vector<int>& playedSets,
                                    std::optional<bool> myTeamIsHome)
{
    ScoreCardFigures out;
    out.sets = playedSets;
    out.rows[0].name = match.ourTeamName;
    out.rows[1].name = match.opponentName;
    out.teamRowHeight = teamRowHeight(match.ourTeamName, match.opponentName);
    // A set in progress shows its running score but no arrow: it is neither won nor lost.
    const MatchScore score = MatchScore::of(match);
    for (int setNumber : playedSets) {
        // A played set without a stored result counts as 0:0 and so shows "-" in both rows.
        const SetResult* set = score.find(setNumber);
        const int ours = set ? set->set.ourScore : 0;
        const int theirs = set ? set->set.opponentScore : 0;
        const bool scored = ours >= 1 || theirs >= 1;
        out.rows[0].sets.push_back(setCell(ours, theirs, scored));
        out.rows[1].sets.push_back(setCell(theirs, ours, scored));
        SetArrow arrow = SetArrow::none;
        // winner() of 0 means undecided. Otherwise 1 is a win for the user's team when it is the
        // home side, and 2 when it is not: winner 2 with myTeamIsHome false gives a won arrow.
        if (set && myTeamIsHome && set->winner() != 0) {
            const bool won = *myTeamIsHome ? set->winner() == 1 : set->winner() == 2;
            arrow = won ? SetArrow::won : SetArrow::lost;
        }
        out.arrows.push_back(arrow);
    }
    int ourSum = 0;
    int theirSum = 0;
    // The totals add up every stored set, not just those in playedSets, so they can differ from
    // the sum of the visible columns.
    for (const SetResult& set : score.sets) {
        ourSum += set.set.ourScore;
        theirSum += set.set.opponentScore;
    }
    out.rows[0].total = totalCell(ourSum);
    out.rows[1].total = totalCell(theirSum);
    return out;
}
