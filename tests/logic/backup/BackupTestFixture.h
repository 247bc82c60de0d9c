/*
 * Gives backup tests a database opened for each test and file dialogs answered from member fields
 * instead of by a user. SetUp installs the dialog object and keeps a plain pointer to it, through
 * which a test sets the paths beforehand and reads back the last suggested name and filter. Static
 * builders make small records with fixed dates, varied only by their arguments. A separate
 * preference store records which thread calls two of its operations and leaves the work itself to
 * its base class.
 */
#pragma once

#include "../persistence/StoreTestFixture.h"
#include "logic/backup/BackupService.h"
#include "logic/persistence/DatabaseManager.h"
#include "platform/FileDialogs.h"
#include "platform/PreferenceStore.h"

#include <QFile>
#include <QSaveFile>
#include <QThread>
#include <mutex>

// Dialogs that really write and read files: the save goes to `savePath` (nothing
// when it is empty, as when the user dismisses the dialog), the open returns `openPath`.
class FileWritingDialogs : public FileDialogs {
public:
    std::optional<QString> openFile(QWidget*, const QString&, const QString& filter) override
    {
        lastFilter = filter;
        return openPath;
    }
    FileSaveOutcome saveFile(QWidget*, const QString&, const QString& suggestedName, const QString& filter,
                             const QByteArray& bytes) override
    {
        // Noted before the path is checked, so a test can see what was suggested even when the
        // dialog counts as dismissed.
        lastSuggestedName = suggestedName;
        lastFilter = filter;
        if (savePath.isEmpty())
            return {};
        QSaveFile file(savePath);
        // The order matters: a short write counts as a failure and stops before commit().
        // QSaveFile puts the bytes under the final name only on commit, so until then a file
        // already at savePath keeps its content.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return {FileSaveOutcome::Status::failed, savePath, file.errorString()};
        return {FileSaveOutcome::Status::saved, savePath};
    }
    // Answers from the same savePath as saveFile but writes nothing; the caller gets only the
    // path.
    std::optional<QString> pickSavePath(QWidget*, const QString&, const QString& suggestedName,
                                        const QString& filter) override
    {
        lastSuggestedName = suggestedName;
        lastFilter = filter;
        if (savePath.isEmpty())
            return std::nullopt;
        return savePath;
    }
    QString savePath;
    std::optional<QString> openPath;
    QString lastSuggestedName;
    QString lastFilter;
};

// The application's preference file, noting the threads that checked whether changes
// fit it and that wrote several changes at once (a restore's two big steps).
class ThreadNotingPreferences : public JsonFilePreferenceStore {
public:
    using JsonFilePreferenceStore::JsonFilePreferenceStore;

    QList<QThread*> checks() const { return noted(checks_); }
    QList<QThread*> writes() const { return noted(writes_); }

protected:
    bool fits(const std::vector<Change>& changes) const override
    {
        // Noted before the base class decides, so a refused check is recorded too.
        note(checks_);
        return JsonFilePreferenceStore::fits(changes);
    }
    bool writeManyTaking(std::vector<Change>& changes, bool waited) override
    {
        note(writes_);
        return JsonFilePreferenceStore::writeManyTaking(changes, waited);
    }

private:
    void note(QList<QThread*>& threads) const
    {
        // Calls may come from several threads at once, so appending and copying the lists both
        // take this lock.
        std::lock_guard lock(mutex_);
        threads.append(QThread::currentThread());
    }
    QList<QThread*> noted(const QList<QThread*>& threads) const
    {
        std::lock_guard lock(mutex_);
        return threads;
    }
    // Mutable because fits() is const and still has to lock and append.
    mutable std::mutex mutex_;
    mutable QList<QThread*> checks_;
    mutable QList<QThread*> writes_;
};

// The real stores on a temporary database and in-memory preferences.
class BackupTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        auto owned = std::make_unique<FileWritingDialogs>();
        // Taken before the move below, which leaves `owned` empty.
        dialogs = owned.get();
        FileDialogs::setInstance(std::move(owned));
    }

    void TearDown() override
    {
        FileDialogs::setInstance(nullptr);
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    static Match match(const char* us, const char* them, int day, std::optional<QString> teamId = std::nullopt,
                       int actions = 1)
    {
        Match m;
        m.ourTeamName = QString::fromUtf8(us);
        m.opponentName = QString::fromUtf8(them);
        m.date = DateTime::fromParts(2025, 10, day, 20, 30);
        m.teamId = std::move(teamId);
        Player p;
        p.id = 1;
        p.name = QStringLiteral("Rossi");
        p.number = 7;
        m.players.push_back(p);
        for (int i = 0; i < actions; ++i) {
            VolleyballAction a;
            a.skill = Skill::serve;
            a.evaluation = Evaluation::plus;
            // The seconds wrap to stay within 0 to 59: with 61 actions, the last (i = 60) gets
            // second 0 again, the same timestamp as the first.
            a.timestamp = DateTime::fromParts(2025, 10, day, 20, 31, i % 60);
            a.playerId = 1;
            a.setId = 1;
            m.addAction(a);
        }
        m.sets.push_back(MatchSet{1, 25, 20, std::nullopt});
        return m;
    }

    static Match stored(const char* us, const char* them, int day, std::optional<QString> teamId = std::nullopt)
    {
        Match m = match(us, them, day, std::move(teamId));
        // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
        // returns a value; a failed save marks the test failed, yet the match is still returned.
        EXPECT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        return m;
    }

    static ScheduleEvent event(const char* id, std::optional<QString> teamId = std::nullopt)
    {
        ScheduleEvent e;
        e.id = QString::fromLatin1(id);
        e.date = DateTime::fromParts(2025, 11, 20);
        e.teamId = std::move(teamId);
        return e;
    }

    static TeamPlayer player(const char* id, int number)
    {
        TeamPlayer p;
        p.id = QString::fromLatin1(id);
        p.firstName = QStringLiteral("Anna");
        p.lastName = QString::fromLatin1(id);
        p.number = number;
        return p;
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened gives the same empty array as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    FileWritingDialogs* dialogs = nullptr;
};
