#pragma once

#include "logic/persistence/WriteResult.h"

#include <QString>

// Erases all local data: matches, calendar, teams, training sheets and catalog, the
// trash with its pending exits, checklist progress and the guest registry, and every
// copy that tolerant reading set aside (which may hold the same personal data).
//
// Settings stay: language, sound, scouting, onboarding and reminder switches, the
// trash retention, the sheet sort mode, the per-team match objectives, the migration
// flags, the cloud sign-in and sync state, and the other preferences of the shell.
class LocalDataWipe {
public:
    // Runs inside one trusted-write scope, so a followed team being active does not
    // stop it and read-only mode is recomputed once at the end. A failing step stops
    // the wipe and is reported (the steps before it stay done). Refused in demo mode.
    static WriteResult wipeAll();

    // Whether a preference key holds a copy set aside by tolerant reading.
    static bool isAsideCopyKey(const QString& key);
};
