#include "BackupTestFixture.h"
#include "KillMoments.h"

#include <QElapsedTimer>
#include <QFile>
#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using BackupReplaceKillTest = BackupTest;

constexpr size_t kStored = 12;
constexpr size_t kInFile = 10;

void removeDatabaseFiles()
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(DatabaseManager::filePath() + QLatin1String(suffix));
}

// Runs the replace in a child process; the parent kills it after `delayUs`
// (never, when negative) and returns how long the child lived.
qint64 replaceInChild(const BackupPreview& preview, qint64 delayUs)
{
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const bool opened = DatabaseManager::init();
        const BackupResult result = opened ? BackupService::importFromPreview(preview, true, false) : BackupResult{};
        _exit(opened && result.matches == int(kInFile) ? 0 : 1);
    }
    EXPECT_GT(pid, 0);
    if (delayUs >= 0) {
        usleep(useconds_t(delayUs));
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (delayUs < 0)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return timer.nsecsElapsed() / 1000;
}

// Counted as another program would, after SQLite recovered the file; a damaged
// file counts as no match at all.
size_t storedMatches()
{
    sqlite3* db = nullptr;
    size_t count = 0;
    if (sqlite3_open_v2(DatabaseManager::filePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT data FROM matches", -1, &stmt, nullptr);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            count += json::parse(QByteArray(text, sqlite3_column_bytes(stmt, 0))).has_value() ? 1 : 0;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return count;
}

TEST_F(BackupReplaceKillTest, AKilledReplaceLeavesTheOldOrTheNewMatches)
{
    for (size_t i = 0; i < kStored; ++i) {
        Match m = match("Own", "Old", int(i + 1), std::nullopt, 10);
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    }
    Json list = Json::array();
    for (size_t i = 0; i < kInFile; ++i)
        list.push_back(match("Own", "New", int(i + 1), std::nullopt, 40).toJson());
    const BackupPreview preview = BackupService::buildPreview(Json{{"matches", list}});
    DatabaseManager::close();
    const QString pristine = tempPath(QStringLiteral("pristine.db"));
    ASSERT_TRUE(QFile::copy(DatabaseManager::filePath(), pristine));

    auto restore = [&] {
        removeDatabaseFiles();
        ASSERT_TRUE(QFile::copy(pristine, DatabaseManager::filePath()));
    };
    restore();
    const qint64 fullRunUs = replaceInChild(preview, -1);
    ASSERT_EQ(storedMatches(), kInFile);

    // 40 kills keep the case inside the test time limit during a full parallel run
    // (100 took 50 s alone on a busy machine and over 120 s within the suite);
    // VK_KILL_RUNS=100 (or more) runs the long version.
    const int runs = qEnvironmentVariableIntValue("VK_KILL_RUNS") > 0 ? qEnvironmentVariableIntValue("VK_KILL_RUNS") : 40;
    KillMoments moments(fullRunUs, 52, runs);
    int old = 0;
    int replaced = 0;
    while (moments.more()) {
        restore();
        replaceInChild(preview, moments.next());
        const size_t count = storedMatches();
        ASSERT_TRUE(count == kStored || count == kInFile) << "kill " << moments.done() << ": " << count << " matches";
        (count == kStored ? old : replaced) += 1;
        moments.landed(count == kInFile);
    }
    // Both outcomes happen: the kills landed before and after the commit.
    EXPECT_GT(old, 0);
    EXPECT_GT(replaced, 0);
}

} // namespace
