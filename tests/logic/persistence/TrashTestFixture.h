/*
 * Gives store tests a base fixture in which the real trash recorders run against an open match
 * database and a preference store that can refuse writes. SetUp installs the store first, then
 * opens the database and adds the recorders; TearDown removes the recorders before it closes the
 * database. Tests build records with the static helpers, act through the services and then compare
 * ids or stored text. A failure is injected by assigning failsKey through the shared store
 * pointer.
 */
#pragma once

#include "StoreTestFixture.h"
#include "core/Ids.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/persistence/TrashService.h"
#include "logic/persistence/UnreadableKeeper.h"

#include <QRegularExpression>
#include <functional>

// An in-memory preference store whose writes to chosen keys fail, as a full disk
// would make them fail, so the callers' reactions can be seen.
class KeyFailingPreferenceStore : public MemoryPreferenceStore {
public:
    // Left empty, it lets writes through; a test assigns a predicate that returns true for the
    // keys whose writes must fail.
    std::function<bool(const QString&)> failsKey;

protected:
    bool write(const QString& key, std::optional<Json> value) override
    {
        // The emptiness check comes first because calling an empty std::function throws. Returning
        // before the base write leaves the value already held in memory untouched.
        if (failsKey && failsKey(key))
            return false;
        return MemoryPreferenceStore::write(key, std::move(value));
    }
};

// The stores with the real trash installed behind them, an open match database and
// a preference store that can be told to fail.
class TrashStoreTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        auto prefs = std::make_unique<KeyFailingPreferenceStore>();
        // The raw pointer is taken before the move, since prefs is null afterwards and Preferences
        // owns the store.
        store = prefs.get();
        Preferences::setStore(std::move(prefs));
        // A failed init ends SetUp here and skips the test body, but TearDown still runs, so it
        // can meet recorders that were never installed.
        ASSERT_TRUE(DatabaseManager::init());
        TrashService::installRecorders();
        // The check is static state that outlives a fixture object, so it is cleared here and
        // again in TearDown to keep one test's check out of the next.
        TrashService::setSignedInCheck(nullptr);
    }

    void TearDown() override
    {
        TrashService::removeRecorders();
        TrashService::setSignedInCheck(nullptr);
        DatabaseManager::close();
        store = nullptr;
        StoreTest::TearDown();
    }

    // The fixture's own store replaces the one StoreTest::prefs() names.
    QString stored(const QString& key) const
    {
        // A value that is not a string comes back as its JSON text, and a missing key as a marker
        // that can be compared like any other text.
        return UnreadableKeeper::storedText(*store, key).value_or(QStringLiteral("<absent>"));
    }

    // Snapshot of the whole preference store; comparing one taken before an action with one taken
    // after shows a change under any key.
    std::map<QString, QString> all() const
    {
        std::map<QString, QString> out;
        for (const QString& key : store->keys())
            out[key] = json::dump(*store->raw(key));
        return out;
    }

    QStringList keysStartingWith(const QString& prefix) const
    {
        QStringList out;
        for (const QString& key : store->keys()) {
            if (key.startsWith(prefix))
                out << key;
        }
        return out;
    }

    // Accepts two runs of digits joined by one underscore: 12_3 passes, while 12_ and a12_3 do
    // not.
    static bool isTrashId(const QString& id)
    {
        return QRegularExpression(QStringLiteral("^[0-9]+_[0-9]+$")).match(id).hasMatch();
    }

    // Builds a match without saving it; passing std::nullopt as teamId leaves it without a team.
    static Match match(const char* us, const char* them, int day, std::optional<QString> teamId)
    {
        Match m;
        m.ourTeamName = QString::fromUtf8(us);
        m.opponentName = QString::fromUtf8(them);
        m.date = DateTime::fromParts(2025, 11, day, 20, 30);
        m.teamId = std::move(teamId);
        Player p;
        p.id = 1;
        p.name = QStringLiteral("Rossi");
        p.number = 7;
        m.players.push_back(p);
        m.sets.push_back(MatchSet { 1, 25, 20, std::nullopt });
        return m;
    }

    // A stored match; its row id and uid are filled in.
    static Match savedMatch(const char* us, const char* them, int day, const char* teamId)
    {
        // The id always ends up in an engaged optional, so this helper cannot make a match without
        // a team; use match() for that.
        Match m = match(us, them, day, QString::fromLatin1(teamId));
        // EXPECT is needed because ASSERT cannot be used in a function that returns a value; after
        // a failed save the caller still receives the match.
        EXPECT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        return m;
    }

    static ScheduleEvent event(const char* id, const char* teamId, EventType type = EventType::training)
    {
        ScheduleEvent e;
        e.id = QString::fromLatin1(id);
        e.type = type;
        e.date = DateTime::fromParts(2025, 11, 20);
        // The surrounding spaces are part of the data, so a test can tell a trimmed name from one
        // kept as it was.
        e.gymName = QStringLiteral("  Palazzetto  ");
        e.opponent = QStringLiteral("Tigers");
        e.title = QStringLiteral("Cena");
        if (teamId)
            e.teamId = QString::fromLatin1(teamId);
        return e;
    }

    static TrainingSheet sheet(const char* id, const char* teamId, const char* title = "Ricezione")
    {
        TrainingSheet s;
        s.id = QString::fromLatin1(id);
        s.title = QString::fromUtf8(title);
        s.date = DateTime::fromParts(2025, 11, 21, 18, 0);
        if (teamId)
            s.teamId = QString::fromLatin1(teamId);
        return s;
    }

    static ExerciseCatalogItem exercise(const char* id, const char* name)
    {
        ExerciseCatalogItem c;
        c.id = QString::fromLatin1(id);
        c.name = QString::fromUtf8(name);
        c.category = QStringLiteral("warmup");
        return c;
    }

    // A match without a team never equals a QString, not even an empty one, so it is left out
    // whatever id is asked for.
    static std::vector<Match> matchesOf(const QString& teamId)
    {
        std::vector<Match> out;
        for (const Match& m : DatabaseManager::getAllMatches()) {
            if (m.teamId == teamId)
                out.push_back(m);
        }
        return out;
    }

    // Keeps the order of the records, so comparing the result checks order as well as content.
    template <class T> static QStringList idsOf(const QList<T>& records)
    {
        QStringList out;
        for (const T& r : records)
            out << r.id;
        return out;
    }

    static QStringList teamIds()
    {
        QStringList out;
        for (const TeamProfile& t : TeamsService::loadAll())
            out << t.id;
        return out;
    }

    static QString exitsText() { return json::dump(Json(TrashService::pendingExits())); }

    // Not owned; usable only between SetUp and TearDown.
    KeyFailingPreferenceStore* store = nullptr;
};
