/*
 * Stores the training sheets and the exercise catalog as two JSON lists in the preferences, both
 * served by the same templates. A change asks the guard, reads the whole list, alters it in memory
 * and saves it whole, so a record left out of a saved list is gone. Records without an id get one
 * on reading and on saving, because updates and deletions find records by id. In demo mode the
 * load calls return demo records and never reach the stored lists.
 */
#include "logic/persistence/TrainingSheetService.h"

#include "logic/demo/DemoData.h"
#include "logic/persistence/ChangeSignal.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/RecordIds.h"
#include "logic/persistence/StoreGuard.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrashRecorder.h"
#include "logic/persistence/UnreadableKeeper.h"
#include "platform/PreferenceStore.h"

#include <QDebug>
#include <atomic>

namespace {

const QString kSheets = QStringLiteral("training_sheets_v1");
const QString kCatalog = QStringLiteral("exercise_catalog_v1");
const QString kSort = QStringLiteral("training_sheets_sort_v1");

// What differs between the two lists: key, health name, reader.
template <class T> struct ListKind;

template <> struct ListKind<TrainingSheet> {
    static const QString& key() { return kSheets; }
    static QString healthName() { return QStringLiteral("sheets"); }
    // Each list has its own flag, so unreadable sheets do not mark the catalog as partial. Set at
    // each read of the list and reset by clear().
    static std::atomic_bool& partial()
    {
        static std::atomic_bool flag = false;
        return flag;
    }
};

template <> struct ListKind<ExerciseCatalogItem> {
    static const QString& key() { return kCatalog; }
    static QString healthName() { return QStringLiteral("catalog"); }
    static std::atomic_bool& partial()
    {
        static std::atomic_bool flag = false;
        return flag;
    }
};

// One test for each record type, using the same parser as readList(), so that reading and writing
// judge an entry by the same code.
template <class T> const UnreadableKeeper::Readable& readable()
{
    static const UnreadableKeeper::Readable r
        = UnreadableKeeper::readableBy([](const Json& j) { return T::fromJson(j); });
    return r;
}

template <class T> QSet<QString> idsOf(const QList<T>& records)
{
    QSet<QString> ids;
    for (const T& r : records)
        ids.insert(r.id);
    return ids;
}

// Gives every record without an id a fresh one; true when any was given.
template <class T> bool fillMissingIds(QList<T>& records, QSet<QString> taken)
{
    bool made = false;
    for (T& r : records) {
        if (r.id.isEmpty()) {
            r.id = RecordIds::freshMillisId(taken);
            // Several records may be filled within the same millisecond; noting each new id lets
            // the next one be chosen apart from it. The set is the function's own copy, so the
            // caller's stays as it was.
            taken.insert(r.id);
            made = true;
        }
    }
    return made;
}

// Asks no guard itself: saveGuarded() does so before calling it, while readList() uses it directly
// to store the ids it has just given.
template <class T> WriteResult writeList(const QList<T>& records)
{
    Json list = Json::array();
    for (const T& r : records)
        list.push_back(r.toJson());
    return UnreadableKeeper::writeTolerant(Preferences::store(), ListKind<T>::key(), list, readable<T>());
}

template <class T> QList<T> readList()
{
    auto list
        = UnreadableKeeper::readTolerant<T>(UnreadableKeeper::storedText(Preferences::store(), ListKind<T>::key()),
            [](const Json& j) { return T::fromJson(j); });
    ListKind<T>::partial() = list.partial;
    PersistenceHealth::report(ListKind<T>::healthName(), !list.partial);
    // The list is written back only when an id was given, so an ordinary read stores nothing. If
    // the write fails, the records are still returned with ids that are not in the store.
    if (fillMissingIds(list.records, idsOf(list.records)) && writeList(list.records) != WriteResult::saved)
        qWarning().noquote() << "Allenamento: identificativi nuovi non salvati:" << ListKind<T>::key();
    return list.records;
}

template <class T> WriteResult saveGuarded(const QList<T>& records)
{
    if (StoreGuard::refusesRecordWrite())
        return WriteResult::refused;
    // Works on a copy, so the ids given here are not seen in the caller's list.
    QList<T> withIds = records;
    fillMissingIds(withIds, idsOf(withIds));
    const WriteResult result = writeList(withIds);
    // Only a stored change of sheets is announced; a change of the catalog is not.
    if (result == WriteResult::saved && std::is_same_v<T, TrainingSheet>)
        ChangeSignal::notify();
    return result;
}

// The record must have its id by now: two empty ids would compare equal and one record would
// replace the other.
template <class T> void upsert(QList<T>& records, const T& record)
{
    auto it = std::find_if(records.begin(), records.end(), [&record](const T& r) { return r.id == record.id; });
    if (it != records.end())
        *it = record;
    else
        records.append(record);
}

template <class T> WriteResult addOrUpdate(T record)
{
    // Asked before the read, which may itself write new ids, and asked again in saveGuarded(). A
    // refused call thus leaves the stored list untouched.
    if (StoreGuard::refusesRecordWrite())
        return WriteResult::refused;
    QList<T> records = readList<T>();
    if (record.id.isEmpty())
        record.id = RecordIds::freshMillisId(idsOf(records));
    upsert(records, record);
    return saveGuarded(records);
}

template <class T, class Record> WriteResult deleteById(const QString& id, Record recordInTrash)
{
    if (StoreGuard::refusesRecordWrite())
        return WriteResult::refused;
    QList<T> records = readList<T>();
    const auto it = std::find_if(records.begin(), records.end(), [&id](const T& r) { return r.id == id; });
    // The trash copy is attempted only for a record that exists and only with a recorder
    // installed; without a recorder the deletion goes on with no copy. The copy comes before the
    // removal, so a failed copy leaves the record in place.
    if (it != records.end() && TrashRecorder::isInstalled() && !recordInTrash(*it)) {
        qWarning().noquote() << "Allenamento: copia nel cestino non riuscita, non eliminato:" << id;
        return WriteResult::failed;
    }
    // An unknown id removes nothing; the list is then saved as read, and the result is that of the
    // save.
    records.removeIf([&id](const T& r) { return r.id == id; });
    return saveGuarded(records);
}

template <class T> TrainingSheetService::MergeOutcome merge(const QList<T>& given)
{
    // With nothing given, the store is neither read nor written and the guard is not asked.
    if (given.isEmpty())
        return {};
    if (StoreGuard::refusesRecordWrite())
        return { WriteResult::refused, int(given.size()) };
    QList<T> records = readList<T>();
    QSet<QString> taken = idsOf(records);
    // Taken by value, because the record may get an id here while the given list stays as it is.
    for (T record : given) {
        // A record without id is a record of its own, never merged into another.
        if (record.id.isEmpty()) {
            record.id = RecordIds::freshMillisId(taken);
            taken.insert(record.id);
        }
        upsert(records, record);
    }
    // The number counts the given records, not the added ones: three given, one of them already
    // stored, makes the list grow by two and still returns 3.
    return { saveGuarded(records), int(given.size()) };
}

} // namespace

bool TrainingSheetService::storedSheetsUnreadable()
{
    return UnreadableKeeper::holdsUnreadableList(Preferences::store(), kSheets);
}

bool TrainingSheetService::storedCatalogUnreadable()
{
    return UnreadableKeeper::holdsUnreadableList(Preferences::store(), kCatalog);
}

QList<TrainingSheet> TrainingSheetService::loadSheets()
{
    if (DemoMode::active())
        return DemoData::sheets();
    return readList<TrainingSheet>();
}

QList<TrainingSheet> TrainingSheetService::loadSheetsOfActiveTeam()
{
    const auto activeId = TeamsService::activeId();
    if (!activeId)
        return {};
    QList<TrainingSheet> sheets = loadSheets();
    // Here the active id is known to be set, so sheets without a team differ from it and are left
    // out too.
    sheets.removeIf([&activeId](const TrainingSheet& s) { return s.teamId != activeId; });
    return sheets;
}

WriteResult TrainingSheetService::addOrUpdateSheet(const TrainingSheet& sheet)
{
    // A sheet without a team joins the active one. If there is no active team either, it is stored
    // without a team.
    if (!sheet.teamId) {
        if (const auto activeId = TeamsService::activeId())
            return addOrUpdate(sheet.withTeam(activeId));
    }
    return addOrUpdate(sheet);
}

WriteResult TrainingSheetService::deleteSheet(const QString& id)
{
    return deleteById<TrainingSheet>(id, [](const TrainingSheet& s) { return TrashRecorder::sheet(s); });
}

TrainingSheetService::MergeOutcome TrainingSheetService::mergeSheets(const QList<TrainingSheet>& sheets)
{
    return merge(sheets);
}

WriteResult TrainingSheetService::replaceSheetsOfActiveTeam(const QList<TrainingSheet>& sheets)
{
    // Asked here already, because the steps below read the list and may store new ids before
    // saveGuarded() asks.
    if (StoreGuard::refusesRecordWrite())
        return WriteResult::refused;
    const auto activeId = TeamsService::activeId();
    // Without an active team there is nothing to replace, which counts as success; the given
    // sheets are not stored.
    if (!activeId)
        return WriteResult::saved;
    // The given sheets come first, followed by the stored ones of other teams or of none. With A1,
    // B1 and A2 stored, team A active and A3 given, the result is A3, B1. The given sheets keep
    // the team they carry.
    QList<TrainingSheet> result = sheets;
    for (const TrainingSheet& s : readList<TrainingSheet>()) {
        if (s.teamId != activeId)
            result.append(s);
    }
    return saveGuarded(result);
}

QList<ExerciseCatalogItem> TrainingSheetService::loadCatalog()
{
    if (DemoMode::active())
        return DemoData::catalog();
    return readList<ExerciseCatalogItem>();
}

WriteResult TrainingSheetService::addOrUpdateCatalogItem(const ExerciseCatalogItem& item)
{
    return addOrUpdate(item);
}

WriteResult TrainingSheetService::deleteCatalogItem(const QString& id)
{
    return deleteById<ExerciseCatalogItem>(
        id, [](const ExerciseCatalogItem& c) { return TrashRecorder::catalogItem(c); });
}

TrainingSheetService::MergeOutcome TrainingSheetService::mergeCatalog(const QList<ExerciseCatalogItem>& items)
{
    return merge(items);
}

std::optional<QString> TrainingSheetService::loadSortMode()
{
    // Read from the preferences in demo mode as well, unlike the two lists.
    return Preferences::store().getString(kSort);
}

WriteResult TrainingSheetService::saveSortMode(const QString& mode)
{
    // The sort mode is no team data, so the bulk guard is asked and it can still be changed while
    // a followed team is active.
    if (StoreGuard::refusesBulkWrite())
        return WriteResult::refused;
    return writeResultOf(Preferences::store().setString(kSort, mode));
}

WriteResult TrainingSheetService::clear()
{
    if (StoreGuard::refusesBulkWrite())
        return WriteResult::refused;
    PreferenceStore& prefs = Preferences::store();
    bool ok = prefs.remove(kSheets);
    // Each removal runs before its "&& ok", so a failure is remembered but does not stop the later
    // ones. The sort mode is not removed.
    ok = prefs.remove(kCatalog) && ok;
    ok = UnreadableKeeper::removeAsideCopies(prefs, kSheets) && ok;
    ok = UnreadableKeeper::removeAsideCopies(prefs, kCatalog) && ok;
    // No read takes place here that would set the flags and the health reports, so they are reset
    // by hand.
    ListKind<TrainingSheet>::partial() = false;
    ListKind<ExerciseCatalogItem>::partial() = false;
    PersistenceHealth::report(ListKind<TrainingSheet>::healthName(), true);
    PersistenceHealth::report(ListKind<ExerciseCatalogItem>::healthName(), true);
    return writeResultOf(ok);
}

WriteResult TrainingSheetService::saveSheets(const QList<TrainingSheet>& sheets)
{
    // Replaces the sheets of all teams at once, so the caller must pass those it wants to keep, as
    // deleteTeamAndData() does with the other teams' sheets.
    return saveGuarded(sheets);
}

WriteResult TrainingSheetService::saveCatalog(const QList<ExerciseCatalogItem>& items)
{
    return saveGuarded(items);
}

bool TrainingSheetService::sheetsPartial()
{
    // Tells about the latest read of the stored list; loading demo sheets does not change it.
    return ListKind<TrainingSheet>::partial();
}

bool TrainingSheetService::catalogPartial()
{
    return ListKind<ExerciseCatalogItem>::partial();
}
