/*
 * Builds the sample season that the report tests read: one team, nine matches and six schedule
 * events. The three lists are tied together by plain values: matches carry the team's name, events
 * carry the id team-1, and attendance records carry player ids. Changing a name, id or score here
 * therefore changes what the tests expect. Each call builds fresh objects, so a test may alter its
 * copy freely; only the match id counter lives on between calls.
 */
#pragma once

#include "core/DateTime.h"
#include "models/MatchSummary.h"
#include "models/ScheduleEvent.h"
#include "models/TeamProfile.h"

#include <QList>
#include <optional>
#include <vector>

// A season of "Volley Kelm" with a match of every kind the report tells apart.
namespace seasonfixture {

// Each pair in sets is home score first, away score second, whichever side the user's team is on.
inline MatchSummary match(const QString& home, const QString& away, DateTime date,
    std::vector<std::pair<int, int>> sets, std::optional<bool> myTeamIsHome, bool friendly = false)
{
    // The counter runs for the whole process, so a second call of matches() gives the same games
    // new ids; do not compare ids between calls.
    static qint64 nextId = 1;
    MatchSummary m;
    m.id = nextId++;
    // ourTeamName takes the home side's name even when the user's team plays away; myTeamIsHome,
    // or the name itself when the flag is empty, tells which side is theirs.
    m.ourTeamName = home;
    m.opponentName = away;
    m.date = date;
    int number = 0;
    for (const auto& [a, b] : sets)
        m.sets.push_back(MatchSet { ++number, a, b, std::nullopt });
    m.myTeamIsHome = myTeamIsHome;
    m.isFriendly = friendly;
    return m;
}

inline TeamPlayer player(const QString& id, const QString& first, const QString& last, int number)
{
    TeamPlayer p;
    p.id = id;
    p.firstName = first;
    p.lastName = last;
    p.number = number;
    return p;
}

inline TeamProfile team()
{
    // The players are not in shirt order (12, 1, 7, 20), and p20 has no attendance record in
    // events(). The Turkish and Japanese names need glyphs beyond plain Latin.
    TeamProfile t = TeamProfile::make(QStringLiteral("Volley Kelm"),
        { player(QStringLiteral("p12"), QStringLiteral("Jan"), QStringLiteral("Kowalski"), 12),
            player(QStringLiteral("p1"), QStringLiteral("Ayşe"), QStringLiteral("Yıldız"), 1),
            player(QStringLiteral("p7"), QStringLiteral("花子"), QStringLiteral("佐藤"), 7),
            player(QStringLiteral("p20"), QStringLiteral("Nora"), QStringLiteral("Quiet"), 20) },
        QStringLiteral("team-1"));
    t.captainId = QStringLiteral("p12");
    return t;
}

// Stored newest first, as the store answers; the report sorts them.
inline std::vector<MatchSummary> matches()
{
    const QString us = QStringLiteral("Volley Kelm");
    // Ankara and Friends have equal scores and differ only in the friendly flag. Strangers has no
    // flag and names the team on neither side. Lone set ends 10-10 and Abandoned at one set each,
    // so neither has a winner, and Unplayed holds only 0-0 sets. The dates run from September 2025
    // to March 2026, which makes the season 2025-2026.
    return {
        match(us, QStringLiteral("Ankara"), DateTime::fromParts(2026, 3, 1, 18), { { 25, 10 }, { 25, 12 }, { 25, 14 } },
            true),
        match(us, QStringLiteral("Friends"), DateTime::fromParts(2026, 2, 1, 18), { { 25, 10 }, { 25, 12 }, { 25, 14 } },
            true, true),
        match(QStringLiteral("Strangers"), QStringLiteral("Others"), DateTime::fromParts(2026, 1, 20, 18),
            { { 25, 10 } }, std::nullopt),
        match(us, QStringLiteral("Lone set"), DateTime::fromParts(2026, 1, 15, 18), { { 10, 10 } }, true),
        match(us, QStringLiteral("Unplayed"), DateTime::fromParts(2026, 1, 10, 18), { { 0, 0 }, { 0, 0 } }, true),
        match(us, QStringLiteral("Abandoned"), DateTime::fromParts(2025, 12, 1, 18), { { 25, 20 }, { 20, 25 } }, true,
            true),
        // No flag: the team is named, with other spaces and capitals, as the away side.
        match(QStringLiteral("İzmir Şahinleri"), QStringLiteral("  volley KELM "), DateTime::fromParts(2025, 11, 5, 18),
            { { 20, 25 }, { 25, 15 }, { 10, 15 } }, std::nullopt),
        match(QStringLiteral("Orsi"), us, DateTime::fromParts(2025, 10, 1, 18),
            { { 25, 20 }, { 23, 25 }, { 25, 22 }, { 25, 19 } }, false),
        match(us, QStringLiteral("Lupi"), DateTime::fromParts(2025, 9, 10, 18), { { 25, 20 }, { 25, 18 }, { 25, 10 } },
            true),
    };
}

inline ScheduleEvent event(const QString& id, EventType type, DateTime date,
    std::vector<std::pair<QString, AttendanceStatus>> records)
{
    ScheduleEvent e;
    e.id = id;
    e.type = type;
    e.date = date;
    e.teamId = QStringLiteral("team-1");
    // Here player is the id string from the record and hides the function of the same name above.
    for (const auto& [player, status] : records)
        e.attendances.append(PlayerAttendance { player, status });
    return e;
}

inline QList<ScheduleEvent> events()
{
    using S = AttendanceStatus;
    // The latest event, e6, comes first, so the list is not in date order. The id "gone" belongs
    // to nobody in team(), e3 has no records, and p12 is listed twice but never as presente.
    return {
        event(QStringLiteral("e6"), EventType::training, DateTime::fromParts(2025, 11, 20), { { "p12", S::malattia } }),
        event(QStringLiteral("e1"), EventType::training, DateTime::fromParts(2025, 9, 2),
            { { "p1", S::presente }, { "p7", S::assente }, { "gone", S::presente } }),
        event(QStringLiteral("e2"), EventType::weights, DateTime::fromParts(2025, 9, 4),
            { { "p1", S::presente }, { "p7", S::presente }, { "p12", S::infortunio } }),
        event(QStringLiteral("e3"), EventType::training, DateTime::fromParts(2025, 9, 9), {}),
        event(QStringLiteral("e4"), EventType::match, DateTime::fromParts(2025, 9, 10),
            { { "p1", S::presente }, { "p7", S::presente } }),
        event(QStringLiteral("e5"), EventType::other, DateTime::fromParts(2025, 9, 11), { { "p1", S::assente } }),
    };
}

} // namespace seasonfixture
