#pragma once

// What an import stored, and how many items of the document it did not take.
struct BackupResult {
    int matches = 0;    // matches saved
    int events = 0;     // calendar events written (replace) or added (merge)
    int teams = 0;      // teams added or overwritten
    int sheets = 0;     // training sheets handed to the sheet merge
    int exercises = 0;  // catalog exercises handed to the catalog merge
    int skipped = 0;
    // The matches are committed but the preferences (teams, calendar, sheets,
    // settings) could not be written: the next start completes the restore.
    bool preferencesPending = false;

    bool operator==(const BackupResult&) const = default;
};
