#include "StoreTestFixture.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/MatchCards.h"
#include "logic/persistence/OneTimeMigrations.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"

#include <QFile>
#include <functional>

namespace {

// The side as the card records it, read without decoding the card, for every
// shape of what comes before it: texts with commas, brackets, quotes and
// backslashes, sets with notes, a missing uid or team.
TEST(KeptSummaryIndex, TheSideIsFoundPastEveryEarlierField)
{
    MatchSummary tricky;
    tricky.uid = QStringLiteral("u,[1]");
    tricky.ourTeamName = QStringLiteral("Zoë \"A\", [B] \\ 日本 🏐");
    tricky.opponentName = QStringLiteral("\\\",]}");
    tricky.date = DateTime::fromParts(2025, 3, 30, 2, 30, 5, 123456, true);
    tricky.sets = {MatchSet{1, 25, 23, QStringLiteral("a, \"b\" [c]")}, MatchSet{2, 0, 2, std::nullopt}};
    tricky.videoUrl = QStringLiteral("https://x/?a=1,2");
    tricky.teamId = QStringLiteral("t\",7");
    tricky.eventId = QStringLiteral("ev,");
    tricky.unfinishedSets = {2};
    MatchSummary bare;
    bare.date = DateTime::fromParts(2024, 5, 4, 18, 0);
    for (const MatchSummary& base : {tricky, bare}) {
        for (const std::optional<bool> side : {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)}) {
            MatchSummary summary = base;
            summary.myTeamIsHome = side;
            const QByteArray card = MatchCards::encode(summary);
            SCOPED_TRACE(card.toStdString());
            EXPECT_EQ(MatchCards::sideOf(card.toStdString()), side);
        }
    }
    for (const char* notACard : {"", "x", "[]", "[true,true]", R"([null,"A","B",[1,0,false],[],null,null)",
                                 R"([null,"A","B",[1,0,false],[],null,null,"true",null,false,false,[]])",
                                 R"([null,"A,true","B",[1,0,false],[],null,null,null,null,false,false,[]])"})
        EXPECT_FALSE(MatchCards::sideOf(notACard).has_value()) << notACard;
}

class KeptSummaryIndexTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_EQ(TeamsService::replaceAll({team("t1", "Us")}, QStringLiteral("t1")), WriteResult::saved);
    }

    void TearDown() override
    {
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    // A match saved the usual way: its summary is kept, with the given team (the
    // active one without) and the side the active team's name gives, if any.
    static qint64 save(const char* us, const char* them, std::optional<QString> teamId = std::nullopt)
    {
        Match m;
        m.ourTeamName = QString::fromUtf8(us);
        m.opponentName = QString::fromUtf8(them);
        m.date = DateTime::fromParts(2024, 5, 4, 18, 0);
        m.teamId = std::move(teamId);
        DatabaseManager::SaveOptions options;
        options.mayCreateTeam = false;
        EXPECT_EQ(DatabaseManager::saveMatch(m, options), WriteResult::saved);
        return m.id.value_or(0);
    }

    // A match as an older version stored it: no kept summary, no team, no side.
    static qint64 plant(const char* us, const char* them)
    {
        Match m;
        m.ourTeamName = QString::fromUtf8(us);
        m.opponentName = QString::fromUtf8(them);
        m.date = DateTime::fromParts(2023, 1, 2, 18, 0);
        const auto id = DatabaseManager::insertRawRowForTests(m.date.toIso(), json::dump(m.toJson()).toUtf8());
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }

    // A calendar event of no team, for the team-link step to give one.
    static void saveUnlinkedEvent()
    {
        ScheduleEvent unlinked;
        unlinked.id = QStringLiteral("e1");
        unlinked.date = DateTime::fromParts(2024, 5, 4);
        ASSERT_EQ(ScheduleService::saveAll({unlinked}), WriteResult::saved);
    }

    static void exec(const QString& sql) { ASSERT_TRUE(DatabaseManager::execForTests(sql.toUtf8().constData())); }

    bool flag(const char* key) { return prefs().getBool(QString::fromLatin1(key)).value_or(false); }
};

TEST_F(KeptSummaryIndexTest, EveryMatchHasOnlyWhatEveryKeptSummaryShows)
{
    struct Case {
        const char* what;
        std::function<void()> store;
        bool team;
        bool side;
    };
    const std::vector<Case> cases{
        {"no match at all", [] {}, true, true},
        {"every match linked and sided",
         [] {
             save("Us", "Them");
             save("Them", "Us");
         },
         true, true},
        {"one whose names give no side",
         [] {
             save("Us", "Them");
             save("Others", "Them");
         },
         true, false},
        {"one stored while there was no team",
         [] {
             save("Us", "Them");
             ASSERT_EQ(TeamsService::clear(), WriteResult::saved);
             save("Us", "Them");
         },
         false, false},
        // Whatever the other rows show, a row without a summary must be read.
        {"a row without a kept summary",
         [] {
             save("Us", "Them");
             plant("Us", "Them");
         },
         false, false},
        {"a summary of another rule",
         [] {
             save("Us", "Them");
             exec(QStringLiteral("UPDATE match_cards SET rule = rule - 1"));
         },
         false, false},
        {"no index of the summaries",
         [] {
             save("Us", "Them");
             exec(QStringLiteral("DROP INDEX match_cards_by_rule"));
         },
         false, false},
        // A text that cannot be summarised is in no list, and no step sees it.
        {"an unreadable row beside linked ones",
         [] {
             save("Us", "Them");
             const auto id = DatabaseManager::insertRawRowForTests(QStringLiteral("2024-01-01"), "not json");
             ASSERT_TRUE(id.has_value());
             exec(QStringLiteral("INSERT INTO match_cards (id, rule, team_id, card) VALUES (%1, %2, NULL, '')")
                      .arg(*id)
                      .arg(MatchCards::kRule));
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(TeamsService::replaceAll({team("t1", "Us")}, QStringLiteral("t1")), WriteResult::saved);
        c.store();
        const DatabaseManager::EveryMatchHas every = DatabaseManager::whatEveryMatchHas();
        EXPECT_EQ(every.team, c.team);
        EXPECT_EQ(every.side, c.side);
        DatabaseManager::close();
        ASSERT_TRUE(QFile::remove(DatabaseManager::filePath()));
        ASSERT_TRUE(DatabaseManager::init());
    }
}

TEST_F(KeptSummaryIndexTest, AClosedFileOrDemoModeTellsNothing)
{
    save("Us", "Them");
    const DatabaseManager::EveryMatchHas demo = DemoMode::run([] { return DatabaseManager::whatEveryMatchHas(); });
    EXPECT_FALSE(demo.team || demo.side);
    DatabaseManager::close();
    const DatabaseManager::EveryMatchHas closed = DatabaseManager::whatEveryMatchHas();
    EXPECT_FALSE(closed.team || closed.side);
}

// The first start after a restore: summarised matches that need nothing, and among
// them one an older version stored without team or side, or one the side step
// must still give a side to. The steps must still find those.
TEST_F(KeptSummaryIndexTest, AMatchWithoutKeptSummaryIsStillLinked)
{
    const qint64 linked = save("Us", "Them");
    const qint64 old = plant("Hosts", "Us");
    saveUnlinkedEvent();

    MigrationMatches shared;
    const TeamLinkResult link = TeamLinkMigration::run(shared);
    EXPECT_EQ(link.matches, 1);
    EXPECT_EQ(link.events, 1);
    EXPECT_EQ(MatchSideMigration::run(shared), 0);  // the link's save gave it its side
    EXPECT_EQ(DatabaseManager::getMatch(old)->teamId, QStringLiteral("t1"));
    EXPECT_EQ(DatabaseManager::getMatch(old)->myTeamIsHome, false);
    EXPECT_EQ(DatabaseManager::getMatch(linked)->myTeamIsHome, true);
    EXPECT_TRUE(flag(TeamLinkMigration::kFlag));
    EXPECT_TRUE(flag(MatchSideMigration::kFlag));
}

TEST_F(KeptSummaryIndexTest, ALinkedMatchWithoutSideStillGetsOne)
{
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Us"), team("t2", "Hawks")}, QStringLiteral("t1")),
              WriteResult::saved);
    save("Us", "Them");
    // Saved while its team had another name: neither side was the team's.
    const qint64 renamed = save("X", "Eagles", QStringLiteral("t2"));
    ASSERT_FALSE(DatabaseManager::getMatch(renamed)->myTeamIsHome.has_value());
    ASSERT_EQ(TeamsService::replaceAll({team("t1", "Us"), team("t2", "Eagles")}, QStringLiteral("t1")),
              WriteResult::saved);

    MigrationMatches shared;
    EXPECT_EQ(TeamLinkMigration::run(shared).total(), 0);
    EXPECT_EQ(MatchSideMigration::run(shared), 1);
    EXPECT_EQ(DatabaseManager::getMatch(renamed)->myTeamIsHome, false);
    EXPECT_TRUE(flag(TeamLinkMigration::kFlag));
    EXPECT_TRUE(flag(MatchSideMigration::kFlag));
}

// When every kept summary shows what a step adds, the step changes no match and
// still does the rest of its work and marks itself done, as after reading them all.
TEST_F(KeptSummaryIndexTest, StepsWithNothingToChangeStillFinish)
{
    save("Us", "Them");
    save("Them", "Us");
    saveUnlinkedEvent();

    MigrationMatches shared;
    const TeamLinkResult link = TeamLinkMigration::run(shared);
    EXPECT_EQ(link.matches, 0);
    EXPECT_EQ(link.events, 1);
    EXPECT_EQ(MatchSideMigration::run(shared), 0);
    EXPECT_EQ(ScheduleService::load().front().teamId, QStringLiteral("t1"));
    EXPECT_TRUE(flag(TeamLinkMigration::kFlag));
    EXPECT_TRUE(flag(MatchSideMigration::kFlag));
}

} // namespace
