#include "logic/persistence/RestoreJournal.h"

#include "core/Ids.h"
#include "core/Json.h"
#include "logic/persistence/DatabaseManager.h"
#include "platform/AppPaths.h"
#include "platform/ConsoleLog.h"
#include "platform/PreferenceStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <utility>

namespace {

const char* const kPrepared = "prepared";
const char* const kCommitted = "committed";

RestoreJournal::Outcome& recovered()
{
    static RestoreJournal::Outcome outcome = RestoreJournal::Outcome::none;
    return outcome;
}

bool writeJournal(const QString& mark, const char* state, const std::vector<PreferenceStore::Change>& changes)
{
    Json list = Json::array();
    for (const PreferenceStore::Change& change : changes) {
        Json entry = Json::object();
        entry["key"] = json::fromQString(change.key);
        if (change.value)
            entry["value"] = *change.value;
        else
            entry["removed"] = true;
        list.push_back(std::move(entry));
    }
    Json journal = Json::object();
    journal["mark"] = json::fromQString(mark);
    journal["state"] = state;
    journal["preferences"] = std::move(list);
    const QByteArray bytes = json::dump(journal).toUtf8();

    AppPaths::makePrivateFolder(AppPaths::dataDir());
    QSaveFile file(RestoreJournal::filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // It holds the same personal data as the preference file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

struct Journal {
    QString mark;
    bool committed = false;
    std::vector<PreferenceStore::Change> changes;
};

std::optional<Journal> readJournal()
{
    QFile file(RestoreJournal::filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto parsed = json::parse(file.readAll());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    Journal journal;
    const auto mark = parsed->find("mark");
    const auto state = parsed->find("state");
    const auto list = parsed->find("preferences");
    if (mark == parsed->end() || !mark->is_string() || state == parsed->end() || !state->is_string()
        || list == parsed->end() || !list->is_array())
        return std::nullopt;
    journal.mark = json::toQString(*mark);
    journal.committed = state->get<std::string>() == kCommitted;
    for (const Json& entry : *list) {
        const auto key = entry.find("key");
        if (!entry.is_object() || key == entry.end() || !key->is_string())
            return std::nullopt;
        const auto value = entry.find("value");
        journal.changes.push_back({json::toQString(*key), value == entry.end() ? std::nullopt : std::optional<Json>(*value)});
    }
    return journal;
}

// Writes the journaled changes in one write of the preference file, consuming them.
bool apply(std::vector<PreferenceStore::Change> changes)
{
    return Preferences::store().writeChanges(std::move(changes));
}

// Ends a restore whose preferences are durable. The journal goes before the marks
// (RestoreJournal::clearMarks), so a cut in between never makes a finished restore
// look rolled back.
void removeJournal()
{
    if (!QFile::remove(RestoreJournal::filePath()) && QFile::exists(RestoreJournal::filePath()))
        ConsoleLog::write(QStringLiteral("Ripristino: registro non rimosso"));
}

} // namespace

QString RestoreJournal::filePath() { return AppPaths::dataDir() + QStringLiteral("/restore-journal.json"); }

RestoreJournal::RestoreJournal()
{
    PreferenceStore& prefs = Preferences::store();
    if (prefs.isStaging())
        return;  // within another unit, which commits
    prefs.beginStaging();
    active_ = true;
}

RestoreJournal::~RestoreJournal()
{
    // A journal still prepared is left to the next start, which decides by its mark.
    if (active_)
        Preferences::store().discardStaged();
}

QString RestoreJournal::prepare()
{
    if (!active_)
        return QString();
    active_ = false;
    changes_ = Preferences::store().takeStaged();
    mark_ = Ids::newUuidV4();
    prepared_ = true;
    return mark_;
}

bool RestoreJournal::fits() const
{
    return !prepared_ || Preferences::store().changesFit(changes_);
}

bool RestoreJournal::write(bool withMatches)
{
    if (!prepared_)
        return true;
    written_ = writeJournal(mark_, withMatches ? kPrepared : kCommitted, changes_);
    if (!written_) {
        ConsoleLog::write(QStringLiteral("Ripristino: registro non scritto, nulla è stato toccato"));
        QFile::remove(filePath());
    }
    return written_;
}

WriteResult RestoreJournal::complete(WriteResult matches)
{
    if (!prepared_)
        return matches;
    prepared_ = false;
    std::vector<PreferenceStore::Change> changes = std::exchange(changes_, {});
    if (!written_)
        return WriteResult::failed;
    if (matches != WriteResult::saved) {
        QFile::remove(filePath());
        return matches;
    }
    // The matches' commit reaches the disk before any setting changes: a power cut must
    // not leave the new settings beside the old matches once the journal is gone.
    if (!DatabaseManager::waitUntilOnDisk())
        ConsoleLog::write(QStringLiteral("Ripristino: partite non ancora scritte su disco"));
    // From here on the restore counts as done: a failed write is completed at the next start.
    if (!apply(std::move(changes))) {
        ConsoleLog::write(QStringLiteral("Ripristino: preferenze non scritte, completate al prossimo avvio"));
        preferencesPending_ = true;
        return WriteResult::saved;
    }
    removeJournal();
    return WriteResult::saved;
}

void RestoreJournal::clearMarks() { DatabaseManager::clearRestoreMarks(); }

RestoreJournal::Outcome RestoreJournal::recover()
{
    if (!QFile::exists(filePath()))
        return Outcome::none;
    const std::optional<Journal> journal = readJournal();
    Outcome outcome = Outcome::rolledBack;
    if (!journal) {
        // Written whole or not at all, so this is no journal of ours: nothing of it was applied.
        ConsoleLog::write(QStringLiteral("Ripristino: registro illeggibile, scartato"));
    } else {
        bool committed = journal->committed;
        if (!committed) {
            const std::optional<bool> marked = DatabaseManager::hasRestoreMark(journal->mark);
            if (!marked) {
                ConsoleLog::write(QStringLiteral("Ripristino interrotto: archivio non leggibile, si decide al prossimo avvio"));
                recovered() = Outcome::pending;
                return Outcome::pending;
            }
            committed = *marked;
        }
        if (committed) {
            if (!apply(std::move(journal->changes))) {
                ConsoleLog::write(QStringLiteral("Ripristino interrotto: preferenze non scritte, si riprova al prossimo avvio"));
                recovered() = Outcome::pending;
                return Outcome::pending;
            }
            outcome = Outcome::completed;
        }
    }
    removeJournal();
    clearMarks();
    ConsoleLog::write(outcome == Outcome::completed ? QStringLiteral("Ripristino interrotto: completato")
                                                    : QStringLiteral("Ripristino interrotto: annullato"));
    recovered() = outcome;
    return outcome;
}

RestoreJournal::Outcome RestoreJournal::takeRecovered()
{
    const Outcome outcome = recovered();
    recovered() = Outcome::none;
    return outcome;
}
