#pragma once

#include "logic/persistence/WriteResult.h"
#include "models/ScheduleEvent.h"

#include <QList>
#include <QString>
#include <optional>
#include <string>
#include <vector>

// The calendar events of all teams, in stored order. Every event write is refused in
// demo mode and while the active team is a followed copy; clearing only in demo mode.
class ScheduleService {
public:
    static QList<ScheduleEvent> load();
    // The stored event list cannot be read at all, so no event is shown.
    static bool storedListUnreadable();
    static QList<ScheduleEvent> loadForActiveTeam(); // empty without an active team
    // The size of the stored list's text, read without decoding it: whether reading
    // the list takes a moment or seconds.
    static qsizetype storedBytes();

    // Inserts or replaces by id. An event without team joins the active team; one
    // without id gets a new one.
    static WriteResult addOrUpdate(const ScheduleEvent& event);
    // Puts the first event with the id into the trash, then removes every event with it.
    static WriteResult remove(const QString& id);
    static WriteResult clear();

    // Writes the whole list (the unreadable stored entries stay after it).
    static WriteResult saveAll(const QList<ScheduleEvent>& events);

    // For work on a worker thread. The stored list as it is, giving no ids and noting
    // nothing (load does both on the interface's thread).
    static QList<ScheduleEvent> loadStored();
    // Writes the whole list unless it was written since writeCount() answered
    // `seenWrites`: then nothing is written and the answer is nothing. The caller has
    // asked StoreGuard, and announces a saved write on the interface's thread.
    static std::optional<WriteResult> saveAllIfUnchanged(const QList<ScheduleEvent>& events, quint64 seenWrites);
    // The whole list rewritten on a worker without holding it decoded: read() takes
    // each readable stored event as its id, team and text, the caller appends the new
    // list's events, and saveIfUnchanged() stores it on the interface's thread. The
    // stored entries that cannot be read stay after the new list, as every write
    // keeps them.
    class Rewrite {
    public:
        struct Entry {
            QString id;
            std::optional<QString> teamId;
            std::string text; // the event as the list's writer writes it
        };
        // Any thread. An event stored without id is given one, as load() gives it.
        static Rewrite read();
        // The readable stored events, in stored order; append() may take their texts.
        std::vector<Entry> stored;

        // An event's text as the list's writer writes it.
        static std::string textOf(const ScheduleEvent& event);
        // Room for `bytes` of appended texts and what the write adds to them.
        void reserve(size_t bytes);
        void append(std::string eventText);
        qsizetype size() const { return appended_; } // events appended
        quint64 readAtWrite() const { return writes_; }

    private:
        friend class ScheduleService;
        std::string list_; // the appended texts, joined by commas
        qsizetype appended_ = 0;
        quint64 writes_ = 0; // writeCount() when read
        QList<QByteArray> unreadable_;
        std::optional<QString> notAList_;
    };
    // Stores a rewritten list unless the list was written since it was read: then
    // nothing is written and the answer is nothing. A saved write is announced.
    static std::optional<WriteResult> saveIfUnchanged(Rewrite rewrite);
    // Tells the reminders and the shared-team mark that the list was written.
    static void announceWrite();

    static bool lastReadPartial();

    // What the list takes in the preference file (any thread), and how much the
    // calendar may take there beside everything else (nothing: no limit). A list
    // larger than its room would be refused by the write.
    static qint64 storedBytes(const QList<ScheduleEvent>& events);
    // The entries of a list of `events` as the writer writes them, joined by commas.
    static std::string recordsText(const QList<ScheduleEvent>& events);
    // Counts the writes of the list: work done on a copy can tell whether it still
    // stands for what is stored.
    static quint64 writeCount();
    static std::optional<qint64> room();
};
