#pragma once

#include "core/Json.h"

#include <QSet>
#include <optional>
#include <vector>

struct Player;

// A substitution: `out` leaves, `in` enters, after `at` rallies of the set (0 when unknown).
struct SubEvent {
    qint64 out = 0;
    qint64 in = 0;
    int at = 0;

    bool operator==(const SubEvent&) const = default;
};

// A libero and the players it replaces in the back row. Empty `covers` means the
// middle blockers on court.
struct LiberoSlot {
    qint64 id = 0;
    std::vector<qint64> covers;

    bool operator==(const LiberoSlot&) const = default;
};

// One set's lineup and the zone algebra over it.
//
// Zones: in rotation r (taken modulo 6 into 0..5, so -1 acts as 5) zone k (1..6)
// holds position (r + k - 1) mod 6 of the six on court after the substitutions;
// rotation 1 brings the player who started in zone 2 to zone 1. A libero takes the
// place of the player it covers in zones 5 and 6 while the own team serves and in
// zones 1, 5 and 6 while it receives, each libero at most once.
//
// A stored lineup always has six ids in `start` (the reader refuses anything
// else). A lineup built in code with another count has no zones: zonesAt gives an
// empty list, zoneOf 0 and serverAt nothing.
struct Lineup {
    int setId = 1;
    std::vector<qint64> start;  // the six at the start of the set, zone 1 (the server) to zone 6
    std::vector<SubEvent> subs;
    bool firstServe = true;     // the own team served first
    int manualRotation = 0;     // the user's correction, added to the counted rotation
    std::vector<LiberoSlot> liberos;
    std::optional<qint64> setterId;

    // Throws JsonFormatError. Reads the older single-libero keys (`liberoId`,
    // `liberoFor`, `liberoForId`) when `liberos` is absent or null; they are
    // never written back. A `start` that does not hold exactly six ids is refused.
    static Lineup fromJson(const Json& obj);
    // setId, start, subs (not empty), firstServe, manualRotation (not 0), liberos
    // (not empty), setterId (set).
    Json toJson() const;

    // The players on court after every substitution, in zone order of the start:
    // each substitution replaces the first position holding `out`, and one whose
    // `out` is not on court at that point is skipped.
    std::vector<qint64> onCourt() const;
    // The six of onCourt() moved to zones 1..6 for the rotation, before liberos.
    std::vector<qint64> rotatedZones(qint64 rotation) const;
    // Zones 1..6 for the rotation with the liberos in place. `middleIds` are the
    // middle blockers on court (see middleIds), whom a libero with empty covers replaces.
    std::vector<qint64> zonesAt(qint64 rotation, const QSet<qint64>& middleIds = {}, bool weServe = true) const;
    // The zone 1..6 of the player in zonesAt, or 0 when the player is not on court
    // (on the bench, or replaced by a libero).
    int zoneOf(qint64 playerId, qint64 rotation, const QSet<qint64>& middleIds = {}, bool weServe = true) const;
    // Zone 1 of the rotated six before any libero: the server when the own team serves.
    std::optional<qint64> serverAt(qint64 rotation) const;
    // Records the substitution when `out` is on court and returns true; otherwise
    // records nothing and returns false. Whether `in` is already on court is not checked.
    bool substitute(qint64 out, qint64 in, int at);

    // The ids of the players on court whose roles contain "Centrale".
    QSet<qint64> middleIds(const std::vector<Player>& players) const;

    // The libero who takes the player's place in the back row, if any.
    std::optional<qint64> liberoFor(qint64 playerId, const QSet<qint64>& middleIds) const;

    bool operator==(const Lineup&) const = default;
};
