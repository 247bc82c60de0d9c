#include "BackupTestFixture.h"
#include "KillMoments.h"

#include "logic/backup/BackupImportError.h"
#include "logic/backup/BackupImporter.h"
#include "logic/backup/BackupUnreadable.h"
#include "logic/persistence/RestoreJournal.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"

#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <iostream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Restores killed at random moments, as a user closing the application mid-restore
// (or a crash) would, each followed by a start: the teams and calendar of the
// preference file and the matches of the database are then either all the backup's
// or all as before, never a mix, and the start says which when it had to decide.
class RestoreKillTest : public BackupTest {
protected:
    static constexpr int kOldMatches = 12;
    static constexpr int kNewMatches = 10;

    void SetUp() override
    {
        BackupTest::SetUp();
        Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(prefsPath()));
    }

    QString prefsPath() const { return configDir() + QStringLiteral("/preferences.json"); }

    static TeamProfile team(const char* id, const char* name)
    {
        TeamProfile t = TeamProfile::make(QString::fromLatin1(name));
        t.id = QString::fromLatin1(id);
        for (int i = 1; i <= 14; ++i)
            t.players.append(player(qPrintable(QStringLiteral("%1p%2").arg(QLatin1String(id)).arg(i)), i));
        return t;
    }

    // Which restore the stores show after a start: "old", "new" or "mixed".
    struct Seen {
        bool newTeams = false;
        bool newEvents = false;
        bool newMatches = false;
        bool oldMatchesIntact = false;
        QString verdict() const
        {
            if (!oldMatchesIntact)
                return QStringLiteral("damaged");
            if (newTeams == newEvents && newEvents == newMatches)
                return newTeams ? QStringLiteral("new") : QStringLiteral("old");
            return QStringLiteral("mixed");
        }
    };

    static Seen look()
    {
        Seen seen;
        for (const TeamProfile& t : TeamsService::loadAll())
            seen.newTeams = seen.newTeams || t.id == QStringLiteral("tNew");
        for (const ScheduleEvent& e : ScheduleService::load())
            seen.newEvents = seen.newEvents || e.id.startsWith(QStringLiteral("new"));
        int olds = 0, news = 0;
        for (const MatchSummary& m : DatabaseManager::getAllMatchSummaries())
            (m.opponentName == QStringLiteral("New") ? news : olds) += 1;
        seen.newMatches = news == kNewMatches;
        seen.oldMatchesIntact = olds == kOldMatches && (news == 0 || news == kNewMatches);
        return seen;
    }

    // What the files hold right now, read as the next start reads them.
    Seen lookAfterStart(RestoreJournal::Outcome* outcome)
    {
        DatabaseManager::close();
        Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(prefsPath()));
        EXPECT_TRUE(DatabaseManager::init());
        if (outcome)
            *outcome = RestoreJournal::recover();
        return look();
    }

    Seen lookWithoutRecovery()
    {
        DatabaseManager::close();
        Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(prefsPath()));
        EXPECT_TRUE(DatabaseManager::init());
        return look();
    }

    // Runs the restore in a child process, killed `delayUs` after it is ready to
    // start (never, when negative); returns how long the restore ran in the child.
    qint64 restoreInChild(const BackupPreview& preview, qint64 delayUs)
    {
        DatabaseManager::close();
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(prefsPath()));
            const bool opened = DatabaseManager::init();
            (void)!::write(ready[1], "r", 1);
            bool ok = false;
            try {
                ok = opened && BackupService::importFromPreview(preview, true, true).matches == kNewMatches;
            } catch (const std::exception&) {
            }
            _exit(ok ? 0 : 1);
        }
        close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        close(ready[0]);
        QElapsedTimer timer;
        timer.start();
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

    // The user's data: a team with its matches and events, and enough besides in the
    // preference file that writing it takes a while, as a club's file with
    // certificates does. Returns the backup (another team, its matches and events);
    // reset() puts the files back as they are now.
    BackupPreview setUpRestore()
    {
        EXPECT_EQ(TeamsService::replaceAll({team("tOld", "Old")}, QStringLiteral("tOld")), WriteResult::saved);
        for (int i = 0; i < kOldMatches; ++i) {
            Match m = match("Old", "Previous", i + 1, QStringLiteral("tOld"), 5);
            EXPECT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        }
        EXPECT_EQ(ScheduleService::saveAll({event("old1", QStringLiteral("tOld"))}), WriteResult::saved);
        EXPECT_TRUE(Preferences::store().setString(QStringLiteral("bulk_v1"), QString(1024 * 1024, QLatin1Char('x'))));

        Json matches = Json::array();
        for (int i = 0; i < kNewMatches; ++i)
            matches.push_back(match("Fresh", "New", i + 1, QStringLiteral("tNew"), 40).toJson());
        Json events = Json::array();
        for (int i = 0; i < 5; ++i)
            events.push_back(event(qPrintable(QStringLiteral("new%1").arg(i)), QStringLiteral("tNew")).toJson());
        const BackupPreview preview = BackupService::buildPreview(
            Json{{"matches", matches}, {"schedule", events}, {"teams", Json::array({team("tNew", "Fresh").toJson()})}});

        DatabaseManager::close();
        EXPECT_TRUE(QFile::copy(DatabaseManager::filePath(), pristineDb()));
        EXPECT_TRUE(QFile::copy(prefsPath(), pristinePrefs()));
        return preview;
    }

    // The restore replaces the matches and the calendar, as the kills' restores do.
    static BackupService::ImportOptions replacing()
    {
        BackupService::ImportOptions options;
        options.replaceMatches = true;
        options.replaceEvents = true;
        return options;
    }

    QString pristineDb() const { return tempPath(QStringLiteral("pristine.db")); }
    QString pristinePrefs() const { return tempPath(QStringLiteral("pristine.json")); }

    void reset()
    {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(DatabaseManager::filePath() + QLatin1String(suffix));
        QFile::remove(prefsPath());
        QFile::remove(RestoreJournal::filePath());
        ASSERT_TRUE(QFile::copy(pristineDb(), DatabaseManager::filePath()));
        ASSERT_TRUE(QFile::copy(pristinePrefs(), prefsPath()));
    }

    // The card's restore run in a child process up to `steps` of its steps after the
    // match write (prepare, the worker's check, journal and commit, the worker's
    // write of the preferences, complete), then stopped
    // dead as a kill leaves it: nothing of the process's own clean-up runs. With
    // `commitFails`, the matches' commit fails after the journal was written, which
    // leaves the files as a cut between the two does.
    void restoreStepsInChild(const BackupPreview& preview, int steps, bool commitFails = false)
    {
        DatabaseManager::close();
        const pid_t pid = fork();
        if (pid == 0) {
            Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(prefsPath()));
            bool ok = DatabaseManager::init();
            if (commitFails)
                ok = ok && DatabaseManager::execForTests("CREATE TABLE IF NOT EXISTS restore_marks (id TEXT PRIMARY KEY)")
                     && DatabaseManager::execForTests("CREATE TRIGGER cut BEFORE INSERT ON restore_marks "
                                                      "BEGIN SELECT RAISE(ABORT, 'cut'); END");
            try {
                auto* importer = new BackupImporter(replacing());  // never destroyed, as in a kill
                importer->plan(preview);
                importer->writeMatches();
                if (steps >= 1)
                    importer->prepare();
                if (steps >= 2)
                    importer->commitMatches();
                if (steps >= 3)
                    importer->storePreferences();
                if (steps >= 4)
                    ok = ok && importer->complete().matches == kNewMatches;
            } catch (const std::exception&) {
                ok = false;
            }
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
};

TEST_F(RestoreKillTest, AKilledRestoreIsCompletedOrRolledBackAtTheNextStartAndNeverLeftMixed)
{
    const BackupPreview preview = setUpRestore();
    reset();
    EXPECT_EQ(lookAfterStart(nullptr).verdict(), QStringLiteral("old"));
    const qint64 fullRunUs = restoreInChild(preview, -1);
    RestoreJournal::Outcome outcome = RestoreJournal::Outcome::none;
    ASSERT_EQ(lookAfterStart(&outcome).verdict(), QStringLiteral("new"));
    EXPECT_EQ(outcome, RestoreJournal::Outcome::none);
    EXPECT_FALSE(QFile::exists(RestoreJournal::filePath()));

    const int runs = qEnvironmentVariableIntValue("VK_KILL_RUNS") > 0 ? qEnvironmentVariableIntValue("VK_KILL_RUNS") : 30;
    KillMoments moments(fullRunUs, 76, runs);
    std::map<QString, int> onDisk;  // what the files held right after the kill
    std::map<QString, int> afterStart;
    int completed = 0, rolledBack = 0;
    while (moments.more()) {
        const int run = moments.done();
        reset();
        restoreInChild(preview, moments.next());
        const bool journaled = QFile::exists(RestoreJournal::filePath());
        onDisk[lookWithoutRecovery().verdict()] += 1;
        const Seen seen = lookAfterStart(&outcome);
        afterStart[seen.verdict()] += 1;
        ASSERT_TRUE(seen.verdict() == QStringLiteral("old") || seen.verdict() == QStringLiteral("new"))
            << "run " << run << ": " << seen.verdict().toStdString();
        // A start that found a journal says what it did, and it did what it says.
        if (journaled) {
            ASSERT_NE(outcome, RestoreJournal::Outcome::none) << "run " << run;
            ASSERT_NE(outcome, RestoreJournal::Outcome::pending) << "run " << run;
            EXPECT_EQ(seen.verdict(), outcome == RestoreJournal::Outcome::completed ? QStringLiteral("new") : QStringLiteral("old"));
            (outcome == RestoreJournal::Outcome::completed ? completed : rolledBack) += 1;
        } else {
            EXPECT_EQ(outcome, RestoreJournal::Outcome::none);
        }
        EXPECT_FALSE(QFile::exists(RestoreJournal::filePath()));
        moments.landed(seen.verdict() == QStringLiteral("new"));
    }
    // The counts go to the log of the run, for the record.
    std::cout << "[ kills ] " << moments.done() << " kills; right after the kill: " << onDisk["old"] << " old, " << onDisk["new"]
              << " new, " << onDisk["mixed"] << " mixed; after the next start: " << afterStart["old"] << " old, "
              << afterStart["new"] << " new, " << afterStart["mixed"] << " mixed (" << completed << " completed, "
              << rolledBack << " rolled back)" << std::endl;
    EXPECT_EQ(afterStart["mixed"], 0);
    EXPECT_EQ(afterStart["damaged"], 0);
    // The kills landed on both sides of the commit.
    EXPECT_GT(afterStart["old"], 0);
    EXPECT_GT(afterStart["new"], 0);
}

TEST_F(RestoreKillTest, ARestoreCutAfterEachOfItsStepsIsRolledBackBeforeItsMatchesCommitAndCompletedAfter)
{
    const BackupPreview preview = setUpRestore();
    struct Cut {
        const char* name;
        int steps;
        bool commitFails;
        const char* onDisk;  // what the files hold before the next start
        const char* verdict;
        RestoreJournal::Outcome outcome;
    } cuts[] = {
        {"after the match write", 0, false, "old", "old", RestoreJournal::Outcome::none},
        {"after the preferences were staged", 1, false, "old", "old", RestoreJournal::Outcome::none},
        {"after the journal was written", 2, true, "old", "old", RestoreJournal::Outcome::rolledBack},
        {"after the worker's commit", 2, false, "mixed", "new", RestoreJournal::Outcome::completed},
        {"after the worker wrote the preferences", 3, false, "new", "new", RestoreJournal::Outcome::none},
        {"after the restore was told", 4, false, "new", "new", RestoreJournal::Outcome::none},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        reset();
        restoreStepsInChild(preview, cut.steps, cut.commitFails);
        if (cut.commitFails)
            EXPECT_TRUE(QFile::exists(RestoreJournal::filePath()));
        EXPECT_EQ(lookWithoutRecovery().verdict(), QString::fromLatin1(cut.onDisk));
        RestoreJournal::Outcome outcome = RestoreJournal::Outcome::none;
        EXPECT_EQ(lookAfterStart(&outcome).verdict(), QString::fromLatin1(cut.verdict));
        EXPECT_EQ(outcome, cut.outcome);
        EXPECT_FALSE(QFile::exists(RestoreJournal::filePath()));
    }
}

TEST_F(RestoreKillTest, WhatTheInterfaceWritesWhileTheMatchesCommitIsKeptWhicheverWayTheRestoreEnds)
{
    const BackupPreview preview = setUpRestore();
    for (const bool commits : {true, false}) {
        SCOPED_TRACE(commits ? "committed" : "commit failed");
        reset();
        Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(prefsPath()));
        ASSERT_TRUE(DatabaseManager::init());
        BackupImporter importer(replacing());
        importer.plan(preview);
        importer.writeMatches();
        importer.prepare();
        // Between the two the interface runs: its own writes are not the restore's
        // (a commit that never ran counts as failed).
        ASSERT_TRUE(Preferences::store().setString(QStringLiteral("mine_v1"), QStringLiteral("kept")));
        EXPECT_FALSE(Preferences::store().isStaging());
        if (commits) {
            importer.commitMatches();
            EXPECT_EQ(importer.complete().matches, kNewMatches);
        } else {
            EXPECT_THROW(importer.complete(), BackupImportError);
        }
        EXPECT_FALSE(QFile::exists(RestoreJournal::filePath()));
        const QString verdict = lookAfterStart(nullptr).verdict();
        EXPECT_EQ(verdict, QString::fromLatin1(commits ? "new" : "old"));
        EXPECT_EQ(Preferences::store().getString(QStringLiteral("mine_v1")), QStringLiteral("kept"));
    }
}

// What the interface's thread does of a restore is the staging alone: whether the
// preference file can hold the restore is asked on the worker, the preferences are
// written there, and the document is freed there, whether the restore goes ahead or
// is refused at that check; the interface's last step only tells the result.
TEST_F(RestoreKillTest, TheCheckTheWriteAndTheDocumentsEndAreTheWorkersWhicheverWayTheRestoreEnds)
{
    const BackupPreview backup = setUpRestore();
    for (const bool fits : {true, false}) {
        SCOPED_TRACE(fits ? "committed" : "refused at the last check");
        reset();
        auto owned = std::make_unique<ThreadNotingPreferences>(prefsPath());
        ThreadNotingPreferences* prefs = owned.get();
        Preferences::setStore(std::move(owned));
        if (!fits) {
            // Filled to within half a kilobyte of its size: the backup's team and
            // calendar no longer fit beside it.
            const qint64 probe = 1024;
            ASSERT_TRUE(prefs->setString(QStringLiteral("bulk_v1"), QString(probe, QLatin1Char('x'))));
            const qint64 room = JsonFilePreferenceStore::kMaxFileBytes - QFileInfo(prefsPath()).size();
            ASSERT_TRUE(prefs->setString(QStringLiteral("bulk_v1"), QString(probe + room - 512, QLatin1Char('x'))));
        }
        const QByteArray before = read(prefsPath());
        ASSERT_TRUE(DatabaseManager::init());
        auto preview = std::make_shared<const BackupPreview>(backup);
        const std::weak_ptr<const BackupPreview> document = preview;
        BackupImporter importer(replacing());
        importer.plan(std::move(preview));
        importer.writeMatches();
        importer.prepare();
        EXPECT_FALSE(prefs->isStaging());
        EXPECT_TRUE(prefs->checks().isEmpty());
        EXPECT_FALSE(document.expired());

        QThread* worker = QThread::create([&importer] {
            importer.commitMatches();
            importer.storePreferences();
        });
        worker->start();
        ASSERT_TRUE(worker->wait(QDeadlineTimer(std::chrono::minutes(2))));
        EXPECT_TRUE(document.expired()) << "the document outlived the worker's steps";
        EXPECT_EQ(prefs->checks(), QList<QThread*>{worker});
        EXPECT_EQ(prefs->writes(), fits ? QList<QThread*>{worker} : QList<QThread*>{});

        if (fits) {
            EXPECT_EQ(importer.complete().matches, kNewMatches);
        } else {
            try {
                (void)importer.complete();
                ADD_FAILURE() << "the restore went ahead";
            } catch (const BackupImportError& error) {
                EXPECT_EQ(error.kind(), BackupImportError::Kind::tooLarge);
            }
            EXPECT_EQ(read(prefsPath()), before);
        }
        EXPECT_EQ(prefs->writes().size(), fits ? 1 : 0);
        delete worker;
        EXPECT_FALSE(QFile::exists(RestoreJournal::filePath()));
        RestoreJournal::Outcome outcome = RestoreJournal::Outcome::completed;
        EXPECT_EQ(lookAfterStart(&outcome).verdict(), QString::fromLatin1(fits ? "new" : "old"));
        EXPECT_EQ(outcome, RestoreJournal::Outcome::none);
    }
}

// The disk fails between the matches' commit and the preferences: the restore cannot
// be undone any more, so it says it is not finished, keeps its journal, and the next
// start completes it.
TEST_F(RestoreKillTest, PreferencesThatFailAfterTheMatchesCommitAreToldAndCompletedAtTheNextStart)
{
    const BackupPreview preview = setUpRestore();
    reset();
    auto owned = std::make_unique<JsonFilePreferenceStore>(prefsPath());
    JsonFilePreferenceStore* file = owned.get();
    Preferences::setStore(std::move(owned));
    ASSERT_TRUE(DatabaseManager::init());
    BackupImporter importer(replacing());
    importer.plan(preview);
    importer.writeMatches();
    importer.prepare();
    importer.commitMatches();
    file->setWriteHook([](const QByteArray&) { return false; });
    const BackupResult result = importer.complete();
    EXPECT_TRUE(result.preferencesPending);
    EXPECT_EQ(result.matches, kNewMatches);
    EXPECT_EQ(look().verdict(), QStringLiteral("mixed"));
    EXPECT_TRUE(QFile::exists(RestoreJournal::filePath()));

    RestoreJournal::Outcome outcome = RestoreJournal::Outcome::none;
    EXPECT_EQ(lookAfterStart(&outcome).verdict(), QStringLiteral("new"));
    EXPECT_EQ(outcome, RestoreJournal::Outcome::completed);
    EXPECT_FALSE(QFile::exists(RestoreJournal::filePath()));

    // A restore whose preferences are written says nothing of the kind.
    DatabaseManager::close();
    reset();
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(prefsPath()));
    ASSERT_TRUE(DatabaseManager::init());
    EXPECT_FALSE(BackupService::importFromPreview(preview, true, true).preferencesPending);
}

TEST_F(RestoreKillTest, AStartTellsWhichWayAnInterruptedRestoreWent)
{
    ASSERT_EQ(TeamsService::replaceAll({team("tOld", "Old")}, QStringLiteral("tOld")), WriteResult::saved);
    const QString prepared = QStringLiteral(R"({"mark":"m1","state":"prepared","preferences":[{"key":"teams_v1","value":"[]"}]})");
    struct Case {
        const char* name;
        QString journal;
        bool markCommitted;
        RestoreJournal::Outcome outcome;
        bool teamsReplaced;
    } cases[] = {
        {"cut before the matches were committed", prepared, false, RestoreJournal::Outcome::rolledBack, false},
        {"cut after the matches were committed", prepared, true, RestoreJournal::Outcome::completed, true},
        {"committed without a match change",
         QStringLiteral(R"({"mark":"m2","state":"committed","preferences":[{"key":"teams_v1","value":"[]"}]})"), false,
         RestoreJournal::Outcome::completed, true},
        {"no journal of ours", QStringLiteral("{\"mark\":"), false, RestoreJournal::Outcome::rolledBack, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(TeamsService::replaceAll({team("tOld", "Old")}, QStringLiteral("tOld")), WriteResult::saved);
        QFile file(RestoreJournal::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.journal.toUtf8());
        file.close();
        if (c.markCommitted) {
            std::vector<Match> none;
            ASSERT_EQ(DatabaseManager::insertMatches(none, {}, QStringLiteral("m1")), WriteResult::saved);
        }
        EXPECT_EQ(RestoreJournal::recover(), c.outcome);
        EXPECT_EQ(RestoreJournal::takeRecovered(), c.outcome);
        EXPECT_EQ(RestoreJournal::takeRecovered(), RestoreJournal::Outcome::none);
        EXPECT_EQ(TeamsService::loadAll().isEmpty(), c.teamsReplaced);
        EXPECT_FALSE(QFile::exists(RestoreJournal::filePath()));
        EXPECT_EQ(DatabaseManager::hasRestoreMark(QStringLiteral("m1")), false);
    }
}

// A backup whose teams, calendar and settings are more than the preference file can
// hold: the preview refuses it when the file alone is too much, the restore before
// its matches commit when it is too much together with what is already stored. The
// next start finds the data as they were, no journal and nothing to tell.
TEST_F(RestoreKillTest, ABackupThePreferenceFileCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    const BackupPreview small = setUpRestore();
    reset();
    ASSERT_EQ(lookAfterStart(nullptr).verdict(), QStringLiteral("old"));

    // The application's own form: 5 matches and 12,000 events with long notes, far
    // under the event cap, more than the preference file holds. The events are one
    // event's text under 12,000 ids: each built through Json and written indented,
    // they took longer than the preview itself on an unoptimised build.
    ScheduleEvent e = event("new0", QStringLiteral("tNew"));
    e.title = QStringLiteral("Allenamento");
    e.gymName = QStringLiteral("Palestra comunale");
    e.gymAddress = QStringLiteral("Via dello Sport 12, 20100 Milano");
    e.notes = QStringLiteral("Portare ginocchiere e borraccia. ").repeated(96);
    e.startTime = QStringLiteral("18:30");
    e.endTime = QStringLiteral("20:30");
    const QByteArray one = QByteArray::fromStdString(e.toJson().dump());
    const QByteArray id = QByteArrayLiteral("\"new0\"");
    ASSERT_EQ(one.count(id), 1);
    const QByteArray head = one.left(one.indexOf(id)) + "\"new";
    const QByteArray tail = '"' + one.mid(one.indexOf(id) + id.size());
    QByteArray events("[");
    events.reserve(12'000 * (one.size() + 8));
    for (int i = 0; i < 12'000; ++i)
        events.append(i > 0 ? "," : "").append(head).append(QByteArray::number(i)).append(tail);
    events.append(']');
    Json matches = Json::array();
    for (int i = 0; i < 5; ++i)
        matches.push_back(match("Fresh", "New", i + 1, QStringLiteral("tNew"), 40).toJson());
    QByteArray bytes = BackupService::fileBytes(Json{{"version", 8}, {"matches", matches}, {"schedule", "events"},
                                                     {"teams", Json::array({team("tNew", "Fresh").toJson()})}});
    const QByteArray slot = QByteArrayLiteral("\"schedule\": \"events\"");
    ASSERT_EQ(bytes.count(slot), 1);
    bytes.replace(slot, "\"schedule\": " + events);
    const QString path = tempPath(QStringLiteral("large-calendar.json"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    events.clear();
    bytes.clear();
    QElapsedTimer timer;
    timer.start();
    try {
        (void)BackupService::previewFile(path);
        ADD_FAILURE() << "the preview took the file";
    } catch (const BackupUnreadable& error) {
        EXPECT_EQ(error.reason(), BackupUnreadable::Reason::tooLargeForStore) << error.cause().toStdString();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::cout << "[ large calendar ] " << QFileInfo(path).size() / 1'000'000 << " MB refused in the preview in "
              << timer.elapsed() << " ms; peak memory of the test process " << usage.ru_maxrss / 1024 << " MB"
              << std::endl;

    // Small enough for the preview, too much beside what is stored: the restore stops
    // before its matches commit.
    // The file filled to within half a kilobyte of its size. A short value first shows
    // what the file holds besides the value's own letters: one write of the whole
    // file, not two (each is seconds on an unoptimised build).
    const qint64 probe = 1024;
    ASSERT_TRUE(Preferences::store().setString(QStringLiteral("bulk_v1"), QString(probe, QLatin1Char('x'))));
    const qint64 room = JsonFilePreferenceStore::kMaxFileBytes - QFileInfo(prefsPath()).size();
    ASSERT_TRUE(Preferences::store().setString(QStringLiteral("bulk_v1"), QString(probe + room - 512, QLatin1Char('x'))));
    ASSERT_EQ(QFileInfo(prefsPath()).size(), JsonFilePreferenceStore::kMaxFileBytes - 512);
    const QByteArray before = read(prefsPath());
    try {
        (void)BackupService::importFromPreview(small, true, true);
        ADD_FAILURE() << "the restore went ahead";
    } catch (const BackupImportError& error) {
        EXPECT_EQ(error.kind(), BackupImportError::Kind::tooLarge);
    }
    EXPECT_EQ(read(prefsPath()), before);
    EXPECT_FALSE(QFile::exists(RestoreJournal::filePath()));
    RestoreJournal::Outcome outcome = RestoreJournal::Outcome::completed;
    EXPECT_EQ(lookAfterStart(&outcome).verdict(), QStringLiteral("old"));
    EXPECT_EQ(outcome, RestoreJournal::Outcome::none);
}

} // namespace
