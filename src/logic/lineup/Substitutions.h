#pragma once

#include <QtGlobal>
#include <vector>

struct Match;
struct Player;

// The substitution flow of the lineup bar over the set's lineup.
class Substitutions {
public:
    // Who may go off and who may come on in the set now.
    struct Choices {
        // The six on court in zone order 1..6 of the present rotation, before any
        // libero: where a libero stands in, the player it replaced is listed, since
        // a substitution exchanges rotation players and a libero is never one.
        std::vector<const Player*> onCourt;
        // The match's players, in roster order, who are not among the six and are
        // not the libero of any slot.
        std::vector<const Player*> bench;
    };
    // Empty choices for a set without lineup. Ids that name no match player are left out.
    static Choices choicesOf(const Match& match, int setNumber);

    struct Outcome {
        bool recorded = false;
        qint64 out = 0; // the rotation player who went off (the covered one when a libero was named)
        int at = 0; // rallies already played in the set
        int count = 0; // substitutions of the set's lineup after this one
    };
    // Records `in` for `out` after the rallies played so far. A libero standing in
    // a zone names the player it replaced there. Nothing is recorded when the set
    // has no lineup or `out` is not on court.
    static Outcome record(Match& match, int setNumber, qint64 out, qint64 in);
};
