#pragma once

#include "models/Lineup.h"

#include <array>
#include <optional>
#include <vector>

struct Player;

// The starting lineup of one set while the lineup editor is open: the player in
// each zone, who serves first, the libero with the players it replaces and the
// setter. It is built from the set's existing lineup, changed by the editor's taps
// and turned into a new Lineup only when all six zones are filled.
class LineupDraft {
public:
    static constexpr int kZones = 6;

    // From the existing lineup (its first six ids of `start`, its liberos, the first
    // slot's covers, its setter and first serve), or empty with the own team
    // serving. The first empty zone waits for a player.
    explicit LineupDraft(const Lineup* existing = nullptr);

    // Zone 1..6: its player id, or nothing while empty. An id that names no match
    // player still fills its zone.
    std::optional<qint64> zone(int zone) const;
    // The zone waiting for a player, 0 when none.
    int activeZone() const { return activeZone_; }
    int firstEmptyZone() const;
    int emptyZones() const;
    bool complete() const { return emptyZones() == 0; }
    bool weServe() const { return weServe_; }
    const std::vector<qint64>& liberoIds() const { return liberoIds_; }
    const std::vector<qint64>& covers() const { return covers_; }
    std::optional<qint64> setterId() const { return setterId_; }
    // The ids in the filled zones, zone 1 first.
    std::vector<qint64> filledZoneIds() const;

    // An empty zone becomes the waiting one; a filled zone is emptied and waits,
    // its player leaves the covers and, if it was the setter, the setter is unset.
    void tapZone(int zone);
    // Puts the player in the waiting zone (or the first empty one) and moves on to
    // the next empty zone. False when every zone is filled.
    bool assign(qint64 playerId);
    void setWeServe(bool weServe) { weServe_ = weServe; }
    void setSetter(std::optional<qint64> playerId) { setterId_ = playerId; }
    void setCovers(std::vector<qint64> covers) { covers_ = std::move(covers); }

    // The match's players, in roster order, in no zone and not a libero.
    std::vector<const Player*> available(const std::vector<Player>& players) const;
    // The players who may become the libero: in no zone and, when adding one, not
    // already a libero (the libero being replaced is a candidate). Liberos by role
    // first, then by shirt number.
    std::vector<const Player*> liberoCandidates(
        const std::vector<Player>& players, std::optional<int> replaceIndex = std::nullopt) const;
    // Appends the libero, or puts it at `replaceIndex`; the covers stay. Returns its position.
    int placeLibero(qint64 playerId, std::optional<int> replaceIndex = std::nullopt);
    // Removes the first libero and its covers.
    void removeFirstLibero();

    // The lineup the editor answers: six ids, first serve, one libero slot at most
    // (the first libero with the covers), the setter; no substitutions and no
    // manual rotation. Nothing while a zone is empty.
    std::optional<Lineup> build(int setNumber) const;

private:
    void pruneStaleCovers();
    bool inZone(qint64 playerId) const;

    std::array<std::optional<qint64>, kZones> zones_;
    bool weServe_ = true;
    int activeZone_ = 1;
    std::vector<qint64> liberoIds_;
    std::vector<qint64> covers_;
    std::optional<qint64> setterId_;
};
