/*
 * Maps the record enumerations to their stored names and back. The readers for event types and
 * attendance compare against the writer's own output, so the two directions cannot drift apart;
 * the two-valued enumerations test a single word. Reading never fails: an unknown name takes a
 * fallback value.
 */
#include "core/RecordEnums.h"

QString eventTypeName(EventType type)
{
    switch (type) {
    case EventType::training:
        return QStringLiteral("training");
    case EventType::match:
        return QStringLiteral("match");
    case EventType::other:
        return QStringLiteral("other");
    case EventType::weights:
        return QStringLiteral("weights");
    }
    return QStringLiteral("other");
}

EventType eventTypeFromName(const QString& name)
{
    // A type added to the enumeration must join this list too, or its stored name would read back
    // as other.
    for (EventType t : { EventType::training, EventType::match, EventType::other, EventType::weights }) {
        if (eventTypeName(t) == name)
            return t;
    }
    return EventType::other;
}

QString attendanceStatusName(AttendanceStatus status)
{
    switch (status) {
    case AttendanceStatus::presente:
        return QStringLiteral("presente");
    case AttendanceStatus::assente:
        return QStringLiteral("assente");
    case AttendanceStatus::infortunio:
        return QStringLiteral("infortunio");
    case AttendanceStatus::malattia:
        return QStringLiteral("malattia");
    }
    return QStringLiteral("presente");
}

AttendanceStatus attendanceStatusFromName(const QString& name)
{
    for (AttendanceStatus s : { AttendanceStatus::presente, AttendanceStatus::assente, AttendanceStatus::infortunio,
             AttendanceStatus::malattia }) {
        if (attendanceStatusName(s) == name)
            return s;
    }
    // Reached by an empty or misspelt name as well, since names compare exactly, letter case
    // included.
    return AttendanceStatus::presente;
}

QString sheetTypeName(SheetType type)
{
    return type == SheetType::individual ? QStringLiteral("individual") : QStringLiteral("session");
}

SheetType sheetTypeFromName(const QString& name)
{
    return name == QLatin1String("individual") ? SheetType::individual : SheetType::session;
}

QString guestModeName(GuestMode mode)
{
    return mode == GuestMode::admin ? QStringLiteral("admin") : QStringLiteral("follower");
}

GuestMode guestModeFromName(const QString& name)
{
    // "Admin" or "admin " with a trailing space both give follower.
    return name == QLatin1String("admin") ? GuestMode::admin : GuestMode::follower;
}
