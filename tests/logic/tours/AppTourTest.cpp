/*
 * Runs the full tour and the chapter tours against a scripted stage and compares the log they
 * leave, line by line. The stage logs the welcome, the goodbye and each page it opens or closes,
 * while the registered screen tours log themselves, so one list shows the order across both.
 * Entries made in demo mode carry a mark, which shows that demo mode was on at that very moment.
 * The tests also check that demo mode and the running state are off again after a completed,
 * skipped or failed tour.
 */
#include "logic/tours/AppTour.h"
#include "logic/persistence/DemoMode.h"
#include "logic/tours/ScreenTours.h"
#include "support/TestEnvironment.h"

#include <QMap>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// The stage as a script: what each step answers, and a log of what the tour did.
class ScriptedStage : public TourStage {
public:
    bool mounted() const override { return mounted_; }
    QCoro::Task<bool> welcome() override
    {
        log.append(QStringLiteral("welcome") + demoMark());
        co_return welcomeAnswer;
    }
    QCoro::Task<bool> goodbye() override
    {
        log.append(QStringLiteral("goodbye") + demoMark());
        co_return true;
    }
    // The fixture's list leaves out archive, so that tour runs in place and logs no open or close
    // line.
    bool opensPage(const QString& screenKey) const override { return pages.contains(screenKey); }
    // The keys are taken by value because the coroutine is suspended while the screen's tour runs
    // and still needs screenKey afterwards. If that tour throws, the lines after the co_await are
    // skipped: no close entry is logged and openPages keeps its count.
    QCoro::Task<bool> visit(QString screenKey, QString tourKey) override
    {
        log.append(QStringLiteral("open ") + screenKey + demoMark());
        ++openPages;
        const bool result = co_await ScreenTours::run(tourKey);
        --openPages;
        log.append(QStringLiteral("close ") + screenKey);
        co_return result;
    }

    static QString demoMark() { return DemoMode::active() ? QStringLiteral(" [demo]") : QString(); }

    bool mounted_ = true;
    bool welcomeAnswer = true;
    QStringList pages;
    QStringList log;
    int openPages = 0;
};

class AppTourTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        ScreenTours::resetForTests();
        // A screen without a registered tour is waited for in steps before it counts as completed.
        // Several tests leave screens unregistered, so a short step keeps them quick.
        ScreenTours::setWaitStep(1ms);
        DemoMode::resetForTests();
        stage_ = std::make_shared<ScriptedStage>();
        stage_->pages = { QStringLiteral("scouting"), QStringLiteral("team"), QStringLiteral("table"),
            QStringLiteral("setup"), QStringLiteral("teamStats"), QStringLiteral("playerStats"),
            QStringLiteral("calendar"), QStringLiteral("sheets"), QStringLiteral("data") };
    }
    void TearDown() override
    {
        // The registrations go first: their routines capture this fixture, and destroying them
        // takes their keys out of the registry before it is reset.
        registrations_.clear();
        ScreenTours::resetForTests();
        DemoMode::resetForTests();
        VkTest::TearDown();
    }

    // A screen tour that logs itself and answers as told.
    void tour(const QString& key, bool answer)
    {
        auto registration = std::make_unique<ScreenTours::Registration>();
        // The key is captured by value since callers pass temporary strings, and the routine runs
        // only later, when the tour reaches its screen.
        registration->add(key, [this, key, answer]() -> QCoro::Task<bool> {
            stage_->log.append(QStringLiteral("tour ") + key + ScriptedStage::demoMark());
            co_return answer;
        });
        registrations_.push_back(std::move(registration));
    }

    // Shared with the runner, while the test keeps its own pointer to read the log after the tour
    // has ended.
    std::shared_ptr<ScriptedStage> stage_;
    std::vector<std::unique_ptr<ScreenTours::Registration>> registrations_;
};

TEST_F(AppTourTest, TheFullTourWalksItsScreensOnDemoDataAndEndsWithTheGoodbye)
{
    for (const char* key : { "archive:essential", "scouting:essential", "team:essential", "table:essential" })
        tour(QString::fromLatin1(key), true);

    // No howto tour is registered here, so the tour ends with the stage's goodbye.
    EXPECT_TRUE(QCoro::waitFor(AppTour::runFull(stage_)));

    const QStringList expected { "welcome [demo]", "tour archive:essential [demo]", "open scouting [demo]",
        "tour scouting:essential [demo]", "close scouting", "open team [demo]", "tour team:essential [demo]",
        "close team", "open table [demo]", "tour table:essential [demo]", "close table", "goodbye [demo]" };
    EXPECT_EQ(stage_->log, expected);
    EXPECT_FALSE(DemoMode::active());
    EXPECT_FALSE(AppTour::running());
}

TEST_F(AppTourTest, TheArchivesClosingPartReplacesTheGoodbye)
{
    tour(QStringLiteral("howto"), true);
    // The screen tours are not registered here. Each counts as completed after its wait, so the
    // tour still reaches its closing part.
    EXPECT_TRUE(QCoro::waitFor(AppTour::runFull(stage_)));
    EXPECT_EQ(stage_->log.last(), QStringLiteral("tour howto [demo]"));
    EXPECT_FALSE(stage_->log.contains(QStringLiteral("goodbye [demo]")));
}

TEST_F(AppTourTest, SkippingEndsTheTourWhereItIs)
{
    // Skipped at the very first step: nothing opens.
    stage_->welcomeAnswer = false;
    EXPECT_FALSE(QCoro::waitFor(AppTour::runFull(stage_)));
    EXPECT_EQ(stage_->log, QStringList { "welcome [demo]" });
    EXPECT_FALSE(DemoMode::active());

    // Skipped on the scouting screen: its page closes and the roster is never visited.
    stage_->welcomeAnswer = true;
    stage_->log.clear();
    tour(QStringLiteral("archive:essential"), true);
    tour(QStringLiteral("scouting:essential"), false);
    EXPECT_FALSE(QCoro::waitFor(AppTour::runFull(stage_)));
    // mid(1) drops the welcome entry, which the first half of this test has already checked.
    EXPECT_EQ(stage_->log.mid(1),
        (QStringList { "tour archive:essential [demo]", "open scouting [demo]", "tour scouting:essential [demo]",
            "close scouting" }));
    EXPECT_EQ(stage_->openPages, 0);
    EXPECT_FALSE(DemoMode::active());
    EXPECT_FALSE(AppTour::running());
}

TEST_F(AppTourTest, AHomeScreenThatWentAwayStopsTheTour)
{
    registrations_.push_back(std::make_unique<ScreenTours::Registration>());
    // The routine answers true, so the false result below comes from the stage no longer being
    // mounted, not from a skip. It logs nothing itself, which leaves the welcome as the only
    // entry.
    registrations_.back()->add(QStringLiteral("archive:essential"), [this]() -> QCoro::Task<bool> {
        stage_->mounted_ = false;
        co_return true;
    });
    EXPECT_FALSE(QCoro::waitFor(AppTour::runFull(stage_)));
    EXPECT_EQ(stage_->log, QStringList { "welcome [demo]" });
}

TEST_F(AppTourTest, ChaptersRunTheDetailedToursOfTheirScreensInOrder)
{
    for (const char* key : { "setup:detail", "scouting:detail", "table:detail" })
        tour(QString::fromLatin1(key), true);
    // A chapter has neither welcome nor goodbye: the log starts with the first page and ends when
    // the last one closes.
    EXPECT_TRUE(QCoro::waitFor(AppTour::runChapter(stage_, QStringLiteral("partita"))));
    EXPECT_EQ(stage_->log,
        (QStringList { "open setup [demo]", "tour setup:detail [demo]", "close setup", "open scouting [demo]",
            "tour scouting:detail [demo]", "close scouting", "open table [demo]", "tour table:detail [demo]",
            "close table" }));

    // One skipped screen: the chapter is not completed and stops there.
    registrations_.clear();
    stage_->log.clear();
    tour(QStringLiteral("teamStats:detail"), false);
    // This tour would succeed, so its absence from the log shows that the chapter stopped before
    // it.
    tour(QStringLiteral("playerStats:detail"), true);
    EXPECT_FALSE(QCoro::waitFor(AppTour::runChapter(stage_, QStringLiteral("statistiche"))));
    EXPECT_EQ(
        stage_->log, (QStringList { "open teamStats [demo]", "tour teamStats:detail [demo]", "close teamStats" }));
    EXPECT_FALSE(DemoMode::active());
}

TEST_F(AppTourTest, AScreenWithoutAPageRunsItsTourInPlace)
{
    stage_->pages.clear();
    tour(QStringLiteral("calendar:detail"), true);
    EXPECT_TRUE(QCoro::waitFor(AppTour::runChapter(stage_, QStringLiteral("calendario"))));
    EXPECT_EQ(stage_->log, QStringList { "tour calendar:detail [demo]" });
}

TEST_F(AppTourTest, UnknownChaptersAndSecondRequestsStartNothing)
{
    EXPECT_FALSE(QCoro::waitFor(AppTour::runChapter(stage_, QStringLiteral("archivio"))));
    EXPECT_TRUE(stage_->log.isEmpty());
    EXPECT_FALSE(DemoMode::active());

    // While a chapter waits on its screen's tour, another request is refused at once
    // and leaves demo mode on for the running one.
    std::optional<bool> second;
    // Optionals, so that a request which never ran stays empty and fails the comparison with false
    // below.
    std::optional<bool> third;
    registrations_.push_back(std::make_unique<ScreenTours::Registration>());
    // The captures by reference hold because the test waits for the chapter to end before its
    // locals go. The routine answers with the demo state after both refusals, so the EXPECT_TRUE
    // below also checks that demo mode stayed on.
    registrations_.back()->add(QStringLiteral("team:detail"), [&]() -> QCoro::Task<bool> {
        third = co_await AppTour::runFull(stage_);
        second = co_await AppTour::runChapter(stage_, QStringLiteral("dati"));
        co_return DemoMode::active();
    });
    EXPECT_TRUE(QCoro::waitFor(AppTour::runChapter(stage_, QStringLiteral("squadra"))));
    EXPECT_EQ(second, false);
    EXPECT_EQ(third, false);
    EXPECT_FALSE(stage_->log.contains(QStringLiteral("welcome [demo]")));
    EXPECT_FALSE(DemoMode::active());
}

TEST_F(AppTourTest, AFailingTourSwitchesEverythingOffAndPassesTheFailureOn)
{
    registrations_.push_back(std::make_unique<ScreenTours::Registration>());
    registrations_.back()->add(QStringLiteral("data:detail"), []() -> QCoro::Task<bool> {
        throw std::runtime_error("broken tour");
        // Never reached, but the co_return makes this lambda a coroutine. The exception is then
        // kept in the task and rethrown where the task is awaited, instead of leaving the call
        // itself.
        co_return true;
    });
    // QCoro::waitFor would wait forever on a task that throws: catch inside a coroutine.
    auto caught = [](QCoro::Task<bool> task, QString& message) -> QCoro::Task<bool> {
        try {
            // The await must stand inside the try block, as this is where the failure of the task
            // comes out.
            co_return co_await task;
        } catch (const std::runtime_error& e) {
            message = QString::fromUtf8(e.what());
        }
        co_return false;
    };
    QString failure;
    EXPECT_FALSE(QCoro::waitFor(caught(AppTour::runChapter(stage_, QStringLiteral("dati")), failure)));
    EXPECT_EQ(failure, QStringLiteral("broken tour"));
    EXPECT_FALSE(DemoMode::active());
    EXPECT_FALSE(AppTour::running());
    // The failure leaves visit() before it logs the close, so the open entry stands alone.
    EXPECT_EQ(stage_->log, (QStringList { "open data [demo]" }));
    // The stage's own cleanup of the page is the stage's business; the runner did
    // not leave demo mode on, so a new tour starts.
    stage_->log.clear();
    tour(QStringLiteral("team:detail"), true);
    EXPECT_TRUE(QCoro::waitFor(AppTour::runChapter(stage_, QStringLiteral("squadra"))));
}

TEST_F(AppTourTest, TheChapterMapIsFixed)
{
    QStringList keys;
    // Joins each chapter into one string, such as "partita=setup,scouting,table", so a single
    // comparison covers the keys, their screens and the order of both.
    for (const auto& [key, screens] : AppTour::chapters())
        keys.append(key + QLatin1Char('=') + screens.join(QLatin1Char(',')));
    EXPECT_EQ(keys,
        (QStringList { "squadra=team", "partita=setup,scouting,table", "calendario=calendar", "allenamenti=sheets",
            "statistiche=teamStats,playerStats", "dati=data" }));
}

} // namespace
