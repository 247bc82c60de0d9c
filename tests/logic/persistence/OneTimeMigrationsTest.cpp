/*
 * Runs the upgrade steps that bring older stored data up to date: team link, home or away side,
 * live away score and uid. Tests plant matches as raw rows, run a step, then read back the rows,
 * the returned count of changed records and the step's flag in the preferences. A flag may be set
 * only once the step's work is finished, because a set flag stops later runs. The steps can also
 * share one read of the matches, and then their order matters, since the score step relies on a
 * side filled in earlier.
 */
#include "logic/persistence/OneTimeMigrations.h"

#include "StoreTestFixture.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"

namespace {

class OneTimeMigrationsTest : public StoreTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the database opens, and TearDown undoes the two in
        // reverse. A failed ASSERT here keeps the test body from running on a closed database.
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
    }

    void TearDown() override
    {
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    // Plants a stored document as an older version wrote it, bypassing saveMatch's filling.
    static qint64 plant(Match m)
    {
        const auto id = DatabaseManager::insertRawRowForTests(m.date.toIso(), json::dump(m.toJson()).toUtf8());
        EXPECT_TRUE(id.has_value());
        // A failed insert is recorded by the EXPECT above, and the test then goes on with id 0.
        return id.value_or(0);
    }

    static Match match(const char* us, const char* them, std::optional<QString> teamId = std::nullopt)
    {
        Match m;
        m.ourTeamName = QString::fromUtf8(us);
        m.opponentName = QString::fromUtf8(them);
        m.date = DateTime::fromParts(2024, 5, 4, 18, 0);
        m.teamId = std::move(teamId);
        return m;
    }

    static Match stored(qint64 id) { return DatabaseManager::getMatch(id).value(); }

    // An unset flag and a stored false both read as false here.
    bool flag(const char* key) { return prefs().getBool(QString::fromLatin1(key)).value_or(false); }
};

TEST_F(OneTimeMigrationsTest, WithoutTeamsLinkAndSideWaitButTheOthersFinish)
{
    const qint64 id = plant(match("Home", "Away"));
    // With no team stored there is nothing to link to and no name to compare, so both steps return
    // 0 and stay unmarked. That lets them run again once a team exists.
    EXPECT_EQ(TeamLinkMigration::run().total(), 0);
    EXPECT_EQ(MatchSideMigration::run(), 0);
    EXPECT_FALSE(flag(TeamLinkMigration::kFlag));
    EXPECT_FALSE(flag(MatchSideMigration::kFlag));
    EXPECT_EQ(LiveAwayScoreMigration::run(), 0);
    EXPECT_EQ(MatchUidMigration::run(), 1);
    EXPECT_TRUE(flag(LiveAwayScoreMigration::kFlag));
    EXPECT_TRUE(flag(MatchUidMigration::kFlag));
    // The uid step must not invent a team named after the home side.
    EXPECT_TRUE(TeamsService::loadAll().isEmpty());
    EXPECT_FALSE(stored(id).teamId.has_value());
    EXPECT_TRUE(stored(id).uid.has_value());
}

TEST_F(OneTimeMigrationsTest, UnlinkedDataGoesToTheFirstOwnTeam)
{
    // The followed team stands first in the list, so a link chosen by list position alone would
    // give "t-guest" and fail the checks below.
    ASSERT_EQ(TeamsService::replaceAll({team("t-guest", "Followed"), team("t-own", "Own")}, QStringLiteral("t-own")),
              WriteResult::saved);
    ASSERT_EQ(GuestTeamsService::add(follower("t-guest")), WriteResult::saved);
    const qint64 id = plant(match("Own", "Rivals"));
    ScheduleEvent e;
    e.id = QStringLiteral("e1");
    e.date = DateTime::fromParts(2024, 5, 4);
    TrainingSheet s;
    s.id = QStringLiteral("s1");
    ASSERT_EQ(ScheduleService::saveAll({e}), WriteResult::saved);
    ASSERT_EQ(TrainingSheetService::saveSheets({s}), WriteResult::saved);

    const TeamLinkResult r = TeamLinkMigration::run();
    EXPECT_EQ(r.matches, 1);
    EXPECT_EQ(r.events, 1);
    EXPECT_EQ(r.sheets, 1);
    EXPECT_EQ(stored(id).teamId, QStringLiteral("t-own"));
    EXPECT_EQ(ScheduleService::load().front().teamId, QStringLiteral("t-own"));
    EXPECT_EQ(TrainingSheetService::loadSheets().front().teamId, QStringLiteral("t-own"));
    EXPECT_TRUE(flag(TeamLinkMigration::kFlag));
    // The total adds up matches, events and sheets, so 0 means that none of the three was touched
    // again.
    EXPECT_EQ(TeamLinkMigration::run().total(), 0);  // flag set: nothing again
}

TEST_F(OneTimeMigrationsTest, SideFromTheMatchsTeamAndNoneWhenTheNameFitsNeither)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Falcons"), team("t2", "Eagles")}, QStringLiteral("t1")),
              WriteResult::saved);
    // Our team t2 is the opponent in this match, so the side becomes away. "EAGLES " must match
    // "Eagles" despite its case and the trailing space.
    const qint64 away = plant(match("Hosts", "EAGLES ", QStringLiteral("t2")));
    const qint64 neither = plant(match("X", "Y", QStringLiteral("t1")));
    // Only the first match is counted. The one that fits neither name keeps an empty side, yet the
    // step is still marked done, so an undecidable match does not hold it open.
    EXPECT_EQ(MatchSideMigration::run(), 1);
    EXPECT_EQ(stored(away).myTeamIsHome, false);
    EXPECT_FALSE(stored(neither).myTeamIsHome.has_value());
    EXPECT_TRUE(flag(MatchSideMigration::kFlag));
}

TEST_F(OneTimeMigrationsTest, AwayLiveScoresTurnHomeFirst)
{
    Player p(1, QStringLiteral("Rossi"), 7);
    // Builds the play-by-play that the set score can be compared with: one perfect attack for each
    // own point and one oppPoint event for each opposing point. With 25 and 20, own points fall at
    // seconds 0 to 24 and opposing ones at 100 to 119, so the two runs never overlap.
    auto addPoints = [&](Match& m, int us, int them) {
        m.players = {p};
        for (int i = 0; i < us; ++i) {
            VolleyballAction a;
            a.skill = Skill::attack;
            a.evaluation = Evaluation::perfect;
            a.playerId = 1;
            a.timestamp = m.date.addSecs(i);
            m.addAction(a);
        }
        for (int i = 0; i < them; ++i) {
            GenericEvent g;
            g.kind = GenericKind::oppPoint;
            g.timestamp = m.date.addSecs(100 + i);
            g.setId = 1;
            m.genericEvents.push_back(g);
        }
    };
    Match awayOld = match("Hosts", "Us", QStringLiteral("t1"));
    awayOld.liveScouting = true;
    awayOld.myTeamIsHome = false;
    addPoints(awayOld, 25, 20);
    // Own-team-first score of an away match: we won 25 to 20, which reads 20 to 25 when the home
    // side comes first.
    awayOld.sets = {MatchSet{1, 25, 20, std::nullopt}};
    // The copies keep the same actions and events, so only the score order or the side differs.
    // This one is already home-first and must stay as it is.
    Match awayNew = awayOld;
    awayNew.sets = {MatchSet{1, 20, 25, std::nullopt}};
    Match home = awayOld;
    // At home, own-first and home-first are the same order, so 25 to 20 is already right.
    home.myTeamIsHome = true;
    const qint64 a = plant(awayOld), b = plant(awayNew), c = plant(home);

    EXPECT_EQ(LiveAwayScoreMigration::run(), 1);
    EXPECT_EQ(stored(a).sets[0].ourScore, 20);
    EXPECT_EQ(stored(a).sets[0].opponentScore, 25);
    EXPECT_EQ(stored(b).sets[0].ourScore, 20);
    EXPECT_EQ(stored(c).sets[0].ourScore, 25);
    // A second run must not swap the corrected set back to 25 to 20.
    EXPECT_EQ(LiveAwayScoreMigration::run(), 0);
}

TEST_F(OneTimeMigrationsTest, AFailedSaveLeavesTheFlagForTheNextStart)
{
    plant(match("A", "B"));
    // The trigger aborts updates only, so the row planted above can still be read while saving it
    // fails. The count then stays 0 and the flag unset, and the same step succeeds once the
    // trigger is dropped.
    ASSERT_TRUE(DatabaseManager::execForTests(
        "CREATE TRIGGER no_updates BEFORE UPDATE ON matches BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    EXPECT_EQ(MatchUidMigration::run(), 0);
    EXPECT_FALSE(flag(MatchUidMigration::kFlag));
    ASSERT_TRUE(DatabaseManager::execForTests("DROP TRIGGER no_updates"));
    EXPECT_EQ(MatchUidMigration::run(), 1);
    EXPECT_TRUE(flag(MatchUidMigration::kFlag));
}

TEST_F(OneTimeMigrationsTest, NoStepIsMarkedDoneOverADatabaseThatCouldNotBeRead)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Own")}, QStringLiteral("t1")), WriteResult::saved);
    const qint64 id = plant(match("Own", "Rivals"));
    DatabaseManager::close();  // as when another program held the file at start

    // A total of 0 is ambiguous: it can mean nothing to do or nothing readable. The flags checked
    // below tell the two apart, and setting one here would leave the planted match unmigrated for
    // good.
    EXPECT_EQ(TeamLinkMigration::run().total(), 0);
    EXPECT_EQ(MatchSideMigration::run(), 0);
    EXPECT_EQ(LiveAwayScoreMigration::run(), 0);
    EXPECT_EQ(MatchUidMigration::run(), 0);
    for (const char* key : {TeamLinkMigration::kFlag, MatchSideMigration::kFlag, LiveAwayScoreMigration::kFlag,
                            MatchUidMigration::kFlag})
        EXPECT_FALSE(flag(key)) << key;

    // The next start, with the file readable again, does the work.
    ASSERT_TRUE(DatabaseManager::init());
    EXPECT_EQ(TeamLinkMigration::run().matches, 1);
    MatchUidMigration::run();
    EXPECT_EQ(stored(id).teamId, QStringLiteral("t1"));
    EXPECT_TRUE(stored(id).uid.has_value());
    EXPECT_TRUE(flag(TeamLinkMigration::kFlag));
    EXPECT_TRUE(flag(MatchUidMigration::kFlag));
}

// Fails every write of one key, as a full disk would for a large list.
class FailingKeyStore : public MemoryPreferenceStore {
public:
    QString failing;

protected:
    bool write(const QString& key, std::optional<Json> value) override
    {
        // The failing key is refused before it reaches the base store, so its previous value stays
        // in place. Other keys are written as usual.
        return key != failing && MemoryPreferenceStore::write(key, std::move(value));
    }
};

TEST_F(OneTimeMigrationsTest, AFailedEventOrSheetWriteLeavesTheTeamLinkFlagUnset)
{
    for (const char* failingKey : {"schedule_events_v1", "training_sheets_v1"}) {
        SCOPED_TRACE(failingKey);
        auto owned = std::make_unique<FailingKeyStore>();
        // The reference is taken before the pointer is moved away and is valid only while this
        // store stays installed. Each pass installs a new store, so no flag or list carries over
        // from the pass before.
        FailingKeyStore& store = *owned;
        Preferences::setStore(std::move(owned));
        ASSERT_EQ(TeamsService::replaceAll({team("t1", "Own")}, QStringLiteral("t1")), WriteResult::saved);
        ScheduleEvent e;
        e.id = QStringLiteral("e1");
        e.date = DateTime::fromParts(2024, 5, 4);
        TrainingSheet s;
        s.id = QStringLiteral("s1");
        ASSERT_EQ(ScheduleService::saveAll({e}), WriteResult::saved);
        ASSERT_EQ(TrainingSheetService::saveSheets({s}), WriteResult::saved);

        // Set only after the teams, event and sheet are saved, since one of those writes uses the
        // same key.
        store.failing = QString::fromLatin1(failingKey);
        TeamLinkMigration::run();
        // Stricter than flag(): the key must be absent, not merely false.
        EXPECT_FALSE(store.getBool(QString::fromLatin1(TeamLinkMigration::kFlag)).has_value());

        // The next start writes what failed and only then marks the step done.
        store.failing.clear();
        // Only the refused kind is left. When the event list failed, the sheet was already linked
        // in the first run, so the total is 1 and not 2.
        EXPECT_EQ(TeamLinkMigration::run().total(), 1);
        EXPECT_EQ(store.getBool(QString::fromLatin1(TeamLinkMigration::kFlag)), true);
        EXPECT_EQ(ScheduleService::load().front().teamId, QStringLiteral("t1"));
        EXPECT_EQ(TrainingSheetService::loadSheets().front().teamId, QStringLiteral("t1"));
    }
}

TEST_F(OneTimeMigrationsTest, StepsSharingOneReadSeeEachOthersWork)
{
    // An away live match from an older version: no team, no side, no uid, and its set
    // stored own-team first. Only once an earlier step has filled the side can the
    // score step see it.
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Us")}, QStringLiteral("t1")), WriteResult::saved);
    Match old = match("Hosts", "Us");
    old.liveScouting = true;
    old.players = {Player(1, QStringLiteral("Rossi"), 7)};
    for (int i = 0; i < 3; ++i) {
        VolleyballAction a;
        a.skill = Skill::attack;
        a.evaluation = Evaluation::perfect;
        a.playerId = 1;
        a.timestamp = old.date.addSecs(i);
        old.addAction(a);
    }
    // Three own points stored own-first as 3 to 0. Our team is the opponent here, so the
    // home-first score is 0 to 3.
    old.sets = {MatchSet{1, 3, 0, std::nullopt}};
    const qint64 id = plant(old);

    // One object goes through all the steps, so it has to reflect what each step saved. If it
    // still held the match as first read, the score step would find no side and leave 3 to 0 in
    // place.
    MigrationMatches shared;
    EXPECT_EQ(TeamLinkMigration::run(shared).matches, 1);
    EXPECT_EQ(MatchSideMigration::run(shared), 0);  // the link step's save already filled the side
    EXPECT_EQ(LiveAwayScoreMigration::run(shared), 1);
    EXPECT_EQ(MatchUidMigration::run(shared), 0);  // every save already gave it one
    const Match now = stored(id);
    EXPECT_EQ(now.teamId, QStringLiteral("t1"));
    EXPECT_EQ(now.myTeamIsHome, false);
    EXPECT_EQ(now.sets[0].ourScore, 0);
    EXPECT_EQ(now.sets[0].opponentScore, 3);
    EXPECT_TRUE(now.uid.has_value());
    // The side and uid steps returned 0 but are marked done as well, because their work was
    // already complete.
    for (const char* key : {TeamLinkMigration::kFlag, MatchSideMigration::kFlag, LiveAwayScoreMigration::kFlag,
                            MatchUidMigration::kFlag})
        EXPECT_TRUE(flag(key)) << key;
}

} // namespace
