/*
 * Turns a calendar event into a URL whose query carries its title, dates, details and place.
 * `forEvent` collects the texts from the other public methods, encodes each and sets them as the
 * query of the template page. Typed times pass through `wallClock`, which normalises them, and
 * then `text`, which writes them without a zone or offset. Nothing is stored between calls.
 */
#include "logic/calendar/CalendarTemplateLink.h"

#include "l10n/AppLocalizations.h"
#include "logic/calendar/CalendarLinkSettings.h"

#include <QDateTime>
#include <QStringList>

namespace {

const QString kDash = QStringLiteral(" \u2013 ");

struct WallClock {
    QDate day;
    int hour = 0;
    int minute = 0;
};

int partAsNumber(const QStringList& parts, int index)
{
    if (index >= parts.size())
        return 0;
    bool ok = false;
    const int value = parts.at(index).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The day and time a typed time of day names. Hours and minutes out of their range
// carry over as on a clock (25:00 is 01:00 of the next day) instead of giving a
// malformed time.
WallClock wallClock(const QDate& day, const QString& time)
{
    const QStringList parts = time.split(u':');
    // 64 bits keep a huge typed hour from overflowing when multiplied by 60.
    const qint64 minutes = qint64(partAsNumber(parts, 0)) * 60 + partAsNumber(parts, 1);
    // Rounds down for negative totals too, so the time within the day stays in 0..1439. "25:00" is
    // 1500 minutes: one day on, 60 left, 01:00. "-1:30" is -30: one day back, 1410 left, 23:30.
    const qint64 dayShift = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    const qint64 inDay = minutes - dayShift * 1440;
    const QDate shifted = day.addDays(dayShift);
    // A shift beyond the dates QDate can hold falls back to midnight of the given day.
    if (!shifted.isValid())
        return { day, 0, 0 };
    return { shifted, int(inDay / 60), int(inDay % 60) };
}

QString text(const WallClock& at)
{
    return at.day.toString(QStringLiteral("yyyyMMdd")) + u'T'
        + QStringLiteral("%1%2").arg(at.hour, 2, 10, QLatin1Char('0')).arg(at.minute, 2, 10, QLatin1Char('0'))
        + QStringLiteral("00");
}

// The start plus the default length, on the local clock as the event's place keeps it.
WallClock defaultEnd(const WallClock& start)
{
    // `addSecs` counts elapsed time, so a start of 23:00 ends at 01:00 on the next date, and a
    // clock change in between moves the end's clock reading.
    const QDateTime begin(start.day, QTime(start.hour, start.minute), Qt::LocalTime);
    const QDateTime end = begin.addSecs(CalendarTemplateLink::kDefaultLengthSeconds);
    return { end.date(), end.time().hour(), end.time().minute() };
}

// A missing part leaves no stray separator; with both missing the result is empty.
QString joinedPresent(const std::optional<QString>& a, const std::optional<QString>& b)
{
    QStringList parts;
    if (a)
        parts << *a;
    if (b)
        parts << *b;
    return parts.join(QStringLiteral(", "));
}

QByteArray queryComponent(const QString& value)
{
    // Encoding comes first: a typed plus is already %2B when spaces become "+", so the two stay
    // distinct, and "&" or "=" in a value cannot split the query.
    return value.toUtf8().toPercentEncoding().replace("%20", "+");
}

} // namespace

QString CalendarTemplateLink::dateTimeText(const QDate& day, const std::optional<QString>& time)
{
    if (!time)
        return text({ day, 0, 0 });
    return text(wallClock(day, *time));
}

QString CalendarTemplateLink::title(const ScheduleEvent& e, const AppLocalizations& t)
{
    switch (e.type) {
    case EventType::training:
        return e.gymName ? t.calTypeTraining() + kDash + *e.gymName : t.calTypeTraining();
    case EventType::weights:
        return e.gymName ? t.calTypeWeights() + kDash + *e.gymName : t.calTypeWeights();
    case EventType::match: {
        const QString opponent = e.opponent.value_or(QString());
        return e.isHome ? t.calGcalMatchHome(opponent) : t.calGcalMatchAway(opponent);
    }
    case EventType::other:
        return e.title ? *e.title : t.notifEvent();
    }
    return t.notifEvent();
}

QString CalendarTemplateLink::dates(const ScheduleEvent& e)
{
    const QDate day = e.date.date();
    const QString start = dateTimeText(day, e.startTime);
    QString end;
    // With neither time, start and end are the same midnight. With a start alone, the typed time
    // goes through `wallClock` again because `defaultEnd` needs numbers, not the finished text.
    if (e.endTime)
        end = dateTimeText(day, e.endTime);
    else if (!e.startTime)
        end = start;
    else
        end = text(defaultEnd(wallClock(day, *e.startTime)));
    return start + u'/' + end;
}

QString CalendarTemplateLink::details(const ScheduleEvent& e, const AppLocalizations& t)
{
    QStringList lines;
    if (e.meetingTime)
        lines << t.calMeeting(*e.meetingTime);
    // Empty notes are skipped so that no trailing line break follows the meeting line.
    if (e.notes && !e.notes->isEmpty())
        lines << *e.notes;
    return lines.join(u'\n');
}

QString CalendarTemplateLink::location(const ScheduleEvent& e)
{
    switch (e.type) {
    case EventType::training:
    case EventType::weights:
        return joinedPresent(e.gymName, e.gymAddress);
    case EventType::match:
        return joinedPresent(e.matchGymName, e.matchGymAddress);
    case EventType::other:
        return {};
    }
    return {};
}

QUrl CalendarTemplateLink::forEvent(const ScheduleEvent& event, const AppLocalizations& texts)
{
    return forEvent(event, texts, CalendarLinkSettings::current().templatePage);
}

QUrl CalendarTemplateLink::forEvent(const ScheduleEvent& e, const AppLocalizations& t, const QUrl& templatePage)
{
    // Array order is query order, and an empty value still writes its name, as in "location=".
    const std::pair<const char*, QString> fields[] = {
        { "action", QStringLiteral("TEMPLATE") },
        { "text", title(e, t) },
        { "dates", dates(e) },
        { "details", details(e, t) },
        { "location", location(e) },
    };
    QByteArray query;
    for (const auto& [name, value] : fields) {
        if (!query.isEmpty())
            query += '&';
        query += queryComponent(QString::fromLatin1(name)) + '=' + queryComponent(value);
    }
    QUrl url = templatePage;
    // Replaces any query the template page already had. The text is already encoded, hence the
    // strict mode.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}
