/*
 * Exercises the trash screen through its real widgets: entries are recorded in the store at chosen
 * ages, the screen is opened inside a page navigator, and its buttons are clicked while the store,
 * the notices and the labels are checked. The fixture owns the navigator, and the screen pointers
 * handed out by open() live only as long as that navigator. Entries have to be recorded before
 * open() unless a test means them to arrive later through the trash sync. The sync function is
 * static state of the screen class, so it is set before opening and cleared after each test.
 * Events are pumped after clicks, before their effects are checked.
 */
#include "features/data_management/TrashScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/cloud/TrashSync.h"
#include "logic/persistence/DataEpoch.h"
#include "logic/persistence/TrashTestFixture.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 24 * kHour;

// Screens are children of navigator_, so a second open() or TearDown() leaves earlier TrashScreen
// pointers dangling.
class TrashScreenTest : public TrashStoreTest {
protected:
    void TearDown() override
    {
        // The widgets go first, while the store they work on still exists. The sync function is
        // cleared before the base teardown because the tests install lambdas that capture their
        // own locals or the fixture, which must not be called from a later test.
        navigator_.reset();
        uitest::processEvents();
        TrashScreen::setTrashSync(nullptr);
        TrashStoreTest::TearDown();
    }

    // Replaces any earlier navigator, then sets the language and the notice host before the screen
    // is built, so that its first texts and notices already find them. It returns once the first
    // load is over; a sync may still change the list after that. The wait is an EXPECT because a
    // fatal gtest assertion cannot be used in a function that returns a value, so a timeout is
    // reported and the screen is still returned.
    TrashScreen* open(const QString& language = QStringLiteral("en"), QSize size = { 1024, 700 })
    {
        navigator_ = std::make_unique<PageNavigator>();
        AppLocale::setContextLanguage(navigator_.get(), language);
        AppLocale::adopt(language);
        NoticeHost::install(navigator_.get());
        navigator_->setRoot(new QWidget);
        auto* screen = new TrashScreen(navigator_.get());
        navigator_->push(screen);
        navigator_->resize(size);
        navigator_->show();
        EXPECT_TRUE(uitest::waitUntil([screen] { return !screen->loading(); }));
        uitest::processEvents();
        return screen;
    }

    // Gives the message of a feedback card if the current notice holds one, otherwise the notice's
    // own text, and an empty string when nothing is shown.
    QString notice() const
    {
        NoticeHost* host = NoticeHost::of(navigator_.get());
        if (!host || !host->current())
            return {};
        if (auto* card = host->current()->findChild<FeedbackCard*>())
            return card->message();
        return host->current()->text();
    }

    // Hidden dialogs are skipped, so one that was closed earlier but is still a child of the
    // navigator is not mistaken for the open one. Returns null when none is visible.
    AlertDialog* confirmation() const
    {
        for (AlertDialog* dialog : navigator_->findChildren<AlertDialog*>(QStringLiteral("trash-confirm"))) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // A match in the trash, deleted `daysAgo` days before now.
    void trashedMatch(const char* opponent, qint64 secondsAgo)
    {
        // The deletion time is taken from the clock, so it is turned back for the recording and
        // forward again by the same amount. The age is in seconds: kDay gives an entry deleted one
        // day ago.
        clock().advanceSeconds(-secondsAgo);
        Match m;
        m.ourTeamName = QStringLiteral("Tigers");
        m.opponentName = QString::fromUtf8(opponent);
        m.date = DateTime::fromParts(2025, 10, 4, 20, 30);
        ASSERT_EQ(TrashService::recordMatch(m), WriteResult::saved);
        clock().advanceSeconds(secondsAgo);
    }

    std::unique_ptr<PageNavigator> navigator_;
};

// With 15 days of retention, an entry deleted 14 days and 1 hour ago has 23 hours left, which
// rounds up to 1 day; one deleted 13 days ago has 48 hours, exactly 2 days. The floor of 1 covers
// both less than a whole hour and a time already past.
TEST_F(TrashScreenTest, DaysLeftAreWholeHoursRoundedUpToDaysAndNeverBelowOne)
{
    // One fixed instant serves both the deletion times and the calculation, so time passing during
    // the test cannot shift a case across an hour boundary.
    const DateTime now = Clock::nowUtc();
    const struct {
        qint64 deletedSecondsAgo;
        int retention;
        int daysLeft;
    } cases[] = {
        { 14 * kDay + kHour, 15, 1 },
        { 13 * kDay, 15, 2 },
        { 0, 15, 15 },
        { 15 * kDay - 30 * 60, 15, 1 }, // 30 minutes left: 0 whole hours
        { 20 * kDay, 15, 1 }, // expired, not purged yet
        { 6 * kDay + 23 * kHour, 7, 1 },
    };
    for (const auto& c : cases) {
        TrashEntry entry;
        entry.deletedAt = now.addSecs(-c.deletedSecondsAgo);
        EXPECT_EQ(TrashScreen::daysLeft(entry, c.retention, now), c.daysLeft) << c.deletedSecondsAgo;
    }
}

TEST_F(TrashScreenTest, RestoreBumpsTheEpochOnceAndTheListFollowsTheStore)
{
    trashedMatch("Lions", kDay);
    // A training without a gym has no title.
    clock().advanceSeconds(-2 * kDay);
    ScheduleEvent training;
    training.id = QStringLiteral("e1");
    training.date = DateTime::fromParts(2025, 10, 2, 18, 0);
    ASSERT_EQ(TrashService::recordEvent(training), WriteResult::saved);
    clock().advanceSeconds(2 * kDay);
    TeamProfile team = TeamProfile::make(QStringLiteral("Wolves"));
    // The three empty lists are why the details line below counts 0 matches, 0 events and 0
    // sheets.
    ASSERT_EQ(TrashService::recordTeam(team, {}, {}, {}), WriteResult::saved);
    TrashScreen* screen = open();
    const AppLocalizations& t = AppLocale::textsOf(screen);
    ASSERT_EQ(screen->entries().size(), 3);
    EXPECT_TRUE(screen->emptyAllAction()->isVisible());
    QStringList names;
    for (QLabel* label : screen->findChildren<QLabel*>(QStringLiteral("trash-entry-name")))
        names << label->text();
    // Newest deletion first: the team was deleted just now, the match one day ago and the training
    // two days ago, although they were recorded in another order.
    EXPECT_EQ(names, (QStringList { "Wolves", "Tigers - Lions", t.trashUntitled() }));
    const QList<QLabel*> details = screen->findChildren<QLabel*>(QStringLiteral("trash-entry-details"));
    EXPECT_TRUE(details[0]->text().startsWith(QStringLiteral("Deleted team · Matches: 0 · Events: 0 · Sheets: 0 · ")))
        << details[0]->text().toStdString();
    // One day of the 15 is used up. Even if slightly more than a day has passed, 335 whole hours
    // remain and still round up to 14 days.
    EXPECT_TRUE(details[1]->text().endsWith(QStringLiteral("14 d left"))) << details[1]->text().toStdString();
    EXPECT_TRUE(uitest::renderToPng(navigator_.get(), uitest::screenshotDir() + QStringLiteral("/trash-en.png")));

    const int epoch = DataEpoch::changes();
    // Buttons are in the same order as the entries, so index 1 is the match.
    screen->restoreButtons()[1]->click();
    uitest::processEvents();
    EXPECT_EQ(DataEpoch::changes(), epoch + 1);
    EXPECT_EQ(notice(), t.trashRestored());
    EXPECT_EQ(screen->entries().size(), 2);
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 1u);
    EXPECT_FALSE(screen->busy());
    EXPECT_TRUE(screen->restoreButtons()[0]->isEnabled());

    // In demo mode the trash refuses: the entry stays and the failure is told.
    {
        // The session lasts only for this block, so demo mode covers the click and its events but
        // not the checks after it.
        DemoMode::Session demo;
        screen->restoreButtons()[0]->click();
        uitest::processEvents();
    }
    EXPECT_EQ(notice(), t.trashRestoreFailed());
    EXPECT_EQ(screen->entries().size(), 2);
    // A refused restore must not count as a data change, so the epoch stays at the single step of
    // the successful one.
    EXPECT_EQ(DataEpoch::changes(), epoch + 1);
}

TEST_F(TrashScreenTest, AFollowedTeamTurnsRestoringOffButDeletingForGoodStillWorks)
{
    const TeamProfile own = *TeamsService::create(QStringLiteral("Tigers"));
    trashedMatch("Lions", kDay);
    TrashScreen* screen = open();
    const AppLocalizations& t = AppLocale::textsOf(screen);
    EXPECT_EQ(screen->noteLabel()->text(), t.trashRestoreNote());
    ASSERT_EQ(GuestTeamsService::add(follower(own.id.toLatin1().constData())), WriteResult::saved);
    // The screen is already open here and no events are pumped before the checks, so the note and
    // the buttons have to be right as soon as refresh() returns.
    ReadOnlyMode::refresh();
    ASSERT_TRUE(ReadOnlyMode::active());
    EXPECT_EQ(screen->noteLabel()->text(), t.trashReadOnlyNote());
    EXPECT_FALSE(screen->restoreButtons()[0]->isEnabled());
    EXPECT_TRUE(screen->deleteButtons()[0]->isEnabled());

    screen->deleteButtons()[0]->click();
    uitest::processEvents();
    AlertDialog* dialog = confirmation();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(uitest::showsText(dialog, t.trashDeleteBody(QStringLiteral("Tigers - Lions"))));
    dialog->findChild<QPushButton*>(QStringLiteral("trash-confirm-yes"))->click();
    uitest::processEvents();
    EXPECT_EQ(notice(), t.trashDeleted());
    EXPECT_TRUE(screen->entries().isEmpty());
    EXPECT_TRUE(TrashService::list().isEmpty());
    EXPECT_FALSE(screen->emptyAllAction()->isVisible());
    // The text for an empty trash names the retention, which this test leaves at its default of 15
    // days.
    EXPECT_TRUE(uitest::showsText(screen, t.trashEmptySub(15)));
}

TEST_F(TrashScreenTest, AShorterRetentionPurgesOnTheReloadAndEmptyingAsksFirst)
{
    ASSERT_EQ(TrashService::setRetentionDays(30), WriteResult::saved);
    trashedMatch("Old", 10 * kDay);
    trashedMatch("Recent", kDay);
    TrashScreen* screen = open();
    ASSERT_EQ(screen->entries().size(), 2);
    EXPECT_TRUE(screen->retentionChips()[2]->isChecked());

    // The first chip stands for 7 days and the third for 30. Going down to 7 drops the match
    // deleted 10 days ago and keeps the one deleted a day ago.
    screen->retentionChips()[0]->click();
    uitest::processEvents();
    EXPECT_EQ(TrashService::retentionDays(), 7);
    EXPECT_TRUE(screen->retentionChips()[0]->isChecked());
    ASSERT_EQ(screen->entries().size(), 1);
    EXPECT_EQ(screen->entries()[0].title, QStringLiteral("Tigers - Recent"));

    const AppLocalizations& t = AppLocale::textsOf(screen);
    // Cancelled, nothing goes; confirmed, everything does.
    screen->emptyAllAction()->click();
    uitest::processEvents();
    ASSERT_NE(confirmation(), nullptr);
    EXPECT_TRUE(uitest::showsText(confirmation(), t.trashEmptyAllBody(1)));
    // Closing the dialog without pressing its yes button counts as cancelling.
    confirmation()->close();
    uitest::processEvents();
    EXPECT_EQ(TrashService::list().size(), 1);
    screen->emptyAllAction()->click();
    uitest::processEvents();
    confirmation()->findChild<QPushButton*>(QStringLiteral("trash-confirm-yes"))->click();
    uitest::processEvents();
    EXPECT_EQ(notice(), t.trashEmptied());
    EXPECT_TRUE(TrashService::list().isEmpty());
    EXPECT_TRUE(uitest::showsText(screen, t.trashEmptySub(7)));
}

TEST_F(TrashScreenTest, AnOnlineTrashSyncThatRanReloadsTheList)
{
    trashedMatch("Lions", kDay);
    bool ran = false;
    // The function finishes without suspending, and it adds an entry to the store while the screen
    // is already open, so only a reload after the run can show it.
    TrashScreen::setTrashSync([this, &ran]() -> QCoro::Task<TrashSyncResult> {
        ran = true;
        // What another device put into the online trash arrives meanwhile.
        trashedMatch("Bears", 2 * kDay);
        co_return TrashSyncResult{true, {}};
    });
    TrashScreen* screen = open();
    // open() waits just for the first load, so the second entry has to be waited for separately.
    ASSERT_TRUE(uitest::waitUntil([screen] { return screen->entries().size() == 2; }));
    EXPECT_TRUE(ran);
}

// What the online trash had no room for stays shown until a run that reached the entries says
// otherwise: a run that did not get that far (another one going on, no connection) changes nothing.
TEST_F(TrashScreenTest, EntriesKeptHereStayMarkedUntilARunSendsThem)
{
    trashedMatch("Lions", 3 * kDay);
    trashedMatch("Bears", 2 * kDay);
    trashedMatch("Wolves", kDay);
    // Returns a copy of the first stored entry whose title contains the text, or a default entry
    // if there is none. It must therefore be called after the matches are recorded.
    auto entryOf = [](const QString& title) {
        for (const TrashEntry& entry : TrashService::rawEntries()) {
            if (entry.title.contains(title))
                return entry;
        }
        return TrashEntry();
    };
    // One scripted answer per expected run: the first gets through but keeps Lions here, the
    // second does not get that far, the third gets through with nothing kept. Further runs would
    // get a default result.
    QList<TrashSyncResult> answers{{true, {entryOf(QStringLiteral("Lions"))}}, {false, {}}, {true, {}}};
    int runs = 0;
    // Each answer is recorded as a run of the trash sync records what it found.
    TrashScreen::setTrashSync([&answers, &runs]() -> QCoro::Task<TrashSyncResult> {
        ++runs;
        const TrashSyncResult answer = answers.isEmpty() ? TrashSyncResult{} : answers.takeFirst();
        // Recorded before the result is returned, so the kept entries are in place when the screen
        // carries on after the run.
        TrashKeptHere::take(answer);
        co_return answer;
    });
    TrashScreen* screen = open(QStringLiteral("de"));
    const AppLocalizations& t = AppLocale::textsOf(screen);
    // Climbs from each mark to its parent and reads the name label found there, so mark and name
    // have to sit under the same parent widget.
    auto marked = [screen] {
        QStringList names;
        for (QLabel* mark : screen->findChildren<QLabel*>(QStringLiteral("trash-entry-kept-local")))
            names << mark->parentWidget()->findChild<QLabel*>(QStringLiteral("trash-entry-name"))->text();
        return names;
    };
    // Clicking only opens the confirmation, so the list keeps its size and order during the loop.
    // The text must match exactly one entry, or several dialogs would be requested.
    auto deleteForGood = [&](const QString& title) {
        for (int i = 0; i < screen->entries().size(); ++i) {
            if (screen->entries().at(i).title.contains(title))
                screen->deleteButtons().at(i)->click();
        }
        uitest::processEvents();
        ASSERT_NE(confirmation(), nullptr);
        confirmation()->findChild<QPushButton*>(QStringLiteral("trash-confirm-yes"))->click();
        uitest::processEvents();
    };

    ASSERT_TRUE(uitest::waitUntil([screen] { return screen->onlineFullNotice() != nullptr; }));
    EXPECT_EQ(screen->onlineFullNotice()->text(), t.trashOnlineFull(1));
    EXPECT_EQ(marked(), QStringList{QStringLiteral("Tigers - Lions")});

    // Deleting an item for good makes room: the page runs again, and this run got nowhere.
    deleteForGood(QStringLiteral("Bears"));
    ASSERT_TRUE(uitest::waitUntil([&runs] { return runs == 2; }));
    uitest::processEvents();
    ASSERT_NE(screen->onlineFullNotice(), nullptr);
    EXPECT_EQ(marked(), QStringList{QStringLiteral("Tigers - Lions")});

    // The next one sends it.
    deleteForGood(QStringLiteral("Wolves"));
    ASSERT_TRUE(uitest::waitUntil([screen] { return screen->onlineFullNotice() == nullptr; }));
    // One run for opening the screen and one for each of the two deletions.
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(marked().isEmpty());
    EXPECT_EQ(screen->entries().size(), 1);
}

TEST_F(TrashScreenTest, TheTrashReadsInGermanAndJapanese)
{
    trashedMatch("Pallavolo Nord", kDay);
    TeamProfile team = TeamProfile::make(QStringLiteral("Under 18"));
    ASSERT_EQ(TrashService::recordTeam(team, {}, {}, {}), WriteResult::saved);
    for (const char* language : { "de", "ja" }) {
        for (const QSize size : { QSize(1024, 700), QSize(1600, 1000) }) {
            // Each pass builds a new navigator and screen over the same two stored entries. The
            // width is part of the picture's name, as in trash-de-1024.png, so the sizes do not
            // overwrite each other.
            TrashScreen* screen = open(QString::fromLatin1(language), size);
            EXPECT_TRUE(uitest::showsText(screen, AppLocale::textsOf(screen).trashTitle()));
            EXPECT_TRUE(uitest::renderToPng(navigator_.get(), uitest::screenshotDir()
                    + QStringLiteral("/trash-%1-%2.png").arg(QString::fromLatin1(language)).arg(size.width())));
            QWidget* content = screen->findChild<QWidget*>(QStringLiteral("trash-content"));
            // The clipped texts are joined into the failure message, which shows at once which
            // wording does not fit.
            EXPECT_TRUE(uitest::clippedTexts(content).isEmpty()) << uitest::clippedTexts(content).join(u'\n').toStdString();
        }
    }
}

} // namespace
