/*
 * Formats a date by the caller's pattern followed by the 24-hour time, and a null date as empty
 * text.
 */
#include "app/ScreenChrome.h"

#include "core/DateTime.h"

#include <QDateTime>

QString ScreenChrome::formatDate(const DateTime& date, const QString& pattern)
{
    if (date.isNull())
        return QString();
    const QDateTime value = date.toQDateTime();
    return value.date().toString(pattern) + QStringLiteral(" ") + value.time().toString(QStringLiteral("HH:mm"));
}
