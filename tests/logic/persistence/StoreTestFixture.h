/*
 * Gives store tests a known starting state and a way to see side effects. SetUp resets the
 * process-wide modes, points the change and reschedule hooks at counters and installs a fake trash
 * recorder that writes into the fixture; TearDown takes all of it down again. Tests then read the
 * counters and the trash list, or compare snapshots of the preferences.
 */
#pragma once

#include "core/Clock.h"
#include "core/Json.h"
#include "logic/persistence/ChangeSignal.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/RescheduleRequest.h"
#include "logic/persistence/TrashRecorder.h"
#include "models/TeamProfile.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"

#include <QStringList>
#include <map>

// Records what the stores put into the trash.
class FakeTrashRecorder : public TrashRecorder {
public:
    // Borrowed from the fixture and used without a null check, so it must be set before the first
    // copy.
    QStringList* recorded = nullptr;
    bool* failing = nullptr;  // when set and true, every copy fails
    bool recordEvent(const ScheduleEvent& e) override { return note(QStringLiteral("event:") + e.id); }
    bool recordSheet(const TrainingSheet& s) override { return note(QStringLiteral("sheet:") + s.id); }
    bool recordCatalogItem(const ExerciseCatalogItem& c) override { return note(QStringLiteral("catalog:") + c.id); }

private:
    bool note(const QString& what)
    {
        // A failed copy leaves no entry, so the list holds successful copies only.
        if (failing && *failing)
            return false;
        recorded->append(what);
        return true;
    }
};

// A clean process-wide state for every store test: no demo or read-only mode, no
// partial reads, and counters on the change and reschedule hooks.
class StoreTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        ChangeSignal::setHook([this] { ++changeSignals; });
        RescheduleRequest::setHook([this] { ++reschedules; });
        auto trash = std::make_unique<FakeTrashRecorder>();
        // The recorder is handed over to TrashRecorder but points back at members of this fixture,
        // which is why TearDown has to uninstall it.
        trash->recorded = &trashed;
        trash->failing = &trashFails;
        TrashRecorder::install(std::move(trash));
    }

    void TearDown() override
    {
        // The hooks capture this fixture, so they must be gone before it is destroyed.
        ChangeSignal::setHook(nullptr);
        RescheduleRequest::setHook(nullptr);
        TrashRecorder::install(nullptr);
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        VkTest::TearDown();
    }

    // Every stored key with its value, to show that a refused write changed nothing.
    std::map<QString, QString> snapshot()
    {
        std::map<QString, QString> all;
        // Values are compared as JSON text, which keeps types apart: the number 1 and the string
        // "1" give different entries.
        for (const QString& key : prefs().keys())
            all[key] = json::dump(*prefs().raw(key));
        return all;
    }

    // A missing key gives an empty string, the same as a stored empty text.
    QString text(const char* key) { return prefs().getString(QString::fromLatin1(key)).value_or(QString()); }

    static TeamProfile team(const char* id, const char* name)
    {
        return TeamProfile::make(QString::fromUtf8(name), {}, QString::fromLatin1(id));
    }

    static GuestTeam follower(const char* teamId)
    {
        GuestTeam g;
        g.teamId = QString::fromLatin1(teamId);
        g.mode = GuestMode::follower;
        return g;
    }

    int changeSignals = 0;
    int reschedules = 0;
    QStringList trashed;
    // Set to true during a test to make the following trash copies fail.
    bool trashFails = false;
};
