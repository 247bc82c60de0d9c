// The preference file with every store that reads it: the file is loaded, each store
// reads its keys, and the stores that keep unreadable entries write once. After any
// write, the file must read back.
#include "FuzzSupport.h"

#include "logic/persistence/AppSettingsService.h"
#include "logic/persistence/ChecklistProgressService.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/MatchObjectivesService.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/ScoutingSettingsService.h"
#include "logic/persistence/SoundSettingsService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/persistence/TrashExits.h"
#include "logic/persistence/TrashService.h"
#include "platform/PreferenceStore.h"

#include <QDir>
#include <QFile>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::initOnce();
    const QString folder = fuzz::workDir() + QStringLiteral("/prefs");
    // The fuzzer calls this function many times in one process, so the folder is emptied first: a
    // file left by the previous input would otherwise change what this one tests.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/preferences.json");
    {
        // The block ends the life of this QFile, which flushes and closes it before the store
        // opens the same path. Without that the store could read an empty or partial file.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            fuzz::broken("cannot write the preference file");
        file.write(fuzz::bytes(data, size));
    }
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(path));

    (void)TeamsService::loadAll();
    (void)TeamsService::loadActive();
    (void)ScheduleService::load();
    (void)TrainingSheetService::loadSheets();
    (void)TrainingSheetService::loadCatalog();
    (void)TrainingSheetService::loadSortMode();
    (void)GuestTeamsService::all();
    (void)GuestTeamsService::readOnlyIds();
    (void)TrashService::list();
    (void)TrashExits::pending();
    (void)AppSettingsService::toJson();
    (void)OnboardingService::toJson();
    (void)ScoutingSettingsService::matrixInput();
    (void)SoundSettingsService::load();
    (void)MatchObjectivesService::loadTeamDefault(QStringLiteral("t1"));
    (void)ChecklistProgressService::loadRaw();

    // Writing back what was read keeps every unreadable entry and never crashes.
    (void)ScheduleService::saveAll(ScheduleService::load());
    (void)TrainingSheetService::saveSheets(TrainingSheetService::loadSheets());
    // With no active team there is nothing to write back, so the save is skipped.
    if (const auto active = TeamsService::loadActive())
        (void)TeamsService::save(*active);

    // Taken from the live store after the writes above, as the list the file must give back.
    const QStringList keys = Preferences::store().keys();
    if (!Preferences::store().keys().isEmpty()) {
        // A second store on the same path has to load from disk, so the check covers what reached
        // the file and not what the first store holds in memory.
        JsonFilePreferenceStore reread(path);
        // The lists must match in names and in order; the values behind the keys are not compared.
        if (reread.setAsideAtStart() || reread.keys() != keys)
            fuzz::broken("a file the store wrote does not read back");
    }
    // Later calls through Preferences go to memory from here on, not to the file whose folder the
    // next input deletes.
    Preferences::setStore(std::make_unique<MemoryPreferenceStore>());
    return 0;
}
