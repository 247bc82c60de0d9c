#pragma once

#include <QtGlobal>
#include <vector>

struct Lineup;
struct Match;
struct Player;

// Choosing, changing and removing a set's libero. A libero change is not a
// substitution: the substitutions of the set are never touched.
class LiberoChange {
public:
    // The players who may be the libero: the match's players who are not among the
    // six on court after substitutions (the present libero included), the players
    // whose roles make them a libero first, then by shirt number.
    static std::vector<const Player*> candidates(const Match& match, const Lineup& lineup);
    // Orders libero candidates: liberos by role first, then by shirt number; players
    // equal in both keep their order.
    static void sortCandidates(std::vector<const Player*>& players);

    // The players a libero may replace: the six on court after substitutions, in
    // the order of `start` (each substitute in the place of the player it
    // replaced); ids that name no match player are left out.
    static std::vector<const Player*> coverChoices(const Match& match, const Lineup& lineup);
    // The covers a change starts from: those of the lineup's first slot.
    static std::vector<qint64> initialCovers(const Lineup& lineup);

    // The lineup's liberos become this one slot, replacing every slot there was.
    static void apply(Lineup& lineup, qint64 liberoId, std::vector<qint64> covers);
    static void remove(Lineup& lineup);
};
