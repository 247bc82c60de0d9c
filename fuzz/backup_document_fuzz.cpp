// The backup file reader and importer: any bytes either preview or are an unreadable
// backup, and a previewed document either imports or is refused as a whole, with
// nothing stored.
#include "FuzzSupport.h"

#include "logic/backup/BackupImportError.h"
#include "logic/backup/BackupImportUnreadable.h"
#include "logic/backup/BackupImporter.h"
#include "logic/backup/BackupService.h"
#include "logic/backup/BackupUnreadable.h"
#include "logic/persistence/DatabaseManager.h"
#include "platform/PreferenceStore.h"

#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::initOnce();
    static const bool opened = DatabaseManager::init();
    if (!opened)
        fuzz::broken("the match database cannot be opened");

    std::optional<BackupPreview> preview;
    try {
        preview = BackupService::previewBytes(fuzz::bytes(data, size));
    } catch (const BackupUnreadable&) {
        return 0;
    }
    for (const bool replace : {false, true}) {
        // The preview checks every match as the restore decodes it: a file it took is
        // never refused as unreadable, and any other refusal leaves the store as it was.
        const size_t stored = DatabaseManager::getAllMatches().size();
        try {
            // The replace runs the restore's steps in many small batches, as a large file is written.
            BackupService::ImportOptions options;
            options.replaceMatches = replace;
            options.replaceEvents = replace;
            BackupImporter importer(options);
            importer.setBatchBytes(replace ? 4096 : BackupImporter::kBatchBytes);
            const BackupResult result = importer.run(*preview);
            if (result.matches < 0 || result.skipped < 0)
                fuzz::broken("an import counted below zero");
        } catch (const BackupImportUnreadable&) {
            fuzz::broken("the restore refused as unreadable a file the preview took");
        } catch (const BackupImportError&) {
            if (DatabaseManager::getAllMatches().size() != stored)
                fuzz::broken("a refused import changed the stored matches");
        }
    }
    DatabaseManager::deleteAllMatches();
    (void)Preferences::store().clear();
    return 0;
}
