/*
 * Holds what the event editor shows and turns it into an event. The constructor loads the fields,
 * the setters and `drag` change them, `problem` checks them and `build` writes the result, so
 * callers should ask `problem` before `build`. One table of bindings drives both loading and
 * saving, while `savedFor` decides which texts a type keeps.
 */
#include "logic/calendar/EventForm.h"

#include "logic/notifications/DueReminders.h"
#include "logic/persistence/RecordIds.h"
#include "logic/time/TypedTime.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

using Field = EventForm::Field;

// Pairs a field with a pointer to its record member, so one loop can read or write them all. A
// field without a binding would be neither loaded nor saved.
struct Binding {
    Field field;
    std::optional<QString> ScheduleEvent::*member;
};

// Every text field with the record member it fills.
const Binding kBindings[] = {
    { Field::startTime, &ScheduleEvent::startTime },
    { Field::endTime, &ScheduleEvent::endTime },
    { Field::gymName, &ScheduleEvent::gymName },
    { Field::gymAddress, &ScheduleEvent::gymAddress },
    { Field::meetingTime, &ScheduleEvent::meetingTime },
    { Field::opponent, &ScheduleEvent::opponent },
    { Field::matchGymName, &ScheduleEvent::matchGymName },
    { Field::matchGymAddress, &ScheduleEvent::matchGymAddress },
    { Field::matchCode, &ScheduleEvent::matchCode },
    { Field::refereeInfo, &ScheduleEvent::refereeInfo },
    { Field::refereeInfo2, &ScheduleEvent::refereeInfo2 },
    { Field::title, &ScheduleEvent::title },
    { Field::notes, &ScheduleEvent::notes },
};

// Which fields a saved event of the type keeps.
bool savedFor(Field field, EventType type)
{
    switch (field) {
    case Field::startTime:
    case Field::meetingTime:
    case Field::notes: return true;
    case Field::endTime:
    case Field::gymName:
    case Field::gymAddress: return type == EventType::training || type == EventType::weights;
    case Field::opponent:
    case Field::matchGymName:
    case Field::matchGymAddress:
    case Field::matchCode:
    case Field::refereeInfo:
    case Field::refereeInfo2: return type == EventType::match;
    case Field::title: return type == EventType::other;
    }
    return false;
}

bool wholeNumber(const QString& text, int& out)
{
    // Four digits at most keep `toInt` within range. Signs, spaces and non-ASCII digits are
    // refused, and `out` is untouched on failure.
    if (text.isEmpty() || text.size() > 4)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    out = text.toInt();
    return true;
}

} // namespace

EventForm::EventForm(const std::optional<ScheduleEvent>& event, const std::optional<DateTime>& initialDate,
    bool duplicate, const QDate& today)
    : original_(event)
    , duplicate_(duplicate)
{
    if (event) {
        type_ = event->type;
        date_ = event->date.date();
        home_ = event->isHome;
        for (const Binding& b : kBindings)
            texts_.insert(b.field, ((*event).*b.member).value_or(QString()));
        if (!duplicate)
            attendance_.preset(event->attendances);
    } else if (initialDate && !initialDate->isNull()) {
        date_ = initialDate->date();
    }
    // Also covers an event or initial date that is itself invalid.
    if (!date_.isValid())
        date_ = today;
}

void EventForm::setDate(const QDate& date)
{
    // An invalid date is ignored and the previous one stays.
    if (date.isValid())
        date_ = date;
}

bool EventForm::drag(double dy)
{
    // Movement smaller than a step carries over to the next call. From 3 lines, a drag of 50 gives
    // 5 lines with 6 left over; 16 more makes 22 and adds the sixth.
    dragRemainder_ += dy;
    bool changed = false;
    while (std::abs(dragRemainder_) >= kDragStep) {
        const int step = dragRemainder_ > 0 ? 1 : -1;
        dragRemainder_ -= kDragStep * step;
        const int lines = std::clamp(noteLines_ + step, kMinNoteLines, kMaxNoteLines);
        // At a limit the leftover is dropped; otherwise dragging back would first have to undo the
        // overshoot before the height reacted.
        if (lines == noteLines_) {
            dragRemainder_ = 0;
            break;
        }
        noteLines_ = lines;
        changed = true;
    }
    return changed;
}

EventForm::Problem EventForm::problem() const
{
    // Trimmed as in `build`, so an opponent of spaces alone counts as missing here and would not
    // be stored there.
    if (type_ == EventType::match && text(Field::opponent).trimmed().isEmpty())
        return Problem::fillRequired;
    if (type_ == EventType::other && text(Field::title).trimmed().isEmpty())
        return Problem::fillRequired;
    const auto start = minutesOf(text(Field::startTime));
    const auto end = minutesOf(text(Field::endTime));
    // Equal times pass, and a time that cannot be read skips the comparison.
    if (start && end && *end < *start)
        return Problem::endBeforeStart;
    return Problem::none;
}

ScheduleEvent EventForm::build(const QSet<QString>& takenIds) const
{
    ScheduleEvent e;
    // `editing()` guarantees that `original_` has a value here. A copy gets a new id but keeps the
    // original's team below.
    e.id = editing() ? original_->id : RecordIds::freshMillisId(takenIds);
    e.type = type_;
    e.date = DateTime::fromDate(date_);
    e.teamId = original_ ? original_->teamId : std::nullopt;
    // The event starts blank, so texts belonging to another type stay unset: a training saved as a
    // match loses its gym name in the record, though the form still holds the text.
    for (const Binding& b : kBindings) {
        const QString value = text(b.field).trimmed();
        if (savedFor(b.field, type_) && !value.isEmpty())
            e.*b.member = value;
    }
    e.isHome = home_;
    e.attendances = attendance_.saved(type_);
    return e;
}

std::optional<int> EventForm::minutesOf(const QString& text)
{
    // The date is just a carrier for the parser and is dropped: "18:30" gives 18 * 60 + 30 = 1110.
    const std::optional<DateTime> at = DueReminders::parseTime(DateTime::fromParts(2020, 1, 1), text.trimmed());
    return at ? std::optional(at->hour() * 60 + at->minute()) : std::nullopt;
}

QTime EventForm::pickerStart(const QString& text, const QTime& now)
{
    const QStringList parts = text.trimmed().split(u':');
    int hour = 0;
    int minute = 0;
    // "18:30:00" opens at 18:30, since later parts are ignored. "18" has too few parts and "25:00"
    // is no valid QTime, so both open at `now`.
    if (parts.size() >= 2 && wholeNumber(parts[0], hour) && wholeNumber(parts[1], minute)) {
        const QTime written(hour, minute);
        if (written.isValid())
            return written;
    }
    return now;
}

std::optional<QTime> EventForm::typedTime(const QString& text)
{
    return TypedTime::parse(text);
}

QString EventForm::timeText(const QTime& time)
{
    return TypedTime::text(time);
}
