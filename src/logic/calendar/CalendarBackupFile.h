#pragma once

#include "core/Json.h"
#include "logic/persistence/WriteResult.h"
#include "models/ScheduleEvent.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The calendar backup: the active team's events as a JSON array with two-space
// indentation, and how such a file joins the stored calendar again.
class CalendarBackupFile {
public:
    static inline const QString kFileName = QStringLiteral("VolleyKELM_Calendar.json");
    // A season's calendar is a few hundred events: far above that is not a calendar.
    static constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;
    static constexpr int kMaxDepth = 16;
    static constexpr int kMaxEvents = 50000;
    // The file is written indented, one value per line of at least eight bytes; the
    // cap bounds the tree's memory for denser text.
    static constexpr qint64 kMaxValues = kMaxBytes / 8;

    enum class Mode { merge, replace };

    struct Outcome {
        QList<ScheduleEvent> events; // the whole stored list to write: other teams first
        int imported = 0;
        int skipped = 0;
    };

    static QByteArray encode(const QList<ScheduleEvent>& events);

    // Every element read and checked before anything is used: one element that is
    // not an event makes the whole file unreadable. The caps are checked while the
    // text is read. Throws JsonFormatError.
    static QList<ScheduleEvent> decode(const QByteArray& bytes);

    // A file as the calendar screen reads it, on any thread: its events, or why it
    // gives none. A file larger than kMaxBytes is refused unread.
    struct Read {
        enum class Fault { none, unreadable, tooLarge };
        QList<ScheduleEvent> events;
        Fault fault = Fault::none;
    };
    static Read readBytes(const QByteArray& bytes);
    static Read readFile(const QString& path);

    // The stored list after importing `read` into the active team. Every read event
    // joins that team. Merge adds the events whose ids the team does not hold yet
    // (a repeated id of the file counts once) and never changes a stored event;
    // replace puts the file's events, each id once, in place of the team's. An event
    // whose id another team's event already has gets a fresh id, so that editing or
    // deleting one never touches the other.
    static Outcome import(const QList<ScheduleEvent>& stored, const QList<ScheduleEvent>& read, const QString& activeTeamId,
        Mode mode);

    // The import of `read` made durable, on any thread: the stored calendar is read,
    // joined and written without the window waiting. A calendar written meanwhile is
    // joined again, so that no change of it is lost; one that the preference file could
    // not hold is refused before anything is written. The caller has asked StoreGuard
    // and, on the interface's thread, announces a saved write.
    struct Stored {
        Outcome outcome; // once saved, its events are handed over to teamEvents
        std::optional<WriteResult> result; // nothing: too large, nothing written
        QList<ScheduleEvent> teamEvents; // the active team's events as now stored
    };
    static Stored store(const QList<ScheduleEvent>& read, const QString& activeTeamId, Mode mode);
};
