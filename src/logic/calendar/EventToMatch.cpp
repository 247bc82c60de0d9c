/*
 * Creates the archive's match for a calendar event, at most one per event found in the archive.
 * The archive call checks the event type, the active team and the stored matches in that order,
 * then has the match composed from event and roster and saves it. The event's id, copied into the
 * match, is the link that a later call searches for. Refusals and caught exceptions come back as
 * result values.
 */
#include "logic/calendar/EventToMatch.h"

#include "core/Clock.h"
#include "logic/notifications/DueReminders.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/TeamsService.h"

#include <QDebug>
#include <QSet>
#include <algorithm>
#include <exception>

DateTime EventToMatch::eventDateTime(const ScheduleEvent& event)
{
    return DueReminders::parseTime(event.date, event.startTime).value_or(event.date);
}

Match EventToMatch::matchFromEvent(const ScheduleEvent& event, const TeamProfile& team)
{
    QList<TeamPlayer> kept;
    QSet<int> seen;
    for (const TeamPlayer& p : team.players) {
        // The first player with a number wins: a roster numbered 7, 3, 7 keeps the first 7 and the
        // 3, which the sort then puts as 3, 7.
        if (seen.contains(p.number))
            continue;
        seen.insert(p.number);
        kept.append(p);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const TeamPlayer& a, const TeamPlayer& b) { return a.number < b.number; });

    Match match;
    // One clock reading plus the index gives base, base + 1 and so on, which differ within the
    // match; a reading per player could return the same microsecond twice.
    const qint64 base = Clock::nowMicros();
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const TeamPlayer& p = kept[i];
        match.players.emplace_back(base + i, (p.firstName + u' ' + p.lastName).trimmed(), p.number, p.roles);
    }
    const QString opponent = event.opponent.value_or(QString()).trimmed();
    const QString ours = team.teamName.trimmed();
    // With myTeamIsHome set, ourTeamName is always the home side.
    match.ourTeamName = event.isHome ? ours : opponent;
    match.opponentName = event.isHome ? opponent : ours;
    match.date = eventDateTime(event);
    match.uid = Match::newUid();
    match.teamId = event.teamId ? event.teamId : std::optional<QString>(team.id);
    match.myTeamIsHome = event.isHome;
    match.eventId = event.id;
    return match;
}

EventArchiveResult EventToMatch::addEventToArchive(const ScheduleEvent& event)
{
    if (event.type != EventType::match)
        return EventArchiveResult::notAMatch;
    try {
        const std::optional<TeamProfile> team = TeamsService::loadActive();
        if (!team || team->teamName.trimmed().isEmpty())
            return EventArchiveResult::noTeam;
        const std::vector<Match> matches = DatabaseManager::getMatchesOfActiveTeam();
        // Asked straight after the read it refers to, because an empty list alone does not tell a
        // failed read from an empty archive.
        if (DatabaseManager::lastReadFailed())
            return EventArchiveResult::failed;
        const bool there = std::any_of(matches.begin(), matches.end(), [&event](const Match& m) {
            return m.eventId && *m.eventId == event.id;
        });
        if (there)
            return EventArchiveResult::alreadyThere;
        Match match = matchFromEvent(event, *team);
        const WriteResult result = DatabaseManager::saveMatch(match);
        // A store that writes nothing still answers "saved" in demo mode; only a new
        // row is a match the coach will find in the archive.
        if (result == WriteResult::saved && match.id)
            return EventArchiveResult::added;
        qWarning().noquote() << "Calendario: partita dell'evento non salvata:" << event.id;
        return EventArchiveResult::failed;
    } catch (const std::exception& e) {
        qWarning().noquote() << "Calendario: partita dell'evento non salvata:" << QString::fromUtf8(e.what());
        return EventArchiveResult::failed;
    }
}
