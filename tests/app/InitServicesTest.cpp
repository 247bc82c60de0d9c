/*
 * Drives the start-up steps that InitServices builds and StartupSequence runs, and checks their
 * order, their log lines and how failures are absorbed. Most tests take a set of quick fake
 * services, replace the ones under study and run the sequence until its finished signal. The fakes
 * record their calls in calls_, while the log sink collects the written lines in lines_, and the
 * assertions read both. Some tests use the standard services instead, with real preferences,
 * database or backend client. The last two build steps by hand to check the sequence without
 * InitServices.
 */
#include "app/InitServices.h"
#include "app/StartupSequence.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "platform/PreferenceStore.h"
#include "platform/ConsoleLog.h"
#include "platform/cloud/BackendClient.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

class InitServicesTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        ConsoleLog::setSink([this](const QString& line) { lines_ << line; });
        // The mark that the language listener is installed lasts for the whole process; left set
        // by an earlier test, it would keep the listener step from being recorded here.
        InitServices::resetLanguageListenerMark();
    }

    void TearDown() override
    {
        // The sink captures this fixture, so it must be gone before the fixture is destroyed.
        ConsoleLog::setSink({});
        InitServices::resetLanguageListenerMark();
        VkTest::TearDown();
    }

    // Every service present and quick; each test changes what it looks at.
    InitServices quickServices()
    {
        // The fakes answer at once inside the call, report nothing to migrate and note their name,
        // so a test can compare the whole order of calls. Their lambdas capture the fixture, so
        // the services must not outlive it.
        InitServices s;
        s.loadLanguage = [this](InitServices::Completion done) {
            calls_ << QStringLiteral("language");
            done(std::nullopt);
        };
        s.initBackend = [this](InitServices::Completion done) {
            calls_ << QStringLiteral("backend");
            done(std::nullopt);
        };
        s.openDatabase = [this] { calls_ << QStringLiteral("database"); };
        s.teamLinkMigration = [this] {
            calls_ << QStringLiteral("teamLink");
            return InitServices::TeamLinkCounts{};
        };
        s.matchSideMigration = [this] { calls_ << QStringLiteral("side"); return 0; };
        s.liveAwayScoreMigration = [this] { calls_ << QStringLiteral("awayScore"); return 0; };
        s.matchUidMigration = [this] { calls_ << QStringLiteral("uid"); return 0; };
        s.purgeExpiredTrash = [this] { calls_ << QStringLiteral("purge"); };
        // The answer is kept instead of given, as with a user who has not yet replied to the
        // prompt. A test calls it when it wants the reply to arrive.
        s.requestNotificationPermission = [this](std::function<void()> answered) {
            calls_ << QStringLiteral("permission");
            answerPermission_ = std::move(answered);
        };
        s.rescheduleReminders = [this] { calls_ << QStringLiteral("reschedule"); };
        s.listenToLanguageChanges = [this] { calls_ << QStringLiteral("listener"); };
        // Short limits keep the time-out tests quick; the two differ so that each step has its
        // own.
        s.languageTimeout = 40ms;
        s.backendTimeout = 60ms;
        return s;
    }

    // Runs the start-up to its end; returns the error of a failed start-up.
    std::optional<QString> run(const InitServices& services)
    {
        // The sequence lives only as long as this call. A completion that a test has kept is
        // therefore called after its sequence is gone.
        StartupSequence sequence(services.steps());
        QSignalSpy finished(&sequence, &StartupSequence::finished);
        sequence.start();
        // With quick services the signal can already have come during start(). Waiting then would
        // look for a second one and run into the five seconds, so the spy is checked first.
        if (finished.isEmpty())
            EXPECT_TRUE(finished.wait(5000));
        if (finished.isEmpty())
            return QStringLiteral("never finished");
        // The signal carries a failure flag and then the error text. A good start-up gives no
        // value, so tests compare with nullopt.
        return finished.at(0).at(0).toBool() ? std::optional<QString>(finished.at(0).at(1).toString())
                                             : std::nullopt;
    }

    QStringList lines_;
    QStringList calls_;
    std::function<void()> answerPermission_;
};

TEST_F(InitServicesTest, RunsTheStepsInOrderAndWritesOnlyThePlainLinesWhenNothingToDo)
{
    EXPECT_EQ(run(quickServices()), std::nullopt);
    // The listener follows the permission request directly although no answer has come, so
    // start-up does not wait for the user. The reschedule is missing here for the same reason.
    EXPECT_EQ(calls_, (QStringList{"language", "backend", "database", "teamLink", "side", "awayScore", "uid",
                                   "purge", "permission", "listener"}));
    // Migrations that return zero write no line, which leaves just the backend and database
    // messages.
    EXPECT_EQ(lines_, (QStringList{"Supabase pronto", "DB Ready"}));

    // The reschedule follows the permission's answer, whenever that comes.
    ASSERT_TRUE(answerPermission_);
    // The sequence has already been destroyed by now, and the answer must still lead to the
    // reschedule.
    answerPermission_();
    EXPECT_EQ(calls_.last(), QStringLiteral("reschedule"));
}

TEST_F(InitServicesTest, MigrationCountsAndFailuresAreWrittenAndStartUpGoesOn)
{
    InitServices s = quickServices();
    // The three numbers appear in this order as matches, events and cards: 3, 0 and 2. A zero
    // among them is still written, whereas the all-zero result of the quick services writes
    // nothing.
    s.teamLinkMigration = [] { return InitServices::TeamLinkCounts{3, 0, 2}; };
    s.matchSideMigration = [] { return 4; };
    // Throws in the middle of the migrations; the next one must still run and report its single
    // match.
    s.liveAwayScoreMigration = []() -> int { throw std::runtime_error("disco pieno"); };
    s.matchUidMigration = [] { return 1; };
    s.purgeExpiredTrash = [] { throw std::runtime_error("indice illeggibile"); };

    EXPECT_EQ(run(s), std::nullopt);
    // The whole list is compared, so the order of the lines counts and an extra line fails the
    // test. Each exception's text ends up after the colon of its step's message.
    EXPECT_EQ(lines_, (QStringList{
                          "Supabase pronto",
                          "DB Ready",
                          "Multi-squadra: assegnati 3 partite, 0 eventi, 2 schede.",
                          "Lato squadra scritto in 4 partite.",
                          "Correzione punteggi in trasferta non riuscita (si prosegue): disco pieno",
                          "Identificatore scritto in 1 partite.",
                          "Pulizia cestino non riuscita (si prosegue): indice illeggibile",
                      }));
    EXPECT_TRUE(calls_.contains(QStringLiteral("listener")));
}

TEST_F(InitServicesTest, AFailedLanguageLoadNoLongerCostsTheDatabaseAndMigrations)
{
    InitServices s = quickServices();
    s.loadLanguage = [](InitServices::Completion done) { done(QStringLiteral("preferenze illeggibili")); };
    EXPECT_EQ(run(s), std::nullopt);
    // The load comes first, so its failure is the first line, ahead of the backend and database
    // messages.
    EXPECT_EQ(lines_.first(),
              QStringLiteral("Lingua: caricamento non riuscito (si usa il dispositivo): preferenze illeggibili"));
    EXPECT_TRUE(calls_.contains(QStringLiteral("database")));
    EXPECT_TRUE(calls_.contains(QStringLiteral("purge")));
    EXPECT_TRUE(lines_.contains(QStringLiteral("DB Ready")));
}

TEST_F(InitServicesTest, ASlowLanguageLoadTimesOutOnceAndStillTakesEffectLater)
{
    InitServices s = quickServices();
    // Declared outside the run so that the completion survives the sequence and can be called
    // after it.
    InitServices::Completion late;
    s.loadLanguage = [&late](InitServices::Completion done) { late = std::move(done); };
    EXPECT_EQ(run(s), std::nullopt);
    // The load never answers, so the step ends by its 40 ms limit. The count makes sure the
    // time-out is reported once and not again by a later stage.
    EXPECT_EQ(lines_.count(QStringLiteral("Lingua: tempo scaduto (si usa il dispositivo)")), 1);
    EXPECT_EQ(lines_.first(), QStringLiteral("Lingua: tempo scaduto (si usa il dispositivo)"));
    EXPECT_TRUE(calls_.contains(QStringLiteral("backend")));
    // The load was not cancelled: finishing now is harmless and writes nothing more.
    const int before = lines_.size();
    ASSERT_TRUE(late);
    // Completes a step whose sequence has been destroyed; the call must neither crash nor add a
    // line.
    late(std::nullopt);
    EXPECT_EQ(lines_.size(), before);
}

TEST_F(InitServicesTest, TheBackendGoesOfflineOnFailureTimeOutOrWithoutAnAddress)
{
    {
        InitServices s = quickServices();
        s.initBackend = [](InitServices::Completion done) { done(QStringLiteral("host irraggiungibile")); };
        EXPECT_EQ(run(s), std::nullopt);
        EXPECT_TRUE(lines_.contains(
            QStringLiteral("Supabase non inizializzato (si prosegue offline): host irraggiungibile")));
        EXPECT_FALSE(lines_.contains(QStringLiteral("Supabase pronto")));
    }
    // The cases share one list of lines; without clearing it, a message from the case before could
    // satisfy the next check.
    lines_.clear();
    {
        InitServices s = quickServices();
        s.initBackend = [](InitServices::Completion) {};  // neither fails nor completes
        EXPECT_EQ(run(s), std::nullopt);
        // The limit of 60 ms from the quick services is written in seconds, hence 0.06.
        EXPECT_TRUE(lines_.contains(
            QStringLiteral("Supabase non inizializzato (si prosegue offline): tempo scaduto dopo 0.06 s")));
        EXPECT_TRUE(lines_.contains(QStringLiteral("DB Ready")));
    }
    lines_.clear();
    {
        InitServices s = quickServices();
        // An empty function is how the services say that no server address is configured; the step
        // must report that instead of calling it.
        s.initBackend = nullptr;
        EXPECT_EQ(run(s), std::nullopt);
        EXPECT_TRUE(lines_.contains(
            QStringLiteral("Supabase non inizializzato (si prosegue offline): indirizzo del server non configurato")));
    }
}

TEST_F(InitServicesTest, TheStandardStartUpMakesTheCloudClientFromTheEnvironment)
{
    // Each row gives the two environment values, the line expected for them and whether a usable
    // client results. Plain http is refused for a named host but accepted for the local machine.
    const struct {
        const char* url;
        const char* key;
        const char* line;
        bool online;
    } cases[] = {
        {"", "", "Supabase non inizializzato (si prosegue offline): indirizzo del server non configurato", false},
        {"http://cloud.example", "k", "Supabase non inizializzato (si prosegue offline): l'indirizzo del server deve usare https",
         false},
        // Making the client reaches nobody: without a stored session nothing is sent.
        {"http://127.0.0.1:9", "k", "Supabase pronto", true},
    };
    // Built before the variables are set, yet each case gets its own result, so the environment is
    // read when the step runs.
    const InitServices standard = InitServices::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Removes the client of the previous case, so that the online check below reflects this
        // case alone.
        BackendClient::install(nullptr);
        qputenv("VK_BACKEND_URL", c.url);
        qputenv("VK_BACKEND_KEY", c.key);
        lines_.clear();
        InitServices s = quickServices();
        // Only the backend step is the real one; the others stay fake, so no database is opened.
        s.initBackend = standard.initBackend;
        EXPECT_EQ(run(s), std::nullopt);
        EXPECT_TRUE(lines_.contains(QString::fromUtf8(c.line))) << lines_.join(u'|').toStdString();
        EXPECT_EQ(BackendClient::current().isInitialized(), c.online);
    }
    // The environment belongs to the process, so values left behind would reach later tests.
    qunsetenv("VK_BACKEND_URL");
    qunsetenv("VK_BACKEND_KEY");
}

TEST_F(InitServicesTest, TheLanguageListenerIsInstalledOncePerProcess)
{
    EXPECT_EQ(run(quickServices()), std::nullopt);
    // A second sequence in the same process runs its other steps again but must skip the listener.
    // Since calls_ covers both runs, the total stays at one.
    EXPECT_EQ(run(quickServices()), std::nullopt);
    EXPECT_EQ(calls_.count(QStringLiteral("listener")), 1);
}

TEST_F(InitServicesTest, TheStandardStartUpLoadsTheLanguageOpensTheDatabaseAndRunsTheMigrations)
{
    // The language has to be stored before the run, as the first step reads it.
    ASSERT_TRUE(prefs().setString(QStringLiteral("app_language"), QStringLiteral("ja")));
    EXPECT_EQ(run(InitServices::standard()), std::nullopt);
    EXPECT_EQ(AppLocale::effectiveCode(), QStringLiteral("ja"));
    EXPECT_TRUE(DatabaseManager::isOpen());
    EXPECT_TRUE(lines_.contains(QStringLiteral("DB Ready")));
    // Nothing to migrate on a fresh device; the flags are set so they never run again.
    for (const QString& line : lines_)
        EXPECT_FALSE(line.startsWith(QStringLiteral("Migrazione")) || line.startsWith(QStringLiteral("Multi-squadra")))
            << line.toStdString();
    // A missing flag counts as false, so this fails both when the migration did not run and when
    // it did not record that it had.
    EXPECT_TRUE(prefs().getBool(QStringLiteral("match_uid_migrated_v1")).value_or(false));
    // The sequence opened this database, and the fixture's TearDown does not close it.
    DatabaseManager::close();
}

TEST_F(InitServicesTest, AnUnguardedStepEndsTheSequenceWithItsError)
{
    StartupStep failing;
    failing.name = QStringLiteral("failing");
    // With the guard off, a failed result ends the whole sequence; the failures in the tests above
    // were logged and passed over.
    failing.guarded = false;
    failing.run = [](StartupStep::Done done) { done(StepResult::failed(QStringLiteral("rotto"))); };
    StartupStep never;
    never.run = [this](StartupStep::Done done) {
        calls_ << QStringLiteral("after");
        done(StepResult::ok());
    };
    StartupSequence sequence({failing, never});
    QSignalSpy finished(&sequence, &StartupSequence::finished);
    sequence.start();
    // No event loop has run, so a step that answers at once also finishes the sequence within
    // start().
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(finished.at(0).at(1).toString(), QStringLiteral("rotto"));
    EXPECT_TRUE(calls_.isEmpty());
}

TEST_F(InitServicesTest, AnAbandonedSequenceIgnoresLateResultsAndStartsNoFurtherStep)
{
    StartupStep::Done pending;
    StartupStep hanging;
    // Keeps its completion without calling it, which leaves the sequence waiting at step 0 until
    // it is destroyed.
    hanging.run = [&pending](StartupStep::Done done) { pending = std::move(done); };
    StartupStep next;
    next.run = [this](StartupStep::Done done) {
        calls_ << QStringLiteral("next");
        done(StepResult::ok({QStringLiteral("next ran")}));
    };
    auto sequence = std::make_unique<StartupSequence>(std::vector<StartupStep>{hanging, next});
    sequence->start();
    EXPECT_EQ(sequence->currentStep(), 0);
    sequence.reset();
    ASSERT_TRUE(pending);
    // The result arrives after the sequence is gone. Its text must not reach the log, and the
    // second step must not start.
    pending(StepResult::ok({QStringLiteral("late")}));
    EXPECT_TRUE(calls_.isEmpty());
    EXPECT_TRUE(lines_.isEmpty());
}

} // namespace
