// One run per data folder and per settings folder, checked with real processes: the
// folders are locked as they are, whatever is in them, for as long as the run lives.
#include "platform/DataFolderLock.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class DataFolderClaimTest : public VkTest {};

// A data folder nobody can write (its matches are still shown) is locked all the
// same, and nothing is made in it. Checked under an ordinary user, as permissions do
// not bind the superuser the tests may run as.
TEST_F(DataFolderClaimTest, AReadOnlyDataFolderIsLockedAsItIs)
{
    QDir().mkpath(dataDir());
    QDir().mkpath(configDir());
    for (QString dir = dataDir(); dir.startsWith(QDir::tempPath()) && dir != QDir::tempPath(); dir = QFileInfo(dir).path())
        chmod(QFile::encodeName(dir).constData(), 0755);
    chmod(QFile::encodeName(dataDir()).constData(), 0555);
    chmod(QFile::encodeName(configDir()).constData(), 0777);
    const pid_t pid = fork();
    if (pid == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        DataFolderLock lock(dataDir(), configDir());
        const bool held = lock.claim() == DataFolderLock::Claim::held;
        DataFolderLock second(dataDir(), configDir());
        const bool secondRefused = second.claim() == DataFolderLock::Claim::inUse && second.blockedFolder() == dataDir();
        _exit(held && secondRefused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    chmod(QFile::encodeName(dataDir()).constData(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(QDir(dataDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// One run in another process holds a data folder and a settings folder. A second run
// on either of them, beside another folder, is refused; a refused run ending frees
// nothing, and neither do files deleted from the folders: only the holder's end does,
// also when it is killed.
TEST_F(DataFolderClaimTest, EachFolderBelongsToOneRunUntilThatRunEnds)
{
    const QString otherData = tempPath(QStringLiteral("other-data"));
    const QString otherConfig = tempPath(QStringLiteral("other-config"));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        DataFolderLock lock(dataDir(), configDir());
        const char held = lock.claim() == DataFolderLock::Claim::held ? 'y' : 'n';
        (void)!write(fds[1], &held, 1);
        pause();  // holds the folders until killed
        _exit(0);
    }
    close(fds[1]);
    char held = 0;
    ASSERT_EQ(read(fds[0], &held, 1), 1);
    close(fds[0]);
    ASSERT_EQ(held, 'y');

    struct Case {
        const char* name;
        QString data;
        QString config;
        QString blocked;
    } cases[] = {
        {"the same settings beside other data", otherData, configDir(), configDir()},
        {"the same data beside other settings", dataDir(), otherConfig, dataDir()},
        {"both the same", dataDir(), configDir(), dataDir()},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (round ? " (again)" : ""));
            DataFolderLock second(c.data, c.config);
            EXPECT_EQ(second.claim(), DataFolderLock::Claim::inUse);
            EXPECT_EQ(second.blockedFolder(), c.blocked);
        }
        // Whatever a user or a cleaner removes from the folders meanwhile.
        for (const QString& folder : {dataDir(), configDir()}) {
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(QDir(folder).filePath(name));
        }
    }
    // A refused run held none of the other folders either.
    {
        DataFolderLock others(otherData, otherConfig);
        EXPECT_EQ(others.claim(), DataFolderLock::Claim::held);
    }

    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolderLock next(c.data, c.config);
        EXPECT_EQ(next.claim(), DataFolderLock::Claim::held);
    }
}

// Folders the application makes are the owner's alone, and so are the ones it finds.
TEST_F(DataFolderClaimTest, TheFoldersAreTheOwnersAlone)
{
    const QString data = tempPath(QStringLiteral("home/share/volley-kelm"));
    const QString config = tempPath(QStringLiteral("home-config"));
    QDir().mkpath(config);
    chmod(QFile::encodeName(config).constData(), 0755);
    DataFolderLock lock(data, config);
    ASSERT_EQ(lock.claim(), DataFolderLock::Claim::held);
    for (const QString& folder : {data, QFileInfo(data).path(), config}) {
        SCOPED_TRACE(folder.toStdString());
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

} // namespace
