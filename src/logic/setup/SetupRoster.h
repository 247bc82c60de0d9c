#pragma once

#include "models/Player.h"
#include "models/TeamProfile.h"

#include <QSet>
#include <QString>
#include <vector>

// What adding a typed player did.
struct AddPlayerResult {
    enum class Outcome {
        added,
        missingData, // the name or the number is empty after trimming
        notANumber, // the number text is not a decimal integer: nothing to say
        numberTaken, // a player of the roster already wears that number
    };
    Outcome outcome = Outcome::added;
    int number = 0;
    int index = -1; // where the new player stands in the sorted roster
};

// A roster made from another list of players.
struct RosterLoad {
    std::vector<Player> players; // by shirt number, each number once
    int skipped = 0; // players left out because their number was already taken
};

// The match roster of the set-up form: shirt numbers are unique, since the actions
// of an edited match follow their players by number.
//
// New players get ids from the current time in microseconds (a batch adds the
// position). An id that is taken, by the roster or by a player of the stored match
// being edited, moves on to the next free value: a new player must never be
// mistaken for a stored one that was removed.
class SetupRoster {
public:
    static constexpr int kMaxShirtNumberDigits = 2;

    static qint64 freeId(qint64 wanted, const QSet<qint64>& taken);

    // Trims both texts, refuses a missing field or a number in use, then appends
    // the player with no roles and sorts the roster by shirt number.
    static AddPlayerResult addPlayer(std::vector<Player>& roster, const QString& name, const QString& numberText,
        qint64 nowMicros, const QSet<qint64>& reservedIds);

    // The players of another match as new players: same names, numbers and roles,
    // no actions. Of two players with one number the first in the given order stays.
    static RosterLoad fromMatchPlayers(
        const std::vector<Player>& players, qint64 nowMicros, const QSet<qint64>& reservedIds);

    // The active team's roster as match players named by their full names. Of two
    // players with one number the first in the team's stored order stays.
    static RosterLoad fromTeam(const TeamProfile& team, qint64 nowMicros, const QSet<qint64>& reservedIds);

    // Ascending shirt numbers; players with one number keep their order.
    static void sortByNumber(std::vector<Player>& roster);

    static QSet<qint64> idsOf(const std::vector<Player>& players);
};
