#pragma once

#include "app/StartupStep.h"

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// The start-up routine: load the language, reach the backend, open the match
// database, run the one-time migrations, purge the trash and set up the
// reminders, each step guarded and written to the console. Every service is a
// replaceable routine, so tests can make one hang or fail; a routine left empty
// is a part the application does not have, and its step is skipped.
struct InitServices {
    static constexpr std::chrono::milliseconds kLanguageTimeout{4000};
    static constexpr std::chrono::milliseconds kBackendTimeout{8000};

    using Completion = std::function<void(std::optional<QString> error)>;

    struct TeamLinkCounts {
        int matches = 0;
        int events = 0;
        int sheets = 0;
    };

    std::function<void(Completion)> loadLanguage;
    std::function<void(Completion)> initBackend;  // empty: no backend configured, the application runs offline
    std::function<void()> openDatabase;
    std::function<TeamLinkCounts()> teamLinkMigration;
    std::function<int()> matchSideMigration;
    std::function<int()> liveAwayScoreMigration;
    std::function<int()> matchUidMigration;
    std::function<void()> purgeExpiredTrash;
    // Asks for notification permission and calls back when the answer is in.
    std::function<void(std::function<void()> answered)> requestNotificationPermission;
    std::function<void()> rescheduleReminders;
    // Makes every later change of the chosen language reschedule the reminders.
    std::function<void()> listenToLanguageChanges;

    std::chrono::milliseconds languageTimeout = kLanguageTimeout;
    std::chrono::milliseconds backendTimeout = kBackendTimeout;

    // Wired to the application's real services.
    static InitServices standard();

    std::vector<StartupStep> steps() const;

    // The language listener is installed once per process, however often the
    // start-up runs; tests reset that mark.
    static void resetLanguageListenerMark();
};
