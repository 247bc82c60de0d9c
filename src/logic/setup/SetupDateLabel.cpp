/*
 * Brings a stored UTC date to local time before taking the day, since 23:30 UTC is already the
 * next day at UTC+1; a null date gives an empty label.
 */
#include "logic/setup/SetupDateLabel.h"

SetupDateLabel SetupDateLabel::of(const DateTime& stored, const QDate& today, const QString& pattern)
{
    SetupDateLabel label;
    if (stored.isNull())
        return label;
    const DateTime date = stored.isUtc() ? stored.toLocal() : stored;
    label.isToday = date.date() == today;
    label.text = date.date().toString(pattern);
    if (date.hour() != 0 || date.minute() != 0) {
        label.text += QStringLiteral("  %1:%2")
                          .arg(date.hour(), 2, 10, QLatin1Char('0'))
                          .arg(date.minute(), 2, 10, QLatin1Char('0'));
    }
    return label;
}
