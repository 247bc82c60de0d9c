#include "logic/persistence/LocalDataWipe.h"

#include "logic/persistence/ChecklistProgressService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/persistence/TrashService.h"
#include "platform/PreferenceStore.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

namespace {

WriteResult deleteAllMatches()
{
    if (!DatabaseManager::isOpen())
        return WriteResult::failed;
    DatabaseManager::deleteAllMatches();
    // deleteAllMatches reports nothing: look whether any row is left, readable or not.
    const bool emptied = DatabaseManager::getAllMatches().empty() && !DatabaseManager::hasUnreadableRows();
    return writeResultOf(emptied);
}

WriteResult removeGuestTeams()
{
    for (const QString& id : GuestTeamsService::ids()) {
        const WriteResult result = GuestTeamsService::remove(id);
        if (result != WriteResult::saved)
            return result;
    }
    // A registry that cannot be read at all names no ids, yet makes every team
    // read-only: a removal rewrites it as an empty registry (its text set aside first,
    // and that copy goes with the other copies below).
    if (!GuestTeamsService::registryReadable())
        return GuestTeamsService::remove(QString());
    return WriteResult::saved;
}

WriteResult removeAsideCopies()
{
    PreferenceStore& prefs = Preferences::store();
    bool ok = true;
    for (const QString& key : prefs.keys()) {
        if (LocalDataWipe::isAsideCopyKey(key))
            ok = prefs.remove(key) && ok;
    }
    // The copy of a whole preference file that once could not be read.
    if (const auto* file = dynamic_cast<const JsonFilePreferenceStore*>(&prefs)) {
        const QString aside = file->filePath() + QStringLiteral(".unreadable");
        if (QFile::exists(aside) && !QFile::remove(aside)) {
            qWarning().noquote() << "Cancellazione dati: copia del file delle preferenze non rimossa";
            ok = false;
        }
    }
    return writeResultOf(ok);
}

WriteResult runSteps()
{
    using Step = WriteResult (*)();
    static const Step steps[] = {
        deleteAllMatches,
        [] { return ScheduleService::clear(); },
        [] { return TeamsService::clear(); },
        [] { return TrainingSheetService::clear(); },
        [] { return TrashService::wipeLocal(); },
        [] { return ChecklistProgressService::writeRaw(Json::object()); },
        removeGuestTeams,
        removeAsideCopies,
    };
    for (Step step : steps) {
        const WriteResult result = step();
        if (result != WriteResult::saved) {
            qWarning().noquote() << "Cancellazione dati interrotta";
            return result;
        }
    }
    return WriteResult::saved;
}

} // namespace

WriteResult LocalDataWipe::wipeAll()
{
    if (DemoMode::active())
        return WriteResult::refused;
    return ReadOnlyMode::suspendDuring(runSteps);
}

bool LocalDataWipe::isAsideCopyKey(const QString& key)
{
    static const QRegularExpression form(QStringLiteral("_corrupt(_[0-9]+)?$"));
    return form.match(key).hasMatch();
}
