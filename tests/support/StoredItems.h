#pragma once

// What this device holds, read back for a test's assertions.
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"

#include <QStringList>
#include <optional>

// The team stored under `id`, if any.
inline std::optional<TeamProfile> storedTeam(const QString& id)
{
    for (const TeamProfile& t : TeamsService::loadAll()) {
        if (t.id == id)
            return t;
    }
    return std::nullopt;
}

// Every calendar event as "id@team" ("-" for none), in stored order or sorted.
inline QStringList storedEventIds(bool sorted = false)
{
    QStringList ids;
    for (const ScheduleEvent& e : ScheduleService::load())
        ids << e.id + u'@' + e.teamId.value_or(QStringLiteral("-"));
    if (sorted)
        ids.sort();
    return ids;
}
