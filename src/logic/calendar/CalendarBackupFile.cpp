#include "logic/calendar/CalendarBackupFile.h"

#include "core/JsonCaps.h"
#include "logic/persistence/RecordIds.h"

#include <QSet>

QByteArray CalendarBackupFile::encode(const QList<ScheduleEvent>& events)
{
    Json list = Json::array();
    for (const ScheduleEvent& e : events)
        list.push_back(e.toJson());
    return json::dump(list, 2).toUtf8();
}

QList<ScheduleEvent> CalendarBackupFile::decode(const QByteArray& bytes)
{
    const JsonCaps caps { JsonLimits { kMaxBytes, kMaxDepth }, kMaxValues, { { "", kMaxEvents, "events" } } };
    const Json document = json::parseCapped(bytes, caps);
    if (!document.is_array())
        throw JsonFormatError("the file does not hold a list of events");
    QList<ScheduleEvent> events;
    events.reserve(qsizetype(document.size()));
    for (std::size_t i = 0; i < document.size(); ++i) {
        const Json& element = document[i];
        events.append(json::within("[" + std::to_string(i) + "]", [&element] {
            if (!element.is_object())
                throw JsonFormatError("not an event object");
            return ScheduleEvent::fromJson(element);
        }));
    }
    return events;
}

CalendarBackupFile::Outcome CalendarBackupFile::import(
    const QList<ScheduleEvent>& stored, const QList<ScheduleEvent>& read, const QString& activeTeamId, Mode mode)
{
    Outcome outcome;
    QList<ScheduleEvent> team;
    QSet<QString> otherIds;
    for (const ScheduleEvent& e : stored) {
        if (e.teamId == activeTeamId) {
            team.append(e);
        } else {
            outcome.events.append(e);
            otherIds.insert(e.id);
        }
    }
    // Ids no event may take any more: every stored one, and every one given out here.
    QSet<QString> taken = otherIds;
    QSet<QString> teamIds; // ids of the file (as read) and of the kept team events
    QList<ScheduleEvent> kept;
    if (mode == Mode::merge) {
        for (const ScheduleEvent& e : team) {
            teamIds.insert(e.id);
            taken.insert(e.id);
        }
        kept = team;
    }
    for (const ScheduleEvent& e : read) {
        if (teamIds.contains(e.id)) {
            ++outcome.skipped;
            continue;
        }
        teamIds.insert(e.id);
        ScheduleEvent event = e.withTeam(activeTeamId);
        if (event.id.isEmpty() || taken.contains(event.id))
            event.id = RecordIds::freshMillisId(taken);
        taken.insert(event.id);
        kept.append(event);
        ++outcome.imported;
    }
    outcome.events.append(kept);
    return outcome;
}
