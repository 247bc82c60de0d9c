/*
 * Keeps a list of attendance marks with at most one entry per player. Changes look the player up
 * with `indexOf`, then overwrite, append or remove. An unmarked player has no entry at all, and
 * `saved` filters a copy by event type, leaving the marks themselves untouched.
 */
#include "logic/calendar/EventAttendance.h"

#include <algorithm>

qsizetype EventAttendance::indexOf(const QString& playerId) const
{
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].playerId == playerId)
            return i;
    }
    return -1;
}

// The one place the list grows, and only after the lookup fails, which keeps players unique.
void EventAttendance::set(const QString& playerId, AttendanceStatus status)
{
    const qsizetype at = indexOf(playerId);
    if (at >= 0)
        entries_[at].status = status;
    else
        entries_.append({ playerId, status });
}

void EventAttendance::preset(const QList<PlayerAttendance>& entries)
{
    entries_.clear();
    // Going through `set` instead of copying the list merges repeated players.
    for (const PlayerAttendance& e : entries)
        set(e.playerId, e.status);
}

std::optional<AttendanceStatus> EventAttendance::statusOf(const QString& playerId) const
{
    const qsizetype at = indexOf(playerId);
    return at >= 0 ? std::optional(entries_[at].status) : std::nullopt;
}

void EventAttendance::tapStatus(const QString& playerId, AttendanceStatus status)
{
    const qsizetype at = indexOf(playerId);
    // Removal gives up the player's place: with A and B marked, clearing and re-marking A gives B,
    // A.
    if (at >= 0 && entries_[at].status == status)
        entries_.removeAt(at);
    else
        set(playerId, status);
}

void EventAttendance::tapCallUp(const QString& playerId)
{
    const qsizetype at = indexOf(playerId);
    if (at >= 0 && entries_[at].status == AttendanceStatus::presente)
        entries_.removeAt(at);
    else
        set(playerId, AttendanceStatus::presente);
}

int EventAttendance::presentCount(const QList<TeamPlayer>& listed) const
{
    // Counts listed players, so marks of players outside the list are left out.
    return int(std::count_if(listed.begin(), listed.end(),
        [this](const TeamPlayer& p) { return statusOf(p.id) == AttendanceStatus::presente; }));
}

QList<PlayerAttendance> EventAttendance::saved(EventType type) const
{
    if (type != EventType::match)
        return entries_;
    QList<PlayerAttendance> called;
    for (const PlayerAttendance& e : entries_) {
        if (e.status == AttendanceStatus::presente)
            called.append(e);
    }
    return called;
}

QList<TeamPlayer> EventAttendance::rows(const QList<TeamPlayer>& roster)
{
    QList<TeamPlayer> sorted = roster;
    // Row positions can differ from roster positions, so identify a player by id.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TeamPlayer& a, const TeamPlayer& b) { return a.number < b.number; });
    return sorted;
}
