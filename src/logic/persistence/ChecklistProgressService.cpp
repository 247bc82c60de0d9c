/*
 * Stores the ticked positions of training sheets in one JSON object under a single preference key,
 * by sheet id. An entry also carries the item names it was ticked against and the time it was
 * saved. load, save and clear all start from loadRaw, which leaves out malformed and outdated
 * entries; save and clear write the result back whole through writeRaw, so outdated entries leave
 * the storage with the next write.
 */
#include "logic/persistence/ChecklistProgressService.h"

#include "core/Clock.h"
#include "core/DateTime.h"
#include "logic/persistence/UnreadableKeeper.h"
#include "platform/PreferenceStore.h"

#include <algorithm>

namespace {

const QString kKey = QStringLiteral("training_checklist_v1");

bool isCurrent(const Json& entry, const DateTime& oldestKept)
{
    if (!entry.is_object())
        return false;
    const auto updated = entry.find("updated");
    if (updated == entry.end() || !updated->is_string())
        return false;
    const auto when = DateTime::parse(json::toQString(*updated));
    // An entry saved exactly at the cutoff is still kept.
    return when && !(*when < oldestKept);
}

} // namespace

Json ChecklistProgressService::loadRaw()
{
    Json out = Json::object();
    const auto text = UnreadableKeeper::storedText(Preferences::store(), kKey);
    if (!text)
        return out;
    const auto parsed = json::parse(*text);
    if (!parsed || !parsed->is_object())
        return out;
    const DateTime oldestKept = Clock::now().addSecs(-kKeepSeconds);
    for (auto it = parsed->begin(); it != parsed->end(); ++it) {
        if (isCurrent(it.value(), oldestKept))
            out[it.key()] = it.value();
    }
    return out;
}

std::optional<QSet<int>> ChecklistProgressService::load(const QString& sheetId, const QStringList& names)
{
    const Json raw = loadRaw();
    const auto entry = raw.find(sheetId.toStdString());
    if (entry == raw.end() || !entry->is_object())
        return std::nullopt;
    const auto stored = entry->find("names");
    // Ticks are positions, so they hold only for the same names in the same order: position 1
    // ticked in "A, B" gives nothing for "B, A".
    if (stored == entry->end() || !stored->is_array() || stored->size() != size_t(names.size()))
        return std::nullopt;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Json& name = (*stored)[size_t(i)];
        if (!name.is_string() || json::toQString(name) != names[i])
            return std::nullopt;
    }
    QSet<int> checked;
    const auto ticks = entry->find("checked");
    if (ticks != entry->end() && ticks->is_array()) {
        for (const Json& t : *ticks) {
            if (t.is_number_integer()) {
                const auto position = t.get<qint64>();
                // With three names, positions 0 to 2 are kept; -1 and 3 are dropped.
                if (position >= 0 && position < names.size())
                    checked.insert(int(position));
            }
        }
    }
    return checked;
}

WriteResult ChecklistProgressService::save(const QString& sheetId, const QStringList& names, const QSet<int>& checked)
{
    Json raw = loadRaw();
    const std::string key = sheetId.toStdString();
    // Without ticks the entry is removed, so the next load returns nothing rather than an empty
    // set.
    if (checked.isEmpty()) {
        raw.erase(key);
    } else {
        // QSet has no fixed order; sorting gives the same ticks the same stored list.
        QList<int> sorted(checked.begin(), checked.end());
        std::sort(sorted.begin(), sorted.end());
        Json entry = Json::object();
        Json nameList = Json::array();
        for (const QString& n : names)
            nameList.push_back(json::fromQString(n));
        entry["names"] = std::move(nameList);
        Json ticks = Json::array();
        for (int position : sorted)
            ticks.push_back(position);
        entry["checked"] = std::move(ticks);
        entry["updated"] = json::fromQString(Clock::now().toIso());
        raw[key] = std::move(entry);
    }
    return writeRaw(raw);
}

WriteResult ChecklistProgressService::clear(const QString& sheetId)
{
    Json raw = loadRaw();
    // An outdated entry also counts as absent here, so no write happens for it.
    if (!raw.contains(sheetId.toStdString()))
        return WriteResult::saved;
    raw.erase(sheetId.toStdString());
    return writeRaw(raw);
}

WriteResult ChecklistProgressService::writeRaw(const Json& progress)
{
    PreferenceStore& prefs = Preferences::store();
    // A stored text that is not a progress object is kept aside before it is replaced.
    if (const auto text = UnreadableKeeper::storedText(prefs, kKey)) {
        const auto parsed = json::parse(*text);
        // When the copy cannot be kept, the write is given up and the unreadable text stays where
        // it is.
        if ((!parsed || !parsed->is_object()) && !UnreadableKeeper::keepAside(prefs, kKey, *text))
            return WriteResult::failed;
    }
    // Once the last entry is gone the key itself is removed, not stored as an empty object.
    if (!progress.is_object() || progress.empty())
        return writeResultOf(prefs.remove(kKey));
    return writeResultOf(prefs.setString(kKey, json::dump(progress)));
}
