#pragma once

#include "core/RecordEnums.h"
#include "models/PlayerAttendance.h"
#include "models/TeamPlayer.h"

#include <QList>
#include <QString>
#include <optional>

// The attendance marks of the event being edited: one status per roster player, in
// the order the players were first marked. Shared by every event type while the
// editor is open, so switching a training to a match and back keeps the marks;
// entries of players no longer in the roster stay and are saved again.
class EventAttendance {
public:
    // The stored entries in their order; a later entry for the same player changes
    // the status in the earlier one's place.
    void preset(const QList<PlayerAttendance>& entries);

    std::optional<AttendanceStatus> statusOf(const QString& playerId) const;
    // A status button of a training or weights row: the player's own status clears
    // the mark, any other replaces it in its place (or appends a new entry).
    void tapStatus(const QString& playerId, AttendanceStatus status);
    // A match row: a called-up player is taken off the list, anyone else is called up
    // (whatever other status the player had).
    void tapCallUp(const QString& playerId);

    // The called-up (present) players among those listed.
    int presentCount(const QList<TeamPlayer>& listed) const;
    // What the event stores: for a match only the called-up players, otherwise every
    // entry, in the map's order.
    QList<PlayerAttendance> saved(EventType type) const;
    const QList<PlayerAttendance>& entries() const { return entries_; }

    // The listed roster: a copy sorted by shirt number (equal numbers keep their
    // roster order).
    static QList<TeamPlayer> rows(const QList<TeamPlayer>& roster);

private:
    qsizetype indexOf(const QString& playerId) const;
    void set(const QString& playerId, AttendanceStatus status);

    QList<PlayerAttendance> entries_;
};
