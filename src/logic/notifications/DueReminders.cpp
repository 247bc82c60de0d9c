/*
 * Computes the reminders that fall within a window starting now, from events, birthdays and
 * medical certificates. collect converts the time to local, runs a builder for each family that is
 * switched on and passes each list through a Collector, which drops what lies outside the window.
 * The event families first go through fromTodayByDay, so their caps cut a stable, ordered list.
 * Ids are built from the record and its date or time, so the same data gives the same ids at each
 * run. The result stays grouped by family and is not sorted as a whole.
 */
#include "logic/notifications/DueReminders.h"

#include "l10n/AppLocale.h"
#include "l10n/TeamLabels.h"

#include <algorithm>
#include <vector>

namespace {

constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 60 * kMinute;

// A text counts as written only when it holds something: an empty field left by a
// form is the same as no field, and must not end up as a bare "Training at ".
std::optional<QString> written(const std::optional<QString>& text)
{
    if (text && !text->trimmed().isEmpty())
        return text;
    return std::nullopt;
}

// Month and day are padded to two digits: 7 March 2025 gives 2025-03-07.
QString dayKey(const QDate& day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

DateTime atTime(const QDate& day, int hour, int minute)
{
    return DateTime::fromParts(day.year(), day.month(), day.day(), hour, minute);
}

// The same month and day in `year`, with 29 February falling on the 28th in a common year.
QDate clampedDay(int year, int month, int day)
{
    return QDate(year, month, std::min(day, QDate(year, month, 1).daysInMonth()));
}

// Accepts one to four ASCII digits, so signs, spaces and other scripts' digits are refused and
// toInt cannot overflow.
bool parseNumber(const QString& text, int& out)
{
    if (text.isEmpty() || text.size() > 4)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    out = text.toInt();
    return true;
}

// The dash keeps the last part of an id filled when an event has no time.
QString optionalText(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("-"));
}

// Sorts by firing time, keeping the given order among equal times so the caps cut
// the same reminders every time.
void sortByWhen(QList<Reminder>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const Reminder& a, const Reminder& b) { return a.when < b.when; });
}

class Collector {
public:
    // The extra second widens the far end of the window. Both ends are inclusive, as append drops
    // only what is strictly before now or strictly after the end.
    Collector(const DateTime& now) : now_(now), end_(now.addDays(DueReminders::kWindowDays).addSecs(1)) {}

    void append(const QList<Reminder>& family)
    {
        for (const Reminder& r : family) {
            // Builders may hand over reminders already past. At 17:30 an event starting at 18:00
            // is still ahead, but its reminder was for 17:00 and is dropped here.
            if (!(r.when < now_) && !(end_ < r.when))
                out_.append(r);
        }
    }
    // Moves the list out, so the collector is finished after this call.
    QList<Reminder> take() { return std::move(out_); }

private:
    DateTime now_;
    DateTime end_;
    QList<Reminder> out_;
};

QList<Reminder> birthdays(const QList<TeamPlayer>& players, const DateTime& now)
{
    const AppLocalizations& t = AppLocale::texts();
    QList<Reminder> list;
    for (const TeamPlayer& p : players) {
        if (!p.birthDate || p.birthDate->isNull())
            continue;
        const QDate born = p.birthDate->date();
        DateTime when = atTime(clampedDay(now.year(), born.month(), born.day()), 9, 0);
        // Once 09:00 on the birthday has passed, the next one counts. For someone born on 10 May
        // 2000, at 10:00 on 10 May 2025 this gives 10 May 2026, and the text says 26.
        if (when < now)
            when = atTime(clampedDay(now.year() + 1, born.month(), born.day()), 9, 0);
        list.append({QStringLiteral("bday:%1:%2").arg(p.id).arg(when.year()), t.notifBirthdayTitle(p.fullName()),
                     t.notifBirthdayBody(when.year() - born.year()), when});
    }
    return list;
}

QList<Reminder> certificates(const QList<TeamPlayer>& players)
{
    const AppLocalizations& t = AppLocale::texts();
    QList<Reminder> list;
    for (const TeamPlayer& p : players) {
        if (!p.medCertExpiry || p.medCertExpiry->isNull())
            continue;
        const QDate expiry = p.medCertExpiry->date();
        const QString date = TeamLabels::teamDateText(*p.medCertExpiry);
        // An expiry on 31 March gives reminders on 1, 24 and 31 March. They are added without
        // looking at the current time, since the collector removes those already past.
        for (const int days : {30, 7, 0}) {
            const QString id = QStringLiteral("cert:%1:%2:%3").arg(p.id, dayKey(expiry)).arg(days);
            const DateTime when = atTime(expiry.addDays(-days), 9, 0);
            if (days > 0)
                list.append({id, t.notifCertSoonTitle(), t.notifCertSoonBody(p.fullName(), date, days), when});
            else
                list.append({id, t.notifCertTodayTitle(), t.notifCertTodayBody(p.fullName(), date), when});
        }
    }
    return list;
}

// Events from today on, by day and then by start, the stored order deciding among
// equals: with the cap of 100, the same events must make the cut at every reschedule.
// Each is pointed at where it lies: a club's tens of thousands are neither copied nor
// moved to be ordered.
std::vector<const ScheduleEvent*> fromTodayByDay(const QList<ScheduleEvent>& events, const DateTime& now)
{
    struct Upcoming {
        QDate day;
        int startMinutes;
        const ScheduleEvent* event;
    };
    const QDate today = now.date();
    std::vector<Upcoming> kept;
    for (const ScheduleEvent& e : events) {
        // The comparison is by day, so events earlier today remain in the list and each builder
        // decides whether its own moment has passed.
        if (e.date.isNull() || e.date.date() < today)
            continue;
        const auto start = DueReminders::parseTime(e.date, e.startTime);
        // A start of 18:30 sorts as 1110, and an event without a readable time as -1, ahead of the
        // timed ones of its day. The stored pointer refers into the caller's list, which must stay
        // unchanged while the result is in use.
        kept.push_back({e.date.date(), start ? start->hour() * 60 + start->minute() : -1, &e});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Upcoming& a, const Upcoming& b) {
        if (a.day != b.day)
            return a.day < b.day;
        return a.startMinutes < b.startMinutes;
    });
    std::vector<const ScheduleEvent*> ordered;
    ordered.reserve(kept.size());
    for (const Upcoming& u : kept)
        ordered.push_back(u.event);
    return ordered;
}

QList<Reminder> eventReminders(const QList<ScheduleEvent>& events, const DateTime& now)
{
    QList<Reminder> list;
    for (const ScheduleEvent* event : fromTodayByDay(events, now)) {
        const ScheduleEvent& e = *event;
        // Stopping early is correct because events come in day order: those cut off are the
        // furthest ahead.
        if (list.size() >= DueReminders::kMaxEventReminders)
            break;
        const QDate day = e.date.date();
        const std::optional<DateTime> start = DueReminders::parseTime(e.date, e.startTime);
        // An event without a readable start counts as ahead until 23:59 of its day.
        if ((start ? *start : atTime(day, 23, 59)) < now)
            continue;
        // Subtracting from the full date and time lets the reminder cross midnight: a start at
        // 00:30 is announced at 23:30 the day before.
        const DateTime when = start ? start->addSecs(-kHour) : atTime(day, 8, 0);
        const auto [title, body] = DueReminders::eventText(e);
        // The start text is part of the id, so an event moved to another time gets a different id.
        list.append({QStringLiteral("event:%1:%2:%3").arg(e.id, dayKey(day), optionalText(written(e.startTime))), title,
                     body, when});
    }
    return list;
}

QList<Reminder> attendanceReminders(const QList<ScheduleEvent>& events, const DateTime& now)
{
    const AppLocalizations& t = AppLocale::texts();
    QList<Reminder> list;
    for (const ScheduleEvent* event : fromTodayByDay(events, now)) {
        const ScheduleEvent& e = *event;
        // Only training and weights sessions ask for attendance, and only while none has been
        // recorded.
        if ((e.type != EventType::training && e.type != EventType::weights) || !e.attendances.isEmpty())
            continue;
        std::optional<DateTime> end = DueReminders::parseTime(e.date, e.endTime);
        if (!end) {
            const std::optional<DateTime> start = DueReminders::parseTime(e.date, e.startTime);
            if (!start)
                continue;
            // Without a readable end, one is assumed from the start: a training at 18:00 ends at
            // 20:00 and asks at 20:15, a weights session ends at 19:30 and asks at 19:45.
            end = start->addSecs((e.type == EventType::training ? 120 : 90) * kMinute);
        }
        const DateTime when = end->addSecs(15 * kMinute);
        if (when < now)
            continue;
        const QString title = DueReminders::eventText(e).first;
        list.append({QStringLiteral("attend:%1:%2:%3").arg(e.id, dayKey(e.date.date()), optionalText(written(e.endTime))),
                     t.notifAttendanceTitle(), t.notifAttendanceBody(title), when});
    }
    // The events came ordered by start, but these reminders fire after the end. A session from
    // 18:00 to 19:00 asks before one from 17:00 to 20:00, so sorting has to come before the cut
    // for the cap to keep the earliest.
    sortByWhen(list);
    return list.mid(0, DueReminders::kMaxAttendanceReminders);
}

QList<Reminder> scoresReminders(const QList<ScheduleEvent>& events, const DateTime& now, const QSet<QString>& withData)
{
    const AppLocalizations& t = AppLocale::texts();
    QList<Reminder> list;
    for (const ScheduleEvent* event : fromTodayByDay(events, now)) {
        const ScheduleEvent& e = *event;
        // A match whose id is in the given set already has data, so nothing is asked about it.
        if (e.type != EventType::match || withData.contains(e.id))
            continue;
        const std::optional<DateTime> start = DueReminders::parseTime(e.date, e.startTime);
        if (!start)
            continue;
        // A match starting at 20:30 asks for its scores at 23:00.
        const DateTime when = start->addSecs(150 * kMinute);
        if (when < now)
            continue;
        const QString title = DueReminders::eventText(e).first;
        // The start text can be dereferenced because parseTime returns a time only when the text
        // is present.
        list.append({QStringLiteral("scores:%1:%2:%3").arg(e.id, dayKey(e.date.date()), *e.startTime),
                     t.notifScoresTitle(), t.notifScoresBody(title), when});
    }
    sortByWhen(list);
    return list.mid(0, DueReminders::kMaxScoresReminders);
}

QString joinedOr(const std::optional<QString>& first, const std::optional<QString>& meeting, const QString& fallback)
{
    const AppLocalizations& t = AppLocale::texts();
    QStringList parts;
    if (first)
        parts << *first;
    if (meeting)
        parts << t.calMeeting(*meeting);
    // The fallback appears only when both the place and the meeting time are absent; one alone
    // stands without a separator.
    return parts.isEmpty() ? fallback : parts.join(QStringLiteral(" · "));
}

} // namespace

std::optional<DateTime> DueReminders::parseTime(const DateTime& date, const std::optional<QString>& text)
{
    if (!text || date.isNull())
        return std::nullopt;
    const QStringList parts = text->split(QLatin1Char(':'));
    int hour = 0;
    int minute = 0;
    // Exactly two parts are required: "18:30" and "7:5" are read, the latter as 07:05, while
    // "18:30:00" and "18" give nothing.
    if (parts.size() != 2 || !parseNumber(parts[0], hour) || !parseNumber(parts[1], minute))
        return std::nullopt;
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return atTime(date.date(), hour, minute);
}

std::pair<QString, QString> DueReminders::eventText(const ScheduleEvent& e)
{
    const AppLocalizations& t = AppLocale::texts();
    // The time is shown as typed and is not parsed here. A text such as "evening" still appears in
    // the title, although the builders treat that event as having no start.
    const std::optional<QString> time = written(e.startTime);
    const std::optional<QString> meeting = written(e.meetingTime);
    switch (e.type) {
    case EventType::training:
        return {time ? t.notifTrainingAt(*time) : t.calTypeTraining(),
                joinedOr(written(e.gymName), meeting, t.notifTrainingReminder())};
    case EventType::match: {
        const std::optional<QString> opponent = written(e.opponent);
        QString title;
        if (opponent && time)
            title = t.notifMatchVsAt(*opponent, *time);
        else if (opponent)
            title = t.notifMatchVs(*opponent);
        else if (time)
            title = t.notifMatchAt(*time);
        else
            title = t.notifMatch();
        return {title, joinedOr(written(e.matchGymName), meeting, t.notifMatchReminder())};
    }
    case EventType::weights: {
        const std::optional<QString> gym = written(e.gymName);
        return {time ? t.notifWeightsAt(*time) : t.calTypeWeights(), gym ? *gym : t.notifWeightsReminder()};
    }
    case EventType::other:
        // This type leaves the switch for the title-based wording below, which also covers a value
        // that matches no case.
        break;
    }
    const std::optional<QString> title = written(e.title);
    QString heading;
    if (title && time)
        heading = t.notifOtherAt(*title, *time);
    else if (title)
        heading = *title;
    else if (time)
        heading = t.notifEventAt(*time);
    else
        heading = t.notifEvent();
    return {heading, t.notifCalendarReminder()};
}

QList<Reminder> DueReminders::collect(const QList<ScheduleEvent>& ownEvents, const QList<ScheduleEvent>& eventFamilyEvents,
                                      const DateTime& now, const QList<TeamPlayer>& players,
                                      const QSet<QString>& eventIdsWithData, const NotificationSettings& switches)
{
    // Days and 09:00 are the user's wall clock.
    const DateTime local = now.toLocal();
    // The builders get the same local time as the collector, so their tests and the window agree
    // on what is past.
    Collector collector(local);
    if (switches.birthdays)
        collector.append(birthdays(players, local));
    if (switches.medCerts)
        collector.append(certificates(players));
    // Event reminders read their own list of events, while attendance and scores below read
    // ownEvents, so the two lists may differ in what they cover.
    if (switches.events)
        collector.append(eventReminders(eventFamilyEvents, local));
    if (switches.attendance)
        collector.append(attendanceReminders(ownEvents, local));
    if (switches.scores)
        collector.append(scoresReminders(ownEvents, local, eventIdsWithData));
    return collector.take();
}
