/*
 * Formats a reminder as its id and ISO time, leaving out title and body.
 */
#include "logic/notifications/Reminder.h"

QString Reminder::toString() const
{
    return QStringLiteral("Reminder(") + id + QStringLiteral(", ") + when.toIso() + QLatin1Char(')');
}
