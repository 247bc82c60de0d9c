#pragma once

#include "logic/rules/MatchRules.h"

#include <QSet>

struct Match;

// Finished sets won by each side (MatchScore), counted from the user's team.
struct SetWins {
    int ours = 0;
    int theirs = 0;

    static SetWins of(const Match& match);
    bool decidesOfficialMatch() const { return winsOfficialMatch(ours) || winsOfficialMatch(theirs); }
    bool operator==(const SetWins&) const = default;
};

// The screen's memory of the set-end question: it is asked once when a set reaches
// its end (setEndReached with the set's setTarget, MatchScore.h) and again once the
// set's score has fallen back below its end (a point for the trailing side, an undo,
// a touch or point deleted or a count corrected), or after a point event of the set
// was removed.
class SetEndQuestions {
public:
    // Checks the set after a recorded touch or point. True when the question is to
    // be asked now, which counts as asked whatever the answer. Always false for a
    // match scouted afterwards.
    bool shouldAsk(const Match& match, int setNumber);
    // After any change of the match, whoever made it: every set whose score no longer
    // reaches its end is asked again when it does. A scout who answered no keeps the
    // set open only at the score they were asked about.
    void forgetSetsBelowTheirEnd(const Match& match);
    void rearm(int setNumber) { asked_.remove(setNumber); }
    bool wasAsked(int setNumber) const { return asked_.contains(setNumber); }

private:
    static bool endReached(const Match& match, int setNumber);

    QSet<int> asked_;
};
