#include "logic/scouting/OpenMatch.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/StoreTestFixture.h"
#include "logic/persistence/SqliteDatabase.h"
#include "logic/scouting/ScoutingMatchBuilder.h"
#include "models/MatchTextWriter.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
        file.close();
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    static void failSaves()
    {
        ASSERT_TRUE(DatabaseManager::execForTests(
            "CREATE TRIGGER no_updates BEFORE UPDATE ON matches BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    }

    Match stored() const { return *DatabaseManager::getMatch(*owner->match().id); }

    // The match's stored text, read through a connection of its own.
    QByteArray storedText()
    {
        if (!file.isOpen() && !file.open(DatabaseManager::filePath()))
            return {};
        SqliteStatement read = file.prepare("SELECT data FROM matches WHERE id = ?");
        return read.bind(1, *owner->match().id) && read.step() ? read.columnText(0) : QByteArray();
    }

    // An attack of player 1 in set 1, `seconds` after the start, joined to the match.
    ActionPtr attack(int seconds, Evaluation evaluation)
    {
        auto action = std::make_shared<VolleyballAction>();
        action->playerId = 1;
        action->skill = Skill::attack;
        action->evaluation = evaluation;
        action->setId = 1;
        action->timestamp = owner->match().date.addSecs(seconds);
        EXPECT_TRUE(owner->addAction(action));
        return action;
    }

    std::unique_ptr<OpenMatch> owner;
    SqliteDatabase file;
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
    const auto touch = [&](int seconds, Evaluation evaluation) { attack(seconds, evaluation); };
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

// A rating corrected while a touch's save is still being written: the writer builds
// the match's text from the same action objects, so the correction waits for it.
// Another connection holds the file's write lock for a while, keeping that save in
// flight; the correction must find it stored, touch included.
TEST_F(OpenMatchTest, AChangeInPlaceWaitsForTheSaveInFlight)
{
    const ActionPtr action = attack(60, Evaluation::plus);
    const QByteArray withTouch = MatchTextWriter::write(owner->match());

    SqliteDatabase lock;
    ASSERT_TRUE(lock.open(DatabaseManager::filePath()));
    ASSERT_TRUE(lock.exec("BEGIN IMMEDIATE"));
    std::optional<bool> answer;
    owner->commitInBackground([&](bool saved) { answer = saved; });
    std::thread release([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(lock.exec("COMMIT"));
    });
    QByteArray seen;
    owner->changeInPlace([&] {
        seen = storedText();
        action->evaluation = Evaluation::error;
    });
    release.join();
    EXPECT_EQ(seen.toStdString(), withTouch.toStdString()) << "the change ran before the touch's save had returned";
    EXPECT_EQ(action->evaluation, Evaluation::error);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, std::optional<bool>(true));
    ASSERT_TRUE(owner->commit());
    EXPECT_EQ(storedText(), MatchTextWriter::write(owner->match()));
}

// A scout's application killed at any moment (a crash, the battery) keeps every touch
// the screen had called recorded: the child records touch after touch on a long match
// and tells the parent of each once its commit has returned; the parent kills it at a
// random moment and opens the file as the next start does.
TEST_F(OpenMatchTest, AKilledApplicationKeepsEveryTouchItCalledRecorded)
{
    Match& long_ = owner->match();
    for (int i = 0; i < 1500; ++i) {
        VolleyballAction a;
        a.playerId = 1 + i % 9;
        a.skill = Skill::reception;
        a.evaluation = Evaluation::plus;
        a.setId = 1;
        a.timestamp = long_.date.addSecs(i + 1);
        ASSERT_TRUE(long_.addAction(std::move(a)));
    }
    ASSERT_TRUE(owner->commit());
    const qint64 id = *long_.id;
    const DateTime start = long_.date;
    size_t storedTouches = long_.allActions.size();
    owner.reset();
    DatabaseManager::close();

    std::mt19937 random(11);
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        int reported[2];
        ASSERT_EQ(pipe(reported), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(reported[0]);
            std::optional<Match> stored = DatabaseManager::init() ? DatabaseManager::getMatch(id) : std::nullopt;
            if (!stored)
                _exit(2);
            OpenMatch live(std::make_shared<Match>(std::move(*stored)));
            for (int i = 0;; ++i) {
                auto touch = std::make_shared<VolleyballAction>();
                touch->playerId = 2;
                touch->skill = Skill::attack;
                touch->evaluation = i % 2 ? Evaluation::perfect : Evaluation::error;
                touch->setId = 2;
                touch->timestamp = start.addSecs(100000 + run * 1000 + i);
                if (!live.addAction(touch) || !live.commit())
                    _exit(3);
                // Only now would the screen say the touch is recorded.
                if (::write(reported[1], "t", 1) != 1)
                    _exit(4);
            }
        }
        close(reported[1]);
        char byte = 0;
        const int waited = 1 + int(random() % 15);
        for (int i = 0; i < waited; ++i)
            ASSERT_EQ(::read(reported[0], &byte, 1), 1);
        usleep(useconds_t(random() % 4000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        size_t told = size_t(waited);
        while (::read(reported[0], &byte, 1) == 1)
            ++told;
        close(reported[0]);

        ASSERT_TRUE(DatabaseManager::init());
        const std::optional<Match> after = DatabaseManager::getMatch(id);
        ASSERT_TRUE(after.has_value());
        const size_t touches = after->allActions.size() - storedTouches;
        EXPECT_GE(touches, told);
        // At most the touch whose commit had returned when the kill came.
        EXPECT_LE(touches, told + 1);
        storedTouches = after->allActions.size();
        DatabaseManager::close();
    }
    ASSERT_TRUE(DatabaseManager::init());
}

} // namespace
