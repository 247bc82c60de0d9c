/*
 * Turns a ScheduleEvent into what a screen draws for it: a colour, an icon, localized labels and a
 * list of detail rows. Nothing is stored between calls; the event and the texts come in as
 * arguments. The forms that take an event delegate to those that take a type and a home flag, and
 * the details reuse the referees' line for their referee row. A field that is not set drops its
 * text or its row.
 */
#include "logic/calendar/EventLook.h"

#include "l10n/AppLocalizations.h"

namespace {

constexpr QRgb kTraining = 0xFFE8862B;
constexpr QRgb kMatchHome = 0xFF1565C0;
constexpr QRgb kMatchAway = 0xFF6A1B9A;
constexpr QRgb kOther = 0xFF607D8B;
constexpr QRgb kWeights = 0xFFBF360C;

const QString kDash = QStringLiteral(" \u2013 ");

// Tests only that the field is set, so a set but empty string still gives a row with empty text.
// Notes do not pass through here: details checks them for emptiness itself.
bool present(const std::optional<QString>& text)
{
    return text.has_value();
}

} // namespace

QColor EventLook::typeColor(const ScheduleEvent& event)
{
    return typeColor(event.type, event.isHome);
}

QColor EventLook::typeColor(EventType type, bool isHome)
{
    switch (type) {
    case EventType::training: return QColor::fromRgba(kTraining);
    case EventType::match: return QColor::fromRgba(isHome ? kMatchHome : kMatchAway);
    case EventType::other: return QColor::fromRgba(kOther);
    case EventType::weights: return QColor::fromRgba(kWeights);
    }
    // Reached only by a value that none of the cases names; it is then coloured like an event of
    // type other. The icon and the label fall back in the same way.
    return QColor::fromRgba(kOther);
}

AppIconKind EventLook::typeIcon(EventType type)
{
    switch (type) {
    case EventType::training: return AppIconKind::volleyball;
    case EventType::match: return AppIconKind::trophy;
    case EventType::other: return AppIconKind::eventNote;
    case EventType::weights: return AppIconKind::dumbbell;
    }
    return AppIconKind::eventNote;
}

QString EventLook::typeLabel(EventType type, bool isHome, const AppLocalizations& t)
{
    switch (type) {
    case EventType::training: return t.calTypeTraining();
    case EventType::match: return isHome ? t.calTypeMatchHome() : t.calTypeMatchAway();
    case EventType::other: return t.calTypeOther();
    case EventType::weights: return t.calTypeWeights();
    }
    return t.calTypeOther();
}

QString EventLook::label(const ScheduleEvent& event, const AppLocalizations& t)
{
    if (event.type == EventType::other && event.title)
        return t.calOtherWithTitle(*event.title);
    return typeLabel(event.type, event.isHome, t);
}

QString EventLook::headerTime(const ScheduleEvent& event)
{
    if (!event.startTime)
        return {};
    // Only these two types show their end. With 18:00 and 20:00 set, a training reads "18:00 –
    // 20:00" while a match reads "18:00".
    const bool withEnd = event.type == EventType::training || event.type == EventType::weights;
    if (withEnd && event.endTime)
        return *event.startTime + kDash + *event.endTime;
    return *event.startTime;
}

QString EventLook::refereesLine(const ScheduleEvent& event, const AppLocalizations& t)
{
    // The test for both has to come first, since either single test below would also succeed and
    // drop the other referee.
    if (event.refereeInfo && event.refereeInfo2)
        return t.calRef1(*event.refereeInfo) + QStringLiteral(" \u00B7 ") + t.calRef2(*event.refereeInfo2);
    if (event.refereeInfo)
        return *event.refereeInfo;
    if (event.refereeInfo2)
        return t.calRef2(*event.refereeInfo2);
    return {};
}

QList<EventLook::Detail> EventLook::details(const ScheduleEvent& e, const AppLocalizations& t)
{
    QList<Detail> rows;
    auto add = [&rows](AppIconKind icon, const std::optional<QString>& text) {
        if (present(text))
            rows.append({ icon, *text });
    };
    auto meeting = [&] {
        if (e.meetingTime)
            rows.append({ AppIconKind::clock, t.calMeeting(*e.meetingTime) });
    };
    switch (e.type) {
    case EventType::training:
        add(AppIconKind::home, e.gymName);
        add(AppIconKind::mail, e.gymAddress);
        meeting();
        break;
    case EventType::match:
        if (e.opponent)
            rows.append({ AppIconKind::people, t.calVs(*e.opponent) });
        if (e.matchGymName) {
            // Name and address share one row. The address is looked at only inside this branch, so
            // without a gym name it gives no row.
            const QString place = e.matchGymAddress ? *e.matchGymName + kDash + *e.matchGymAddress : *e.matchGymName;
            rows.append({ AppIconKind::home, place });
        }
        if (e.matchCode)
            rows.append({ AppIconKind::badge, t.calMatchCode(*e.matchCode) });
        if (e.refereeInfo || e.refereeInfo2)
            rows.append({ AppIconKind::gavel, refereesLine(e, t) });
        meeting();
        break;
    case EventType::other:
        add(AppIconKind::editNote, e.title);
        break;
    case EventType::weights:
        add(AppIconKind::home, e.gymName);
        add(AppIconKind::mail, e.gymAddress);
        break;
    }
    if (e.notes && !e.notes->isEmpty())
        rows.append({ AppIconKind::notes, *e.notes });
    return rows;
}
