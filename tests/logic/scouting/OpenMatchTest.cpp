#include "logic/scouting/OpenMatch.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/StoreTestFixture.h"
#include "logic/scouting/ScoutingMatchBuilder.h"

#include <QSignalSpy>

namespace {

// The owner over a match stored in a temporary database.
class OpenMatchTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        auto match = std::make_shared<Match>(ScoutingMatchBuilder().match);
        ASSERT_EQ(DatabaseManager::saveMatch(*match), WriteResult::saved);
        owner = std::make_unique<OpenMatch>(match);
    }

    void TearDown() override
    {
        owner.reset();
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    static void failSaves()
    {
        ASSERT_TRUE(DatabaseManager::execForTests(
            "CREATE TRIGGER no_updates BEFORE UPDATE ON matches BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    }

    Match stored() const { return *DatabaseManager::getMatch(*owner->match().id); }

    std::unique_ptr<OpenMatch> owner;
};

TEST_F(OpenMatchTest, AChangeIsStoredAndAnnouncedOnce)
{
    QSignalSpy changed(owner.get(), &OpenMatch::changed);
    owner->match().opponentName = QStringLiteral("Lions");
    EXPECT_TRUE(owner->commit());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored().opponentName, QStringLiteral("Lions"));
}

TEST_F(OpenMatchTest, OnlyTheNewestLivingReporterHearsOfAFailedSave)
{
    QStringList heard;
    auto older = std::make_unique<QObject>();
    auto newer = std::make_unique<QObject>();
    owner->setProblemReporter(older.get(), [&](WriteResult, OpenMatch::WayBack) { heard << "older"; });
    owner->setProblemReporter(newer.get(), [&](WriteResult r, OpenMatch::WayBack back) {
        heard << (r == WriteResult::failed ? "newer:failed" : "newer:other");
        if (back)
            back();
    });
    failSaves();
    QSignalSpy changed(owner.get(), &OpenMatch::changed);
    int wentBack = 0;
    owner->match().opponentName = QStringLiteral("Lions");
    EXPECT_FALSE(owner->commit([&] { ++wentBack; }));
    EXPECT_EQ(heard, QStringList { "newer:failed" });
    EXPECT_EQ(wentBack, 1) << "the warning carries the way back";
    EXPECT_EQ(changed.count(), 1) << "the change is in memory and screens show it";

    newer.reset();
    EXPECT_FALSE(owner->commit());
    EXPECT_EQ(heard, (QStringList { "newer:failed", "older" })) << "a reporter that is gone hands over";
}

TEST_F(OpenMatchTest, UndoTakesTheNewestEventAndStoresIt)
{
    auto action = std::make_shared<VolleyballAction>();
    action->playerId = 1;
    action->skill = Skill::serve;
    action->evaluation = Evaluation::perfect;
    action->setId = 1;
    action->timestamp = owner->match().date.addSecs(60);
    ASSERT_TRUE(owner->addAction(action));
    ASSERT_TRUE(owner->commit());
    ASSERT_EQ(stored().allActions.size(), 1u);

    const OpenMatch::Undo undo = owner->undoLast(1);
    ASSERT_TRUE(undo.any());
    EXPECT_TRUE(undo.saved);
    EXPECT_TRUE(stored().allActions.empty());
    EXPECT_FALSE(owner->undoLast(1).any()) << "nothing left";
}

TEST_F(OpenMatchTest, AnEditReplacesTheOpenMatchOnlyOnceStored)
{
    const Match* before = &owner->match();
    Match edited = owner->match();
    edited.opponentName = QStringLiteral("Lions");
    failSaves();
    EXPECT_FALSE(owner->replace(edited));
    EXPECT_EQ(owner->match().opponentName, QStringLiteral("Opponents")) << "a failed edit changes nothing";

    ASSERT_TRUE(DatabaseManager::execForTests("DROP TRIGGER no_updates"));
    EXPECT_TRUE(owner->replace(edited));
    EXPECT_EQ(&owner->match(), before) << "holders of the match keep the same object";
    EXPECT_EQ(owner->match().opponentName, QStringLiteral("Lions"));
    EXPECT_EQ(stored().opponentName, QStringLiteral("Lions"));
}

} // namespace
