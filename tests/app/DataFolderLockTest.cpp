#include "app/DataInUseNotice.h"
#include "l10n/AppLocalizations.h"
#include "platform/DataFolderLock.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/AlertDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class DataFolderLockTest : public VkTest {
protected:
    QString prefsPath() const { return configDir() + QStringLiteral("/preferences.json"); }

    // Everything in both folders with its bytes: a second start must leave it all as it was.
    QMap<QString, QByteArray> folderContents() const
    {
        QMap<QString, QByteArray> out;
        for (const QString& folder : {dataDir(), configDir()}) {
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
                QFile file(QDir(folder).filePath(name));
                out.insert(file.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
            }
        }
        return out;
    }

    // A second run in its own process, doing what the start of the application does:
    // claim the data, and when they are in use, take the texts of the notice it shows.
    // Returns the claim and the notice's title written back through a pipe.
    std::pair<DataFolderLock::Claim, QString> secondRun()
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            DataFolderLock lock(dataDir(), configDir());
            const DataFolderLock::Claim claim = lock.claim();
            QByteArray answer = QByteArray::number(int(claim)) + '\n';
            if (claim == DataFolderLock::Claim::inUse)
                answer += DataInUseNotice::textsFor(prefsPath()).appDataInUseTitle().toUtf8();
            (void)!write(fds[1], answer.constData(), size_t(answer.size()));
            _exit(0);
        }
        close(fds[1]);
        QByteArray answer;
        char buffer[512];
        ssize_t n = 0;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            answer.append(buffer, int(n));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        const qsizetype newline = answer.indexOf('\n');
        return {DataFolderLock::Claim(answer.left(newline).toInt()), QString::fromUtf8(answer.mid(newline + 1))};
    }

    void writePreferences(const QByteArray& bytes)
    {
        QDir().mkpath(configDir());
        QFile file(prefsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

TEST_F(DataFolderLockTest, ASecondRunOnTheSameDataIsToldInItsLanguageAndWritesNothing)
{
    writePreferences(R"({"app_language": "de", "teams_v1": "[]"})");
    // What a cut-off write leaves: a store opening the file would remove it.
    QFile leftover(prefsPath() + QStringLiteral(".Ab12Cd"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    auto first = std::make_unique<DataFolderLock>(dataDir(), configDir());
    ASSERT_EQ(first->claim(), DataFolderLock::Claim::held);
    EXPECT_TRUE(first->blockedFolder().isEmpty());
    const auto before = folderContents();

    const auto [claim, title] = secondRun();
    EXPECT_EQ(claim, DataFolderLock::Claim::inUse);
    EXPECT_EQ(title, lookupAppLocalizations(QStringLiteral("de")).appDataInUseTitle());
    EXPECT_EQ(folderContents(), before);

    // The notice itself, as the second run shows it (German, then Japanese).
    for (const char* language : {"de", "ja", "en"}) {
        writePreferences(QByteArray(R"({"app_language": ")") + language + "\"}");
        const AppLocalizations& t = DataInUseNotice::textsFor(prefsPath());
        EXPECT_EQ(&t, &lookupAppLocalizations(QString::fromLatin1(language)));
        std::unique_ptr<AlertDialog> dialog(DataInUseNotice::create(t));
        dialog->open();
        uitest::processEvents();
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("alert-body"))->text(), t.appDataInUseBody());
        EXPECT_TRUE(uitest::renderToPng(dialog.get(), uitest::screenshotDir() + QStringLiteral("/data-in-use-")
                                                           + QString::fromLatin1(language) + QStringLiteral(".png")));
    }

    // Once the first run is gone the data are free again.
    first.reset();
    EXPECT_EQ(secondRun().first, DataFolderLock::Claim::held);
}

} // namespace
