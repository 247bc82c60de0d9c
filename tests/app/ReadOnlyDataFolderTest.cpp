/*
 * Checks that a data folder nobody may write still opens and shows its matches, with a notice
 * naming the folder. The fixture fills a database through the normal write path, then the test
 * closes it, takes the write permissions away and forks. The child drops superuser rights, reopens
 * the database and renders the archive in three languages. Its only ways back to the parent are
 * the exit status and the pictures left in a temporary folder, which the parent collects before it
 * looks at the folder's contents.
 */
#include "app/VolleyKelmApp.h"
#include "features/archive/MatchArchiveScreen.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "platform/AppPaths.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ReadOnlyDataFolderTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Volley KELM")).has_value());
    }

    void TearDown() override
    {
        // Removing a folder's entries needs write permission on it, so the modes are restored
        // first. This also runs when an ASSERT ended the test halfway.
        for (const QString& dir : {dataDir(), AppPaths::databasesDir()})
            chmod(QFile::encodeName(dir).constData(), 0755);
        DatabaseManager::close();
        VkTest::TearDown();
    }
};

// The data folder cannot be written (a folder copied from a read-only medium, or
// permissions changed). The check runs in a child process under an ordinary user, as
// the folder's permissions do not bind the superuser the tests may run as.
TEST_F(ReadOnlyDataFolderTest, ItsMatchesAreShownAndTheFolderIsNamedNotAnotherProgram)
{
    for (int day : {4, 11}) {
        Match match;
        match.ourTeamName = QStringLiteral("Volley KELM");
        match.opponentName = QStringLiteral("Pallavolo Nord");
        match.date = DateTime::fromParts(2025, 10, day, 18, 30);
        match.sets.push_back(MatchSet{1, 25, 20, std::nullopt});
        ASSERT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);
    }
    // Closing has to come before the permissions change: the next line requires that no
    // write-ahead log is left, so the child finds both matches in the main file alone.
    DatabaseManager::close();
    ASSERT_FALSE(QFile::exists(DatabaseManager::filePath() + QStringLiteral("-wal")));

    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    // QTemporaryDir creates its folder for the owner only; the child writes its pictures there
    // under another user.
    chmod(QFile::encodeName(shots.path()).constData(), 0777);
    // Reachable for the ordinary user, writable by nobody.
    for (QString dir = dataDir(); dir.startsWith(QDir::tempPath()) && dir != QDir::tempPath(); dir = QFileInfo(dir).path())
        chmod(QFile::encodeName(dir).constData(), 0755);
    chmod(QFile::encodeName(DatabaseManager::filePath()).constData(), 0444);
    chmod(QFile::encodeName(AppPaths::databasesDir()).constData(), 0555);
    // Narrows the 0755 the loop above has just given this folder; 0555 still lets the child list
    // and enter it.
    chmod(QFile::encodeName(dataDir()).constData(), 0555);

    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first, because after setuid the process may no longer change it. An
        // ordinary user skips both calls.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        // A failed EXPECT in the child would not reach the parent's results, so failures are
        // counted into the exit status. With 5 checks here and 4 for each of 3 languages the count
        // stays at 17 or less, well within the 8 bits a status carries.
        int failures = 0;
        const auto check = [&failures](bool ok) { failures += ok ? 0 : 1; };
        check(!DatabaseManager::folderWritable());
        check(DatabaseManager::init());
        check(DatabaseManager::openedReadOnly());
        check(DatabaseManager::getAllMatchSummaries().size() == 2);
        Match another;
        another.ourTeamName = QStringLiteral("Volley KELM");
        another.opponentName = QStringLiteral("Virtus");
        another.date = DateTime::fromParts(2025, 10, 18, 18, 30);
        check(DatabaseManager::saveMatch(another) == WriteResult::failed);
        for (const char* language : {"en", "de", "ja"}) {
            AppLocale::select(QString::fromLatin1(language));
            auto app = std::make_unique<VolleyKelmApp>(MainFlowServices{}, MainFlowScreens::standard());
            app->resize(1024, 700);
            app->show();
            uitest::processEvents();
            auto* list = qobject_cast<MatchArchiveScreen*>(app->flow()->currentScreen());
            check(list && list->matchCount() == 2);
            auto* said = list ? list->findChild<QLabel*>(QStringLiteral("match-list-read-only")) : nullptr;
            const QString folder = QDir::toNativeSeparators(AppPaths::databasesDir());
            check(said && said->text() == AppLocale::textsOf(list).archDataFolderReadOnly(folder));
            check(list && !list->findChild<QLabel*>(QStringLiteral("match-list-unavailable")));
            check(uitest::renderToPng(app.get(), shots.path() + QStringLiteral("/archive-read-only-folder-")
                                                    + QString::fromLatin1(language) + QStringLiteral(".png")));
        }
        // Leaves without unwinding, so the temporary folder and TearDown remain the parent's
        // business.
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // False when a signal ended the child, as in a crash.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks failed in the read-only run";
    for (const QString& name : QDir(shots.path()).entryList(QDir::Files)) {
        // QFile::copy does not overwrite, so a picture from an earlier run has to go first.
        QFile::remove(uitest::screenshotDir() + u'/' + name);
        QFile::copy(shots.filePath(name), uitest::screenshotDir() + u'/' + name);
    }
    // Nothing was written there: no journal, index or lock beside the file.
    EXPECT_EQ(QDir(AppPaths::databasesDir()).entryList(QDir::Files), QStringList{QString::fromLatin1(DatabaseManager::kFileName)});
}

} // namespace
