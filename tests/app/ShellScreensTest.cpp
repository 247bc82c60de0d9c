/*
 * Drives the whole application window through start-up, archive, set-up, live page and calendar,
 * against a real database file and replaceable preference stores. A test first prepares what is
 * stored (matches, damaged files, a locked database, a read-only team), then builds the window in
 * one language and inspects widgets found by object name. Much of the application's state is
 * static and outlives a window: rebuilding one gives a new window of the same run, while a fresh
 * preference store stands for another run. Dialogs and notices come from the event loop, so they
 * are awaited with a time limit.
 */
#include "app/MainNavigationScreen.h"
#include "features/archive/ArchiveDrawer.h"
#include "features/archive/MatchArchiveScreen.h"
#include "features/calendar/CalendarScreen.h"
#include "features/setup/MatchSetupScreen.h"
#include "features/setup/SetupSwitchTile.h"
#include "features/setup/SetupToggle.h"
#include "app/VolleyKelmApp.h"
#include "features/onboarding/WelcomeSheet.h"
#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/RestoreJournal.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "models/Match.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/ThreadWatchingStore.h"
#include "support/Waits.h"
#include "support/WindowKeys.h"
#include "widgets/AlertDialog.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QPainter>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <sqlite3.h>

namespace {

// The window is not part of SetUp: each test stores its data first and calls buildApp() when the
// start-up should see it. Tests of the live page alone never build the application.
class ShellScreensTest : public VkTest {
protected:
    // The static modes are reset before the database opens, so nothing left by an earlier test
    // decides how this one starts. The team is needed too: followActiveTeam() and the calendar
    // test read the active team's id. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Volley KELM")).has_value());
    }

    // The window goes first, while the database and the modes its screens use are still in place.
    // Only after the pending events have run is the database closed and the static state reset for
    // the next test.
    void TearDown() override
    {
        app_.reset();
        // The welcome sheet went with the window and answered "no": its waiting
        // coroutine resumes from the event loop and ends, freeing its frames.
        uitest::processEvents();
        DatabaseManager::close();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        VkTest::TearDown();
    }

    // Stores a one-set match with a single player, number 7, and returns a copy made after the
    // save, so it carries what saving put into the match. Saving such a copy again updates its row
    // instead of adding one. The check is an EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    std::shared_ptr<Match> storedMatch(const QString& opponent, const DateTime& date)
    {
        Match match;
        match.ourTeamName = QStringLiteral("Volley KELM");
        match.opponentName = opponent;
        match.date = date;
        match.liveScouting = true;
        match.sets.push_back(MatchSet{});
        match.players.push_back(Player(7, QStringLiteral("Rossi"), 7, {QStringLiteral("Banda")}));
        EXPECT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);
        return std::make_shared<Match>(match);
    }

    // Makes the active team one that is only followed, which turns the application read-only. The
    // registry entry alone is not enough for the check below: the mode is worked out again by
    // refresh(). Screens already built keep their buttons until they are rebuilt.
    void followActiveTeam()
    {
        const QString id = *TeamsService::activeId();
        GuestTeam guest;
        guest.teamId = id;
        guest.name = QStringLiteral("Volley KELM");
        guest.mode = GuestMode::follower;
        ASSERT_EQ(GuestTeamsService::add(guest), WriteResult::saved);
        ReadOnlyMode::refresh();
        ASSERT_TRUE(ReadOnlyMode::active());
    }

    // The language is chosen before the window is made, so the first screens already carry it.
    // Call it with app_ empty: the assignment would otherwise construct the new window while the
    // old one still exists, which is why the loops reset app_ at the end of each round.
    void buildApp(const QString& language)
    {
        AppLocale::select(language);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1000, 680);
        app_->show();
        uitest::processEvents();
    }

    // Polls for up to two seconds, because the notice is opened from the event loop after the
    // window is shown. On a time-out the failure is recorded and null returned, so callers check
    // the pointer before using it.
    AlertDialog* startupNotice()
    {
        AlertDialog* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (dialog = app_->findChild<AlertDialog*>(QStringLiteral("startup-notice"))) != nullptr; }, 2000));
        return dialog;
    }

    // Finds the button by its text in the dialog's own language, so it works whichever language
    // the window was built in. The return inside the loop leaves after the first match; reaching
    // the end means that no button carried the label.
    static void pressOk(AlertDialog* dialog)
    {
        ASSERT_NE(dialog, nullptr);
        const QString ok = AppLocale::textsOf(dialog).commonOk();
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == ok)
                return QTest::mouseClick(button, Qt::LeftButton);
        }
        ADD_FAILURE() << "no OK button";
    }

    // The window with an open dialog over its middle, as the user sees them.
    void shootWithDialog(const QString& name, QDialog* dialog)
    {
        uitest::processEvents();
        // The dialog is a window of its own and is missing from what app_ renders, so the picture
        // is put together by hand: the window, a half-dark veil, then the dialog in the middle.
        // For a window of 1024 x 700 and a dialog of 400 x 200 its corner lands at (312, 250).
        QImage image(app_->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        app_->render(&painter);
        painter.fillRect(image.rect(), QColor(0, 0, 0, 90));
        const QSize size = dialog->size();
        dialog->render(&painter, QPoint((image.width() - size.width()) / 2, (image.height() - size.height()) / 2));
        // The painter is ended before the image is written, as it must not be active on the image
        // any longer than the drawing takes.
        painter.end();
        EXPECT_TRUE(image.save(uitest::screenshotDir() + QLatin1Char('/') + name + ".png", "PNG"));
    }

    void shoot(const QString& name)
    {
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QLatin1Char('/') + name + ".png"));
    }

    // Empty until buildApp() and again after a reset. Pointers to screens, dialogs and labels
    // taken from the window die with it.
    std::unique_ptr<VolleyKelmApp> app_;
};

TEST_F(ShellScreensTest, TheArchiveListsTheActiveTeamsMatchesByTitleAndDate)
{
    // The older match is stored first, so a list in order of insertion would fail the newest-first
    // check below.
    storedMatch(QStringLiteral("Pallavolo Nord"), DateTime::fromParts(2025, 10, 4, 18, 30));
    // The opponent's name holds markup on purpose: a label that detects rich text would swallow
    // the tags and show the name in italics. The title has to come out letter for letter, and the
    // label's format has to be plain text.
    storedMatch(QStringLiteral("<i>Virtus</i>"), DateTime::fromParts(2025, 11, 2, 20, 0));
    buildApp(QStringLiteral("en"));
    auto* list = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->matchCount(), 2);
    QStringList titles, dates;
    for (QLabel* label : list->findChildren<QLabel*>(QStringLiteral("match-row-title"))) {
        titles << label->text();
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    for (QLabel* label : list->findChildren<QLabel*>(QStringLiteral("match-row-date")))
        dates << label->text();
    // Newest first, as the database orders them; English dates month first.
    EXPECT_EQ(titles, (QStringList{"Volley KELM vs <i>Virtus</i>", "Volley KELM vs Pallavolo Nord"}));
    EXPECT_EQ(dates, (QStringList{"11/02/2025 20:00", "10/04/2025 18:30"}));
    shoot(QStringLiteral("state-archive-en"));

    // A tap opens the match live.
    list->openAt(1);
    // Row 1 is the second row, the older match of 4 October, so the opponent checked below also
    // proves that a row's index and its match agree.
    EXPECT_EQ(app_->flow()->state(), AppState::active);
    ASSERT_NE(app_->flow()->currentMatch(), nullptr);
    EXPECT_EQ(app_->flow()->currentMatch()->opponentName, QStringLiteral("Pallavolo Nord"));
}

TEST_F(ShellScreensTest, TheArchiveOpensTheWholeMatchAndReportsOneThatCannotBeRead)
{
    // A copy of the stored match, id included: the save further down therefore replaces its row.
    // Together with the raw row inserted later that makes the two matches the list is expected to
    // show.
    Match scouted = *storedMatch(QStringLiteral("Pallavolo Nord"), DateTime::fromParts(2025, 10, 4, 18, 30));
    VolleyballAction touch;
    touch.playerId = 7;
    touch.timestamp = DateTime::fromParts(2025, 10, 4, 18, 40);
    ASSERT_TRUE(scouted.addAction(touch));
    ASSERT_EQ(DatabaseManager::saveMatch(scouted), WriteResult::saved);
    // Its list fields are fine, one of its actions is not: only opening it reads that far.
    QByteArray broken = json::dump(scouted.toJson()).toUtf8();
    // The replacement works on the exact text of the dumped timestamp. Were the format of the dump
    // to change, nothing would be replaced, the row would open normally and the check for the
    // archive state would fail.
    broken.replace("\"timestamp\":\"2025-10-04T18:40:00.000\"", "\"timestamp\":\"soon\"");
    // replace() changes the bytes in place and returns them, so the row gets another opponent in
    // the same expression. Its date of 2 November puts it above the October match: the broken
    // match is row 0 and the good one row 1.
    ASSERT_TRUE(DatabaseManager::insertRawRowForTests(QStringLiteral("2025-11-02T20:00:00.000"),
                                                      broken.replace("Pallavolo Nord", "Virtus")));
    buildApp(QStringLiteral("de"));
    auto* list = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
    ASSERT_NE(list, nullptr);
    // The raw row has no kept summary: the list shows it once the worker has built one.
    ASSERT_TRUE(uitest::waitUntil([list] { return list->matchCount() == 2; })) << list->matchCount();

    list->openAt(0);
    EXPECT_EQ(app_->flow()->state(), AppState::archive);
    NoticeHost* host = app_->notices();
    ASSERT_TRUE(host && host->current());
    const auto* card = host->current()->findChild<FeedbackCard*>();
    ASSERT_NE(card, nullptr);
    // The message names the path to the faulty value, here the first action of the first player,
    // after the German word for error. What follows the path is left open.
    EXPECT_TRUE(card->message().startsWith(QStringLiteral("Fehler: players[0]: actions[0]: "))) << card->message().toStdString();

    list->openAt(1);
    EXPECT_EQ(app_->flow()->state(), AppState::active);
    ASSERT_NE(app_->flow()->currentMatch(), nullptr);
    // The good match opens after the failure, with the one action that was added before its second
    // save.
    EXPECT_EQ(app_->flow()->currentMatch()->allActions.size(), 1u);
}

TEST_F(ShellScreensTest, AChangeOfLanguageRebuildsTheScreensAndTheToolkitLabelsFollow)
{
    buildApp(QStringLiteral("en"));
    // The label is looked up at each call: a change of language replaces the screens, and a label
    // kept from before could already be deleted. An empty text stands for a screen without a
    // title.
    auto title = [this] {
        auto* label = app_->flow()->currentScreen()->findChild<QLabel*>(QStringLiteral("screen-title"));
        return label ? label->text() : QString();
    };
    EXPECT_EQ(title(), QStringLiteral("MATCH ARCHIVE"));
    EXPECT_EQ(AlertDialog::standardLabel(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));

    AppLocale::select(QStringLiteral("it"));
    uitest::processEvents();
    EXPECT_EQ(title(), QStringLiteral("ARCHIVIO PARTITE"));
    EXPECT_EQ(AppLocale::effectiveCode(), QStringLiteral("it"));
    EXPECT_EQ(AlertDialog::standardLabel(QDialogButtonBox::Cancel), QStringLiteral("Annulla"));
    EXPECT_EQ(app_->window()->windowTitle(), QStringLiteral("Volley KELM"));

    // Back to the device's languages.
    AppLocale::setDeviceLanguagesProvider([] { return QStringList{QStringLiteral("pt-BR"), QStringLiteral("de-AT")}; });
    // No chosen language means that the device's list decides, in its order. Neither "pt-BR" nor a
    // plain "pt" is taken here, and "de-AT" is served by "de", which is the code expected next.
    AppLocale::select(std::nullopt);
    uitest::processEvents();
    EXPECT_EQ(AppLocale::effectiveCode(), QStringLiteral("de"));
    EXPECT_EQ(title(), AppLocale::textsOf(app_.get()).archTitle());
    // The provider is static and would otherwise go on answering for the tests that run after this
    // one.
    AppLocale::setDeviceLanguagesProvider(nullptr);
}

TEST_F(ShellScreensTest, AnEmptyArchiveSaysSoAndAReadOnlyTeamGetsNoNewMatchButton)
{
    buildApp(QStringLiteral("it"));
    auto* empty = app_->flow()->currentScreen()->findChild<QLabel*>(QStringLiteral("match-list-empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("Nessuna partita salvata"));
    EXPECT_NE(app_->flow()->currentScreen()->findChild<QPushButton*>(QStringLiteral("new-match")), nullptr);

    followActiveTeam();
    // The team turned read-only after this archive was built, so the screen is made again before
    // the button is looked for. The first half of the test has shown that the button is there for
    // a team that may be edited.
    app_->flow()->rebuildArchive();
    EXPECT_EQ(app_->flow()->currentScreen()->findChild<QPushButton*>(QStringLiteral("new-match")), nullptr);
}

TEST_F(ShellScreensTest, ADatabaseInUseIsNamedInsteadOfNoMatchesAndTheArchiveRetries)
{
    storedMatch(QStringLiteral("Pallavolo Nord"), DateTime::fromParts(2025, 10, 4, 18, 30));
    // The application's own connection has to go first, or the second one could not take the
    // exclusive lock.
    DatabaseManager::close();
    // Another program holds the file while the application starts.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DatabaseManager::filePath().toUtf8().constData(), &other), SQLITE_OK);
    // Both parts matter when the file is in write-ahead mode: there BEGIN EXCLUSIVE alone still
    // lets others read, while the exclusive locking mode keeps them out altogether. The lock lasts
    // until this connection is closed.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_FALSE(DatabaseManager::init());

    for (const char* language : {"de", "ja"}) {
        buildApp(QString::fromLatin1(language));
        app_->resize(1024, 700);
        uitest::processEvents();
        QWidget* archive = app_->flow()->currentScreen();
        // The label for an empty archive must be absent: the stored match exists, it just cannot
        // be read at the moment.
        EXPECT_EQ(archive->findChild<QLabel*>(QStringLiteral("match-list-empty")), nullptr);
        auto* said = archive->findChild<QLabel*>(QStringLiteral("match-list-unavailable"));
        ASSERT_NE(said, nullptr);
        EXPECT_EQ(said->text(), AppLocale::textsOf(archive).archDatabaseUnavailable());
        EXPECT_TRUE(said->wordWrap());
        // A long sentence without wrapping would ask for more width than the archive has; this is
        // checked in German and in Japanese, which break lines differently.
        EXPECT_LE(said->sizeHint().width(), archive->width());
        shoot(QStringLiteral("archive-database-unavailable-") + QString::fromLatin1(language));
        // The last window is kept open instead of being reset, because the retry below has to
        // happen in an archive that was already showing the message.
        if (QString::fromLatin1(language) == QStringLiteral("ja"))
            break;
        app_.reset();
    }

    // The other program lets go: the archive shown shows the match by itself.
    sqlite3_close(other);
    auto* list = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
    ASSERT_NE(list, nullptr);
    // Nothing is clicked or rebuilt here: the archive's own retry has to find the match. Three
    // intervals leave room for a try that was just missed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->matchCount() == 1; }, MatchArchiveScreen::kRetryMs * 3));
    EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("match-list-unavailable")), nullptr);
}

// A database file overwritten with other bytes is no other program's doing: the
// archive says it is damaged and where the file was kept, and leaves it as it was.
TEST_F(ShellScreensTest, ADamagedDatabaseIsCalledDamagedAndWhereItIsKept)
{
    storedMatch(QStringLiteral("Pallavolo Nord"), DateTime::fromParts(2025, 10, 4, 18, 30));
    DatabaseManager::close();
    const QString path = DatabaseManager::filePath();
    // The bytes follow a formula, starting 13, 151, 38, so the file can be compared exactly at the
    // end. They do not begin with the "S" of SQLite's file header, so the content cannot pass for
    // a database.
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    // The side files belong to the former content. Left in place, SQLite could still take pages
    // from the log and the file would not be plainly damaged.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    {
        // The block closes the file before the database is opened, so that init() finds all the
        // bytes on disk.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(noise), noise.size());
    }
    EXPECT_FALSE(DatabaseManager::init());
    // init() fails for a locked file as well; this flag is what separates damage from a database
    // in use and selects the other message.
    EXPECT_TRUE(DatabaseManager::damaged());

    for (const char* language : {"en", "it"}) {
        buildApp(QString::fromLatin1(language));
        app_->resize(1024, 700);
        uitest::processEvents();
        QWidget* archive = app_->flow()->currentScreen();
        auto* said = archive->findChild<QLabel*>(QStringLiteral("match-list-unavailable"));
        ASSERT_NE(said, nullptr);
        // The path is written with the platform's own separators, as the screen shows it, so the
        // expected text has to be converted in the same way.
        EXPECT_EQ(said->text(), AppLocale::textsOf(archive).archDatabaseDamaged(QDir::toNativeSeparators(path)));
        EXPECT_TRUE(said->text().contains(QDir::toNativeSeparators(path)));
        EXPECT_LE(said->sizeHint().width(), archive->width());
        shoot(QStringLiteral("archive-database-damaged-") + QString::fromLatin1(language));
        app_.reset();
    }
    // Read back after the failed init() and two windows: neither opening the file nor showing the
    // archive may have written to it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), noise) << "the damaged file was changed";
}

TEST_F(ShellScreensTest, APreferenceFileSetAsideIsToldBeforeTheWelcomeUntilReadAndTheArchiveKeepsItsMatches)
{
    storedMatch(QStringLiteral("Pallavolo Nord"), DateTime::fromParts(2025, 10, 4, 18, 30));
    const QString path = configDir() + QStringLiteral("/preferences.json");
    QDir().mkpath(configDir());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"teams_v1\": \"[{\\\"id\\\":");  // cut off mid-write by a failing disk
    }
    // This store takes the place of the fixture's one and works on the cut-off file. The teams
    // that SetUp created are not in it, which is why the archive is later checked for matches
    // without a team list.
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(path));

    for (const char* language : {"de", "ja", "en"}) {
        SCOPED_TRACE(language);
        buildApp(QString::fromLatin1(language));
        app_->resize(1024, 700);
        // The expected texts are looked up by language code rather than taken from the window, so
        // a window in the wrong language fails the comparison.
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(language));
        AlertDialog* notice = startupNotice();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->findChild<QLabel*>(QStringLiteral("alert-title"))->text(), t.appPreferencesSetAsideTitle());
        EXPECT_EQ(notice->findChild<QLabel*>(QStringLiteral("alert-body"))->text(),
                  t.appPreferencesSetAside(QDir::toNativeSeparators(path + QStringLiteral(".unreadable"))));
        // It waits for the user: neither a time-out nor the welcome sheet covers it.
        QTest::qWait(200);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(app_->findChild<WelcomeSheet*>(), nullptr);
        // The teams are gone with the file, not the matches: the archive shows them.
        auto* list = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->matchCount(), 1);
        shootWithDialog(QStringLiteral("preferences-set-aside-") + QString::fromLatin1(language), notice);
        // Not read in this window: the next one says it again.
        app_.reset();
        // The notice was never answered in this round. Running the events lets whatever waited for
        // it end before the next window is built.
        uitest::processEvents();
    }

    buildApp(QStringLiteral("de"));
    // Pressing OK does two things that are checked in turn: it lets the welcome sheet appear, and
    // it marks the notice as read for later windows.
    pressOk(startupNotice());
    EXPECT_TRUE(QTest::qWaitFor([&] { return app_->findChild<WelcomeSheet*>() != nullptr; }, 2000));
    // Read: the next window of this run, and the next run, say nothing more.
    app_.reset();
    uitest::processEvents();
    // A new store on the same path begins without anything the former one held in memory, as in
    // the next run. That the notice stays away therefore has to follow from what is on disk.
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(path));
    buildApp(QStringLiteral("de"));
    uitest::processEvents();
    EXPECT_EQ(app_->findChild<AlertDialog*>(QStringLiteral("startup-notice")), nullptr);
}

TEST_F(ShellScreensTest, AStoredListOfTheWrongTypeIsToldAndItsMatchesStayVisible)
{
    storedMatch(QStringLiteral("Pallavolo Nord"), DateTime::fromParts(2025, 10, 4, 18, 30));
    // Both values are valid JSON of the wrong type, a number and an object where lists are
    // expected. The file as a whole is readable, so this is a different notice from the one about
    // a file set aside.
    ASSERT_TRUE(prefs().setRaw(QStringLiteral("teams_v1"), Json(42)));
    ASSERT_TRUE(prefs().setRaw(QStringLiteral("schedule_events_v1"), Json::object()));
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        buildApp(QString::fromLatin1(language));
        app_->resize(1024, 700);
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(language));
        AlertDialog* notice = startupNotice();
        ASSERT_NE(notice, nullptr);
        // One notice covers both lists, named as the user knows them and joined by a comma, teams
        // before calendar.
        EXPECT_EQ(notice->findChild<QLabel*>(QStringLiteral("alert-body"))->text(),
                  t.appPreferencesUnreadableValues(t.dataTourTeamsTitle() + QStringLiteral(", ") + t.dataCalendarLabel()));
        auto* list = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->matchCount(), 1);
        shootWithDialog(QStringLiteral("unreadable-lists-") + QString::fromLatin1(language), notice);
        pressOk(notice);
        app_.reset();
        uitest::processEvents();
        // Told once per run; the next run tells it again while the lists stay unreadable.
        Preferences::setStore(std::make_unique<MemoryPreferenceStore>());
        // The new store starts empty, so both wrong values are written again for the next
        // language. Without them the next round would wait for a notice that has no reason to
        // appear.
        ASSERT_TRUE(Preferences::store().setRaw(QStringLiteral("teams_v1"), Json(42)));
        ASSERT_TRUE(Preferences::store().setRaw(QStringLiteral("schedule_events_v1"), Json::object()));
    }
}

// The check behind that notice reads each whole list; the calendar's can take tens
// of megabytes, so the window's thread leaves it to a worker and answers meanwhile.
TEST_F(ShellScreensTest, TheStoredListsAreCheckedOffTheWindowsThread)
{
    const QString events = QStringLiteral("schedule_events_v1");
    auto owned = std::make_unique<ThreadWatchingStore>(configDir() + QStringLiteral("/preferences.json"), QStringList { events });
    // The plain pointer is taken before ownership moves to Preferences. It is valid as long as
    // that store stays installed, which here is to the end of the checks.
    ThreadWatchingStore* store = owned.get();
    Preferences::setStore(std::move(owned));
    // A list cut off after its first key: it is stored without trouble as a string and fails only
    // when somebody parses it, which is the work that must not happen on the window's thread.
    ASSERT_TRUE(store->setString(events, QStringLiteral("[{\"id\":")));
    // Watching begins after the test's own write and ends once the notice is up, so the count
    // covers the start-up and not the preparation. The notice proves that the list was read at
    // all, and zero then means that it was read elsewhere.
    store->watch(true);
    buildApp(QStringLiteral("en"));
    AlertDialog* notice = startupNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->findChild<QLabel*>(QStringLiteral("alert-body"))->text(),
              AppLocale::texts().appPreferencesUnreadableValues(AppLocale::texts().dataCalendarLabel()));
    store->watch(false);
    EXPECT_EQ(store->readsOnWindowThread(), 0);
}

TEST_F(ShellScreensTest, AnInterruptedRestoreIsToldWhichWayItWent)
{
    // Each case pairs the state written in the journal with the outcome expected from it, and
    // names the text as a pointer to a member function, so one loop can ask any language for it.
    // "committed" appears twice: it is completed when the preferences can be written and stays
    // pending when they cannot.
    struct Case {
        const char* name;
        const char* state;
        RestoreJournal::Outcome outcome;
        QString (AppLocalizations::*body)() const;
    } cases[] = {{"completed", "committed", RestoreJournal::Outcome::completed, &AppLocalizations::appRestoreCompleted},
                 {"rolled-back", "prepared", RestoreJournal::Outcome::rolledBack, &AppLocalizations::appRestoreRolledBack},
                 // Its preferences cannot be written: every start says so until they are.
                 {"pending", "committed", RestoreJournal::Outcome::pending, &AppLocalizations::appRestorePending}};
    for (const Case& c : cases) {
        for (const char* language : {"en", "de", "ja"}) {
            SCOPED_TRACE(std::string(c.name) + " " + language);
            QFile journal(RestoreJournal::filePath());
            // A completed or rolled-back restore removes its journal, so those cases write a new
            // one for each language. The pending case writes it once, for English, and German and
            // Japanese go on with the same file, as repeated starts would.
            if (c.outcome != RestoreJournal::Outcome::pending || !journal.exists()) {
                ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
                journal.write(QByteArray(R"({"mark":"m","state":")") + c.state
                              + R"(","preferences":[{"key":"teams_v1","value":"[]"}]})");
                journal.close();
            }
            // Writes fail during recover() only. The window built afterwards works with a store
            // that accepts them again, so the notice comes from the outcome of the recovery and
            // not from a later error.
            prefs().setFailWrites(c.outcome == RestoreJournal::Outcome::pending);
            ASSERT_EQ(RestoreJournal::recover(), c.outcome);
            prefs().setFailWrites(false);
            // The journal is the memory of unfinished work: it has to survive a pending outcome,
            // so that the next start can try again, and has to be gone after the other two.
            EXPECT_EQ(journal.exists(), c.outcome == RestoreJournal::Outcome::pending);
            buildApp(QString::fromLatin1(language));
            app_->resize(1024, 700);
            const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(language));
            AlertDialog* notice = startupNotice();
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->findChild<QLabel*>(QStringLiteral("alert-title"))->text(), t.appRestoreInterruptedTitle());
            EXPECT_EQ(notice->findChild<QLabel*>(QStringLiteral("alert-body"))->text(), (t.*c.body)());
            shootWithDialog(QStringLiteral("restore-") + QString::fromLatin1(c.name) + u'-' + QString::fromLatin1(language),
                            notice);
            pressOk(notice);
            app_.reset();
            uitest::processEvents();
        }
    }
}

TEST_F(ShellScreensTest, ADamagedGuestRegistryIsToldOnceAndSetAsideWithACopyKept)
{
    // The text breaks off inside an object, so it cannot be parsed at all. The next test uses text
    // that parses but has the wrong shape.
    const QString damaged = QStringLiteral("{\"t1\": ");
    prefs().setString("guest_teams_v1", damaged);
    const auto openDialog = [this]() -> AlertDialog* {
        AlertDialog* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (dialog = app_->findChild<AlertDialog*>(QStringLiteral("guest-registry-dialog"))) != nullptr; },
            2000));
        return dialog;
    };
    const auto press = [](AlertDialog* dialog, const QString& label) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == label)
                return QTest::mouseClick(button, Qt::LeftButton);
        ADD_FAILURE() << "no button " << label.toStdString();
    };
    // Waits for the notice that answers the button. When none comes, the empty text makes the
    // comparison fail with a readable message instead of a null pointer.
    const auto noticeText = [this]() -> QString {
        NoticeHost* host = NoticeHost::of(app_.get());
        if (!QTest::qWaitFor([&] { return host->current() != nullptr; }, 2000))
            return {};
        auto* card = host->current()->findChild<FeedbackCard*>();
        return card ? card->message() : QString();
    };

    // The copy aside cannot be stored: nothing changes and the user hears so.
    buildApp(QStringLiteral("ja"));
    const AppLocalizations& ja = lookupAppLocalizations(QStringLiteral("ja"));
    AlertDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("alert-title"))->text(), ja.appGuestRegistryTitle());
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("alert-body"))->text(), ja.appGuestRegistryBody());
    // The welcome waits for the answer instead of covering the question.
    EXPECT_EQ(app_->findChild<WelcomeSheet*>(), nullptr);
    EXPECT_TRUE(uitest::renderToPng(dialog, uitest::screenshotDir() + QStringLiteral("/guest-registry-ja.png")));
    // Writes fail from before the press until the notice has been read, because the copy is
    // attempted somewhere in between. They are allowed again before the stored value is looked at.
    prefs().setFailWrites(true);
    press(dialog, ja.appGuestRegistrySetAside());
    EXPECT_EQ(noticeText(), ja.appGuestRegistrySetAsideFailed());
    prefs().setFailWrites(false);
    // Setting aside has to store the copy before it gives up the original. With the copy refused,
    // the damaged text must still be there to the letter and the registry still count as
    // unreadable.
    EXPECT_EQ(prefs().getString("guest_teams_v1").value_or(QString()), damaged);
    EXPECT_FALSE(GuestTeamsService::registryReadable());
    // The failed attempt counts as an answer, so the welcome sheet may follow.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app_->findChild<WelcomeSheet*>() != nullptr; }, 2000));

    // Once per run: the next window of the same run asks no more.
    app_.reset();
    uitest::processEvents();
    // The registry is still damaged at this point. The question stays away because it was asked in
    // this run, not because its cause is gone.
    buildApp(QStringLiteral("de"));
    uitest::processEvents();
    EXPECT_EQ(app_->findChild<AlertDialog*>(QStringLiteral("guest-registry-dialog")), nullptr);
}

TEST_F(ShellScreensTest, ADamagedGuestRegistrySetAsideLetsTheArchiveSaveAgain)
{
    // Valid JSON, but a list holding a string: damage of this kind shows only when the shape is
    // checked, after parsing has succeeded.
    const QString damaged = QStringLiteral("[\"not an object\"]");
    prefs().setString("guest_teams_v1", damaged);
    buildApp(QStringLiteral("de"));
    const AppLocalizations& de = lookupAppLocalizations(QStringLiteral("de"));
    AlertDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = app_->findChild<AlertDialog*>(QStringLiteral("guest-registry-dialog"))) != nullptr; },
        2000));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("alert-body"))->text(), de.appGuestRegistryBody());
    // Every save is refused meanwhile: the archive offers no new match.
    EXPECT_EQ(app_->flow()->currentScreen()->findChild<QPushButton*>(QStringLiteral("new-match")), nullptr);
    shoot(QStringLiteral("guest-registry-de"));

    QPushButton* setAside = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == de.appGuestRegistrySetAside())
            setAside = button;
    ASSERT_NE(setAside, nullptr);
    QTest::mouseClick(setAside, Qt::LeftButton);
    NoticeHost* host = NoticeHost::of(app_.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->current() != nullptr; }, 2000));
    EXPECT_EQ(host->current()->findChild<FeedbackCard*>()->message(), de.appGuestRegistrySetAsideDone());
    // The copy keeps the damaged text unchanged under a key of its own, and only then is the
    // registry readable again.
    EXPECT_EQ(prefs().getString("guest_teams_v1_corrupt").value_or(QString()), damaged);
    EXPECT_TRUE(GuestTeamsService::registryReadable());
    EXPECT_FALSE(ReadOnlyMode::active());
    // The test does not rebuild the archive: the button has to come back by itself once the
    // read-only mode has ended.
    EXPECT_NE(app_->flow()->currentScreen()->findChild<QPushButton*>(QStringLiteral("new-match")), nullptr);
}

TEST_F(ShellScreensTest, ANewMatchIsSavedFromTheSetupAndBecomesTheLiveMatch)
{
    clock().setMicros(DateTime::fromParts(2025, 11, 14, 21, 0).toMicrosSinceEpoch());
    buildApp(QStringLiteral("de"));
    app_->flow()->currentScreen()->findChild<QPushButton*>(QStringLiteral("new-match"))->click();
    uitest::processEvents();
    auto* setup = qobject_cast<MatchSetupScreen*>(app_->flow()->currentScreen());
    ASSERT_NE(setup, nullptr);
    auto* home = setup->findChild<QLineEdit*>(QStringLiteral("homeField"));
    // The field is emptied first because typed keys are added to whatever it already holds.
    home->clear();
    QTest::keyClicks(home, QStringLiteral("Volley KELM"));
    QTest::keyClicks(setup->findChild<QLineEdit*>(QStringLiteral("awayField")), QStringLiteral("TSV Nord"));
    QTest::keyClicks(setup->findChild<QLineEdit*>(QStringLiteral("numberField")), QStringLiteral("7"));
    QTest::keyClicks(setup->findChild<QLineEdit*>(QStringLiteral("playerNameField")), QStringLiteral("Rossi"));
    // Number and name are only typed text until this button turns them into a player of the match.
    QTest::mouseClick(setup->findChild<QToolButton*>(QStringLiteral("addPlayerButton")), Qt::LeftButton);
    // The click goes to the toggle inside the tile, the part that takes the mouse.
    QTest::mouseClick(setup->findChild<SetupSwitchTile*>(QStringLiteral("liveSwitch"))->toggle(), Qt::LeftButton);
    shoot(QStringLiteral("state-setup-de"));

    QTest::mouseClick(setup->findChild<QPushButton*>(QStringLiteral("startButton")), Qt::LeftButton);
    uitest::processEvents();
    ASSERT_EQ(app_->flow()->state(), AppState::active);
    const auto live = app_->flow()->currentMatch();
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->id.has_value());
    EXPECT_EQ(live->opponentName, QStringLiteral("TSV Nord"));
    EXPECT_TRUE(live->liveScouting);
    // Reading the match back by its id shows that it reached the database. The live match alone
    // would look the same if it had only been kept in memory.
    const std::optional<Match> stored = DatabaseManager::getMatch(*live->id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->opponentName, QStringLiteral("TSV Nord"));
    shoot(QStringLiteral("state-live-de"));

    // Back to the archive, which now lists it.
    app_->requestBack();
    auto* list = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
    ASSERT_NE(list, nullptr);
    // SetUp stores no match, so the one listed here is the one just created.
    EXPECT_EQ(list->matchCount(), 1);
}

// Esc goes back wherever there is a way back, but pressed again and again in the
// archive (to leave a menu) it never ends the application; Ctrl+Q does, through the
// window's close. The platform's back key keeps the press-again rule.
TEST_F(ShellScreensTest, EscNeverClosesTheApplicationButCtrlQDoes)
{
    // Stored before the window exists, so that the welcome does not come up and take the keyboard
    // focus this test depends on.
    ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
    buildApp(QStringLiteral("en"));
    int quits = 0;
    // The handler counts instead of ending the application, which would take the test program with
    // it.
    app_->flow()->setQuitHandler([&quits] { ++quits; });
    app_->activateWindow();
    auto* archive = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
    ASSERT_NE(archive, nullptr);

    archive->drawer()->openDrawer();
    uitest::processEvents();
    ASSERT_TRUE(archive->drawer()->isOpen());
    // The first Esc closes the drawer and the other three reach an archive with nothing left to
    // close. The clock moves only half a second after each, so the presses are close together, as
    // press-again rules need them to be.
    for (int press = 0; press < 4; ++press) {
        // Keys go to the widget with the focus, as they would from a real keyboard; the archive
        // stands in when closing the drawer has left the focus nowhere.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : archive, Qt::Key_Escape);
        uitest::processEvents();
        clock().advanceMicros(500000);
    }
    EXPECT_FALSE(archive->drawer()->isOpen());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(app_->isVisible());
    EXPECT_EQ(app_->notices()->current(), nullptr); // no "press again to exit"
    EXPECT_EQ(app_->flow()->state(), AppState::archive);

    // Esc still leaves the set-up for the archive.
    archive->findChild<QPushButton*>(QStringLiteral("new-match"))->click();
    uitest::processEvents();
    ASSERT_EQ(app_->flow()->state(), AppState::setup);
    QTest::keyClick(app_->flow()->currentScreen(), Qt::Key_Escape);
    uitest::processEvents();
    EXPECT_EQ(app_->flow()->state(), AppState::archive);

    // Two presses without moving the clock: the first one only asks, the second one quits, so the
    // counter ends at one and not at two.
    QTest::keyClick(app_->flow()->currentScreen(), Qt::Key_Back);
    QTest::keyClick(app_->flow()->currentScreen(), Qt::Key_Back);
    EXPECT_EQ(quits, 1);

    QTest::keyClick(app_->flow()->currentScreen(), Qt::Key_Q, Qt::ControlModifier);
    uitest::processEvents();
    EXPECT_FALSE(app_->isVisible());
}

// Enter held on the export/import button opens its menu once; the repeats, marked
// as such or not, neither mark an entry nor choose one. Esc then closes the menu
// and leaves the archive where it was.
TEST_F(ShellScreensTest, AHeldEnterOpensTheExportMenuAndChoosesNothingInIt)
{
    ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
    buildApp(QStringLiteral("en"));
    app_->activateWindow();
    auto* archive = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
    ASSERT_NE(archive, nullptr);
    auto* button = archive->findChild<QToolButton*>(QStringLiteral("export-import"));
    ASSERT_NE(button, nullptr);
    // The button needs the focus before the key goes down, since the simulated keyboard sends its
    // keys to the window and not to a chosen widget.
    button->setFocus();
    uitest::processEvents();

    windowkeys::Keyboard keys;
    const QString enter = QStringLiteral("\r");
    // Pressed and not yet released: the release comes after the repeats, so the whole loop below
    // happens with Enter held down.
    keys.press(Qt::Key_Return, enter);
    uitest::processEvents();
    auto* menu = archive->findChild<QMenu*>(QStringLiteral("export-import-menu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    // Counting starts once the menu is open, so it sees entries chosen by the repeats and nothing
    // from before.
    int chosen = 0;
    QObject::connect(menu, &QMenu::triggered, menu, [&chosen] { ++chosen; });
    for (int i = 0; i < 12; ++i) {
        // Every other repeat carries the auto-repeat mark: six of the twelve look like fresh
        // presses and six like repeats. The menu has to ignore both kinds.
        keys.repeat(Qt::Key_Return, enter, i % 2 == 1);
        QTest::qWait(5);
    }
    keys.release(Qt::Key_Return, enter);
    uitest::processEvents();
    EXPECT_EQ(chosen, 0);
    ASSERT_TRUE(menu->isVisible());
    // No entry may even be highlighted, since the next Enter would then choose it.
    EXPECT_EQ(menu->activeAction(), nullptr);
    EXPECT_EQ(app_->notices()->current(), nullptr);

    keys.tap(Qt::Key_Escape, QStringLiteral("\x1b"));
    // Closing may hide the menu or delete it. The guarded pointer turns null in the second case,
    // so both count as closed and a deleted menu is never asked.
    const QPointer<QMenu> open(menu);
    EXPECT_TRUE(QTest::qWaitFor([&open] { return !open || !open->isVisible(); }, 2000));
    EXPECT_EQ(app_->flow()->state(), AppState::archive);
    EXPECT_EQ(app_->flow()->currentScreen(), archive);
}

TEST_F(ShellScreensTest, AFailedSaveStaysOnTheSetup)
{
    buildApp(QStringLiteral("en"));
    const auto match = storedMatch(QStringLiteral("Virtus"), DateTime::fromParts(2025, 10, 4, 18, 30));
    // The shared match itself is handed to the set-up, which makes the last check meaningful: the
    // test and the application look at the same object.
    app_->flow()->editMatch(match);
    uitest::processEvents();
    auto* setup = qobject_cast<MatchSetupScreen*>(app_->flow()->currentScreen());
    ASSERT_NE(setup, nullptr);
    auto* away = setup->findChild<QLineEdit*>(QStringLiteral("awayField"));
    EXPECT_EQ(away->text(), QStringLiteral("Virtus"));

    DatabaseManager::close();  // every save now fails
    away->setText(QStringLiteral("Virtus Bologna"));
    setup->startMatch();
    uitest::processEvents();
    EXPECT_EQ(app_->flow()->state(), AppState::setup);
    // An edit may reach the shared match only after it has been stored. Changed earlier, memory
    // and database would disagree after a failed save.
    EXPECT_EQ(match->opponentName, QStringLiteral("Virtus"));  // the match in memory is untouched
}

TEST_F(ShellScreensTest, TheLivePageShowsTheTitleAndKeepsBothTabsAlive)
{
    struct Case {
        const char* language;
        const char* title;
    };
    // The title is a translated pattern and not a fixed "vs": Turkish puts a dash between the
    // teams, while English and Polish share the same wording.
    for (const Case& c : {Case{"en", "Volley KELM vs Virtus"}, Case{"pl", "Volley KELM vs Virtus"},
                          Case{"tr", "Volley KELM - Virtus"}}) {
        AppLocale::adopt(QString::fromLatin1(c.language));
        LiveRoutines routines;
        routines.match = storedMatch(QStringLiteral("Virtus"), DateTime::fromParts(2025, 10, 4, 18, 30));
        // Built without any tab pages: the title depends only on the match and the language.
        MainNavigationScreen page(routines, LivePages());
        EXPECT_EQ(page.title(), QString::fromUtf8(c.title)) << c.language;
    }

    LiveRoutines routines;
    routines.match = storedMatch(QStringLiteral("Virtus"), DateTime::fromParts(2025, 10, 4, 18, 30));
    int exits = 0;
    routines.onExit = [&exits] { ++exits; };
    LivePages pages;
    // A line edit serves as the scouting page because its text is state that would be lost if a
    // tab change made the page anew.
    pages.scouting = [](MainNavigationScreen& page) { return new QLineEdit(&page); };
    pages.stats = [](MainNavigationScreen& page) { return new QLabel(QStringLiteral("stats"), &page); };
    QWidget window;
    NoticeHost* host = NoticeHost::install(&window);
    // The window is the parent and deletes the page when it goes out of scope, so there is no
    // delete here. The counter used by onExit is declared earlier and outlives both.
    auto* page = new MainNavigationScreen(routines, pages, &window);
    window.resize(700, 500);
    window.show();

    EXPECT_EQ(page->currentTab(), MainNavigationScreen::scoutingTab);
    auto* typed = qobject_cast<QLineEdit*>(page->page(MainNavigationScreen::scoutingTab));
    ASSERT_NE(typed, nullptr);
    typed->setText(QStringLiteral("kept"));
    host->show(Notice{QStringLiteral("about scouting")});

    page->findChild<QToolButton*>(QStringLiteral("tab-stats"))->click();
    EXPECT_EQ(page->currentTab(), MainNavigationScreen::statsTab);
    EXPECT_EQ(host->current(), nullptr);  // notices cleared on a tab change
    page->findChild<QToolButton*>(QStringLiteral("tab-scouting"))->click();
    // The same pointer and the same text: the page was hidden while the other tab showed, not
    // deleted and built again.
    EXPECT_EQ(page->page(MainNavigationScreen::scoutingTab), typed);
    EXPECT_EQ(typed->text(), QStringLiteral("kept"));

    page->findChild<QToolButton*>(QStringLiteral("live-back"))->click();
    EXPECT_EQ(exits, 1);
}

TEST_F(ShellScreensTest, ActionsJoinTheSharedMatchAndBothTabsHearOfIt)
{
    LiveRoutines routines;
    routines.match = storedMatch(QStringLiteral("Virtus"), DateTime::fromParts(2025, 10, 4, 18, 30));
    MainNavigationScreen page(routines, LivePages());
    // The spy is connected before the first action, so both the signal that must come and the one
    // that must not are counted.
    QSignalSpy changed(&page, &MainNavigationScreen::matchChanged);

    VolleyballAction action;
    action.playerId = 7;
    action.skill = Skill::attack;
    action.evaluation = Evaluation::perfect;
    action.timestamp = Clock::now();
    EXPECT_TRUE(page.recordAction(action));
    // One call puts the action into the match's own list and into its player's list. The test sees
    // it through routines.match because the page works on the shared match and not on a copy.
    EXPECT_EQ(routines.match->allActions.size(), 1u);
    EXPECT_EQ(routines.match->players.front().actions.size(), 1u);
    EXPECT_EQ(changed.count(), 1);

    // The match has player 7 only, so 99 is refused. A refused action leaves the list at one entry
    // and sends no signal, so the tabs do not refresh for nothing.
    action.playerId = 99;  // no such player
    EXPECT_FALSE(page.recordAction(action));
    EXPECT_EQ(routines.match->allActions.size(), 1u);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ShellScreensTest, AReadOnlyTeamSeesOnlyTheStatisticsWithTheActionListOnTop)
{
    // The team becomes read-only before the page is built, as the page chooses its tabs by it.
    followActiveTeam();
    LiveRoutines routines;
    routines.match = std::make_shared<Match>();
    routines.match->ourTeamName = QStringLiteral("Volley KELM");
    routines.match->opponentName = QStringLiteral("Virtus");
    int listsOpened = 0;
    LivePages pages;
    // A scouting page is offered all the same: that it is missing below is the read-only mode's
    // doing and not a gap in the test's set-up.
    pages.scouting = [](MainNavigationScreen& page) { return new QLabel(QStringLiteral("scouting"), &page); };
    pages.stats = [](MainNavigationScreen& page) { return new QLabel(QStringLiteral("stats"), &page); };
    pages.actionList = [&listsOpened](MainNavigationScreen&) {
        ++listsOpened;
        return new QLabel(QStringLiteral("action list"));
    };
    PageNavigator navigator;
    auto* page = new MainNavigationScreen(routines, pages);
    // The page needs a navigator around it, since the action list opens as a page of its own on
    // top.
    navigator.setRoot(page);

    EXPECT_TRUE(page->isReadOnly());
    EXPECT_EQ(page->currentTab(), MainNavigationScreen::statsTab);
    EXPECT_EQ(page->page(MainNavigationScreen::scoutingTab), nullptr);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("live-bottom-bar")), nullptr);
    auto* list = page->findChild<QToolButton*>(QStringLiteral("live-action-list"));
    ASSERT_NE(list, nullptr);
    list->click();
    EXPECT_EQ(listsOpened, 1);
    EXPECT_EQ(navigator.depth(), 1);
}

// The archive and the calendar as the application wires them: a match event added to
// the archive from the calendar is listed when the user comes back to the archive.
using namespace std::chrono_literals;

// Reads the titles afresh at each call, because the archive may replace its rows when it reloads.
// The calendar test calls it repeatedly while waiting.
QStringList cardTitles(QWidget* archive)
{
    QStringList titles;
    for (QLabel* label : archive->findChildren<QLabel*>(QStringLiteral("match-row-title")))
        titles << label->text();
    return titles;
}

TEST_F(ShellScreensTest, AMatchAddedFromTheCalendarIsListedOnReturn)
{
    const struct {
        const char* language;
        const char* opponent;
    } cases[] = { { "en", "Lupi" }, { "de", "Falchi" }, { "ja", "Aquile" } };
    // The database is kept from one language to the next, so the archive opens with 0, 1 and 2
    // matches and shows 1, 2 and 3 after the return.
    int added = 0;
    for (const auto& c : cases) {
        const QString language = QString::fromLatin1(c.language);
        SCOPED_TRACE(c.language);
        ScheduleEvent event;
        event.id = QStringLiteral("event-") + language;
        event.type = EventType::match;
        event.date = DateTime::fromParts(2026, 12, 20);
        event.startTime = QStringLiteral("18:30");
        event.opponent = QString::fromLatin1(c.opponent);
        event.isHome = true;
        // The event belongs to the active team, the one whose matches the archive lists.
        event.teamId = TeamsService::activeId();
        ASSERT_EQ(ScheduleService::addOrUpdate(event), WriteResult::saved);

        buildApp(language);
        auto* archive = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
        ASSERT_NE(archive, nullptr);
        ASSERT_EQ(archive->matchCount(), added);

        // Menu → Calendar, as the user goes there.
        archive->openDrawer();
        auto* drawer = archive->findChild<ArchiveDrawer*>();
        ASSERT_TRUE(drawer && drawer->entry(QStringLiteral("calendar")));
        drawer->entry(QStringLiteral("calendar"))->click();
        CalendarScreen* calendar = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] { return (calendar = app_->findChild<CalendarScreen*>()) != nullptr; }, 5s));
        // The action is run by its key, so it is first checked that the menu really offers it for
        // this event.
        ASSERT_TRUE(calendar->menuKeys(event).contains(QStringLiteral("archive")));
        calendar->runMenuAction(QStringLiteral("archive"), event);
        ++added;
        const AppLocalizations& t = AppLocale::textsOf(calendar);
        ASSERT_TRUE(app_->notices()->current());
        const auto* card = app_->notices()->current()->findChild<FeedbackCard*>();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->message(), t.calToArchiveDone());

        // Back to the archive: the planned match is there without a restart.
        PageNavigator::of(calendar)->pop();
        // The count is awaited before the title is: the number shows that a row was added, the
        // opponent's name that it is the right one.
        ASSERT_TRUE(uitest::waitUntil([&] { return archive->matchCount() == added; }, 5s));
        ASSERT_TRUE(uitest::waitUntil([&] {
            return cardTitles(archive).join(u'|').contains(event.opponent.value());
        }, 5s)) << cardTitles(archive).join(QStringLiteral(" | ")).toStdString();
        // Still the screen from before the calendar: the list was brought up to date in place, so
        // the pointer taken at the start of the round is still good.
        EXPECT_EQ(qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen()), archive);
        uitest::shoot(app_.get(), QStringLiteral("archive-after-calendar-") + language);
        app_.reset();
        uitest::processEvents();
    }
}

} // namespace
