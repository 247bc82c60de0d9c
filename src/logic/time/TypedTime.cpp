/*
 * Converts between typed text and a time of day: parse takes the whole string or refuses it, and
 * text writes a form that parse reads back.
 */
#include "logic/time/TypedTime.h"

#include <QRegularExpression>

namespace TypedTime {

std::optional<QTime> parse(const QString& text)
{
    // Backtracking leaves two digits for the minutes, so "705" splits into 7 and 05, while "7:5"
    // does not match.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2})(?::?([0-9]{2}))?$"));
    // Full-width digits and colon (a Japanese input method) are the same time.
    const QRegularExpressionMatch match = form.match(text.normalized(QString::NormalizationForm_KC).trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int hour = match.captured(1).toInt();
    const int minute = match.hasCaptured(2) ? match.captured(2).toInt() : 0;
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

QString text(const QTime& time)
{
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

} // namespace TypedTime
