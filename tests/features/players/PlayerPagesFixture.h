/*
 * Gives each test a fresh start with one stored team, then drives the real window over that data.
 * SetUp opens the database and creates the team; saveRoster and storeSession write players and
 * events for it through the services. openRoster builds the window and hands back its roster page,
 * while lockArchive replaces the database connection with a raw one that keeps the file locked
 * until TearDown.
 */
#pragma once

#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "features/roster/RosterScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/tours/ScreenTours.h"
#include "models/ScheduleEvent.h"
#include "platform/FileDialogs.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/PageNavigator.h"

#include <memory>
#include <optional>
#include <sqlite3.h>

// The player pages over the real stores: a match archive in the test's folder and
// the active team "Volley KELM", reached through the roster area of the real
// application.
class PlayerPagesTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        resetState();
        ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
        ASSERT_TRUE(DatabaseManager::init());
        team_ = TeamsService::create(QStringLiteral("Volley KELM"));
        ASSERT_TRUE(team_);
        // Reached only when creation succeeded, because the assertion above leaves SetUp before an
        // empty optional is dereferenced.
        teamId_ = team_->id;
    }

    void TearDown() override
    {
        // The window goes first, while the database is still open, so its destruction and the
        // events that follow never meet a closed store.
        app_.reset();
        uitest::processEvents();
        // Null unless lockArchive ran. Closing the connection rolls back its open transaction and
        // frees the lock.
        if (holder_)
            sqlite3_close(holder_);
        FileDialogs::setInstance(nullptr);
        DatabaseManager::close();
        resetState();
        VkTest::TearDown();
    }

    static void resetState()
    {
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        ScreenTours::resetForTests();
    }

    void saveRoster(const QList<TeamPlayer>& players, std::optional<QString> captain = std::nullopt)
    {
        // team_ itself stays as SetUp created it, so a second call starts from that state again
        // and replaces the earlier players instead of adding to them.
        ASSERT_EQ(TeamsService::save(team_->copyWith({ .players = players, .captainId = captain })), WriteResult::saved);
    }

    // A calendar event of the team with attendance records.
    void storeSession(const QString& id, const DateTime& date, EventType type, QList<PlayerAttendance> records)
    {
        ScheduleEvent event;
        event.id = id;
        event.teamId = teamId_;
        event.type = type;
        event.date = date;
        event.attendances = std::move(records);
        ASSERT_EQ(ScheduleService::addOrUpdate(event), WriteResult::saved);
    }

    // A fresh window of the real application, in the language, with the roster open.
    RosterScreen* openRoster(const QString& language, QSize size)
    {
        // The previous window is gone before the language changes, so pointers from an earlier
        // call are dangling from here on.
        app_.reset();
        uitest::processEvents();
        AppLocale::select(language);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(size);
        app_->show();
        uitest::processEvents();
        // EXPECT, because ASSERT cannot be used in a function that returns a value. If another
        // page is on top, the cast below yields null.
        EXPECT_TRUE(app_->flow()->openArea(QStringLiteral("roster"), {}));
        uitest::processEvents();
        return qobject_cast<RosterScreen*>(app_->navigator()->top());
    }

    static TeamPlayer rosterPlayer(RosterScreen* roster, const QString& id)
    {
        for (const TeamPlayer& p : roster->team().players)
            if (p.id == id)
                return p;
        // An unknown id gives a default-constructed player, not a failure.
        return {};
    }

    // Another program holds the match archive, as when it is open elsewhere.
    void lockArchive()
    {
        DatabaseManager::close();
        ASSERT_EQ(sqlite3_open(DatabaseManager::filePath().toUtf8().constData(), &holder_), SQLITE_OK);
        // BEGIN EXCLUSIVE takes the lock at once instead of at the first write, and with no COMMIT
        // it stays held.
        ASSERT_EQ(sqlite3_exec(holder_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
            SQLITE_OK);
    }

    std::optional<TeamProfile> team_;
    QString teamId_;
    std::unique_ptr<VolleyKelmApp> app_;
    sqlite3* holder_ = nullptr;
};
