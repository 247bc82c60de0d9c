#include "logic/calendar/CalendarBackupFile.h"

#include "core/JsonCaps.h"
#include "logic/persistence/RecordIds.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/UnreadableKeeper.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <string_view>
#include <vector>

QByteArray CalendarBackupFile::encode(const QList<ScheduleEvent>& events)
{
    Json list = Json::array();
    for (const ScheduleEvent& e : events)
        list.push_back(e.toJson());
    return json::dump(list, 2).toUtf8();
}

QList<ScheduleEvent> CalendarBackupFile::decode(const QByteArray& bytes)
{
    const JsonCaps caps { JsonLimits { kMaxBytes, kMaxDepth }, kMaxValues, { { "", kMaxEvents, "events" } } };
    // The whole text is checked against the caps without building anything, then each
    // event is built from its own text alone: the file's tree of tens of thousands of
    // objects is never held at once.
    json::checkCapped(bytes, caps);
    std::string_view text(bytes.constData(), size_t(bytes.size()));
    // A byte order mark is skipped by the parser; the list starts after it.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string_view> elements;
    if (!UnreadableKeeper::forEachElementOfValid(text, [&elements](std::string_view element) { elements.push_back(element); }))
        throw JsonFormatError("the file does not hold a list of events");
    QList<ScheduleEvent> events;
    events.reserve(qsizetype(elements.size()));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        events.append(json::within("[" + std::to_string(i) + "]", [&elements, i] {
            // Checked with the whole text already: it parses, within the caps.
            const std::optional<Json> element
                = json::parse(QByteArray::fromRawData(elements[i].data(), qsizetype(elements[i].size())));
            if (!element || !element->is_object())
                throw JsonFormatError("not an event object");
            return ScheduleEvent::fromJson(*element);
        }));
    }
    return events;
}

CalendarBackupFile::Read CalendarBackupFile::readBytes(const QByteArray& bytes)
{
    Read read;
    if (bytes.size() > kMaxBytes) {
        read.fault = Read::Fault::tooLarge;
        return read;
    }
    try {
        read.events = decode(bytes);
    } catch (const JsonFormatError& error) {
        qWarning().noquote() << "Calendario: file non importato:" << error.what();
        read.fault = Read::Fault::unreadable;
    }
    return read;
}

CalendarBackupFile::Read CalendarBackupFile::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Calendario: file non leggibile:" << file.errorString();
        return Read{{}, Read::Fault::unreadable};
    }
    if (file.size() > kMaxBytes)
        return Read{{}, Read::Fault::tooLarge};
    // Read no further than a calendar file can be: one that grows meanwhile is refused too.
    return readBytes(file.read(kMaxBytes + 1));
}

CalendarBackupFile::Outcome CalendarBackupFile::import(
    const QList<ScheduleEvent>& stored, const QList<ScheduleEvent>& read, const QString& activeTeamId, Mode mode)
{
    Outcome outcome;
    // Each event is copied once, into the list's own room: a club's tens of thousands
    // are neither held twice nor moved as the list grows.
    outcome.events.reserve(stored.size() + read.size());
    QSet<QString> otherIds;
    for (const ScheduleEvent& e : stored) {
        if (e.teamId != activeTeamId) {
            outcome.events.append(e);
            otherIds.insert(e.id);
        }
    }
    // Ids no event may take any more: every stored one, and every one given out here.
    QSet<QString> taken = otherIds;
    QSet<QString> teamIds; // ids of the file (as read) and of the kept team events
    if (mode == Mode::merge) {
        for (const ScheduleEvent& e : stored) {
            if (e.teamId == activeTeamId) {
                teamIds.insert(e.id);
                taken.insert(e.id);
                outcome.events.append(e);
            }
        }
    }
    for (const ScheduleEvent& e : read) {
        if (teamIds.contains(e.id)) {
            ++outcome.skipped;
            continue;
        }
        teamIds.insert(e.id);
        ScheduleEvent event = e.withTeam(activeTeamId);
        if (event.id.isEmpty() || taken.contains(event.id))
            event.id = RecordIds::freshMillisId(taken);
        taken.insert(event.id);
        outcome.events.append(std::move(event));
        ++outcome.imported;
    }
    return outcome;
}

CalendarBackupFile::Stored CalendarBackupFile::store(const QList<ScheduleEvent>& read, const QString& activeTeamId, Mode mode)
{
    for (;;) {
        const quint64 seen = ScheduleService::writeCount();
        Stored stored;
        stored.outcome = import(ScheduleService::loadStored(), read, activeTeamId, mode);
        const std::optional<qint64> room = ScheduleService::room();
        const qint64 bytes = ScheduleService::storedBytes(stored.outcome.events);
        if (room && bytes > *room) {
            qWarning().noquote() << "Calendario: file non importato, il calendario occuperebbe" << bytes << "byte";
            return stored;
        }
        stored.result = ScheduleService::saveAllIfUnchanged(stored.outcome.events, seen);
        if (!stored.result)
            continue;
        if (*stored.result == WriteResult::saved) {
            // Handed over rather than copied: the whole list is not needed once written,
            // and a club's tens of thousands of events would otherwise be held twice.
            stored.teamEvents = std::move(stored.outcome.events);
            stored.teamEvents.removeIf([&activeTeamId](const ScheduleEvent& event) { return event.teamId != activeTeamId; });
        }
        return stored;
    }
}
