#pragma once

#include "core/DateTime.h"
#include "logic/calendar/EventAttendance.h"
#include "models/ScheduleEvent.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTime>
#include <optional>

// The state of the event editor while it is open: the type, the day, the text of
// every field, the home flag, the attendance marks and the height of the notes.
// Changing the type loses no text; saving writes only the fields of the chosen type
// (start, meet-up time and notes for every type). Nothing is stored here: `build`
// gives the event for the caller to store.
class EventForm {
public:
    enum class Field {
        startTime, // the start, the match time and the other type's time alike
        endTime,
        gymName,
        gymAddress,
        meetingTime,
        opponent,
        matchGymName,
        matchGymAddress,
        matchCode,
        refereeInfo,
        refereeInfo2,
        title,
        notes,
    };
    enum class Problem { none, fillRequired, endBeforeStart };

    static constexpr int kMinNoteLines = 3;
    static constexpr int kMaxNoteLines = 20;
    static constexpr double kDragStep = 22.0; // logical pixels of dragging per note line

    // Preset from the event (its attendance only when not duplicating), else a
    // training on `initialDate`, else on `today`, at home.
    EventForm(const std::optional<ScheduleEvent>& event, const std::optional<DateTime>& initialDate, bool duplicate,
        const QDate& today);

    bool editing() const { return original_.has_value() && !duplicate_; }
    bool duplicating() const { return original_.has_value() && duplicate_; }

    EventType type() const { return type_; }
    void setType(EventType type) { type_ = type; }
    QDate date() const { return date_; }
    void setDate(const QDate& date);
    QString text(Field field) const { return texts_.value(field); }
    void setText(Field field, const QString& text) { texts_.insert(field, text); }
    bool isHome() const { return home_; }
    void setHome(bool home) { home_ = home; }
    EventAttendance& attendance() { return attendance_; }
    const EventAttendance& attendance() const { return attendance_; }

    // The notes' height in lines, changed by dragging the handle below them.
    int noteLines() const { return noteLines_; }
    double dragRemainder() const { return dragRemainder_; }
    // One vertical movement of a drag; true when the height changed.
    bool drag(double dy);
    void endDrag() { dragRemainder_ = 0; }
    void resetNoteLines() { noteLines_ = kMinNoteLines; }

    // A match needs an opponent, an other event a title; a start after the end is
    // refused whatever the type.
    Problem problem() const;
    // The event to store, for a form without a problem. A new event and a copy take
    // a fresh id not among `takenIds`; an edited one keeps its own.
    ScheduleEvent build(const QSet<QString>& takenIds) const;

    // "HH:MM" as minutes of the day (hour 0-23, minute 0-59, digits only after
    // trimming), or nothing.
    static std::optional<int> minutesOf(const QString& text);
    // Where the time picker opens: the time written in the text when its first two
    // parts at ":" are whole numbers of a time of day, otherwise `now`.
    static QTime pickerStart(const QString& text, const QTime& now);
    // A picked time as "07:05".
    static QString timeText(const QTime& time);
    // A time of day as typed into the time picker, read as TypedTime::parse reads it.
    static std::optional<QTime> typedTime(const QString& text);
    // The days the date picker offers.
    static QDate firstDay() { return QDate(2020, 1, 1); }
    static QDate lastDay() { return QDate(2035, 1, 1); }

private:
    std::optional<ScheduleEvent> original_;
    bool duplicate_ = false;
    EventType type_ = EventType::training;
    QDate date_;
    QMap<Field, QString> texts_;
    bool home_ = true;
    EventAttendance attendance_;
    int noteLines_ = kMinNoteLines;
    double dragRemainder_ = 0;
};
