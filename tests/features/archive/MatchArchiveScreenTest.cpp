/*
 * Drives the archive screen through the whole application window and checks its list, filter bar,
 * menus, notices, selection mode, drawer and painted pixels. A test fills the store, builds the
 * window so that the screen reads what is there, acts through widgets or the screen's own methods,
 * and compares screen, store and scripted file dialogs. Rows are found by opponent name, because a
 * sort, filter or deletion moves them. Two further fixtures add a small season for the selection
 * and an opener for the drawer. The services keep state outside the fixture, so set-up and
 * tear-down reset it in a fixed order.
 */
#include "features/archive/MatchArchiveScreen.h"

#include "app/VolleyKelmApp.h"
#include "features/archive/ArchiveDrawer.h"
#include "features/archive/ArchiveFilterBar.h"
#include "features/archive/MatchCard.h"
#include "features/archive/PlannedMatchSheet.h"
#include "features/onboarding/SpotlightDriver.h"
#include "features/setup/MatchSetupScreen.h"
#include "features/setup/SetupSwitchTile.h"
#include "features/setup/SetupToggle.h"
#include "features/stats/GlobalStatsScreen.h"
#include "features/stats/StatsTableScreen.h"
#include "features/video/VideoScreen.h"
#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/archive/ArchiveList.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/MatchCardFill.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrashService.h"
#include "logic/tours/ScreenTours.h"
#include "logic/exports/ImportExportService.h"
#include "platform/FileDialogs.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/CachedTextLabel.h"
#include "widgets/ChoiceSheet.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/HintCard.h"
#include "widgets/MenuEntry.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/TopBar.h"
#include "widgets/VideoLinkDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWidgetAction>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QWheelEvent>
#include <sqlite3.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace {

// Every test starts with one active team called Falcons, onboarding marked as seen, the trash
// recorders installed and file dialogs that answer from a script. No window exists yet: a test
// stores its matches first and then calls buildApp(), or builds the window itself when it must see
// the moments before the first events run.
class MatchArchiveScreenTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        // These three hold state beyond a single test, so they are reset here as well as in
        // TearDown(). A test that followed a team or provoked a refused write would otherwise hand
        // that state to the next one, whose menus and notices would then differ.
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        // A failed assertion in SetUp() makes GoogleTest skip the test body but still run
        // TearDown(), so the tear-down has to cope with a window that was never built; resetting
        // the empty app_ does nothing.
        ASSERT_TRUE(DatabaseManager::init());
        // The name has to equal the ourTeamName that store() writes and the one wholeList() passes
        // to the arrangement, because the won, lost, home and away chips are offered only while
        // the active team has a name.
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Falcons")).has_value());
        ASSERT_EQ(OnboardingService::markTourSeen(), WriteResult::saved);
        // The deletion tests look for the removed match in TrashService::list() and bring it back
        // from there, so the recorders are in place before any window can delete something.
        TrashService::installRecorders();
        auto dialogs = std::make_unique<ScriptedFileDialogs>();
        // The plain pointer is taken before ownership moves to FileDialogs. Tests use it to set
        // the next answer and to read what was last offered for saving; it is valid until
        // TearDown() replaces the instance.
        dialogs_ = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
    }

    void TearDown() override
    {
        // The window goes first, and the events its destruction leaves behind are let through
        // while the database, the recorders and the dialogs still exist. Closing the database
        // earlier would leave live screens without the store they read from.
        app_.reset();
        uitest::processEvents();
        // From here dialogs_ points to nothing. That does no harm because GoogleTest creates a new
        // fixture object for each test, and SetUp() fills the pointer again.
        FileDialogs::setInstance(nullptr);
        TrashService::removeRecorders();
        DatabaseManager::close();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        VkTest::TearDown();
    }

    // Saves a played match for Falcons and returns it in a form that can be changed and saved
    // again: the second save updates the same row instead of adding one. seed() relies on that,
    // storing Away twice while its tests still count six matches.
    Match store(const QString& opponent, std::vector<std::pair<int, int>> sets, int day, int month = 10)
    {
        Match match;
        match.ourTeamName = QStringLiteral("Falcons");
        match.opponentName = opponent;
        match.date = DateTime::fromParts(2025, month, day, 18, 30);
        // Sets are numbered from 1 in the order given, so {{25, 20}, {20, 25}} becomes set 1 at
        // 25-20 and set 2 at 20-25.
        int n = 1;
        for (auto [ours, theirs] : sets)
            match.sets.push_back(MatchSet{n++, ours, theirs, std::nullopt});
        match.players.push_back(Player(7, QStringLiteral("Rossi"), 7, {QStringLiteral("Banda")}));
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this
        // helper has to return the match.
        EXPECT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);
        return match;
    }

    // A season: a win, a loss, a 1-1 draw, an away win with a video (friendly),
    // a fixture next month and one whose day has passed.
    void seed()
    {
        store(QStringLiteral("Won"), {{25, 20}, {25, 18}, {25, 10}}, 3);
        store(QStringLiteral("Lost"), {{20, 25}, {18, 25}, {10, 25}}, 5);
        store(QStringLiteral("Draw"), {{25, 20}, {20, 25}}, 7);
        // The first number of a pair belongs to the home side. Once Falcons are made the away side
        // below, 20-25, 21-25 and 25-23 give the home team one set and Falcons two, so the card
        // reads 1-2 and the match still counts as won.
        Match away = store(QStringLiteral("Away"), {{20, 25}, {21, 25}, {25, 23}}, 10);
        away.myTeamIsHome = false;
        away.isFriendly = true;
        away.videoUrl = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
        EXPECT_EQ(DatabaseManager::saveMatch(away), WriteResult::saved);
        ScheduleEvent event;
        // Both planned matches below carry this id. The sheet that a follower sees for a fixture
        // takes its place from the event, not from the match.
        event.id = QStringLiteral("ev-1");
        event.type = EventType::match;
        event.date = DateTime::fromParts(2025, 12, 20);
        event.matchGymName = QStringLiteral("PalaNord");
        // An address of blanks only. The sheet is expected to read "Where: PalaNord" with nothing
        // after the gym's name, so blanks have to count as no address.
        event.matchGymAddress = QStringLiteral("  ");
        ASSERT_EQ(ScheduleService::addOrUpdate(event), WriteResult::saved);
        // The two differ only in name and month: 20 December and 20 September 2025. The
        // expectations hold while Clock::now() lies between those days, which makes the first a
        // match still to come and the second one whose day is over.
        for (auto [name, month] : {std::pair{"Fixture", 12}, std::pair{"PastFixture", 9}}) {
            Match planned;
            planned.ourTeamName = QStringLiteral("Falcons");
            planned.opponentName = QString::fromLatin1(name);
            planned.date = DateTime::fromParts(2025, month, 20, 18, 0);
            planned.eventId = QStringLiteral("ev-1");
            // A planned match holds one default set with no points in it. Its card shows a dash in
            // place of a set count.
            planned.sets.push_back(MatchSet{});
            EXPECT_EQ(DatabaseManager::saveMatch(planned), WriteResult::saved);
        }
    }

    // Builds, sizes and shows the window, then lets events run, so layout and first paint can
    // happen before it returns. Reset app_ before calling it again: the assignment constructs the
    // new window before the old one is destroyed, and two would briefly share the same services.
    void buildApp(const QString& language, QSize size = QSize(1024, 700),
                  MainFlowScreens screens = MainFlowScreens::standard())
    {
        // The language is chosen before the window exists, so the screens are created with their
        // texts in it and no later change of language is involved.
        AppLocale::select(language);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), std::move(screens));
        app_->resize(size);
        app_->show();
        uitest::processEvents();
    }

    // Null while the flow shows the match setup or a live match. A page pushed on the navigator
    // does not change it: the statistics test reads the selection with that page on top. Ask for
    // it at each use instead of keeping the pointer, since a change of team or a return from
    // another screen may bring a new one.
    MatchArchiveScreen* archive() const { return qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen()); }

    // Reads the rows after sort and filter, in display order, from the screen's data rather than
    // from its cards. Cards may not have been built yet for rows below the window.
    QStringList shownOpponents() const
    {
        QStringList names;
        for (int row = 0; row < archive()->shownCount(); ++row)
            names << archive()->shownMatch(row).opponentName;
        return names;
    }

    // Gives -1 when no shown row has this opponent, for instance because the filter hides it. When
    // several rows share the name, as after importing the same file again, it gives the first. A
    // row number is good only until the list is next sorted, filtered or reloaded.
    int rowOf(const QString& opponent) const { return int(shownOpponents().indexOf(opponent)); }

    // The opponents in the order the list shows once it has read every stored match.
    static QStringList wholeList()
    {
        // Works the order out from the store and ArchiveList::arrange() without asking the screen,
        // so it can serve as the expectation for what the screen lists. It uses the default sort
        // and filter and therefore matches only while neither chip has been changed. arrange()
        // yields positions in the vector, not match ids.
        QStringList names;
        const std::vector<MatchSummary> all = DatabaseManager::getListedMatchSummaries(nullptr);
        for (int at : ArchiveList::arrange(all, ArchiveList::kDefaultSort, ArchiveList::kDefaultFilter,
                 QStringLiteral("Falcons"), Clock::now()))
            names << all[size_t(at)].opponentName;
        return names;
    }

    // The chips that stand, wholly or in part, outside the filter bar as the window shows it.
    // The chips that cannot be brought inside the bar: each row is scrolled to each of
    // its chips in turn, as focus or the wheel would.
    QStringList chipsOutOfReach() const
    {
        // Collects labels instead of a count, so a failed comparison with an empty list names the
        // chips concerned.
        QStringList out;
        ArchiveFilterBar* bar = archive()->filterBar();
        for (QAbstractButton* chip : bar->findChildren<QAbstractButton*>()) {
            // A chip sits inside the content widget of its row, not directly in the scroll area,
            // so the parents are climbed until a scroll area turns up. A chip with none above it
            // is reported, because nothing could scroll it into place.
            QWidget* up = chip->parentWidget();
            while (up && !qobject_cast<QScrollArea*>(up))
                up = up->parentWidget();
            auto* row = qobject_cast<QScrollArea*>(up);
            if (row)
                row->ensureWidgetVisible(chip, 0, 0);
            // Measured after the scrolling, in the bar's own coordinates. The whole rectangle has
            // to lie inside, so a chip cut at the edge counts as out of reach, and so does one
            // wider than the bar.
            const QRect box(chip->mapTo(bar, QPoint(0, 0)), chip->size());
            if (!row || !bar->rect().contains(box))
                out << chip->text();
        }
        // Puts the rows back to their start, so that later position checks, wheel events and
        // pictures do not depend on which chip was visited last.
        for (QScrollArea* row : bar->findChildren<QScrollArea*>())
            row->horizontalScrollBar()->setValue(0);
        return out;
    }

    // The top of each chip in the bar, by its object name's kind ("sort" or "filter").
    QSet<int> chipTops(const char* kind) const
    {
        // A set keeps distinct heights only: one element means that all chips of that kind share a
        // line, and the union of both kinds having one element means a single row for the whole
        // bar. Scrolling sideways does not change these values.
        QSet<int> tops;
        ArchiveFilterBar* bar = archive()->filterBar();
        for (QAbstractButton* chip : bar->findChildren<QAbstractButton*>())
            if (chip->objectName().startsWith(QString::fromLatin1(kind)))
                tops << chip->mapTo(bar, QPoint(0, 0)).y();
        return tops;
    }

    // Returns the message of the feedback card when the notice holds one, otherwise the notice's
    // plain text, and an empty string when no notice is up. Tests use the empty result to prove
    // that nothing was said, so they clear older notices first where one could still be showing.
    QString noticeText() const
    {
        NoticeHost* host = app_->notices();
        if (!host || !host->current())
            return QString();
        if (auto* card = host->current()->findChild<FeedbackCard*>())
            return card->message();
        return host->current()->text();
    }

    // Turns the active team into one that is only followed, by adding a guest entry with its own
    // id, and refreshes the read-only state from it. The team has to exist, as the id is
    // dereferenced. With a window already open the caller processes events next, so that the
    // archive can take up its reduced form.
    void followActiveTeam()
    {
        GuestTeam guest;
        guest.teamId = *TeamsService::activeId();
        guest.name = QStringLiteral("Falcons");
        guest.mode = GuestMode::follower;
        ASSERT_EQ(GuestTeamsService::add(guest), WriteResult::saved);
        ReadOnlyMode::refresh();
        ASSERT_TRUE(ReadOnlyMode::active());
    }

    // The link dialog as a tap on the match's video button and "link" in its sheet open it.
    VideoLinkDialog* openLinkDialog(const QString& opponent)
    {
        // In this sheet entry 0 leads to the link and entry 1 to a local file. Null comes back
        // when either the sheet or the dialog does not appear, so callers assert on the result
        // before using it.
        archive()->handleVideoTap(rowOf(opponent));
        auto* sheet = waitFor<ChoiceSheet>(QStringLiteral("add-video-sheet"));
        if (!sheet)
            return nullptr;
        sheet->choose(0);
        return waitFor<VideoLinkDialog>(QStringLiteral("videoLinkDialog"));
    }

    // Runs the event loop for up to two seconds until a widget of that name and type exists,
    // either as a top-level window or anywhere below one. Sheets and dialogs open asynchronously,
    // so looking only once could come too early. After a timeout the expectation has failed and
    // null is returned; callers still have to stop themselves with an ASSERT.
    template <class T> T* waitFor(const QString& name)
    {
        T* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* hit = w->objectName() == name ? qobject_cast<T*>(w) : w->findChild<T*>(name)) {
                    found = hit;
                    return true;
                }
            return false;
        }, 2000));
        return found;
    }

    // Fails only when the picture cannot be rendered or written. It is not compared with an
    // earlier one, so whatever must hold about the looks is checked separately.
    void shoot(const QString& name)
    {
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QLatin1Char('/') + name + ".png"));
    }

    // Not owned: the FileDialogs instance holds the object.
    ScriptedFileDialogs* dialogs_ = nullptr;
    std::unique_ptr<VolleyKelmApp> app_;
};

// Clicks through pairs of sort and filter chips and compares the opponents' order, then looks at
// single cards, and finally removes the team to see which filters survive without a name.
TEST_F(MatchArchiveScreenTest, ChipsSortAndFilterTheSeasonWithFixturesLast)
{
    seed();
    buildApp(QStringLiteral("en"));
    ASSERT_NE(archive(), nullptr);
    ArchiveFilterBar* bar = archive()->filterBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->oneRow());
    EXPECT_EQ(chipsOutOfReach(), QStringList());
    EXPECT_EQ(archive()->sortMode(), QStringLiteral("date_desc"));
    EXPECT_EQ(archive()->filterMode(), QStringLiteral("all"));
    EXPECT_TRUE(bar->filterChip(QStringLiteral("won"))->isEnabled());

    // Each case clicks both a sort and a filter chip, so no case depends on what the one before it
    // left selected.
    struct Case {
        const char* sort;
        const char* filter;
        QStringList expected;
    };
    // In won_first the wins lead, Away of 10 October before Won of 3 October, and the others
    // follow by newest date: Draw on the 7th, Lost on the 5th, PastFixture in September. Fixture
    // has the latest date of all but closes each list it appears in, even with the oldest first.
    // The official filter drops only Away, the one friendly.
    const std::vector<Case> cases = {
        {"date_desc", "all", {"Away", "Draw", "Lost", "Won", "PastFixture", "Fixture"}},
        {"date_asc", "all", {"PastFixture", "Won", "Lost", "Draw", "Away", "Fixture"}},
        {"won_first", "all", {"Away", "Won", "Draw", "Lost", "PastFixture", "Fixture"}},
        {"lost_first", "won", {"Away", "Won"}},
        {"date_desc", "lost", {"Lost"}},
        {"date_desc", "away", {"Away"}},
        {"date_asc", "video", {"Away"}},
        {"date_desc", "official", {"Draw", "Lost", "Won", "PastFixture", "Fixture"}},
    };
    for (const Case& c : cases) {
        bar->sortChip(QString::fromLatin1(c.sort))->click();
        bar->filterChip(QString::fromLatin1(c.filter))->click();
        EXPECT_EQ(shownOpponents(), c.expected) << c.sort << " / " << c.filter;
    }

    // The fixture: a dash, faded, labelled, no video button; the friendly away win
    // keeps the Home side's count first.
    bar->filterChip(QStringLiteral("all"))->click();
    MatchCard* fixture = archive()->cardAt(rowOf(QStringLiteral("Fixture")));
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(fixture->findChild<QLabel*>(QStringLiteral("match-row-sets"))->text(), QStringLiteral("\u2013"));
    EXPECT_TRUE(fixture->faded());
    EXPECT_NE(fixture->findChild<QLabel*>(QStringLiteral("match-row-planned")), nullptr);
    EXPECT_EQ(fixture->videoButton(), nullptr);
    // It has the same event and the same empty set as Fixture, and only its date differs. Fading
    // and the planned label therefore go by the day and not by the absence of a result.
    MatchCard* past = archive()->cardAt(rowOf(QStringLiteral("PastFixture")));
    EXPECT_FALSE(past->faded());
    EXPECT_EQ(past->findChild<QLabel*>(QStringLiteral("match-row-planned")), nullptr);
    MatchCard* away = archive()->cardAt(rowOf(QStringLiteral("Away")));
    EXPECT_EQ(away->findChild<QLabel*>(QStringLiteral("match-row-sets"))->text(), QStringLiteral("1-2"));
    EXPECT_EQ(away->findChild<QLabel*>(QStringLiteral("match-row-friendly"))->text(), QStringLiteral("FRIENDLY"));
    EXPECT_EQ(away->videoButton()->toolTip(), QStringLiteral("Watch video"));
    // A match without a video keeps the button, now as an offer to add one. The planned match
    // above has no button at all.
    EXPECT_EQ(archive()->cardAt(rowOf(QStringLiteral("Won")))->videoButton()->toolTip(), QStringLiteral("Add video"));

    // Without a team name the team filters go and a "won" filter turns to "all".
    bar->filterChip(QStringLiteral("won"))->click();
    // The store changes behind the open screen, and reloadTeamName() is what makes the archive
    // notice. The won filter selected just before is the interesting state, because its chip is
    // about to be switched off.
    ASSERT_EQ(TeamsService::clear(), WriteResult::saved);
    archive()->reloadTeamName();
    EXPECT_EQ(archive()->filterMode(), QStringLiteral("all"));
    // Fetched again after the reload, since the screen may have replaced its bar. The video filter
    // stays enabled because it asks nothing about the team.
    bar = archive()->filterBar();
    EXPECT_FALSE(bar->filterChip(QStringLiteral("won"))->isEnabled());
    EXPECT_TRUE(bar->filterChip(QStringLiteral("video"))->isEnabled());
    EXPECT_EQ(archive()->shownCount(), 6);
    // A "won" filter kept without a name goes by the stored sides.
    archive()->setFilterMode(QStringLiteral("won"));
    EXPECT_EQ(shownOpponents(), (QStringList{"Away", "Won"}));
    archive()->setFilterMode(QStringLiteral("home"));
    // All six pass, Away included, although it was stored with Falcons as the visiting side.
    // Without a team name the home filter leaves nothing out, while the won filter above still
    // narrows the list.
    EXPECT_EQ(archive()->shownCount(), 6);
}

// An official match counts as won or lost only once a side has three sets: one
// scouted live and left at 1-0 with set 2 running, and one typed in at 2-1, are
// under neither chip; a friendly at 2-1 is won.
TEST_F(MatchArchiveScreenTest, AnOfficialMatchNotYetOverIsNeitherWonNorLost)
{
    // The one finished official match here: 3-0, so a side has the three sets that an official
    // result needs.
    store(QStringLiteral("Won"), {{25, 20}, {25, 18}, {25, 10}}, 3);
    // Set 1 is stored at 25-20 and set 2 at 0-0. The points recorded below put set 2 at 3-0, so
    // the match stands at one set to none with the second under way.
    Match live = store(QStringLiteral("Running"), {{25, 20}, {0, 0}}, 5);
    live.liveScouting = true;
    int second = 0;
    // Appends one point, a second later than the one before, counted from the match date. That
    // keeps the recorded points in strictly rising time order.
    const auto point = [&](int set, GenericKind kind) {
        live.genericEvents.push_back(GenericEvent{kind, live.date.addSecs(++second), set, std::nullopt});
    };
    // The 45 points split into 25 for Falcons, indexes 0 to 24, and 20 for the opponents, indexes
    // 25 to 44. The totals agree with the 25-20 stored for set 1.
    for (int i = 0; i < 45; ++i)
        point(1, i < 25 ? GenericKind::ourPoint : GenericKind::oppPoint);
    for (int i = 0; i < 3; ++i)
        point(2, GenericKind::ourPoint);
    ASSERT_EQ(DatabaseManager::saveMatch(live), WriteResult::saved);
    // This match and the next have identical scores, two sets to one. Only the friendly flag tells
    // them apart, so the friendly's place under the won chip comes from that flag alone.
    store(QStringLiteral("Typed"), {{25, 20}, {20, 25}, {25, 23}}, 7);
    Match friendly = store(QStringLiteral("Friendly"), {{25, 20}, {20, 25}, {25, 23}}, 9);
    friendly.isFriendly = true;
    ASSERT_EQ(DatabaseManager::saveMatch(friendly), WriteResult::saved);

    buildApp(QStringLiteral("en"));
    ASSERT_NE(archive(), nullptr);
    ArchiveFilterBar* bar = archive()->filterBar();
    struct Case {
        const char* sort;
        const char* filter;
        QStringList expected;
    };
    // Nobody has lost, so the lost filter comes out empty and lost_first falls back to the newest
    // date: Typed on the 7th, Running on the 5th, Won on the 3rd. In won_first the two wins come
    // first and the undecided matches follow by date.
    const std::vector<Case> cases = {
        {"date_desc", "won", {"Friendly", "Won"}},
        {"date_desc", "lost", {}},
        {"won_first", "all", {"Friendly", "Won", "Typed", "Running"}},
        {"lost_first", "official", {"Typed", "Running", "Won"}},
    };
    for (const Case& c : cases) {
        bar->sortChip(QString::fromLatin1(c.sort))->click();
        bar->filterChip(QString::fromLatin1(c.filter))->click();
        EXPECT_EQ(shownOpponents(), c.expected) << c.sort << " / " << c.filter;
    }
    bar->filterChip(QStringLiteral("all"))->click();
    MatchCard* running = archive()->cardAt(rowOf(QStringLiteral("Running")));
    ASSERT_NE(running, nullptr);
    // The set count is shown as it stands although the match counts as neither won nor lost: one
    // set taken, and the running one not credited to anybody.
    EXPECT_EQ(running->findChild<QLabel*>(QStringLiteral("match-row-sets"))->text(), QStringLiteral("1-0"));
}

// The widths 601 and 600 sit on either side of the limit: the first must still give one row and
// the second already two. German serves because its labels are long enough to overflow the row at
// 1008 pixels.
TEST_F(MatchArchiveScreenTest, TheBarIsOneScrollingRowAbove600PixelsTwoUpToItAndSaysWhenNothingPasses)
{
    store(QStringLiteral("Won"), {{25, 20}}, 3);
    buildApp(QStringLiteral("de"), QSize(1600, 700));
    // Wider than 600 pixels sorts and filters share one line, split by a thin one, and the
    // row scrolls where the window is too narrow for all of them.
    for (int width : {1600, 1008, 601}) {
        app_->resize(width, 700);
        uitest::processEvents();
        ArchiveFilterBar* bar = archive()->filterBar();
        EXPECT_TRUE(bar->oneRow()) << width;
        EXPECT_LE(bar->width(), width);
        // Sort and filter chips together give a single height only if both groups stand on the
        // same line. One row each at different heights would give two.
        const QSet<int> line = chipTops("sort") + chipTops("filter");
        EXPECT_EQ(line.size(), 1) << width;
        EXPECT_EQ(bar->findChildren<QScrollArea*>().size(), 1) << width;
        EXPECT_EQ(chipsOutOfReach(), QStringList()) << width;
    }
    // At 1008 pixels the German chips run past the window: the wheel turns the row.
    app_->resize(1008, 700);
    uitest::processEvents();
    auto* row = archive()->filterBar()->findChild<QScrollArea*>();
    ASSERT_NE(row, nullptr);
    // Starts from the left end, so that any positive value afterwards comes from the wheel.
    row->horizontalScrollBar()->setValue(0);
    // A precondition for the wheel check. If all chips fitted, the maximum would be 0 and the row
    // could not move whatever the wheel did.
    ASSERT_GT(row->horizontalScrollBar()->maximum(), 0);
    // One notch down on an ordinary vertical wheel: Qt counts in eighths of a degree, so 120
    // stands for 15 degrees. The row only moves sideways and has to turn this vertical step into a
    // horizontal one. sendEvent() delivers at once, so the value can be read directly afterwards.
    QWheelEvent down(QPointF(20, 10), row->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(row->viewport(), &down);
    EXPECT_GT(row->horizontalScrollBar()->value(), 0);

    // Up to 600 pixels the sorts stand above the filters, each row scrolling by itself.
    app_->resize(600, 700);
    uitest::processEvents();
    EXPECT_EQ(archive()->filterBar()->arrangement(), ArchiveFilterBar::Arrangement::twoRows);
    ASSERT_EQ(chipTops("sort").size(), 1);
    ASSERT_EQ(chipTops("filter").size(), 1);
    // Each set has exactly one element here, as asserted just before, so its first element is the
    // height of the whole row. A smaller value means higher up.
    EXPECT_LT(*chipTops("sort").begin(), *chipTops("filter").begin());
    EXPECT_EQ(archive()->filterBar()->findChildren<QScrollArea*>().size(), 2);
    EXPECT_EQ(chipsOutOfReach(), QStringList());

    // The only stored match is official, so this filter leaves no rows, which is a different case
    // from an archive without matches.
    archive()->filterBar()->filterChip(QStringLiteral("friendly"))->click();
    EXPECT_EQ(archive()->shownCount(), 0);
    // The same label pointer is used again after the filter is lifted. The label therefore has to
    // be hidden and not destroyed when rows come back.
    auto* none = archive()->findChild<QLabel*>(QStringLiteral("match-list-none-filtered"));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isVisible());
    EXPECT_EQ(none->text(), QStringLiteral("Kein Spiel entspricht den Filtern"));
    archive()->filterBar()->filterChip(QStringLiteral("all"))->click();
    EXPECT_FALSE(none->isVisible());
}

// The team just built is the user's side of a new match, with its roster, in every
// language, and the match started from it keeps them.
TEST_F(MatchArchiveScreenTest, ANewMatchStartsFromTheActiveTeamAndItsRoster)
{
    // The roster is entered as 12, 4, 7 on purpose: the setup and the started match must show it
    // by shirt number, and an unsorted input makes that visible.
    std::optional<TeamProfile> team = TeamsService::loadActive();
    ASSERT_TRUE(team);
    const std::vector<std::tuple<int, const char*, const char*>> roster
        = {{12, "Giulia", "Neri"}, {4, "Anna", "Rossi"}, {7, "Carla", "Verdi"}};
    for (const auto& [number, first, last] : roster) {
        TeamPlayer player;
        player.number = number;
        player.firstName = QString::fromLatin1(first);
        player.lastName = QString::fromLatin1(last);
        team->players.append(player);
    }
    // The team is saved before any window is built, so each language starts from the same stored
    // roster.
    ASSERT_EQ(TeamsService::save(*team), WriteResult::saved);

    for (const char* language : {"en", "de", "ja"}) {
        const QString code = QString::fromLatin1(language);
        buildApp(code, QSize(1024, 700));
        auto* newMatch = archive()->findChild<QPushButton*>(QStringLiteral("new-match"));
        ASSERT_NE(newMatch, nullptr);
        // A real mouse click, so the button has to be reachable and enabled and not merely
        // present.
        QTest::mouseClick(newMatch, Qt::LeftButton);
        uitest::processEvents();
        auto* setup = qobject_cast<MatchSetupScreen*>(app_->flow()->currentScreen());
        ASSERT_NE(setup, nullptr) << language;
        const AppLocalizations& t = AppLocale::textsOf(setup);
        EXPECT_EQ(setup->findChild<QLineEdit*>(QStringLiteral("homeField"))->text(), QStringLiteral("Falcons"));
        EXPECT_TRUE(setup->findChild<QLineEdit*>(QStringLiteral("awayField"))->text().isEmpty());
        EXPECT_EQ(setup->findChild<QWidget*>(QStringLiteral("rosterHeader"))
                      ->findChild<QLabel*>(QStringLiteral("headingText"))
                      ->text(),
            t.archSetupRosterHeader(3));
        EXPECT_EQ(setup->findChildren<QWidget*>(QStringLiteral("rosterLine")).size(), 3);
        EXPECT_TRUE(setup->findChild<QPushButton*>(QStringLiteral("myTeamButton"))->isVisible());
        // Index 1 is the second line of the sorted roster 4, 7, 12, hence number 7, Carla Verdi.
        // The text is read as a Qt property, so the check does not tie itself to the label's
        // class.
        EXPECT_EQ(setup->findChildren<QWidget*>(QStringLiteral("rosterName")).at(1)->property("text").toString(),
            QStringLiteral("Carla Verdi"));
        // The opponent is what is left to type.
        EXPECT_EQ(QApplication::focusWidget(), setup->findChild<QLineEdit*>(QStringLiteral("awayField")));
        shoot(QStringLiteral("setup-from-team-") + code);
        app_.reset();
    }

    // The second half follows one new match through to the store. English is enough here, as the
    // texts were covered by the loop.
    buildApp(QStringLiteral("en"), QSize(1024, 700));
    QTest::mouseClick(archive()->findChild<QPushButton*>(QStringLiteral("new-match")), Qt::LeftButton);
    uitest::processEvents();
    auto* setup = qobject_cast<MatchSetupScreen*>(app_->flow()->currentScreen());
    ASSERT_NE(setup, nullptr);
    QTest::keyClicks(setup->findChild<QLineEdit*>(QStringLiteral("awayField")), QStringLiteral("Rivals"));
    QTest::mouseClick(setup->findChild<SetupSwitchTile*>(QStringLiteral("liveSwitch"))->toggle(), Qt::LeftButton);
    QTest::mouseClick(setup->findChild<QPushButton*>(QStringLiteral("startButton")), Qt::LeftButton);
    uitest::processEvents();
    ASSERT_EQ(app_->flow()->state(), AppState::active);
    // The flow's match must already have an id, because that id is used to read the row back.
    // Checking the stored row instead of the object in memory shows that starting the match really
    // saved the team and its players.
    const std::shared_ptr<Match> live = app_->flow()->currentMatch();
    ASSERT_TRUE(live && live->id);
    const std::optional<Match> row = DatabaseManager::getMatch(*live->id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->ourTeamName, QStringLiteral("Falcons"));
    EXPECT_EQ(row->myTeamIsHome, true);
    QStringList players;
    for (const Player& p : row->players)
        players << QStringLiteral("%1 %2").arg(p.number).arg(p.name);
    // First and last name have been joined into one, and the order is by number, not the 12, 4, 7
    // in which the players were added.
    EXPECT_EQ(players, (QStringList{"4 Anna Rossi", "7 Carla Verdi", "12 Giulia Neri"}));
}

// Follows the same taps first as the team's owner and then as a follower. The change happens while
// the window is open, so the archive has to adapt without a restart.
TEST_F(MatchArchiveScreenTest, TapsOpenLiveOrInTheSetupAndTheReadOnlyTeamGetsLess)
{
    seed();
    buildApp(QStringLiteral("en"));
    EXPECT_EQ(archive()->menuKeys(0), (QStringList{"edit", "share", "delete"}));
    // A planned match leads the owner to the setup, a played one straight to the live screen.
    // requestBack() returns to the archive each time, which the next line needs because archive()
    // is null on the other screens.
    archive()->openAt(rowOf(QStringLiteral("Fixture")));
    EXPECT_EQ(app_->flow()->state(), AppState::setup);
    app_->requestBack();
    archive()->openAt(rowOf(QStringLiteral("Won")));
    EXPECT_EQ(app_->flow()->state(), AppState::active);
    EXPECT_EQ(app_->flow()->currentMatch()->opponentName, QStringLiteral("Won"));
    app_->requestBack();

    auto* hint = archive()->findChild<HintCard*>();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), AppLocale::textsOf(archive()).archMatchActionsHint());
    followActiveTeam();
    uitest::processEvents();
    // The earlier screen and hint pointers are not used after the change of mode. Both are asked
    // for again, because the archive may have been rebuilt while events ran.
    ASSERT_NE(archive(), nullptr);
    // A followed copy offers to suggest a change to its owner, and to share; the hint says so.
    EXPECT_EQ(archive()->menuKeys(0), (QStringList{"suggest", "share"}));
    hint = archive()->findChild<HintCard*>();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("Tap a match to open scouting and statistics. From the three dots on the "
                                           "row: Suggest a change and Share."));
    EXPECT_EQ(archive()->findChild<QPushButton*>(QStringLiteral("new-match")), nullptr);
    // Adding a video would change the match, so a follower gets no button on a match without one.
    // Away already has a video, and watching it changes nothing, so its button stays.
    EXPECT_EQ(archive()->cardAt(rowOf(QStringLiteral("Won")))->videoButton(), nullptr);
    ASSERT_NE(archive()->cardAt(rowOf(QStringLiteral("Away")))->videoButton(), nullptr);

    // A fixture of a followed team is only shown, with its place.
    archive()->openAt(rowOf(QStringLiteral("Fixture")));
    // For the owner the same tap moved the flow to the setup. Here the flow has to stay in the
    // archive, with only a sheet laid over it.
    EXPECT_EQ(app_->flow()->state(), AppState::archive);
    auto* sheet = waitFor<PlannedMatchSheet>(QStringLiteral("planned-match-sheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->placeLabel(), nullptr);
    EXPECT_EQ(sheet->placeLabel()->text(), QStringLiteral("Where: PalaNord"));
    sheet->reject();

    // The video still plays.
    archive()->handleVideoTap(rowOf(QStringLiteral("Away")));
    EXPECT_NE(qobject_cast<VideoScreen*>(app_->navigator()->top()), nullptr);
}

// In every language the hint of a followed team names the entries its match menu holds,
// and none that menu leaves out.
TEST_F(MatchArchiveScreenTest, TheHintOfAFollowedTeamNamesWhatItsMenuOffers)
{
    // The team is followed before the first window is built, so every language starts directly in
    // the follower's form.
    store(QStringLiteral("Won"), {{25, 20}}, 3);
    followActiveTeam();
    for (const char* language : {"en", "de", "ja", "es", "it", "tr", "fr", "pl"}) {
        SCOPED_TRACE(language);
        buildApp(QString::fromLatin1(language), QSize(1008, 652));
        ASSERT_NE(archive(), nullptr);
        const AppLocalizations& t = AppLocale::textsOf(archive());
        auto* hint = archive()->findChild<HintCard*>();
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        ASSERT_EQ(archive()->menuKeys(0), (QStringList{"suggest", "share"}));
        // contains() compares exact text including case, so the hint has to quote the menu entries
        // word for word. A translation that reworded either the entry or the hint would fail here,
        // as would a hint mentioning Edit or Delete.
        EXPECT_TRUE(hint->text().contains(t.proposalSuggestAction())) << hint->text().toStdString();
        EXPECT_TRUE(hint->text().contains(t.archCardShare())) << hint->text().toStdString();
        EXPECT_FALSE(hint->text().contains(t.commonEdit())) << hint->text().toStdString();
        EXPECT_FALSE(hint->text().contains(t.commonDelete())) << hint->text().toStdString();
        app_.reset();
    }
}

TEST_F(MatchArchiveScreenTest, DeleteAsksThenGoesToTheTrashAndComesBack)
{
    seed();
    buildApp(QStringLiteral("de"));
    // The count and the row are taken once and used for both attempts. That works because the
    // cancelled first attempt has to leave the list exactly as it was.
    const int before = archive()->matchCount();
    const int row = rowOf(QStringLiteral("Lost"));

    // Cancel keeps it.
    archive()->chooseMenuEntry(row, QStringLiteral("delete"));
    auto* dialog = waitFor<AlertDialog>(QStringLiteral("match-delete-dialog"));
    ASSERT_NE(dialog, nullptr);
    static_cast<QDialog*>(dialog)->reject();
    uitest::processEvents();
    EXPECT_EQ(archive()->matchCount(), before);

    archive()->chooseMenuEntry(row, QStringLiteral("delete"));
    dialog = waitFor<AlertDialog>(QStringLiteral("match-delete-dialog"));
    ASSERT_NE(dialog, nullptr);
    // The button is picked by its German caption, so the click is sure to be the confirming one.
    // If the caption changed, remove would stay null and the assertion would stop the test before
    // the click.
    QPushButton* remove = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("LÖSCHEN"))
            remove = b;
    ASSERT_NE(remove, nullptr);
    remove->click();
    uitest::processEvents();
    EXPECT_EQ(archive()->matchCount(), before - 1);
    EXPECT_FALSE(shownOpponents().contains(QStringLiteral("Lost")));
    EXPECT_EQ(noticeText(), QStringLiteral("Spiel gelöscht"));
    // The match has to be in the trash exactly once. An empty trash would mean a deletion that
    // could not be taken back.
    const QList<TrashEntry> trash = TrashService::list();
    ASSERT_EQ(trash.size(), 1);
    EXPECT_EQ(trash.front().kind, TrashKind::match);

    // The notice's undo brings it back from the trash.
    auto* undo = app_->notices()->current()->findChild<QPushButton*>();
    ASSERT_NE(undo, nullptr);
    undo->click();
    uitest::processEvents();
    // Undo may reload the screen, so it is looked up again. The match must be back in the list and
    // gone from the trash, otherwise a later restore could bring it back twice.
    ASSERT_NE(archive(), nullptr);
    EXPECT_EQ(archive()->matchCount(), before);
    EXPECT_TRUE(shownOpponents().contains(QStringLiteral("Lost")));
    EXPECT_TRUE(TrashService::list().isEmpty());
}

// A refused deletion must leave three things in agreement: the list keeps the match, the notice
// tells of the failure, and the trash holds no entry for a match that still exists.
TEST_F(MatchArchiveScreenTest, ADeletionThatDidNotHappenIsReportedAsSuch)
{
    seed();
    buildApp(QStringLiteral("en"));
    const int before = archive()->matchCount();
    // The file refuses every change from now on.
    ASSERT_TRUE(DatabaseManager::execForTests(
        "CREATE TRIGGER keep BEFORE DELETE ON matches BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    // The trigger answers DELETE on the matches table with RAISE(ABORT), so SQLite undoes the
    // statement and returns an error. Reading goes on as usual, which lets the screen find its row
    // and open the dialog.
    archive()->chooseMenuEntry(rowOf(QStringLiteral("Won")), QStringLiteral("delete"));
    auto* dialog = waitFor<AlertDialog>(QStringLiteral("match-delete-dialog"));
    ASSERT_NE(dialog, nullptr);
    // The confirming button is the last of the dialog's push buttons, so no caption is needed
    // here.
    dialog->findChildren<QPushButton*>().back()->click();
    uitest::processEvents();
    EXPECT_EQ(archive()->matchCount(), before);
    EXPECT_NE(noticeText(), QStringLiteral("Match deleted"));
    EXPECT_EQ(noticeText(), AppLocale::textsOf(archive()).acctDeleteFailedRetry());
    EXPECT_TRUE(TrashService::list().isEmpty());
}

// Another program writes to the database while a match is deleted: the window goes
// on answering while the deletion waits, which then either says the database is in
// use or, when the other program lets go meanwhile, goes through.
TEST_F(MatchArchiveScreenTest, ADeletionWaitsForAnotherProgramWithoutHoldingTheWindow)
{
    seed();
    buildApp(QStringLiteral("en"));
    const int before = archive()->matchCount();
    // Two pipes join the processes: through held the child reports that it has the lock, and
    // through go the parent later tells it to let go. Element 0 is the reading end and element 1
    // the writing end.
    int go[2], held[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(held), 0);
    // Another process is what really competes for the file. The child opens a connection of its
    // own and leaves the one inherited from the parent alone, since an SQLite connection must not
    // be carried across a fork.
    const pid_t pid = fork();
    if (pid == 0) {
        // BEGIN IMMEDIATE takes the write lock at once instead of at the first change. Writers
        // elsewhere then have to wait while an open transaction that has written nothing stands in
        // their way.
        sqlite3* other = nullptr;
        const bool ok = sqlite3_open_v2(DatabaseManager::filePath().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE,
                                        nullptr) == SQLITE_OK
                        && sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        (void)!write(held[1], ok ? "y" : "n", 1);
        // The (void)! form discards a result that GCC would still warn about behind a plain cast
        // to void.
        char c = 0;
        (void)!read(go[0], &c, 1);  // holds the write lock until told
        // Rolling back releases the lock without having changed the file, so the parent's deletion
        // meets the same data as before.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // _exit() ends the child without running exit handlers or flushing buffers copied from the
        // parent. A normal exit would repeat clean-up and output that belong to the test process.
        _exit(0);
    }
    char c = 0;
    // Waits for the child's report. Without it the deletion could start before the lock was taken
    // and go straight through, and the case under test would not occur. The byte is 'n' when
    // opening or locking failed.
    ASSERT_EQ(read(held[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');

    // The timer can only fire while the event loop runs. Five ticks at 5 ms each, about 25 ms,
    // therefore show that the window goes on handling events during the wait.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    // Deletes through the menu and the dialog. Notices are cleared just before the confirming
    // click, so the next text that appears belongs to this deletion. The ASSERT inside leaves only
    // the lambda, not the test.
    const auto confirmDelete = [this](const QString& opponent) {
        archive()->chooseMenuEntry(rowOf(opponent), QStringLiteral("delete"));
        auto* dialog = waitFor<AlertDialog>(QStringLiteral("match-delete-dialog"));
        ASSERT_NE(dialog, nullptr);
        app_->notices()->clear();
        dialog->findChildren<QPushButton*>().back()->click();
    };
    const AppLocalizations& t = AppLocale::textsOf(archive());

    // Held all along: the window answers meanwhile, then the reason is given.
    confirmDelete(QStringLiteral("Won"));
    // Set back to zero after the click, so ticks that passed while the dialog was opening do not
    // count towards the five.
    ticks = 0;
    ASSERT_TRUE(uitest::waitUntil([&] { return ticks >= 5; }));
    // No text yet means the deletion is still undecided after those ticks. An answer already here
    // would mean that it had not waited at all.
    EXPECT_EQ(noticeText(), QString());
    // Twenty seconds is only an upper bound. The wait ends as soon as a notice appears, which
    // happens once the deletion gives up on the lock that the child still holds.
    ASSERT_TRUE(uitest::waitUntil([&] { return !noticeText().isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(noticeText(), t.dataDeleteFailedBusy());
    EXPECT_EQ(archive()->matchCount(), before);

    // Let go during the wait: the deletion goes through.
    confirmDelete(QStringLiteral("Won"));
    // The same start as in the first attempt, so the deletion is known to be waiting before the
    // lock is released. Only then does success prove that it picks up a lock freed in the
    // meantime.
    ticks = 0;
    ASSERT_TRUE(uitest::waitUntil([&] { return ticks >= 5; }));
    EXPECT_EQ(noticeText(), QString());
    // Any single byte would wake the child, whose read() has been blocking since it reported the
    // lock.
    ASSERT_EQ(write(go[1], "g", 1), 1);
    ASSERT_TRUE(uitest::waitUntil([&] { return !noticeText().isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(noticeText(), t.archDeleted());
    EXPECT_EQ(archive()->matchCount(), before - 1);
    EXPECT_FALSE(shownOpponents().contains(QStringLiteral("Won")));
    // Collects the child's exit status, so that no finished process is left behind, and makes sure
    // it is gone before the test ends.
    ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
    for (int fd : {go[0], go[1], held[0], held[1]})
        close(fd);
}

// Entry 0 of the share sheet writes the match as JSON and entry 1 as a workbook. The scripted
// dialog records the suggested name and the bytes, so both are checked without reading a file.
TEST_F(MatchArchiveScreenTest, ShareWritesTheMatchFileAndTheWorkbook)
{
    seed();
    buildApp(QStringLiteral("en"));
    const int row = rowOf(QStringLiteral("Won"));
    // The answer is set before the menu is used, because the scripted dialog replies at once when
    // the screen asks for a place to save.
    dialogs_->nextSave = FileSaveOutcome{FileSaveOutcome::Status::saved, tempPath(QStringLiteral("m.json")), {}};

    archive()->chooseMenuEntry(row, QStringLiteral("share"));
    auto* sheet = waitFor<ChoiceSheet>(QStringLiteral("share-sheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->entryCount(), 2);
    sheet->choose(0);
    uitest::processEvents();
    // The name keeps the Italian word although the window is in English, so it does not follow the
    // language. It is built from both team names.
    EXPECT_EQ(dialogs_->lastSuggestedName, QStringLiteral("Partita_Falcons_vs_Won.json"));
    const QJsonDocument file = QJsonDocument::fromJson(dialogs_->lastBytes);
    EXPECT_EQ(file.object().value(QStringLiteral("opponentName")).toString(), QStringLiteral("Won"));
    EXPECT_EQ(noticeText(), QStringLiteral("File saved: ") + tempPath(QStringLiteral("m.json")));
    // Cleared so that the next notice read can only come from the workbook export.
    app_->notices()->clear();

    archive()->chooseMenuEntry(row, QStringLiteral("share"));
    sheet = waitFor<ChoiceSheet>(QStringLiteral("share-sheet"));
    ASSERT_NE(sheet, nullptr);
    sheet->choose(1);
    uitest::processEvents();
    EXPECT_TRUE(dialogs_->lastSuggestedName.endsWith(QStringLiteral(".xlsx")));
    // A workbook is a ZIP container, and ZIP files begin with the letters PK. That tells real
    // workbook bytes from text without unpacking them.
    EXPECT_TRUE(dialogs_->lastBytes.startsWith("PK"));
    EXPECT_EQ(noticeText(), QStringLiteral("Excel exported"));

    // A dismissed save dialog says nothing.
    app_->notices()->clear();
    // A default outcome stands for a dismissed dialog. It has to be set explicitly, because the
    // answer given for the first save served the workbook export as well.
    dialogs_->nextSave = FileSaveOutcome{};
    archive()->chooseMenuEntry(row, QStringLiteral("share"));
    sheet = waitFor<ChoiceSheet>(QStringLiteral("share-sheet"));
    ASSERT_NE(sheet, nullptr);
    sheet->choose(0);
    uitest::processEvents();
    EXPECT_EQ(noticeText(), QString());
}

TEST_F(MatchArchiveScreenTest, AVideoIsAddedByACheckedLinkOrALocalFile)
{
    seed();
    buildApp(QStringLiteral("en"));
    auto* dialog = openLinkDialog(QStringLiteral("Won"));
    ASSERT_NE(dialog, nullptr);
    // Blanks only: pressing save must neither close the dialog nor count as a link.
    dialog->field()->setText(QStringLiteral("   "));
    dialog->saveButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    // A well-formed address on another site is refused with a notice, and the dialog stays open so
    // that the text can be corrected in place.
    dialog->field()->setText(QStringLiteral("https://example.org/watch?v=1"));
    dialog->saveButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(noticeText(), QStringLiteral("Invalid URL. Use a valid YouTube link."));
    const QString link = QStringLiteral("https://youtu.be/dQw4w9WgXcQ");
    // The short form of a link is accepted too. It is stored exactly as typed, which the
    // comparison with link below shows once the video page has been closed.
    dialog->field()->setText(link);
    dialog->saveButton()->click();
    uitest::processEvents();
    EXPECT_NE(qobject_cast<VideoScreen*>(app_->navigator()->top()), nullptr);
    app_->navigator()->pop();
    uitest::processEvents();
    ASSERT_NE(archive(), nullptr);
    EXPECT_EQ(archive()->shownMatch(rowOf(QStringLiteral("Won"))).videoUrl, link);

    // A local file; the save that fails is said and no video page opens.
    const QString path = tempPath(QStringLiteral("match.mp4"));
    // Only a path: the test creates no such file. The same scripted answer serves both attempts
    // below, the refused one and the one that succeeds.
    dialogs_->nextOpen = path;
    archive()->handleVideoTap(rowOf(QStringLiteral("Lost")));
    auto* sheet = waitFor<ChoiceSheet>(QStringLiteral("add-video-sheet"));
    ASSERT_NE(sheet, nullptr);
    // Set only after the sheet is open, so what fails is the saving of the chosen file and nothing
    // earlier. The trigger refuses UPDATE, because the match already has a row.
    ASSERT_TRUE(DatabaseManager::execForTests(
        "CREATE TRIGGER keep BEFORE UPDATE ON matches BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    sheet->choose(1);
    uitest::processEvents();
    // Depth 0 means no page was pushed. The list must not show the video either, since the store
    // did not take it and the next start would no longer have it.
    EXPECT_EQ(app_->navigator()->depth(), 0);
    EXPECT_EQ(noticeText(), AppLocale::textsOf(archive()).scoutSaveFailed());
    EXPECT_FALSE(archive()->shownMatch(rowOf(QStringLiteral("Lost"))).hasVideo());

    ASSERT_TRUE(DatabaseManager::execForTests("DROP TRIGGER keep"));
    archive()->handleVideoTap(rowOf(QStringLiteral("Lost")));
    sheet = waitFor<ChoiceSheet>(QStringLiteral("add-video-sheet"));
    ASSERT_NE(sheet, nullptr);
    sheet->choose(1);
    uitest::processEvents();
    EXPECT_NE(qobject_cast<VideoScreen*>(app_->navigator()->top()), nullptr);
    EXPECT_EQ(dialogs_->lastFilter, VideoLinkDialog::kVideoFileFilter);
    // Loaded anew by id, so the path is known to be in the store and not just in the summary that
    // the screen holds.
    EXPECT_EQ(DatabaseManager::loadMatch(archive()->shownMatch(rowOf(QStringLiteral("Lost"))).id)->videoUrl, path);
}

// Pictures in several languages and sizes, each taken after checks of what a picture alone would
// not assert. The first loop runs before seed(), so it sees an archive without a single match.
TEST_F(MatchArchiveScreenTest, ScreenshotsWideAndNarrowEmptyAndFull)
{
    for (const char* language : {"de", "ja"}) {
        const QString code = QString::fromLatin1(language);
        buildApp(code, QSize(1024, 700));
        auto* empty = archive()->findChild<QLabel*>(QStringLiteral("match-list-empty"));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->text(), AppLocale::textsOf(archive()).archNoMatchesSaved());
        shoot(QStringLiteral("archive-empty-") + code);
        app_.reset();
    }
    seed();
    for (const char* language : {"en", "de", "ja"}) {
        const QString code = QString::fromLatin1(language);
        // Two wide sizes and one of 480 pixels, so the bar is seen both in one row and in two: the
        // comparison with 600 below gives true, true and false.
        for (QSize size : {QSize(1024, 700), QSize(1600, 1000), QSize(480, 800)}) {
            buildApp(code, size);
            const AppLocalizations& t = AppLocale::textsOf(archive());
            auto* title = archive()->findChild<QLabel*>(QStringLiteral("screen-title"));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->text(), t.archTitle());
            EXPECT_EQ(archive()->filterBar()->oneRow(), size.width() > 600);
            EXPECT_EQ(chipsOutOfReach(), QStringList()) << size.width();
            // Every chip shows its whole label, once: the date sorts' arrow is in the label.
            for (const char* key : {"date_desc", "date_asc"}) {
                // The arrow is part of the text: U+2193 points down and U+2191 up. A separate icon
                // beside it would show the direction twice.
                QAbstractButton* date = archive()->filterBar()->sortChip(QString::fromLatin1(key));
                EXPECT_TRUE(date->text().startsWith(QChar(0x2193)) || date->text().startsWith(QChar(0x2191)));
                // No room for an icon beside it: padding and label only.
                EXPECT_EQ(date->width(), 28 + date->fontMetrics().horizontalAdvance(date->text())) << key;
            }
            // A chip narrower than its size hint would cut its label. In a tight window the row
            // has to scroll instead of squeezing the chips.
            for (QAbstractButton* chip : archive()->filterBar()->findChildren<QAbstractButton*>())
                EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->text().toStdString();
            MatchCard* first = archive()->cardAt(0);
            ASSERT_NE(first, nullptr);
            // The card ends within the screen's width, so its buttons at the right end stay
            // reachable even at 480 pixels.
            EXPECT_LE(first->geometry().right(), archive()->width());
            shoot(QStringLiteral("archive-%1-%2x%3").arg(code).arg(size.width()).arg(size.height()));
            app_.reset();
        }
    }
}

// At a laptop's width, in three languages: a card's title, a long one too, stays on
// one line beside the empty rest of its row, the hint card is as high as its one
// line of text, a planned match dated today without a start time is still to be
// played, and the menu's Delete is red in its label as in its icon.
TEST_F(MatchArchiveScreenTest, CardsAndMenuAtALaptopsWidthInThreeLanguages)
{
    // The season is extended by two matches: one with an opponent's name long enough to tempt the
    // title into a second line, and one dated today at midnight.
    seed();
    Match longName;
    longName.ourTeamName = QStringLiteral("Falcons");
    longName.opponentName = QStringLiteral("Pallavolo Femminile Castelfranco di Sotto");
    longName.date = DateTime::fromParts(2025, 10, 20, 18, 0); // near the top of the list
    ASSERT_EQ(DatabaseManager::saveMatch(longName), WriteResult::saved);
    Match tonight;
    tonight.ourTeamName = QStringLiteral("Falcons");
    tonight.opponentName = QStringLiteral("Tonight");
    // An event without a start time: the day's first minute, already past.
    tonight.date = DateTime::fromDate(Clock::now().toLocal().date());
    // Guards the premise of the case. The date already lies before the present moment, so a
    // comparison of instants would call the match past; the card has to compare days.
    ASSERT_LT(tonight.date, Clock::now());
    tonight.eventId = QStringLiteral("ev-1");
    tonight.sets.push_back(MatchSet{});
    ASSERT_EQ(DatabaseManager::saveMatch(tonight), WriteResult::saved);

    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        buildApp(QString::fromLatin1(language), QSize(1024, 700));
        const AppLocalizations& t = AppLocale::textsOf(archive());

        MatchCard* today = archive()->cardAt(rowOf(QStringLiteral("Tonight")));
        ASSERT_NE(today, nullptr);
        auto* planned = today->findChild<QLabel*>(QStringLiteral("match-row-planned"));
        ASSERT_NE(planned, nullptr);
        EXPECT_EQ(planned->text(), t.archPlannedLabel());
        EXPECT_TRUE(today->faded());
        EXPECT_EQ(archive()->cardAt(rowOf(QStringLiteral("PastFixture")))->findChild<QLabel*>(QStringLiteral("match-row-planned")), nullptr);

        // The cards below the window are built when asked for, and laid out after.
        ASSERT_NE(archive()->cardAt(archive()->shownCount() - 1), nullptr);
        uitest::processEvents();
        for (int row = 0; row < archive()->shownCount(); ++row) {
            auto* title = archive()->cardAt(row)->findChild<QLabel*>(QStringLiteral("match-row-title"));
            // Less than two line spacings high means a single line. The width check that follows
            // also rules out a title kept on one line by cutting it.
            EXPECT_LT(title->height(), 2 * title->fontMetrics().lineSpacing()) << title->text().toStdString();
            EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text())) << title->text().toStdString();
        }

        auto* hint = archive()->findChild<HintCard*>();
        ASSERT_NE(hint, nullptr);
        ASSERT_TRUE(hint->isVisible());
        auto* text = hint->findChild<QLabel*>(QStringLiteral("hint-card-text"));
        // The text is exactly as high as its width requires, and that height is one line. A larger
        // box would leave an empty band in the card.
        EXPECT_EQ(text->height(), text->heightForWidth(text->width()));
        EXPECT_LT(text->height(), 2 * text->fontMetrics().lineSpacing());
        // The box's inner space (10 above, 10 below) and the room kept below it: no band.
        EXPECT_EQ(hint->height(), std::max(text->height(), hint->closeButton()->height()) + 10 + 10 + HintCard::kSpaceBelow);

        // Opens the menu by a real click on the card's button, so that the popup on the screen is
        // what gets pictured.
        QTest::mouseClick(archive()->cardAt(rowOf(QStringLiteral("Lost")))->menuButton(), Qt::LeftButton);
        QMenu* menu = nullptr;
        // The popup becomes active some time after the click, so it is polled. The assignment
        // inside the condition hands the menu to the code below as soon as there is one.
        ASSERT_TRUE(uitest::waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
        // Menu entries are widgets placed in the menu through a QWidgetAction. The label and its
        // colour therefore belong to the action's default widget and not to the action's own text.
        auto* remove = menu->findChild<QWidgetAction*>(QStringLiteral("match-menu-delete"));
        ASSERT_NE(remove, nullptr);
        auto* entry = qobject_cast<MenuEntry*>(remove->defaultWidget());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->titleLabel()->text(), t.commonDelete());
        const QImage picture = uitest::shoot(menu, QStringLiteral("archive-card-menu-") + QString::fromLatin1(language));
        EXPECT_TRUE(uitest::alike(uitest::inkOnWhite(picture, menu, entry->titleLabel()), QColor(0xFF, 0x52, 0x52), 40));
        auto* edit = qobject_cast<MenuEntry*>(menu->findChild<QWidgetAction*>(QStringLiteral("match-menu-edit"))->defaultWidget());
        // The counter-check: Edit must not come out red at the same tolerance. Without it a menu
        // painted red throughout would pass as well.
        EXPECT_FALSE(uitest::alike(uitest::inkOnWhite(picture, menu, edit->titleLabel()), QColor(0xFF, 0x52, 0x52), 40));
        // Closed before the window is destroyed, since an open popup holds on to the mouse and
        // keyboard input.
        menu->close();
        shoot(QStringLiteral("archive-cards-laptop-") + QString::fromLatin1(language));
        app_.reset();
        uitest::processEvents();
    }
}

// Long team names wrap the title on a narrow window: each card shown is as tall as
// all of its title's lines, and follows the window's width as it changes.
TEST_F(MatchArchiveScreenTest, LongTitlesShowWholeAtAnyWidthInThreeLanguages)
{
    // Besides cards freshly built at each width, the test resizes a living window both ways,
    // because a card that kept its old height would look right only until the first resize.
    seed();
    const QStringList longNames = {
        QStringLiteral("Pallavolo Femminile Castelfranco di Sotto Volley Club Toscana"),
        QStringLiteral("Turn- und Sportgemeinschaft Volleyballabteilung Niederrhein-Mitte"),
        QStringLiteral("東京都立第一高等学校女子バレーボール部ジュニアチーム"),
    };
    // The long names are played on 14, 15 and 16 October. Seed's latest played match is on the
    // 10th, so these three lead the list and lie in the view without scrolling.
    int day = 14;
    for (const QString& name : longNames) {
        Match match;
        match.ourTeamName = QStringLiteral("Falcons");
        match.opponentName = name;
        match.date = DateTime::fromParts(2025, 10, day++, 18, 0); // near the top of the list
        ASSERT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);
    }

    // The title rows of the cards in the list's view, top to bottom.
    const auto shownTitles = [this] {
        // The parent of the rows widget is the area they scroll in. Card positions are converted
        // to its coordinates, so a card counts as shown when any part of it lies in the visible
        // rectangle.
        auto* rows = archive()->findChild<QWidget*>(QStringLiteral("match-list-rows"));
        const QRect view(QPoint(0, 0), rows->parentWidget()->size());
        std::vector<std::pair<MatchCard*, QLabel*>> shown;
        for (int row = 0; row < archive()->shownCount(); ++row) {
            MatchCard* card = archive()->cardAt(row);
            if (card->isVisible() && view.intersects(QRect(card->mapTo(rows->parentWidget(), QPoint(0, 0)), card->size())))
                shown.emplace_back(card, card->findChild<QLabel*>(QStringLiteral("match-row-title")));
        }
        return shown;
    };
    const auto expectWhole = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto shown = shownTitles();
        // At least three cards have to be in view, otherwise the loop could pass by having nothing
        // to look at.
        ASSERT_GE(shown.size(), 3u);
        const MatchCard* above = nullptr;
        for (const auto& [card, title] : shown) {
            SCOPED_TRACE(title->text().toStdString());
            // Every wrapped line has its room in the label, and the label lies wholly inside its
            // card. Either one alone could still hide the last line.
            EXPECT_GE(title->height(), title->heightForWidth(title->width()));
            EXPECT_TRUE(card->rect().contains(QRect(title->mapTo(card, QPoint(0, 0)), title->size())));
            // QRect::bottom() is the last row of pixels inside, so one more is the first free one.
            // A card at y 0 that is 80 high ends at 79, and the next may start at 80 but not
            // earlier.
            if (above)
                EXPECT_GE(card->y(), above->geometry().bottom() + 1);
            above = card;
        }
    };
    // Rounds the height to whole lines by adding half a spacing before the integer division. With
    // a spacing of 20, a label 62 high gives 82 - 10 = 72, divided by 20, hence 3 lines; one 45
    // high gives 2.
    const auto lines = [&](const QString& opponent) {
        QLabel* title = archive()->cardAt(rowOf(opponent))->findChild<QLabel*>(QStringLiteral("match-row-title"));
        return (title->height() + title->fontMetrics().lineSpacing() / 2) / title->fontMetrics().lineSpacing();
    };

    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        for (const int width : {420, 1008}) {
            SCOPED_TRACE(width);
            buildApp(QString::fromLatin1(language), QSize(width, 700));
            expectWhole("as built");
            for (const QString& name : longNames)
                EXPECT_EQ(lines(name) >= 3, width == 420) << name.toStdString();
            app_.reset();
            uitest::processEvents();
        }

        // Heights at the wide size are kept as the reference: narrowing must make each of the
        // three cards taller, and widening must bring back exactly the same number.
        buildApp(QString::fromLatin1(language), QSize(1008, 700));
        std::vector<int> wide;
        for (const QString& name : longNames)
            wide.push_back(archive()->cardAt(rowOf(name))->height());
        app_->resize(420, 700);
        uitest::processEvents();
        expectWhole("narrowed");
        for (size_t i = 0; i < longNames.size(); ++i)
            EXPECT_GT(archive()->cardAt(rowOf(longNames[int(i)]))->height(), wide[i]);
        app_->resize(1008, 700);
        uitest::processEvents();
        expectWhole("widened again");
        for (size_t i = 0; i < longNames.size(); ++i)
            EXPECT_EQ(archive()->cardAt(rowOf(longNames[int(i)]))->height(), wide[i]);
        app_.reset();
        uitest::processEvents();
    }
}

// The first start after an update that summarises matches differently (or on a file
// an older version wrote): the archive shows at once with what is kept and a
// spinner, and lists every match of the team, in order, once the rest is built.
TEST_F(MatchArchiveScreenTest, WithoutCurrentSummariesTheArchiveShowsAtOnceAndFillsIn)
{
    // Besides seed's six matches there is one of another team and one that cannot be read. Neither
    // may appear in the list, and the unreadable one still has to be reported.
    seed();
    Match otherTeam;
    otherTeam.ourTeamName = QStringLiteral("Eagles");
    otherTeam.opponentName = QStringLiteral("Elsewhere");
    otherTeam.date = DateTime::fromParts(2025, 10, 12, 18, 30);
    otherTeam.teamId = QStringLiteral("another-team");
    ASSERT_EQ(DatabaseManager::saveMatch(otherTeam), WriteResult::saved);
    Match broken = store(QStringLiteral("Broken"), {{25, 20}}, 11);
    // Turns the list of sets into the number 7 and moves the old list under the key x. The text
    // stays valid JSON but no longer describes a match, and the row remains in the table.
    ASSERT_TRUE(DatabaseManager::execForTests("UPDATE matches SET data = replace(data, '\"sets\":[', '\"sets\":7,\"x\":[') "
                                              "WHERE data LIKE '%Broken%'"));
    // Only the newest match keeps a summary of this version's rule.
    ASSERT_TRUE(DatabaseManager::execForTests("UPDATE match_cards SET rule = rule - 1 WHERE id <> "
                                              "(SELECT id FROM matches ORDER BY date DESC LIMIT 1)"));
    // Taken as the reference before the window is built. The six are seed's matches; Broken and
    // Elsewhere are left out.
    const auto expected = DatabaseManager::getMatchSummariesOfActiveTeam();  // read from the texts
    ASSERT_EQ(expected.size(), 6u);
    // All go down by one and the newest comes up by one again in the next statement, which leaves
    // it where it was. Every other summary lies below the current rule, whether or not the reading
    // above had renewed it.
    ASSERT_TRUE(DatabaseManager::execForTests("UPDATE match_cards SET rule = rule - 1"));
    ASSERT_TRUE(DatabaseManager::execForTests("UPDATE match_cards SET rule = rule + 1 WHERE id = "
                                              "(SELECT id FROM matches ORDER BY date DESC LIMIT 1)"));

    // Another connection holds the write lock: the summaries cannot be kept yet.
    sqlite3* blocker = nullptr;
    // A second connection to the same file. Its open transaction blocks writers but not readers,
    // so the archive can list what is kept while the newly built summaries have to wait.
    ASSERT_EQ(sqlite3_open(DatabaseManager::filePath().toUtf8().constData(), &blocker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    buildApp(QStringLiteral("en"));
    ASSERT_NE(archive(), nullptr);
    EXPECT_TRUE(archive()->stillListing());
    // Just the newest match, the only one whose summary still follows the current rule.
    EXPECT_EQ(archive()->matchCount(), 1);
    auto* spinner = archive()->findChild<QWidget*>(QStringLiteral("match-list-loading"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible());
    // A list that is still filling must not claim that there are no matches, so the spinner stands
    // in place of that label.
    EXPECT_EQ(archive()->findChild<QLabel*>(QStringLiteral("match-list-empty")), nullptr);
    // The filling runs beside the window. The test waits until it has really begun, so that the
    // lock is released in the middle of the work and not before it.
    ASSERT_TRUE(uitest::waitUntil([] { return MatchCardFill::running(); }));
    shoot(QStringLiteral("archive-filling-en"));
    // Ends the transaction without any change, only to free the lock. From here the filling can
    // store its summaries and finish.
    sqlite3_exec(blocker, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);

    ASSERT_TRUE(uitest::waitUntil([this] { return !archive()->stillListing(); }, std::chrono::seconds(20)));
    EXPECT_EQ(archive()->findChild<QWidget*>(QStringLiteral("match-list-loading")), nullptr);
    EXPECT_EQ(archive()->matchCount(), 6);
    // Ids in order are compared, not just the number of matches: the list put together in two
    // steps has to equal the one read from the texts in one go.
    std::vector<qint64> shownIds, expectedIds;
    for (const MatchSummary& m : expected)
        expectedIds.push_back(m.id);
    for (const MatchSummary& m : DatabaseManager::getListedMatchSummaries(nullptr))
        shownIds.push_back(m.id);
    EXPECT_EQ(shownIds, expectedIds);
    EXPECT_TRUE(DatabaseManager::hasUnreadableRows());  // the broken match is still reported
    EXPECT_FALSE(shownOpponents().contains(QStringLiteral("Broken")));
    EXPECT_FALSE(shownOpponents().contains(QStringLiteral("Elsewhere")));

    // The next start finds every summary kept: nothing left to build.
    app_.reset();
    DatabaseManager::close();
    ASSERT_TRUE(DatabaseManager::init());
    buildApp(QStringLiteral("en"));
    EXPECT_FALSE(archive()->stillListing());
    EXPECT_EQ(archive()->matchCount(), 6);
    EXPECT_FALSE(MatchCardFill::running());
}

// A long archive shows its first screenful before it has read every match: the
// newest matches, painted while the rest is still unread, then every match in the
// list's order with the cards already on the screen kept as they were. A match that
// changed meanwhile is shown as it is now, and another order reads everything first.
TEST_F(MatchArchiveScreenTest, ALongArchivePaintsItsFirstScreenfulAndThenListsEveryMatch)
{
    // Twenty matches more than a first screenful, so a second reading is needed.
    const int played = MatchArchiveScreen::kFirstRows + 20;
    // Days run from 1 to 28, valid in every month: i 0 is 1 January, i 27 is 28 January and i 28
    // is 1 February. Dates rise with i, so Opp0 is the oldest. The month stays within the year
    // only up to 336 matches, which limits how far kFirstRows can grow.
    for (int i = 0; i < played; ++i)
        store(QStringLiteral("Opp%1").arg(i), {{25, 20}}, 1 + i % 28, 1 + i / 28);
    for (int i = 0; i < 2; ++i) {
        Match planned;
        planned.ourTeamName = QStringLiteral("Falcons");
        planned.opponentName = QStringLiteral("Upcoming%1").arg(i);
        // A year far ahead keeps these two planned whatever the clock says. They are listed after
        // every played match, the earlier date first.
        planned.date = DateTime::fromParts(2099, 5, 1 + i, 18, 0);
        planned.eventId = QStringLiteral("ev-%1").arg(i);
        planned.sets.push_back(MatchSet{});
        ASSERT_EQ(DatabaseManager::saveMatch(planned), WriteResult::saved);
    }
    const int total = played + 2;
    // The same as buildApp() but without letting events run. The rest of the list is read only
    // after a paint, so the test can look at the first screenful in peace.
    const auto start = [this] {
        AppLocale::select(QStringLiteral("en"));
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1008, 652);
        app_->show();
    };

    start();
    ASSERT_NE(archive(), nullptr);
    EXPECT_TRUE(archive()->stillListing());
    // The newest played matches (and the fixtures read before them, listed last).
    EXPECT_EQ(archive()->matchCount(), MatchArchiveScreen::kFirstRows + 2);
    // Only the first rows are compared, because the planned matches follow directly after them
    // here, while in the whole list twenty more played ones come in between.
    EXPECT_EQ(shownOpponents().mid(0, MatchArchiveScreen::kFirstRows), wholeList().mid(0, MatchArchiveScreen::kFirstRows));
    EXPECT_EQ(archive()->findChild<QWidget*>(QStringLiteral("match-list-loading")), nullptr);
    // Watched before any event is let through: the rest is only read once a paint
    // has asked for it.
    bool paintedShort = false;
    // An event filter sees each event before the widget does, and returning false passes it on
    // unchanged. The paint is thus noticed but still takes place.
    struct PaintWatch : QObject {
        std::function<void()> painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted();
            return false;
        }
    } paints;
    // Becomes true once a paint arrives while the list is still short, and stays true. Had
    // everything been read before the first paint, it would remain false.
    paints.painted = [&] { paintedShort = paintedShort || (archive() && archive()->stillListing()); };
    archive()->installEventFilter(&paints);
    // The addresses of the first four cards are kept. Finding the same ones after the rest is read
    // proves that these cards were left alone and not rebuilt, which would show as flicker.
    std::vector<MatchCard*> first;
    for (int row = 0; row < 4; ++row)
        first.push_back(archive()->cardAt(row));
    ASSERT_TRUE(uitest::waitUntil([this] { return !archive()->stillListing(); }));
    EXPECT_TRUE(paintedShort);
    EXPECT_EQ(archive()->matchCount(), total);
    EXPECT_EQ(shownOpponents(), wholeList());
    // Everything before this position is a played match, so the two planned ones have kept their
    // place at the end.
    EXPECT_EQ(shownOpponents().mid(played), (QStringList{"Upcoming0", "Upcoming1"}));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(archive()->cardAt(row), first[size_t(row)]) << row;
    // Taken off before the window is destroyed and built again, so the filter does not run for
    // paints of the later parts.
    archive()->removeEventFilter(&paints);
    shoot(QStringLiteral("archive-every-match-en"));

    // Another program renames the newest match while the first screenful is shown:
    // once every match is read, its card says the new name.
    app_.reset();
    uitest::processEvents();
    start();
    ASSERT_TRUE(archive()->stillListing());
    const QString newest = shownOpponents().first();
    // The name is replaced together with its quotation marks, so renaming Opp1 would not touch
    // Opp10. Only the text in the matches table changes, and the card has to follow that text.
    const QByteArray rename = QStringLiteral("UPDATE matches SET data = replace(data, '\"%1\"', '\"Renamed\"') "
                                             "WHERE data LIKE '%\"%1\"%'")
                                  .arg(newest)
                                  .toUtf8();
    // Happens while just the first screenful is listed, so the newest card already shows the old
    // name and has to be corrected by the second reading.
    ASSERT_TRUE(DatabaseManager::execForTests(rename.constData()));
    ASSERT_TRUE(uitest::waitUntil([this] { return !archive()->stillListing(); }));
    EXPECT_EQ(archive()->matchCount(), total);
    EXPECT_EQ(shownOpponents(), wholeList());
    EXPECT_EQ(shownOpponents().first(), QStringLiteral("Renamed"));
    EXPECT_TRUE(uitest::showsText(archive()->cardAt(0), QStringLiteral("Renamed")));

    // Oldest first needs every match: it reads them at once.
    app_.reset();
    uitest::processEvents();
    start();
    ASSERT_TRUE(archive()->stillListing());
    shoot(QStringLiteral("archive-first-screenful-en"));
    archive()->setSortMode(QStringLiteral("date_asc"));
    // Already complete with no event run in between. The oldest match is not among the newest
    // ones, so showing this order from a partial list would put the wrong match on top.
    EXPECT_FALSE(archive()->stillListing());
    EXPECT_EQ(archive()->matchCount(), total);
    EXPECT_EQ(shownOpponents().first(), QStringLiteral("Opp0"));
}

// The cards of a long archive are built as far as the window shows them, and the
// others as the list is scrolled towards them: at any window height the list is
// covered, and scrolled to its end it holds every match once, in the list's order,
// the filters taking from every match. A list scrolled to the end of its first
// screenful before the rest is read goes on when the rest comes in.
TEST_F(MatchArchiveScreenTest, CardsAreBuiltAsTheListShowsThemAndScrolledToItsEndItHoldsEveryMatch)
{
    // Forty more than the first screenful, so that scrolling has cards to build from the second
    // reading too. Dates are spread as in the test above and rise with i.
    const int total = MatchArchiveScreen::kFirstRows + 40;
    int friendlies = 0;
    for (int i = 0; i < total; ++i) {
        Match match = store(QStringLiteral("Opp%1").arg(i), {{25, 20 + i % 5}}, 1 + i % 28, 1 + i / 28);
        // Every fifth match is friendly, at i 3, 8, 13 and so on, which spreads friendlies over
        // both the first screenful and the rest. They are counted as they are stored, not worked
        // out afterwards.
        if (i % 5 == 3) {
            match.isFriendly = true;
            EXPECT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);
            ++friendlies;
        }
    }
    // Counts what exists as widgets, which is the point here: shownCount() covers all the rows
    // whether or not their cards have been built.
    const auto cards = [this] { return archive()->findChildren<MatchCard*>(); };
    const auto viewport = [this] { return archive()->findChild<QScrollArea*>()->viewport(); };
    const auto scrollBar = [this] { return archive()->findChild<QScrollArea*>()->verticalScrollBar(); };
    // Cards the window does not reach: none at a start, which builds the cards it shows.
    const auto unseen = [&] {
        // A card counts when its top edge is at or below the lower end of the view. One that is
        // only cut by the edge is still being shown.
        int below = 0;
        for (MatchCard* card : cards())
            below += card->mapTo(viewport(), QPoint(0, 0)).y() >= viewport()->height() ? 1 : 0;
        return below;
    };
    // Scrolling to the end may build more cards, which in turn moves the end further down, so it
    // is repeated until a round adds none. The number of matches bounds the rounds, so the loop
    // ends in any case.
    const auto scrollToTheEnd = [&] {
        for (int round = 0; round < total; ++round) {
            uitest::processEvents();
            const qsizetype built = cards().size();
            scrollBar()->setValue(scrollBar()->maximum());
            uitest::processEvents();
            if (cards().size() == built)
                return;
        }
    };

    for (const QSize size : {QSize(1008, 652), QSize(1008, 1900)}) {
        SCOPED_TRACE(size.height());
        app_.reset();
        uitest::processEvents();
        buildApp(QStringLiteral("en"), size);
        ASSERT_TRUE(uitest::waitUntil([this] { return !archive()->stillListing(); }));
        uitest::processEvents();
        // Taken together, these two say that enough cards are built to reach beyond the view and
        // that none of them starts below it.
        EXPECT_GT(scrollBar()->maximum(), 0) << "the cards do not cover the list";
        EXPECT_EQ(unseen(), 0) << cards().size() << " cards built";
        EXPECT_EQ(archive()->matchCount(), total);

        scrollToTheEnd();
        // As many cards as matches, so none is built twice. The loop that follows checks that they
        // also stand in order, with the right name on each.
        ASSERT_EQ(cards().size(), total);
        EXPECT_EQ(shownOpponents(), wholeList());
        // Starts at -1 because the first card may lie at 0 and has to pass the strict comparison.
        int lastTop = -1;
        for (int row = 0; row < total; ++row) {
            MatchCard* card = archive()->cardAt(row);
            EXPECT_TRUE(uitest::showsText(card, archive()->shownMatch(row).opponentName)) << row;
            EXPECT_GT(card->y(), lastTop) << row;
            lastTop = card->y();
        }
    }
    shoot(QStringLiteral("archive-scrolled-to-the-end-en"));
    for (const char* language : {"en", "de", "ja"}) {
        app_.reset();
        uitest::processEvents();
        buildApp(QString::fromLatin1(language), QSize(1008, 652));
        ASSERT_TRUE(uitest::waitUntil([this] { return !archive()->stillListing(); }));
        uitest::processEvents();
        EXPECT_LT(unseen(), 8) << language;
        shoot(QStringLiteral("archive-after-start-") + QString::fromLatin1(language));
    }

    // The filters take from every match, those read after the first screenful too.
    archive()->filterBar()->filterChip(QStringLiteral("friendly"))->click();
    EXPECT_EQ(archive()->shownCount(), friendlies);
    for (int row = 0; row < archive()->shownCount(); ++row)
        EXPECT_TRUE(archive()->shownMatch(row).isFriendly) << row;
    scrollToTheEnd();
    // The cards of matches that the filter hides must be gone as well, otherwise there would be
    // more cards than friendlies.
    EXPECT_EQ(cards().size(), friendlies);

    // Scrolled to the end of the first screenful before the rest is read: the rest
    // brings the next cards without another scroll.
    app_.reset();
    uitest::processEvents();
    AppLocale::select(QStringLiteral("en"));
    app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
    app_->resize(1008, 652);
    // Laid out, not yet painted: the rest waits for the first paint.
    app_->setUpdatesEnabled(false);
    // Shown with updates switched off, so the window gets its layout but no paint. As the paint is
    // what asks for the rest, the list stays at its first screenful even though events are
    // processed.
    app_->show();
    // Asking for the last card of the first screenful has all of them built, which makes the end
    // of the list reachable by scrolling.
    ASSERT_NE(archive()->cardAt(MatchArchiveScreen::kFirstRows - 1), nullptr);
    uitest::processEvents();
    ASSERT_TRUE(archive()->stillListing());
    ASSERT_GT(scrollBar()->maximum(), 0);
    scrollBar()->setValue(scrollBar()->maximum());
    uitest::processEvents();
    // Even at the end nothing more can be built, as no further match has been read.
    EXPECT_EQ(cards().size(), MatchArchiveScreen::kFirstRows);
    // Allows the paint that was held back, which starts the reading of the rest. The view already
    // stands at the end, so the new cards must come without a scroll to call for them.
    app_->setUpdatesEnabled(true);
    ASSERT_TRUE(uitest::waitUntil([this] { return !archive()->stillListing(); }));
    EXPECT_GT(cards().size(), MatchArchiveScreen::kFirstRows);
    scrollToTheEnd();
    EXPECT_EQ(cards().size(), total);
    EXPECT_EQ(shownOpponents(), wholeList());
}

// The selection: five matches, the second and fourth friendly.
class ArchiveSelectionTest : public MatchArchiveScreenTest {
protected:
    void SetUp() override
    {
        MatchArchiveScreenTest::SetUp();
        // A is played on 1 October and E on the 5th, so the default list reads E, D, C, B, A. The
        // export and the import are checked against that order.
        int day = 1;
        for (const char* name : {"A", "B", "C", "D", "E"}) {
            Match match = store(QString::fromLatin1(name), {{25, 20}, {20 + day, 25}}, day);
            if (day == 2 || day == 4) {
                match.isFriendly = true;
                EXPECT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);
            }
            ++day;
        }
    }

    // Selections are kept by id because rows shift with the filter. The opponent has to be among
    // the shown rows, since its row number is used without a check.
    qint64 idOf(const QString& opponent) const { return archive()->shownMatch(rowOf(opponent)).id; }
    QString title() const { return archive()->topBar()->titleLabel()->text(); }
    // Null when the bar does not hold the button. The bar's contents change with selection mode,
    // so buttons are looked up by name each time and not kept.
    QToolButton* barButton(const char* name) const
    {
        return archive()->topBar()->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    QColor barColor() const { return archive()->topBar()->palette().color(QPalette::Window); }
};

// Clearing the selection by select-all and clearing it by tapping the last card end differently:
// the first stays in selection mode, the second leaves it. Both ways are walked through here.
TEST_F(ArchiveSelectionTest, SelectAllTakesExactlyWhatTheFilterShowsAndTheModeEndsOnlyByHand)
{
    buildApp(QStringLiteral("en"));
    ASSERT_NE(barButton("select-many"), nullptr);
    barButton("select-many")->click();
    uitest::processEvents();
    EXPECT_TRUE(archive()->selectionMode());
    EXPECT_EQ(title(), QStringLiteral("0 SELECTED"));
    EXPECT_EQ(barColor(), QColor::fromRgba(0xFF455A64));
    EXPECT_EQ(barButton("archive-menu"), nullptr);
    EXPECT_FALSE(barButton("export-selected")->isEnabled());
    ASSERT_NE(archive()->globalStatsButton(), nullptr);
    EXPECT_FALSE(archive()->globalStatsButton()->isEnabled());
    EXPECT_EQ(archive()->findChild<QPushButton*>(QStringLiteral("new-match")), nullptr);
    MatchCard* first = archive()->cardAt(0);
    // isVisibleTo() asks whether the button would show if its card did, so the answer does not
    // depend on where the window or the list stands.
    EXPECT_FALSE(first->menuButton()->isVisibleTo(first));
    // The value present but false: the card takes part in the selection and is not chosen. Chosen
    // cards hold true, as further down.
    EXPECT_EQ(first->selection(), std::optional<bool>(false));

    // A match the filter then hides is dropped by select-all.
    archive()->cardAt(rowOf(QStringLiteral("A")))->click();
    EXPECT_EQ(title(), QStringLiteral("1 SELECTED"));
    archive()->filterBar()->filterChip(QStringLiteral("friendly"))->click();
    barButton("select-all")->click();
    // A was chosen before the filter hid it, since it is an official match. Select-all replaces
    // the selection by the two friendlies shown and does not add them, or a match out of sight
    // would be exported as well.
    EXPECT_EQ(archive()->selectedIds(), (std::set<qint64>{idOf(QStringLiteral("B")), idOf(QStringLiteral("D"))}));
    EXPECT_EQ(title(), QStringLiteral("2 SELECTED"));
    EXPECT_TRUE(barButton("export-selected")->isEnabled());
    EXPECT_TRUE(archive()->globalStatsButton()->isEnabled());
    EXPECT_EQ(archive()->cardAt(0)->selection(), std::optional<bool>(true));
    // Pressed again it clears them and stays in selection mode.
    barButton("select-all")->click();
    EXPECT_TRUE(archive()->selectedIds().empty());
    EXPECT_TRUE(archive()->selectionMode());
    EXPECT_EQ(title(), QStringLiteral("0 SELECTED"));

    // A tap toggles; taking away the last one ends the mode.
    archive()->cardAt(rowOf(QStringLiteral("D")))->click();
    // In selection mode a click on a card must not open the match, so the flow stays in the
    // archive.
    EXPECT_EQ(app_->flow()->state(), AppState::archive);
    EXPECT_EQ(archive()->selectedIds(), std::set<qint64>{idOf(QStringLiteral("D"))});
    // The second tap takes away the only chosen match. The mode ends with it, and the usual title,
    // menu and new-match button come back.
    archive()->cardAt(rowOf(QStringLiteral("D")))->click();
    EXPECT_FALSE(archive()->selectionMode());
    EXPECT_EQ(title(), AppLocale::textsOf(archive()).archTitle());
    EXPECT_NE(barButton("archive-menu"), nullptr);
    EXPECT_NE(archive()->findChild<QPushButton*>(QStringLiteral("new-match")), nullptr);
    EXPECT_TRUE(archive()->cardAt(0)->menuButton()->isVisibleTo(archive()->cardAt(0)));
    EXPECT_EQ(app_->flow()->state(), AppState::archive);
}

TEST_F(ArchiveSelectionTest, HoldingACardSelectsItInsteadOfOpeningIt)
{
    buildApp(QStringLiteral("en"));
    MatchCard* card = archive()->cardAt(rowOf(QStringLiteral("C")));
    const QPoint middle = card->rect().center();
    QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, middle);
    // Waits with the event loop running for 150 ms longer than a long press takes, so its timer is
    // sure to fire while the button is still down.
    QTest::qWait(MatchCard::kLongPressMs + 150);
    QTest::mouseRelease(card, Qt::LeftButton, Qt::NoModifier, middle);
    uitest::processEvents();
    // The release must not count as a click. It would either open the match or toggle C off again,
    // and the selection below would then be empty.
    EXPECT_EQ(app_->flow()->state(), AppState::archive);
    ASSERT_NE(archive(), nullptr);
    EXPECT_TRUE(archive()->selectionMode());
    EXPECT_EQ(archive()->selectedIds(), std::set<qint64>{idOf(QStringLiteral("C"))});
    EXPECT_EQ(title(), QStringLiteral("1 SELECTED"));
    EXPECT_EQ(barColor(), QColor::fromRgba(0xFF455A64));
    // The chosen card is blue-grey with a dark border; the others stay white.
    const auto painted = [this](const char* opponent) {
        MatchCard* card = archive()->cardAt(rowOf(QString::fromLatin1(opponent)));
        card->clearFocus();  // the focus ring would lie over the border
        uitest::processEvents();
        return card->grab().toImage();
    };
    const QImage chosen = painted("C");
    // The point six pixels from the left edge at half height lies in the fill, and the one a
    // single pixel below the top edge, in the middle, lies on the border.
    EXPECT_EQ(chosen.pixelColor(6, chosen.height() / 2).rgb(), 0xFFECEFF1u);
    EXPECT_EQ(chosen.pixelColor(chosen.width() / 2, 1).rgb(), 0xFF263238u);
    const QImage other = painted("D");
    EXPECT_EQ(other.pixelColor(6, other.height() / 2).rgb(), 0xFFFFFFFFu);
    // Back ends the selection before it would leave the application.
    app_->requestBack();
    EXPECT_FALSE(archive()->selectionMode());
}

TEST_F(ArchiveSelectionTest, TheExportedSelectionIsImportedIntoAnotherInstallation)
{
    buildApp(QStringLiteral("en"));
    // Toggling an id starts selection mode by itself; the select-many button is not needed first.
    archive()->toggleSelection(idOf(QStringLiteral("B")));
    archive()->toggleSelection(idOf(QStringLiteral("E")));

    // A dismissed dialog says nothing.
    archive()->exportSelected();
    EXPECT_EQ(noticeText(), QString());

    const QString path = tempPath(QStringLiteral("chosen.json"));
    dialogs_->nextSave = FileSaveOutcome{FileSaveOutcome::Status::saved, path, {}};
    archive()->exportSelected();
    EXPECT_EQ(noticeText(), QStringLiteral("2 matches exported"));
    EXPECT_EQ(dialogs_->lastSuggestedName, QStringLiteral("VolleyKELM_2_Partite.json"));
    const QJsonDocument written = QJsonDocument::fromJson(dialogs_->lastBytes);
    ASSERT_TRUE(written.isArray());
    // Newest first, as stored.
    EXPECT_EQ(written.array().at(0).toObject().value(QStringLiteral("opponentName")).toString(), QStringLiteral("E"));
    EXPECT_EQ(written.array().at(1).toObject().value(QStringLiteral("opponentName")).toString(), QStringLiteral("B"));
    EXPECT_TRUE(archive()->selectionMode());
    EXPECT_EQ(archive()->selectedIds().size(), 2u);
    // The scripted dialog only records bytes, so the test writes the file itself for the import
    // that follows.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dialogs_->lastBytes);
    file.close();

    // Another installation: an empty database and a team of its own.
    app_.reset();
    uitest::processEvents();
    DatabaseManager::close();
    ASSERT_TRUE(QFile::remove(DatabaseManager::filePath()));
    ASSERT_TRUE(DatabaseManager::init());
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Owls")).has_value());
    buildApp(QStringLiteral("en"));
    EXPECT_EQ(archive()->matchCount(), 0);
    archive()->chooseExportImport(QStringLiteral("export"));
    EXPECT_EQ(noticeText(), QStringLiteral("No matches to export"));
    app_->notices()->clear();

    // A dismissed open dialog says nothing either.
    dialogs_->nextOpen.reset();
    archive()->chooseExportImport(QStringLiteral("import"));
    EXPECT_EQ(noticeText(), QString());
    dialogs_->nextOpen = path;
    archive()->chooseExportImport(QStringLiteral("import"));
    EXPECT_EQ(noticeText(), QStringLiteral("2 matches imported successfully!"));
    EXPECT_EQ(shownOpponents(), (QStringList{"E", "B"}));
    EXPECT_TRUE(archive()->shownMatch(0).isFriendly || archive()->shownMatch(1).isFriendly);
    const std::vector<Match> imported = DatabaseManager::getMatchesOfActiveTeam();
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[1].sets.size(), 2u);
    // The matches were exported by Falcons, yet after the import they belong to the team active
    // here. Otherwise they would not be listed under Owls.
    EXPECT_EQ(imported[1].teamId, TeamsService::activeId());

    // Only what the store really took is counted.
    ASSERT_TRUE(DatabaseManager::execForTests("CREATE TRIGGER keep BEFORE INSERT ON matches WHEN NEW.data LIKE "
                                              "'%\"opponentName\":\"B\"%' BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    archive()->chooseExportImport(QStringLiteral("import"));
    EXPECT_EQ(noticeText(), QStringLiteral("1 match imported successfully!"));
    EXPECT_EQ(archive()->matchCount(), 3);
    ASSERT_TRUE(DatabaseManager::execForTests("CREATE TRIGGER keepAll BEFORE INSERT ON matches BEGIN "
                                              "SELECT RAISE(ABORT, 'kept'); END"));
    archive()->chooseExportImport(QStringLiteral("import"));
    // Nothing at all was stored, so the notice is the same as for a file without matches and does
    // not claim success.
    EXPECT_EQ(noticeText(), QStringLiteral("No matches found in the file"));
    EXPECT_EQ(archive()->matchCount(), 3);
    // Both triggers go, so that from here a refusal is due to the file and not to the store.
    ASSERT_TRUE(DatabaseManager::execForTests("DROP TRIGGER keep"));
    ASSERT_TRUE(DatabaseManager::execForTests("DROP TRIGGER keepAll"));

    // A file without a match.
    const QString empty = tempPath(QStringLiteral("empty.json"));
    QFile none(empty);
    ASSERT_TRUE(none.open(QIODevice::WriteOnly));
    // Well-formed but an empty list, which is told apart from the malformed files below.
    none.write("[]");
    none.close();
    dialogs_->nextOpen = empty;
    app_->notices()->clear();
    archive()->chooseExportImport(QStringLiteral("import"));
    EXPECT_EQ(noticeText(), QStringLiteral("No matches found in the file"));
    EXPECT_EQ(archive()->matchCount(), 3);

    // A file refused for its size or its count says so, with the limit.
    struct Refused {
        const char* name;
        QByteArray bytes;
        QString said;
    } refused[] = {
        {"too large", QByteArray("[") + QByteArray(ImportExportService::kMaxFileBytes, ' ') + "]",
         QStringLiteral("The file is too large to import: a match file can be at most 10 MB.")},
        {"too many matches", QByteArray("[") + QByteArray("{},").repeated(ImportExportService::kMaxMatches) + "{}]",
         QStringLiteral("The file holds too many matches to import: at most 10000 at a time.")},
        // A malformed file is told as the calendar tells one, not as a file without matches.
        {"200,000 levels deep", QByteArray(200000, '[') + QByteArray(200000, ']'),
         QStringLiteral("Invalid file or unrecognized format")},
        {"cut off", QByteArray("[{\"opponentName\": \"B\""), QStringLiteral("Invalid file or unrecognized format")},
    };
    // The first file is two bytes over the size limit, as the brackets come on top of the blanks.
    // The second holds one match too many, 10001 for a limit of 10000, at only about 30 KB. The
    // third has balanced brackets and is unreadable through its depth alone, and the last one ends
    // in the middle of an object.
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        QFile file(tempPath(QString::fromLatin1(r.name) + QStringLiteral(".json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(r.bytes);
        file.close();
        dialogs_->nextOpen = file.fileName();
        app_->notices()->clear();
        archive()->chooseExportImport(QStringLiteral("import"));
        EXPECT_EQ(noticeText(), r.said);
        // Still the three from before: none of these files may be taken in part.
        EXPECT_EQ(archive()->matchCount(), 3);
    }
}

// Exporting and statistics only read, so a follower keeps them; importing would write and is
// withheld.
TEST_F(ArchiveSelectionTest, AReadOnlyTeamExportsAndShowsStatisticsButImportsNothing)
{
    buildApp(QStringLiteral("en"));
    EXPECT_EQ(archive()->exportImportKeys(), (QStringList{"export", "import"}));
    followActiveTeam();
    uitest::processEvents();
    EXPECT_EQ(archive()->exportImportKeys(), QStringList{"export"});
    // The entry is no longer offered, and asking for it all the same does nothing, without even a
    // notice.
    archive()->chooseExportImport(QStringLiteral("import"));
    EXPECT_EQ(noticeText(), QString());

    dialogs_->nextSave = FileSaveOutcome{FileSaveOutcome::Status::saved, tempPath(QStringLiteral("all.json")), {}};
    archive()->chooseExportImport(QStringLiteral("export"));
    EXPECT_EQ(QJsonDocument::fromJson(dialogs_->lastBytes).array().size(), 5);
    // Saving the whole archive shows no notice, unlike the export of a selection, which states how
    // many matches were written.
    EXPECT_EQ(noticeText(), QString());

    archive()->toggleSelection(idOf(QStringLiteral("A")));
    archive()->toggleSelection(idOf(QStringLiteral("C")));
    ASSERT_NE(archive()->globalStatsButton(), nullptr);
    archive()->globalStatsButton()->click();
    uitest::processEvents();
    auto* stats = qobject_cast<GlobalStatsScreen*>(app_->navigator()->top());
    ASSERT_NE(stats, nullptr);
    EXPECT_NE(stats->table(), nullptr);
    // The statistics page lies over the archive, which keeps its mode and both chosen matches for
    // the way back.
    EXPECT_TRUE(archive()->selectionMode());
    EXPECT_EQ(archive()->selectedIds().size(), 2u);
}

// The selection bar's export button looks disabled while nothing is chosen; the
// combined statistics show their title in white on their blue bar and lead back.
TEST_F(ArchiveSelectionTest, TheDisabledExportLooksDisabledAndTheCombinedStatisticsLeadBack)
{
    // The lightest pixel inside a widget of the rendered window: an icon's or a title's ink.
    auto lightestIn = [this](const QImage& image, QWidget* widget) {
        // Looks at every pixel of the widget in the window's picture. Where the ink is lighter
        // than the bar behind it, the maximum is the ink itself, wherever in the widget it lies.
        // The scale runs from 0 to 255.
        int lightest = 0;
        for (int y = 0; y < widget->height(); ++y)
            for (int x = 0; x < widget->width(); ++x)
                lightest = std::max(lightest, uitest::colorAt(image, app_.get(), widget, QPoint(x, y)).lightness());
        return lightest;
    };
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        const QString code = QString::fromLatin1(language);
        buildApp(code);
        barButton("select-many")->click();
        uitest::processEvents();
        QToolButton* exportButton = barButton("export-selected");
        ASSERT_NE(exportButton, nullptr);
        ASSERT_FALSE(exportButton->isEnabled());
        const QImage empty = uitest::shoot(app_.get(), QStringLiteral("archive-selection-empty-%1").arg(code));
        // Below 180 the icon is clearly dimmed, while the enabled one further down has to pass
        // 240, which is nearly white. The wide gap keeps smoothing at the icon's edges from
        // deciding the result.
        EXPECT_LT(lightestIn(empty, exportButton), 180);
        archive()->toggleSelection(idOf(QStringLiteral("A")));
        archive()->toggleSelection(idOf(QStringLiteral("C")));
        uitest::processEvents();
        // Looked up again by name, since the bar may have been rebuilt when the selection changed.
        ASSERT_TRUE(barButton("export-selected")->isEnabled());
        const QImage chosen = uitest::shoot(app_.get(), QStringLiteral("archive-selection-two-%1").arg(code));
        EXPECT_GT(lightestIn(chosen, barButton("export-selected")), 240);

        archive()->globalStatsButton()->click();
        uitest::processEvents();
        auto* stats = qobject_cast<GlobalStatsScreen*>(app_->navigator()->top());
        ASSERT_NE(stats, nullptr);
        StatsTableScreen* table = stats->table();
        EXPECT_EQ(table->titleLabel()->text(), AppLocale::textsOf(table).archGlobalReportTitle());
        auto* back = table->topBar()->findChild<QToolButton*>(QStringLiteral("statsBack"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->toolTip(), AppLocale::textsOf(table).commonBack());
        const QImage page = uitest::shoot(app_.get(), QStringLiteral("global-stats-%1-1024x700").arg(code));
        EXPECT_EQ(uitest::colorAt(page, app_.get(), table->topBar(), QPoint(table->topBar()->width() / 2, 2)),
                  QColor::fromRgba(0xFF1565C0));
        EXPECT_GT(lightestIn(page, table->titleLabel()), 240);
        EXPECT_TRUE(uitest::clippedTexts(table->topBar()).isEmpty());
        back->click();
        uitest::processEvents();
        EXPECT_EQ(app_->navigator()->depth(), 0);
        // Going back must not drop the selection, so that another pair can be compared without
        // starting over.
        EXPECT_TRUE(archive()->selectionMode());
        app_.reset();
    }
}

TEST_F(ArchiveSelectionTest, ScreenshotsOfSelectionMode)
{
    for (const char* language : {"de", "ja"}) {
        for (QSize size : {QSize(1024, 700), QSize(1600, 1000)}) {
            const QString code = QString::fromLatin1(language);
            buildApp(code, size);
            // Two ids are toggled without entering the mode first, which the screen does by
            // itself; the title then has to give the count in the chosen language.
            archive()->toggleSelection(idOf(QStringLiteral("B")));
            archive()->toggleSelection(idOf(QStringLiteral("C")));
            uitest::processEvents();
            EXPECT_EQ(title(), AppLocale::textsOf(archive()).archSelectedCount(2));
            shoot(QStringLiteral("archive-selection-%1-%2x%3").arg(code).arg(size.width()).arg(size.height()));
            app_.reset();
        }
    }
}

// The drawer, as each kind of account sees it.
class ArchiveDrawerTest : public MatchArchiveScreenTest {
protected:
    // Asks the application's own table of areas, so the drawer tests follow whatever pages are
    // registered and need no list of their own to keep in step.
    static bool hasPage(const QString& area) { return MainFlowScreens::standard().areas.contains(area); }

    // Presses the menu button as a user would. Null comes back when the bar has no such button, as
    // in selection mode, so callers assert before they go on.
    ArchiveDrawer* openDrawer()
    {
        auto* menu = archive()->topBar()->findChild<QToolButton*>(QStringLiteral("archive-menu"));
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return nullptr;
        menu->click();
        uitest::processEvents();
        ArchiveDrawer* drawer = archive()->drawer();
        EXPECT_TRUE(drawer->isOpen());
        return drawer;
    }
};

TEST_F(ArchiveDrawerTest, EntriesFollowTheKindOfAccountAndTheTeamName)
{
    // The three kinds differ in two independent things: whether the team has a name, and whether
    // the account may only view.
    enum class Account { owner, unnamedTeam, viewer };
    struct Case {
        Account account;
        QStringList keys;
        bool setTeamFirst;
    };
    const QStringList all{"data", "archive", "roster", "calendar", "training", "contacts", "help", "settings"};
    const std::vector<Case> cases = {
        {Account::owner, all, false},
        {Account::unnamedTeam, all, true},
        {Account::viewer, {"data", "archive", "roster", "calendar", "help", "settings"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.account));
        TeamProfile team = *TeamsService::loadActive();
        // Saved anew in every round, so the name is back after the case that removes it.
        team.teamName = c.account == Account::unnamedTeam ? QString() : QStringLiteral("Falcons");
        ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
        if (c.account == Account::viewer) {
            GuestTeam guest;
            guest.teamId = team.id;
            guest.name = team.teamName;
            guest.mode = GuestMode::follower;
            // A narrower form of following: the flag takes training and contacts out of the drawer
            // altogether, while the unnamed team keeps both entries but finds them closed.
            guest.viewerOnly = true;
            ASSERT_EQ(GuestTeamsService::add(guest), WriteResult::saved);
            ReadOnlyMode::refresh();
            ASSERT_TRUE(ReadOnlyMode::viewerOnly());
        }
        buildApp(QStringLiteral("en"));
        ArchiveDrawer* drawer = openDrawer();
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(drawer->entryKeys(), c.keys);
        EXPECT_EQ(drawer->look(QStringLiteral("archive")), ArchiveDrawer::Look::selected);
        for (const QString& key : c.keys) {
            if (key == QLatin1String("archive"))
                continue;
            const bool needsName = key == QLatin1String("training") || key == QLatin1String("contacts");
            // An entry opens only if its page exists and no name is lacking. For the unnamed team,
            // training is therefore unavailable even with a page registered, while the roster does
            // not depend on the name.
            const bool open = hasPage(key) && !(needsName && c.setTeamFirst);
            EXPECT_EQ(drawer->look(key), open ? ArchiveDrawer::Look::normal : ArchiveDrawer::Look::unavailable)
                << key.toStdString();
            EXPECT_EQ(drawer->entry(key)->isEnabled(), open) << key.toStdString();
            auto* subtitle = drawer->entry(key)->findChild<QLabel*>(QStringLiteral("archive-drawer-subtitle"));
            // An entry without a subtitle is treated as one with an empty text, so either way of
            // showing nothing passes.
            EXPECT_EQ(subtitle ? subtitle->text() : QString(),
                      needsName && c.setTeamFirst ? QStringLiteral("Set the team name first") : QString())
                << key.toStdString();
        }
        EXPECT_EQ(drawer->nameLabel()->text(),
                  c.account == Account::unnamedTeam ? QStringLiteral("Scouting & Analysis") : QStringLiteral("Falcons"));
        EXPECT_EQ(drawer->versionLabel()->text(), QStringLiteral("Volley KELM ") + QStringLiteral(VK_VERSION));
        // The archive entry only closes the drawer.
        drawer->entry(QStringLiteral("archive"))->click();
        EXPECT_FALSE(drawer->isOpen());
        EXPECT_EQ(app_->navigator()->depth(), 0);
        app_.reset();
        // Takes the guest entry away again and refreshes the state, so that a case added after
        // this one would not run as a viewer.
        if (c.account == Account::viewer) {
            ASSERT_EQ(GuestTeamsService::remove(team.id), WriteResult::saved);
            ReadOnlyMode::refresh();
        }
    }
}

TEST_F(ArchiveDrawerTest, EveryAreaOfTheApplicationOpensFromItsEntryAndTheOthersAreNotYetAvailable)
{
    buildApp(QStringLiteral("en"));
    // Back closes the drawer, and does not yet ask to press again to leave.
    ASSERT_NE(openDrawer(), nullptr);
    app_->requestBack();
    EXPECT_FALSE(archive()->drawer()->isOpen());
    EXPECT_EQ(noticeText(), QString());
    // The keys come from the drawer itself, so a new entry is covered without a change here. The
    // archive is left out because it opens no page, and the account is added because it has a
    // button of its own.
    QStringList keys = archive()->drawer()->entryKeys();
    keys.removeAll(QStringLiteral("archive"));
    keys << QStringLiteral("account");
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        ArchiveDrawer* drawer = openDrawer();
        ASSERT_NE(drawer, nullptr);
        QAbstractButton* entry = key == QLatin1String("account") ? drawer->accountButton() : drawer->entry(key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->isEnabled(), hasPage(key));
        entry->click();
        uitest::processEvents();
        // With a page the click pushes it and closes the drawer. Without one the button is
        // disabled, Qt ignores the click, nothing is pushed and the drawer stays open.
        EXPECT_EQ(app_->navigator()->depth(), hasPage(key) ? 1 : 0);
        EXPECT_EQ(drawer->isOpen(), !hasPage(key));
        // Closes the drawer and pops the page, whichever of the two is there, so that each key
        // starts from the plain archive.
        drawer->closeDrawer();
        if (app_->navigator()->depth() > 0)
            app_->navigator()->pop();
        uitest::processEvents();
        ASSERT_NE(archive(), nullptr);
    }
}

TEST_F(ArchiveDrawerTest, ClosingAnAreaReloadsWhatItMayHaveChanged)
{
    // Pages of our own for the areas, to see what the archive reloads when each is left.
    MainFlowScreens screens = MainFlowScreens::standard();
    // insert() replaces a page already registered under the key. Empty pages change nothing by
    // themselves, so whatever differs afterwards was changed by the test.
    for (const char* key : {"data", "roster", "calendar", "account"})
        screens.areas.insert(QString::fromLatin1(key), [](QWidget* parent) -> QWidget* { return new QWidget(parent); });
    store(QStringLiteral("Tigers"), {{25, 20}}, 3);
    buildApp(QStringLiteral("en"), QSize(1024, 700), screens);

    struct Case {
        const char* key;
        bool listReloaded;
        bool nameReloaded;
    };
    // The calendar can only bring matches and the roster page only a new team name, while data and
    // account can change both. Each case says which part the archive has to read again.
    for (const Case c : {Case{"calendar", true, false}, Case{"roster", false, true}, Case{"data", true, true},
                         Case{"account", true, true}}) {
        SCOPED_TRACE(c.key);
        ArchiveDrawer* drawer = openDrawer();
        ASSERT_NE(drawer, nullptr);
        QAbstractButton* entry = QLatin1String(c.key) == QLatin1String("account")
                                     ? drawer->accountButton()
                                     : drawer->entry(QString::fromLatin1(c.key));
        ASSERT_TRUE(entry->isEnabled());
        entry->click();
        uitest::processEvents();
        ASSERT_EQ(app_->navigator()->depth(), 1);
        // Meanwhile the team is renamed and a match arrives.
        TeamProfile team = *TeamsService::loadActive();
        team.teamName = QStringLiteral("Renamed ") + QString::fromLatin1(c.key);
        ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
        const int before = archive()->matchCount();
        store(QStringLiteral("New ") + QString::fromLatin1(c.key), {{25, 20}}, 4);
        const QString nameBefore = archive()->teamName();
        app_->navigator()->pop();
        uitest::processEvents();
        // Cases that reload only one part must show the other as it was: after the calendar the
        // old name stays, and after the roster the new match is not listed yet.
        EXPECT_EQ(archive()->matchCount(), c.listReloaded ? before + 1 : before);
        EXPECT_EQ(archive()->teamName(), c.nameReloaded ? team.teamName : nameBefore);
        EXPECT_EQ(archive()->drawer()->nameLabel()->text(), c.nameReloaded ? team.teamName : nameBefore);
        // Brings the screen up to date by hand. Otherwise the match left out in the roster case
        // would be counted as part of the next one.
        archive()->refreshMatches();
        archive()->reloadTeamName();
    }
}

TEST_F(ArchiveDrawerTest, TheArchiveTourAndTheHowToTourPointAtTheMenuAndTheSettingsEntry)
{
    // Waiting steps and animations are cut to a few milliseconds, as the tours would otherwise
    // take as long as for a person watching. These values outlive the test and are set back at its
    // end.
    ScreenTours::setWaitStep(std::chrono::milliseconds(1));
    SpotlightOverlay::setDefaultTimings({std::chrono::milliseconds(0), std::chrono::milliseconds(10),
                                         std::chrono::milliseconds(5)});
    store(QStringLiteral("Tigers"), {{25, 20}}, 3);
    MainFlowScreens screens = MainFlowScreens::standard();
    // The how-to tour needs a settings page with a tutorial tile of this object name. A plain page
    // with such a button is registered only when the application brings none.
    if (!screens.areas.contains(QStringLiteral("settings"))) {
        screens.areas.insert(QStringLiteral("settings"), [](QWidget* parent) -> QWidget* {
            auto* page = new QWidget(parent);
            auto* tile = new QPushButton(QStringLiteral("tutorial"), page);
            tile->setObjectName(QStringLiteral("settings-tutorial"));
            return page;
        });
    }
    buildApp(QStringLiteral("en"), QSize(1024, 700), screens);
    const AppLocalizations& en = AppLocale::textsOf(archive());

    struct Case {
        const char* key;
        QStringList titles;
    };
    // The essential tour is the full one without the filters and the card. The how-to tour goes
    // through the menu to the settings entry and ends on the settings page.
    const std::vector<Case> cases = {
        {"archive:essential", {en.archTourMenuTitle(), en.archTourNewTitle()}},
        {"archive",
         {en.archTourMenuTitle(), en.archTourFiltersTitle(), en.archTourCardTitle(), en.archTourNewTitle()}},
        {"howto", {en.howToMenuTitle(), en.howToSettingsTitle(), en.miscTourEssGoodbyeTitle()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        bool drawerOpenAtSettings = false;
        bool settingsPageShown = false;
        // Called at each step with its title. What the screen looks like at that moment is noted
        // here, since the drawer and the page are closed again by the time the tour is over.
        SpotlightDriver driver([&](const QString& title, int) {
            if (title == en.howToSettingsTitle())
                drawerOpenAtSettings = archive()->drawer()->isOpen();
            if (title == en.miscTourEssGoodbyeTitle())
                settingsPageShown = app_->navigator()->depth() == 1;
            return SpotlightDriver::Press::next;
        });
        std::optional<bool> result;
        // The coroutine reaches the test's variables through the lambda object, so run is a named
        // variable that lives until the tour has ended. A temporary lambda would be destroyed at
        // the first suspension.
        auto run = [&]() -> QCoro::Task<> { result = co_await ScreenTours::run(QString::fromLatin1(c.key)); };
        run();
        // The coroutine goes on from the event loop, which this wait keeps running. An empty
        // result means that the tour is still under way, and true that it ran to its end.
        ASSERT_TRUE(uitest::waitUntil([&] { return result.has_value(); }, std::chrono::milliseconds(10000)));
        EXPECT_TRUE(*result);
        EXPECT_EQ(driver.titles, c.titles);
        // Every step found its part of the screen.
        for (const QList<QRectF>& holes : driver.holes)
            EXPECT_EQ(holes.size(), 1);
        if (QLatin1String(c.key) == QLatin1String("howto")) {
            EXPECT_TRUE(drawerOpenAtSettings);
            EXPECT_TRUE(settingsPageShown);
        }
        // A finished tour has to clean up after itself: the drawer it opened is closed and the
        // settings page it pushed is gone.
        EXPECT_FALSE(archive()->drawer()->isOpen());
        EXPECT_EQ(app_->navigator()->depth(), 0);
    }
    SpotlightOverlay::setDefaultTimings({});
    ScreenTours::resetForTests();
}

TEST_F(ArchiveDrawerTest, ScreenshotsOfTheDrawer)
{
    store(QStringLiteral("Tigers"), {{25, 20}}, 3);
    for (const char* language : {"de", "ja"}) {
        for (QSize size : {QSize(1024, 700), QSize(1600, 1000)}) {
            const QString code = QString::fromLatin1(language);
            buildApp(code, size);
            ArchiveDrawer* drawer = openDrawer();
            ASSERT_NE(drawer, nullptr);
            // Every entry shows its whole label.
            for (QLabel* label : drawer->findChildren<QLabel*>(QStringLiteral("archive-drawer-label")))
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            shoot(QStringLiteral("archive-drawer-%1-%2x%3").arg(code).arg(size.width()).arg(size.height()));
            app_.reset();
        }
    }
}

// In a laptop's window: a title with a slash and a letter outside Latin-1 stays on one
// line beside the empty rest of its card, and a chip just clicked shows the white
// "selected" fill at once, its focus ring around it, without a click elsewhere.
TEST_F(MatchArchiveScreenTest, ATitleStaysOnOneLineAndAClickedChipLooksSelected)
{
    seed();
    Match slovene = store(QStringLiteral("Nova KBM / Branik"), {{25, 20}, {25, 18}, {25, 10}}, 21);
    // The team's name contains U+010D, which Latin-1 does not have, so the title may need another
    // font than the rest. The match is still listed for the active team, although the name differs
    // from Falcons.
    slovene.ourTeamName = QStringLiteral("Braslov\u010de");
    // As a real scouted match often is: a friendly with its video.
    slovene.isFriendly = true;
    slovene.videoUrl = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    ASSERT_EQ(DatabaseManager::saveMatch(slovene), WriteResult::saved);
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        // The window opens small and is then given a laptop's size, as a window placed
        // by the desktop after it was shown is.
        buildApp(QString::fromLatin1(language), QSize(360, 652));
        // A title measured at 360 pixels wraps. After the change to 1008 it has to be laid out
        // again, or it would keep its narrow shape beside an empty card.
        app_->resize(1008, 652);
        uitest::processEvents();
        ASSERT_GE(rowOf(QStringLiteral("Nova KBM / Branik")), 0);
        MatchCard* card = archive()->cardAt(rowOf(QStringLiteral("Nova KBM / Branik")));
        ASSERT_NE(card, nullptr);
        uitest::processEvents();
        auto* title = card->findChild<QLabel*>(QStringLiteral("match-row-title"));
        ASSERT_NE(title, nullptr);
        EXPECT_LT(title->height(), 2 * title->fontMetrics().lineSpacing()) << title->width();
        EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));

        QAbstractButton* chip = archive()->filterBar()->sortChip(QStringLiteral("date_asc"));
        ASSERT_NE(chip, nullptr);
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        EXPECT_TRUE(chip->hasFocus());
        // The change of look takes its 150 ms, then the chip is painted as chosen.
        QTest::qWait(300);
        uitest::processEvents();
        const QImage shot = uitest::shoot(app_.get(), QStringLiteral("archive-chip-title-%1").arg(language));
        // Eight pixels from the left edge and at half height the sample lies beside the label, so
        // it meets the chip's fill and not its ink.
        const QColor fill = uitest::colorAt(shot, app_.get(), chip, QPoint(8, chip->height() / 2));
        EXPECT_TRUE(uitest::alike(fill, Qt::white, 20)) << fill.name().toStdString();

        app_.reset();
        uitest::processEvents();
    }
}

// Titles as clubs write them, in every language whose texts were seen wrapping, in a
// laptop's window and again after a restart: each takes one line, as wide as the line
// the label paints, while the rest of its card stays empty.
TEST_F(MatchArchiveScreenTest, TitlesTakeOneLineInSixLanguagesAndAfterARestart)
{
    const struct {
        const char* ours;
        const char* theirs;
    } titles[] = {
        {"Braslovče", "Nova KBM Branik"},
        {"ACH Volley", "Maribor"},
        {"Takımım", "Birlik"},
        {"Łódź Siatkówka", "Évian Volley"},
    };
    int day = 1;
    // Both names are set as UTF-8, and each match gets a day of its own. The row is looked up by
    // opponent later, so those names have to differ from each other.
    for (const auto& title : titles) {
        Match match = store(QString::fromUtf8(title.theirs), {{25, 20}, {25, 18}, {25, 10}}, day++);
        match.ourTeamName = QString::fromUtf8(title.ours);
        ASSERT_EQ(DatabaseManager::saveMatch(match), WriteResult::saved);
    }
    for (const char* language : {"en", "de", "ja", "tr", "fr", "pl"}) {
        // Here a restart means a window destroyed and built again in the same process on the same
        // store. The second round shows whether measurements kept from the first still fit the
        // titles.
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(std::string(language) + (start ? " after a restart" : ""));
            buildApp(QString::fromLatin1(language), QSize(1008, 652));
            for (const auto& title : titles) {
                const int row = rowOf(QString::fromUtf8(title.theirs));
                ASSERT_GE(row, 0);
                MatchCard* card = archive()->cardAt(row);
                uitest::processEvents();
                auto* label = card->findChild<CachedTextLabel*>(QStringLiteral("match-row-title"));
                ASSERT_NE(label, nullptr);
                // oneLineWidth() is the label's own measure of the line it paints. It is compared
                // instead of a fresh font measurement, which could differ slightly from what is
                // painted.
                EXPECT_GE(label->width(), label->oneLineWidth()) << label->text().toStdString();
                EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing()) << label->text().toStdString();
                // The title ends far left of the buttons at the card's right end.
                EXPECT_LT(label->mapTo(card, QPoint(label->width(), 0)).x(), card->width() - 300);
            }
            if (start == 0)
                uitest::shoot(app_.get(), QStringLiteral("archive-titles-%1").arg(QString::fromLatin1(language)));
            app_.reset();
            uitest::processEvents();
        }
    }
}

// Right after matches were imported, each tapped sort chip shows the white "selected"
// fill at once, tap after tap, however busy the rebuilt list keeps the window.
TEST_F(MatchArchiveScreenTest, ASortChipTappedAfterAnImportLooksSelected)
{
    seed();
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        buildApp(QString::fromLatin1(language), QSize(1008, 652));
        // The season is exported and read straight back in, which adds its matches a second time.
        // Nothing is removed between the languages, so the list grows with each one and the
        // rebuild has more to do.
        const QString path = tempPath(QStringLiteral("season-%1.json").arg(QString::fromLatin1(language)));
        dialogs_->nextSave = FileSaveOutcome{FileSaveOutcome::Status::saved, path, {}};
        archive()->chooseExportImport(QStringLiteral("export"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(dialogs_->lastBytes);
        file.close();
        const int before = archive()->matchCount();
        dialogs_->nextOpen = path;
        archive()->chooseExportImport(QStringLiteral("import"));
        ASSERT_GT(archive()->matchCount(), before);

        // No key follows itself and the first differs from the default, so every tap really
        // changes the chosen chip.
        const char* taps[] = {"won_first", "lost_first", "date_asc", "won_first", "date_desc", "lost_first", "won_first"};
        for (const char* key : taps) {
            SCOPED_TRACE(key);
            QAbstractButton* chip = archive()->filterBar()->sortChip(QString::fromLatin1(key));
            ASSERT_NE(chip, nullptr);
            QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
            // No wait for the change of look: the tapped chip is chosen at once.
            uitest::processEvents();
            // Asked for again after the events, because the bar may have been rebuilt with the
            // list. The check is meant for the chip now on the screen.
            QAbstractButton* shown = archive()->filterBar()->sortChip(QString::fromLatin1(key));
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(shown->isVisible());
            // Exactly one sort chip may describe itself as selected. This catches an earlier chip
            // that stays marked, which the colour check of the tapped one alone would not.
            for (const QString& other : ArchiveList::sortKeys())
                EXPECT_EQ(archive()->filterBar()->sortChip(other)->accessibleDescription(),
                          other == QLatin1String(key) ? QStringLiteral("selected") : QString())
                    << other.toStdString();
            const QImage shot = uitest::shoot(app_.get(), QStringLiteral("archive-chip-after-import"));
            const QColor fill = uitest::colorAt(shot, app_.get(), shown, QPoint(8, shown->height() / 2));
            EXPECT_TRUE(uitest::alike(fill, Qt::white, 20)) << fill.name().toStdString();
        }
        app_.reset();
        uitest::processEvents();
    }
}

// The link dialog as the archive opens it in a laptop's window: a link icon in the
// outlined field, cancel first and the dark save button after it, in each language.
TEST_F(MatchArchiveScreenTest, TheVideoLinkDialogPutsCancelFirstAndADarkSave)
{
    // The dialog is opened the way a user gets there, through the video button of a match without
    // a video and the sheet that follows.
    seed();
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        buildApp(QString::fromLatin1(language), QSize(1008, 652));
        auto* dialog = openLinkDialog(QStringLiteral("Won"));
        ASSERT_NE(dialog, nullptr);
        uitest::processEvents();
        const AppLocalizations& t = AppLocale::textsOf(archive());
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("videoLinkCancel"));
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(dialog->saveButton()->text(), t.archAddVideoSaveWatch());
        // Cancel stands to the left of save and at the same height, so the two share a row and are
        // not stacked, even with the longer captions.
        EXPECT_LT(cancel->x(), dialog->saveButton()->x());
        EXPECT_EQ(cancel->y(), dialog->saveButton()->y());
        // The icon is attached to the field as an action, and it has to be the only one.
        ASSERT_EQ(dialog->field()->actions().size(), 1);
        EXPECT_FALSE(dialog->field()->actions().first()->icon().isNull());
        EXPECT_TRUE(dialog->field()->hasFocus());
        EXPECT_TRUE(uitest::showsText(dialog, t.archVideoYtDialogTitle()));
        const QImage shot = uitest::shoot(dialog, QStringLiteral("video-link-dialog-%1").arg(language));
        const QColor saveFill = uitest::colorAt(shot, dialog, dialog->saveButton(), QPoint(10, dialog->saveButton()->height() / 2));
        EXPECT_TRUE(uitest::alike(saveFill, QColor(0x26, 0x32, 0x38), 16)) << saveFill.name().toStdString();
        EXPECT_TRUE(uitest::clippedTexts(dialog).isEmpty()) << uitest::clippedTexts(dialog).join("\n").toStdString();
        // A QPointer turns null when its object is destroyed, so the wait ends once the dialog is
        // really gone and not merely hidden. Only then is the window it belongs to taken down.
        const QPointer<VideoLinkDialog> open(dialog);
        cancel->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return open.isNull(); }));
        app_.reset();
        uitest::processEvents();
    }
}

} // namespace
