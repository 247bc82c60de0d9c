/*
 * Fills a real archive with one small season and checks the team statistics page against it. The
 * fixture saves a roster, a match and a training session. open() then goes through the roster's
 * button and waits until the page has left its loading state, so the tests read settled awards and
 * ranking rows. After that the page rebuilds its view in turns for each new position or metric,
 * which is why tests wait with built() before reading again. The expected texts are Italian unless
 * a test picks another language, and the awards and orders follow from the season made in SetUp.
 */
#include "features/players/TeamStatsScreen.h"

#include "features/players/PlayerPagesFixture.h"

#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "features/onboarding/SpotlightDriver.h"
#include "features/players/PlayerDetailScreen.h"
#include "features/roster/RosterScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/tours/ScreenTours.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AppDropdown.h"
#include "widgets/PageNavigator.h"
#include "widgets/RoleFilterRow.h"
#include "widgets/TeamRankingCard.h"
#include "widgets/TopBar.h"

#include <QCoro/QCoroTask>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <sqlite3.h>

namespace {

using S = Skill;
using E = Evaluation;

// Builds a roster entry with the fixed last name Test, so the players are told apart by first
// name, id and number. A null role leaves the roles empty, which makes a player without a
// position, such as Dora.
TeamPlayer player(const char* id, int number, const char* first, const char* role)
{
    TeamPlayer p;
    p.id = QString::fromLatin1(id);
    p.number = number;
    p.firstName = QString::fromLatin1(first);
    p.lastName = QStringLiteral("Test");
    if (role)
        p.roles = { QString::fromLatin1(role) };
    return p;
}

// Holds the season the tests share and the helpers that turn the page's awards and ranking into
// plain string lists, so that one comparison checks both content and order.
class TeamStatsScreenTest : public PlayerPagesTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the roster and the match below rely on what it
        // prepares, such as teamId_.
        PlayerPagesTest::SetUp();
        // Anna attacks 10 times at -10 %; Bea scores 7 attacks, too few to be ranked
        // for attack; Cleo, later in the roster, scores 7 blocks; Dora has no data.
        saveRoster({ player("p1", 1, "Anna", "Banda"), player("p2", 2, "Bea", "Centrale"),
            player("p3", 3, "Cleo", "Centrale"), player("p4", 4, "Dora", nullptr) });

        Match m;
        m.teamId = teamId_;
        m.ourTeamName = QStringLiteral("Volley KELM");
        m.opponentName = QStringLiteral("Olimpia");
        m.date = DateTime::fromParts(2025, 3, 3, 20, 30);
        m.sets.push_back(MatchSet { 1, 0, 0, std::nullopt });
        // The match players get ids 1 to 4 and the names P1 to P4, which differ from the roster's
        // first names. Their third value equals the roster numbers 1 to 4, and the page still
        // reports the results under Anna, Bea and Cleo.
        for (qint64 id = 1; id <= 4; ++id)
            m.players.emplace_back(id, QStringLiteral("P%1").arg(id), int(id));
        int seconds = 0;
        // Adds one action to set 1, a second after the one before, so no two actions share a
        // timestamp. ASSERT_TRUE works here because the lambda returns void, but a failure leaves
        // only the lambda and SetUp goes on.
        auto act = [&](qint64 player, S skill, E rating) {
            VolleyballAction a;
            a.skill = skill;
            a.evaluation = rating;
            a.playerId = player;
            a.setId = 1;
            a.timestamp = m.date.addSecs(++seconds);
            ASSERT_TRUE(m.addAction(a));
        };
        // Four perfect attacks, five errors and one neutral give (4 - 5) / 10 = -10 % and 4
        // points. The tests also need the five errors: they put Anna last when the ranking is
        // sorted by errors.
        for (E rating : { E::perfect, E::perfect, E::perfect, E::perfect, E::error, E::error, E::error, E::error,
                 E::error, E::neutral })
            act(1, S::attack, rating);
        for (int i = 0; i < 7; ++i)
            act(2, S::attack, E::perfect);
        for (int i = 0; i < 7; ++i)
            act(3, S::block, E::perfect);
        // The page reads the season from the archive, so the match has to be stored before a test
        // opens it.
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);

        // One session with Anna present and Bea absent gives Anna 1 of 1, or 100 %, and Bea 0 of
        // 1. Cleo and Dora have no attendance entry, so Anna alone can take the attendance award.
        storeSession(QStringLiteral("t1"), DateTime::fromParts(2025, 3, 5, 18, 0), EventType::training,
            { PlayerAttendance { QStringLiteral("p1"), AttendanceStatus::presente },
                PlayerAttendance { QStringLiteral("p2"), AttendanceStatus::assente } });
    }

    // The page as the user reaches it: the roster's statistics button.
    TeamStatsScreen* open(const QString& language = QStringLiteral("it"), QSize size = QSize(1024, 700))
    {
        // A failure is recorded and null returned instead of using ASSERT, since ASSERT macros
        // need a void function. Callers therefore check the result before they use it.
        RosterScreen* roster = openRoster(language, size);
        if (!roster || !roster->rankingButton()->isVisibleTo(roster)) {
            ADD_FAILURE() << "no ranking button";
            return nullptr;
        }
        roster->rankingButton()->click();
        auto* page = qobject_cast<TeamStatsScreen*>(app_->navigator()->top());
        if (!page) {
            ADD_FAILURE() << "no team statistics page";
            return nullptr;
        }
        // Waits for the end of loading rather than for shown, so the same helper serves the test
        // whose page ends in the failed state.
        EXPECT_TRUE(uitest::waitUntil([page] { return page->state() != TeamStatsScreen::State::loading; }));
        uitest::processEvents();
        return page;
    }

    // Gives each award as "title: first name value", in the page's own language and in display
    // order, for example "Muro: Cleo 7 punti".
    static QStringList awards(TeamStatsScreen* page)
    {
        const AppLocalizations& t = AppLocale::textsOf(page);
        QStringList out;
        for (const TeamAward& a : page->shownAwards())
            out << a.title(t) + QStringLiteral(": ") + a.leader.player.firstName + QStringLiteral(" ") + a.valueText(t);
        return out;
    }

    // Lets the page make the view of a new choice, in its turns.
    static bool built(TeamStatsScreen* page)
    {
        // The state can't be used for this wait: the old view stays up while a new one is made, so
        // only building() tells when the new choice has arrived.
        return uitest::waitUntil([page] { return !page->building(); });
    }

    static QStringList rankingOrder(TeamStatsScreen* page)
    {
        QStringList out;
        for (TeamRankingRow* row : page->ranking()->rows())
            out << row->player().firstName;
        return out;
    }

};

} // namespace

// Checks the awards for the whole team, then for a position with one player, then for a position
// with none. Each step narrows the same season, so the expected lists can be worked out from
// SetUp.
TEST_F(TeamStatsScreenTest, AwardsFollowTheirRulesAndThePosition)
{
    TeamStatsScreen* page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->state(), TeamStatsScreen::State::shown);
    EXPECT_EQ(page->topBar()->titleLabel()->text(), AppLocale::textsOf(page).playerTsTitle().toUpper());
    // Bea and Cleo tie on points: Bea comes first in the roster. Bea's perfect attacks
    // are too few for the attack award, which goes to Anna at a negative efficiency.
    EXPECT_EQ(awards(page), (QStringList { "Più punti: Bea 7 punti", "Miglior attacco: Anna Eff. -10.0%",
                                "Muro: Cleo 7 punti", "Presenze: Anna 100.0%" }));
    EXPECT_EQ(page->awardsSection()->findChildren<QFrame*>(QStringLiteral("teamAwardCard")).size(), 4);

    // Of the three scorers only Anna is a Banda. She now leads on points with her 4 perfect
    // attacks, and the block award disappears because she has no block.
    page->roleFilter()->chip(QStringLiteral("Banda"))->click();
    EXPECT_EQ(page->selectedRole(), QStringLiteral("Banda"));
    ASSERT_TRUE(built(page));
    EXPECT_EQ(awards(page), (QStringList { "Più punti: Anna 4 punti", "Miglior attacco: Anna Eff. -10.0%",
                                "Presenze: Anna 100.0%" }));

    // A position nobody plays: both info cards, not the empty page.
    page->roleFilter()->chip(QStringLiteral("Opposto"))->click();
    ASSERT_TRUE(built(page));
    EXPECT_EQ(page->state(), TeamStatsScreen::State::shown);
    EXPECT_TRUE(page->shownAwards().empty());
    // Without awards the section is itself the info card, so the cast succeeds only in this case.
    // The ranking reports its own lack of players separately.
    auto* info = qobject_cast<RankingInfoCard*>(page->awardsSection());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(), AppLocale::textsOf(page).playerTsNoAwards());
    EXPECT_TRUE(page->ranking()->showsNoPlayers());
}

// Follows a metric change through order, awards and keyboard focus, then opens a player from the
// sorted list.
TEST_F(TeamStatsScreenTest, MetricSelectorResortsAndRowsOpenThePlayer)
{
    TeamStatsScreen* page = open();
    ASSERT_NE(page, nullptr);
    // The starting order isn't by points: Anna with 4 stands ahead of Bea with 7.
    EXPECT_EQ(rankingOrder(page), (QStringList { "Anna", "Bea", "Cleo", "Dora" }));
    const QStringList before = awards(page);
    auto* box = page->metricSelector()->comboBox();
    ASSERT_NE(box, nullptr);
    // A widget gets the keyboard focus only in an active window, and activation can arrive late.
    // The test therefore waits for the focus before it chooses, or the focus check at the end
    // would prove nothing.
    page->window()->activateWindow();
    box->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(uitest::waitUntil([box] { return box->hasFocus(); }));
    page->metricSelector()->choose(3); // errors: the fewest first
    ASSERT_TRUE(uitest::waitUntil([page] { return page->selectedMetric() == 3; }));
    ASSERT_TRUE(built(page));
    uitest::processEvents();
    // Bea, Cleo and Dora have no errors and stay in roster order; Anna with five comes last. The
    // awards don't depend on the metric and must stay as they were.
    EXPECT_EQ(rankingOrder(page), (QStringList { "Bea", "Cleo", "Dora", "Anna" }));
    EXPECT_EQ(awards(page), before);
    // The keyboard stays on the selector it chose with, not on the back button.
    EXPECT_TRUE(page->metricSelector()->isAncestorOf(QApplication::focusWidget()));

    // Anna is the last row only under the errors metric, so this line depends on the order checked
    // above.
    TeamRankingRow* anna = page->ranking()->rows().last();
    QTest::mouseClick(anna, Qt::LeftButton);
    auto* detail = qobject_cast<PlayerDetailScreen*>(app_->navigator()->top());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->player().id, QStringLiteral("p1"));
}

// The delivered season is made into the page over several turns of the event loop,
// out of sight: until the whole view is in, the spinner stays and no part of the
// view is shown.
TEST_F(TeamStatsScreenTest, TheFirstViewIsMadeInTurnsAndShownWhole)
{
    // The page is opened by hand here, because open() would return only after the loading this
    // test wants to watch.
    RosterScreen* roster = openRoster(QStringLiteral("it"), QSize(1024, 700));
    ASSERT_NE(roster, nullptr);
    roster->rankingButton()->click();
    auto* page = qobject_cast<TeamStatsScreen*>(app_->navigator()->top());
    ASSERT_NE(page, nullptr);
    auto* spinner = page->findChild<QWidget*>(QStringLiteral("teamStatsSpinner"));
    ASSERT_NE(spinner, nullptr);
    int turnsBuilding = 0;
    QElapsedTimer clock;
    clock.start();
    // One pass of the event loop at a time: each runs at most one part.
    while (page->state() == TeamStatsScreen::State::loading && clock.elapsed() < 10000) {
        if (page->building()) {
            ++turnsBuilding;
            EXPECT_TRUE(spinner->isVisible());
            EXPECT_EQ(page->ranking(), nullptr);
            EXPECT_EQ(page->awardsSection(), nullptr);
            EXPECT_TRUE(page->shownAwards().empty());
        }
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(page->state(), TeamStatsScreen::State::shown);
    // Counts the passes that began with a build under way. A view made in a single turn would
    // leave the count below three.
    EXPECT_GE(turnsBuilding, 3) << "the view was made in one go";
    EXPECT_FALSE(page->building());
    uitest::processEvents();
    ASSERT_NE(page->ranking(), nullptr);
    EXPECT_TRUE(page->ranking()->isVisible());
    EXPECT_TRUE(page->awardsSection()->isVisible());
    EXPECT_TRUE(page->metricSelector()->isVisible());
    EXPECT_EQ(rankingOrder(page), (QStringList { "Anna", "Bea", "Cleo", "Dora" }));
    EXPECT_EQ(awards(page).size(), 4);
}

// A choice made while the view of the one before is still being made gives that one
// up: the page ends with the last choice alone, and the view before it stays shown
// until then. Leaving the page mid-way leaves nothing running.
TEST_F(TeamStatsScreenTest, AChoiceMidBuildWinsAndLeavingMidBuildIsSafe)
{
    TeamStatsScreen* page = open();
    ASSERT_NE(page, nullptr);
    // Kept to show that the old card is still in place. It is not used after the rebuild, when
    // that card has been replaced.
    TeamRankingCard* before = page->ranking();
    page->selectRole(QStringLiteral("Banda"));
    ASSERT_TRUE(page->building());
    EXPECT_EQ(page->ranking(), before) << "the view shown stays until the new one is whole";
    EXPECT_TRUE(before->isVisible());
    // The second choice interrupts the first build but keeps its role, so the result must combine
    // Banda with metric 3: one row, Anna, with her three awards.
    page->selectMetric(3);
    ASSERT_TRUE(built(page));
    uitest::processEvents();
    EXPECT_EQ(page->selectedRole(), QStringLiteral("Banda"));
    EXPECT_EQ(page->selectedMetric(), 3);
    EXPECT_EQ(page->metricSelector()->value(), std::optional<QString>(QStringLiteral("3")));
    EXPECT_EQ(rankingOrder(page), QStringList { "Anna" });
    EXPECT_EQ(awards(page), (QStringList { "Più punti: Anna 4 punti", "Miglior attacco: Anna Eff. -10.0%",
                                "Presenze: Anna 100.0%" }));
    // The search covers the whole page, so a card or selector left over from the interrupted build
    // or the old view would raise the count above one.
    EXPECT_EQ(page->findChildren<TeamRankingCard*>().size(), 1) << "views given up or replaced are gone";
    EXPECT_EQ(page->findChildren<AppDropdown*>().size(), 1);

    // A QPointer turns null when its object is destroyed, so it shows when the popped page is
    // really gone. The events processed afterwards would run a leftover build turn, if one were
    // still queued.
    const QPointer<TeamStatsScreen> guard(page);
    page->selectRole(QStringLiteral("Centrale"));
    ASSERT_TRUE(page->building());
    app_->navigator()->pop();
    ASSERT_TRUE(uitest::waitUntil([&guard] { return guard.isNull(); }));
    uitest::processEvents();
    EXPECT_NE(qobject_cast<RosterScreen*>(app_->navigator()->top()), nullptr);
}

// Covers the two ways the page can end without statistics: a season with nothing in it for these
// players, and an archive that can't be read.
TEST_F(TeamStatsScreenTest, EmptySeasonAndUnreadableArchive)
{
    // A roster whose players hold no action and no attendance.
    TeamProfile strangers = TeamProfile::make(QStringLiteral("Altri"), { player("x9", 99, "Eva", nullptr) });
    {
        // The page is made directly with a team of its own, since the fixture's roster has data.
        // The block ends the navigator's life before the archive is locked for the second half.
        PageNavigator navigator;
        auto* page = new TeamStatsScreen(strangers, &navigator);
        navigator.push(page);
        ASSERT_TRUE(uitest::waitUntil([page] { return page->state() != TeamStatsScreen::State::loading; }));
        EXPECT_EQ(page->state(), TeamStatsScreen::State::empty);
        ASSERT_NE(page->emptyState(), nullptr);
        EXPECT_EQ(page->emptyState()->findChild<QLabel*>(QStringLiteral("teamStatsEmptyTitle"))->text(),
            AppLocale::textsOf(page).playerTsEmptyTitle());
        EXPECT_EQ(page->ranking(), nullptr);
    }

    // The lock has to come before open(), so that the page meets it while loading and ends as
    // failed rather than empty.
    lockArchive();
    TeamStatsScreen* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->state(), TeamStatsScreen::State::failed);
    EXPECT_EQ(page->message()->text(), QStringLiteral("Errore: ") + AppLocale::textsOf(page).archDatabaseUnavailable());
}

TEST_F(TeamStatsScreenTest, ToursPointAtThePagesParts)
{
    TeamStatsScreen* page = open();
    ASSERT_NE(page, nullptr);
    const AppLocalizations& t = AppLocale::textsOf(page);
    struct Case {
        const char* key;
        QStringList titles;
    };
    const Case cases[] = {
        { "teamStats", { t.playerTsTourAwardsTitle(), t.playerTsRanking() } },
        { "teamStats:detail",
            { t.playerTsTourAwardsTitle(), t.playerTsTourMetricTitle(), t.playerTsRanking(), t.playerTsTourFilterTitle() } },
    };
    for (const Case& c : cases) {
        // A new driver for each tour starts with an empty title list, so the titles of one case
        // don't run into the next. The short tour visits two of the four stops of the detailed
        // one. waitFor keeps the event loop running until the tour ends.
        SpotlightDriver driver;
        EXPECT_TRUE(QCoro::waitFor(ScreenTours::run(QString::fromLatin1(c.key)))) << c.key;
        EXPECT_EQ(driver.titles, c.titles) << c.key;
    }
    EXPECT_TRUE(MainFlowScreens::standard().tourScreens.contains(QStringLiteral("teamStats")));
}

// Turkish capitals follow Turkish rules on the page and on its tour's buttons:
// "TAKIM İSTATİSTİKLERİ", "İLERİ", "GERİ", as the tour cards write them.
TEST_F(TeamStatsScreenTest, TurkishCapitalsKeepTheirDots)
{
    TeamStatsScreen* page = open(QStringLiteral("tr"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->topBar()->titleLabel()->text(), QStringLiteral("TAKIM İSTATİSTİKLERİ"));
    QStringList buttons;
    // Reads the buttons at index 1 only, so the list gets three entries once. A missing button
    // adds a placeholder, which keeps the positions and shows which one was absent. Returning next
    // at each stop lets the tour run to its end.
    SpotlightDriver driver([&buttons](const QString&, int index) {
        SpotlightOverlay* overlay = SpotlightDriver::visibleOverlay();
        if (index == 1 && overlay) {
            for (const char* name : { "spotlight-skip", "spotlight-back", "spotlight-next" }) {
                auto* button = overlay->findChild<QPushButton*>(QString::fromLatin1(name));
                buttons << (button ? button->text() : QStringLiteral("<none>"));
            }
            EXPECT_FALSE(uitest::shoot(overlay->window(), QStringLiteral("team-stats-tour-tr")).isNull());
        }
        return SpotlightDriver::Press::next;
    });
    EXPECT_TRUE(QCoro::waitFor(ScreenTours::run(QStringLiteral("teamStats:detail"))));
    EXPECT_EQ(buttons, (QStringList { QStringLiteral("ATLA"), QStringLiteral("GERİ"), QStringLiteral("İLERİ") }));
}

// Takes a picture in each language and size and checks that no text is cut off. Comparing the
// joined texts with an empty string makes a failure print the clipped ones. The width is part of
// the picture's name, so the two Japanese shots don't overwrite each other.
TEST_F(TeamStatsScreenTest, Screenshots)
{
    struct Shot {
        const char* language;
        QSize size;
    };
    const Shot shots[] = { { "de", QSize(1024, 700) }, { "ja", QSize(1024, 700) }, { "ja", QSize(1600, 1000) } };
    for (const Shot& shot : shots) {
        const QString language = QString::fromLatin1(shot.language);
        TeamStatsScreen* page = open(language, shot.size);
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("team-stats-%1-%2").arg(language).arg(shot.size.width())).isNull());
        EXPECT_EQ(uitest::clippedTexts(page).join(QStringLiteral("\n")).toStdString(), "") << shot.language;
    }
}
