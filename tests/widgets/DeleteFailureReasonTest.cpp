// A deletion the match database refuses says why: another program holds the file,
// or the folder cannot be written. Driven on the real database file.
#include "widgets/DeleteWithUndo.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrashService.h"
#include "platform/AppPaths.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sets up a real database with one team and one match, and offers a deletion of that match from a
// throwaway window. The tests differ in what stops the write: a lock held by a second connection,
// or file permissions.
class DeleteFailureReasonTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        TrashService::installRecorders();
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Falchi")).has_value());
        Match m;
        m.ourTeamName = QStringLiteral("Falchi");
        m.opponentName = QStringLiteral("Virtus");
        m.date = DateTime::fromParts(2025, 10, 4, 18, 30);
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        // Saving has given the match its id, which the deletions below need.
        matchId_ = *m.id;
    }
    void TearDown() override
    {
        // The folder test leaves both folders at 0555, where nothing can be created or removed.
        // Write access comes back before the base class tears down.
        for (const QString& dir : {dataDir(), AppPaths::databasesDir()})
            chmod(QFile::encodeName(dir).constData(), 0700);
        TrashService::removeRecorders();
        DatabaseManager::close();
        VkTest::TearDown();
    }

    // Deletes the match from a screen in `language`; the text of the problem card
    // shown, or nothing.
    QString deleteFromScreen(const char* language)
    {
        QWidget window;
        window.resize(500, 700);
        AppLocale::setContextLanguage(&window, QString::fromLatin1(language));
        NoticeHost* host = NoticeHost::install(&window);
        auto* screen = new QWidget(&window);
        window.show();
        uitest::processEvents();
        const qint64 id = matchId_;
        deleteWithUndo(screen, [id] { return DatabaseManager::deleteMatch(id); }, TrashKind::match,
                       QStringLiteral("Virtus"), {});
        uitest::processEvents();
        // A notice without a problem card, as after a deletion that worked, also gives an empty
        // string. Each call has its own window and host, so no earlier notice can be mistaken for
        // this one.
        auto* card = host->current() ? host->current()->findChild<FeedbackCard*>() : nullptr;
        return card ? card->message() : QString();
    }

    qint64 matchId_ = 0;
};

TEST_F(DeleteFailureReasonTest, ADatabaseAnotherProgramHoldsIsNamed)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(DatabaseManager::filePath().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // Takes SQLite's write lock at once instead of at the first write. Other connections can still
    // read, which is why the matches can be counted below while the deletion is refused.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(deleteFromScreen(language), lookupAppLocalizations(QString::fromLatin1(language)).dataDeleteFailedBusy());
        EXPECT_EQ(DatabaseManager::getAllMatches().size(), 1u);
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Once the other program lets go, the deletion goes through.
    EXPECT_EQ(deleteFromScreen("en"), QString());
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
}

// Checked under an ordinary user, as permissions do not bind the superuser the tests
// may run as.
TEST_F(DeleteFailureReasonTest, AFolderThatCannotBeWrittenIsNamed)
{
    // An SQLite connection must not be carried across a fork. The child opens its own, under the
    // permissions set below.
    DatabaseManager::close();
    // Lets another user pass through every folder from the data folder up to the temporary folder,
    // which is left alone: for /tmp/a/b it changes /tmp/a/b, then /tmp/a, and stops at /tmp.
    for (QString dir = dataDir(); dir.startsWith(QDir::tempPath()) && dir != QDir::tempPath(); dir = QFileInfo(dir).path())
        chmod(QFile::encodeName(dir).constData(), 0755);
    chmod(QFile::encodeName(configDir()).constData(), 0777);
    chmod(QFile::encodeName(DatabaseManager::filePath()).constData(), 0444);
    // SQLite creates its journal beside the database, so the folder has to refuse writes as well
    // as the file.
    chmod(QFile::encodeName(AppPaths::databasesDir()).constData(), 0555);
    chmod(QFile::encodeName(dataDir()).constData(), 0555);
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once the user is no longer root, the group can't be changed. Code
        // 10 stands apart from the failure counts, which reach 4 at most.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        int failures = DatabaseManager::init() && DatabaseManager::openedReadOnly() ? 0 : 1;
        for (const char* language : {"en", "ja"}) {
            const QString said = deleteFromScreen(language);
            failures += said == lookupAppLocalizations(QString::fromLatin1(language)).dataDeleteFailedReadOnly() ? 0 : 1;
        }
        failures += DatabaseManager::getAllMatches().size() == 1 ? 0 : 1;
        // The child can't report through the parent's test run, so its exit code carries the
        // number of failed checks. _exit skips the exit handlers and buffers inherited from the
        // parent.
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // False when a signal ended the child; its exit code would then mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks failed in the read-only run";
}

} // namespace
