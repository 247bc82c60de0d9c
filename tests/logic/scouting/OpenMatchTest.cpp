#include "logic/scouting/OpenMatch.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/StoreTestFixture.h"
#include "logic/persistence/SqliteDatabase.h"
#include "logic/scouting/ScoutingMatchBuilder.h"
#include "models/MatchTextWriter.h"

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


// The owner encodes only what changed since its last save; the row must still hold
// exactly the full encoding after touches, corrections in place and undos.
TEST_F(OpenMatchTest, EveryCommitStoresTheFullEncodingOfTheMatch)
{
    SqliteDatabase file;
    ASSERT_TRUE(file.open(DatabaseManager::filePath()));
    const auto storedText = [&] {
        SqliteStatement read = file.prepare("SELECT data FROM matches WHERE id = ?");
        return read.bind(1, *owner->match().id) && read.step() ? read.columnText(0) : QByteArray();
    };
    const auto touch = [&](int seconds, Evaluation evaluation) {
        auto action = std::make_shared<VolleyballAction>();
        action->playerId = 1;
        action->skill = Skill::attack;
        action->evaluation = evaluation;
        action->setId = 1;
        action->timestamp = owner->match().date.addSecs(seconds);
        ASSERT_TRUE(owner->addAction(action));
    };
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"a touch", [&] { touch(60, Evaluation::plus); }},
        {"another touch", [&] { touch(70, Evaluation::error); }},
        {"a rating corrected in place", [&] { owner->match().allActions[0]->evaluation = Evaluation::minus; }},
        {"undo", [&] { owner->match().undoLastEventOfSet(1); }},
        {"a touch where the undone one was", [&] { touch(70, Evaluation::perfect); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        ASSERT_TRUE(owner->commit());
        EXPECT_EQ(storedText(), MatchTextWriter::write(owner->match()));
    }
}

} // namespace
