/*
 * Tests a player's statistics page against a small stored season whose figures can be worked out
 * by hand. The fixture writes a roster, three matches and nine calendar events; openLoading() then
 * reaches the page through the roster's "view" action, and open() also waits until the season has
 * been counted. From there the tests read the page's sections: header, figures, skills, shot map,
 * trend, matches, attendance and share card. Others watch the order in which the sections are
 * built, delete the page halfway, lock the archive or script the save dialog. Changing one action
 * in SetUp therefore shifts expected values in many tests.
 */
#include "features/players/PlayerDetailScreen.h"

#include "features/players/PlayerPagesFixture.h"

#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "features/onboarding/SpotlightDriver.h"
#include "features/players/PlayerSeasonLists.h"
#include "features/players/PlayerShareCard.h"
#include "features/players/PlayerSkillBreakdown.h"
#include "features/players/PlayerTrajectoryMap.h"
#include "features/roster/RosterScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/players/PlayerShotMapPainter.h"
#include "logic/rules/MatchRules.h"
#include "logic/tours/ScreenTours.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "platform/FileDialogs.h"
#include "platform/PrivateTempFolder.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/BusySpinner.h"
#include "widgets/FeedbackCard.h"
#include "widgets/HintCard.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/PlayerShotMapView.h"
#include "widgets/PlayerTrendSection.h"
#include "widgets/TopBar.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QtMath>
#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QFutureWatcher>
#include <QToolButton>
#include <sqlite3.h>
#include <array>
#include <optional>

namespace {

using S = Skill;
using E = Evaluation;

// One path for all drawn shots: the tests count the shots on the map and do not look at where they
// lie.
const Trajectory kShot { 0.3, 0.8, 0.6, 0.2 };

// Calls `seen` with every event the application delivers, and once in every turn
// of the event loop with a null event.
class TurnWatch : public QObject {
public:
    // The filter sits on the application object, so it sees events for all objects of the main
    // thread. The first turn event is posted here; customEvent keeps the chain going from then on.
    explicit TurnWatch(std::function<void(QObject*, QEvent*)> seen)
        : seen_(std::move(seen))
    {
        qApp->installEventFilter(this);
        QCoreApplication::postEvent(this, new QEvent(kTurn));
    }
    ~TurnWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The watch's own turn events also pass through the application filter. They are left out
        // here, since customEvent reports them itself with a null event. Returning the base result
        // lets all events through to their receivers.
        if (watched != this)
            seen_(watched, event);
        return QObject::eventFilter(watched, event);
    }
    void customEvent(QEvent* event) override
    {
        if (event->type() != kTurn)
            return;
        seen_(this, nullptr);
        // Delivered in the next turn: an event posted while the queue is sent waits for it.
        QCoreApplication::postEvent(this, new QEvent(kTurn));
    }

private:
    // Registered once per process, which gives a number that does not collide with other custom
    // events.
    static inline const QEvent::Type kTurn = QEvent::Type(QEvent::registerEventType());
    std::function<void(QObject*, QEvent*)> seen_;
};

// A match of the roster player #7 (match id 1) with teammates 2..6, whose actions
// are appended one second apart.
struct Fixture {
    // The match under construction. The tests' player has id 1 in it but wears number 7, so ids
    // and shirt numbers must not be mixed up here.
    Match m;
    int seconds = 0;

    // `us` and `them` are the two stored sides, not necessarily the own team and the other one:
    // for an away match the caller passes the own team's name second.
    Fixture(const QString& teamId, int month, int day, const char* us, const char* them)
    {
        m.teamId = teamId;
        m.ourTeamName = QString::fromUtf8(us);
        m.opponentName = QString::fromUtf8(them);
        m.date = DateTime::fromParts(2025, month, day, 20, 30);
        m.sets.push_back(MatchSet { 1, 0, 0, std::nullopt });
        m.players.emplace_back(1, QStringLiteral("Rossi"), 7);
        for (qint64 id = 2; id <= 6; ++id)
            m.players.emplace_back(id, QStringLiteral("P%1").arg(id), int(id));
    }
    // Adds an action of player 1 to the first set. Without a zone the action stays out of the zone
    // grid, and without `shot` it has no trajectory and stays off the shot map. The counter rises
    // before use, so the first action is one second after the match's start and no two share a
    // time.
    ActionPtr act(S skill, E rating, std::optional<int> zone = std::nullopt, bool shot = false)
    {
        VolleyballAction a;
        a.skill = skill;
        a.evaluation = rating;
        a.playerId = 1;
        a.setId = 1;
        a.zone = zone;
        a.timestamp = m.date.addSecs(++seconds);
        if (shot)
            a.trajectory = kShot;
        return m.addAction(a);
    }
};

// Stores the season that the expected figures are derived from. Number 7 has matches and sessions,
// number 9 has neither, and number 11 has one session but no match, which gives the page its full,
// empty and attendance-only forms.
class PlayerDetailScreenTest : public PlayerPagesTest {
protected:
    void SetUp() override
    {
        PlayerPagesTest::SetUp();
        TeamPlayer rossi;
        rossi.id = QStringLiteral("p7");
        rossi.number = 7;
        rossi.firstName = QStringLiteral("Mario");
        rossi.lastName = QStringLiteral("Rossi");
        rossi.roles = { QStringLiteral("Banda"), QStringLiteral("Opposto") };
        rossi.weight = 80;
        rossi.height = 1.80;
        // The fraction is there on purpose for the header, which shows 45 cm: the value is cut,
        // not rounded to 46.
        rossi.jump = 45.9;
        rossi.size = QStringLiteral("M");
        rossi.note = QStringLiteral("Mancino");
        TeamPlayer bench;
        bench.id = QStringLiteral("p9");
        bench.number = 9;
        bench.firstName = QStringLiteral("Luca");
        bench.lastName = QStringLiteral("Neri");
        // Copied from the bench player, so the last name Neri is shared; id, number and first name
        // are replaced.
        TeamPlayer trainee = bench;
        trainee.id = QStringLiteral("p11");
        trainee.number = 11;
        trainee.firstName = QStringLiteral("Sara");
        saveRoster({ rossi, bench, trainee }, rossi.id);
        // 3 March, at home: 9 actions, 4 points, 3 errors; drawn serves and attacks.
        Fixture a(teamId_, 3, 3, "Volley KELM", "Olimpia");
        // Points are one perfect serve and three perfect attacks; the perfect reception further
        // down is not a point. One error each in serve, attack and reception makes three. The
        // three serves and four attacks carry a trajectory, so the shot map has seven shots in
        // all.
        a.act(S::serve, E::perfect, std::nullopt, true);
        a.act(S::serve, E::error, std::nullopt, true);
        a.act(S::serve, E::plus, std::nullopt, true);
        for (E rating : { E::perfect, E::perfect, E::perfect, E::error })
            a.act(S::attack, rating, 4, true);
        a.act(S::reception, E::perfect);
        a.act(S::reception, E::error);
        // This is the only match with a lineup, so the on-court figures can come from its single
        // set alone.
        Lineup lineup;
        lineup.setId = 1;
        lineup.start = { 1, 2, 3, 4, 5, 6 };
        a.m.lineups = { lineup };
        // 10 March, away: the team is stored on the opponent's side.
        Fixture b(teamId_, 3, 10, "Aurora", "Volley KELM");
        // These two attacks have no zone. They count as errors in the season's totals but appear
        // in no cell of the zone grid.
        b.act(S::attack, E::error);
        b.act(S::attack, E::error);
        b.act(S::block, E::perfect);
        b.act(S::serve, E::slash);
        // 17 March, at home.
        Fixture c(teamId_, 3, 17, "Volley KELM", "Olimpia");
        // Six actions without a point and with one error. The three attacks have zones 2 and 3,
        // which the first match leaves empty.
        c.act(S::reception, E::plus);
        c.act(S::reception, E::neutral);
        c.act(S::reception, E::minus);
        c.act(S::attack, E::error, 2);
        c.act(S::attack, E::plus, 3);
        c.act(S::attack, E::neutral, 3);
        // The expected rally count is taken from the match in memory with the rules function, so
        // the page's figure is compared with a count made before anything was stored.
        const RalliesOnCourt rallies = ralliesOnCourtInSet(a.m, 1);
        rallies_ = rallies.count(1) ? rallies.at(1) : 0;
        // Saved out of date order, the latest match first and the middle one last. The match list
        // can show newest first only by sorting on the date, not by relying on the order of
        // storage.
        for (Fixture* f : { &c, &a, &b })
            ASSERT_EQ(DatabaseManager::saveMatch(f->m), WriteResult::saved);

        // Seven sessions of #7 (six present, one sick), a match call-up that is not a
        // session, and one session of #11 only.
        auto session = [this](int day, EventType type, const char* player, AttendanceStatus status) {
            // The day goes into the event id as well, so the nine events stay distinct and none
            // replaces another.
            storeSession(QStringLiteral("e%1").arg(day), DateTime::fromParts(2025, 4, day, 18, 0), type,
                { PlayerAttendance { QString::fromLatin1(player), status } });
        };
        // Day 4 is the sick day and day 6 is a weights session; the other five are training
        // sessions attended. That makes 6 of 7 present, or 85.7%.
        for (int day = 1; day <= 7; ++day)
            session(day, day == 6 ? EventType::weights : EventType::training, "p7",
                day == 4 ? AttendanceStatus::malattia : AttendanceStatus::presente);
        // Marked absent on a match day: if match events were counted as sessions, both the number
        // of sessions and the absences would be one too high.
        session(8, EventType::match, "p7", AttendanceStatus::assente);
        session(9, EventType::training, "p11", AttendanceStatus::infortunio);
    }

    // The page as the user reaches it: the roster area of the real application,
    // then "view" on the player's card.
    // The page just opened, still counting its season.
    PlayerDetailScreen* openLoading(const QString& playerId, const QString& language = QStringLiteral("it"),
        QSize size = QSize(1024, 700))
    {
        // Null results have already been recorded as failures, so callers just stop at their own
        // null check.
        RosterScreen* roster = openRoster(language, size);
        if (!roster) {
            ADD_FAILURE() << "no roster";
            return nullptr;
        }
        const TeamPlayer player = rosterPlayer(roster, playerId);
        EXPECT_TRUE(roster->cardMenuValues(player).contains(QStringLiteral("view")));
        roster->runCardAction(QStringLiteral("view"), player);
        auto* page = qobject_cast<PlayerDetailScreen*>(app_->navigator()->top());
        if (!page) {
            ADD_FAILURE() << "no player page";
            return nullptr;
        }
        // The page must still be loading when it comes out of the push. Tests that watch the
        // sections arrive depend on this, because no event has been let through in between.
        EXPECT_EQ(page->state(), PlayerDetailScreen::State::loading);
        return page;
    }

    PlayerDetailScreen* open(const QString& playerId, const QString& language = QStringLiteral("it"),
        QSize size = QSize(1024, 700))
    {
        PlayerDetailScreen* page = openLoading(playerId, language, size);
        if (!page)
            return nullptr;
        // Leaving the loading state can mean shown, empty or failed. Which one it was is for the
        // caller to check.
        EXPECT_TRUE(uitest::waitUntil([page] { return page->state() != PlayerDetailScreen::State::loading; }));
        uitest::processEvents();
        return page;
    }

    static QString valueOf(QWidget* root, const char* name)
    {
        // A missing label yields a text no figure can have, so the failure message tells it apart
        // from a label that is empty.
        auto* label = root->findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("Value"));
        return label ? label->text() : QStringLiteral("<none>");
    }

    static QStringList texts(const QList<QLabel*>& labels)
    {
        QStringList out;
        for (QLabel* l : labels)
            out << l->text();
        return out;
    }

    // Rallies of the first match's set with player 1 on court, filled by SetUp; stays 0 if the
    // rules function has no entry for him.
    int rallies_ = 0;
};

} // namespace

TEST_F(PlayerDetailScreenTest, HeaderAndFiguresOfTheStoredSeason)
{
    PlayerDetailScreen* page = open(QStringLiteral("p7"));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->state(), PlayerDetailScreen::State::shown);
    EXPECT_EQ(page->topBar()->titleLabel()->text(), QStringLiteral("Mario Rossi"));
    EXPECT_TRUE(page->shareButton()->isVisibleTo(page));
    EXPECT_FALSE(page->suggestButton()->isVisibleTo(page));

    QWidget* header = page->header();
    EXPECT_EQ(header->findChild<QLabel*>(QStringLiteral("playerHeaderNumber"))->text(), QStringLiteral("#7"));
    EXPECT_NE(header->findChild<QWidget*>(QStringLiteral("playerHeaderCaptain")), nullptr);
    EXPECT_EQ(texts(header->findChildren<QLabel*>(QStringLiteral("playerRoleChip"))),
        (QStringList { QStringLiteral("Banda"), QStringLiteral("Opposto") }));
    // Weight and height also give the index checked next: 80 / (1.80 x 1.80) = 24.69, shown as
    // 24.7.
    EXPECT_EQ(header->findChild<QLabel*>(QStringLiteral("playerHeaderBody"))->text(),
        QStringLiteral("80.0 kg · 1.80 m · ↑ 45 cm · taglia M"));
    EXPECT_EQ(header->findChild<QLabel*>(QStringLiteral("playerHeaderBmi"))->text(), QStringLiteral("24.7"));
    EXPECT_EQ(header->findChild<QLabel*>(QStringLiteral("playerHeaderNote"))->text(), QStringLiteral("Mancino"));
    auto* hint = page->content()->findChild<HintCard*>();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->hintId(), QStringLiteral("player_share_card"));

    // 19 actions over 3 matches: 5 points (no perfect reception among them), 6 errors.
    const struct {
        const char* name;
        const char* value;
    } figures[] = {
        { "playerStatMatches", "3" }, { "playerStatActions", "19" }, { "playerStatPoints", "5" },
        { "playerStatErrors", "6" }, { "playerStatEfficiency", "-5.3%" }, { "playerStatActionsPerMatch", "6.3" },
        { "playerStatPointsPerMatch", "1.7" }, { "playerStatErrorsPerMatch", "2.0" },
    };
    // The totals add up over the matches: 9 + 4 + 6 actions, 4 + 1 + 0 points, 3 + 2 + 1 errors.
    // Efficiency is (5 - 6) / 19 = -5.3%, and the last three figures divide by 3 matches, for
    // example 19 / 3 = 6.3.
    for (const auto& f : figures)
        EXPECT_EQ(valueOf(page->quickStats(), f.name), QString::fromUtf8(f.value)) << f.name;
    auto* efficiency = page->quickStats()->findChild<QLabel*>(QStringLiteral("playerStatEfficiencyValue"));
    EXPECT_EQ(efficiency->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFF44336));

    // On court only in the first match's set, where the lineup has him.
    ASSERT_NE(page->onCourt(), nullptr);
    // Makes sure the comparison below means something: with no rallies at all, a page that counted
    // nothing would pass as well.
    EXPECT_GT(rallies_, 0);
    EXPECT_EQ(valueOf(page->onCourt(), "playerSetsOnCourt"), QStringLiteral("1"));
    EXPECT_EQ(valueOf(page->onCourt(), "playerRalliesOnCourt"), QString::number(rallies_));

    // The zone grid: front row 4, 3, 2, back row 5, 6, 1.
    QList<int> zones;
    for (PlayerZoneCell* cell : page->zoneCells())
        zones << cell->zone();
    EXPECT_EQ(zones, (QList<int> { 4, 3, 2, 5, 6, 1 }));
    const struct {
        int zone;
        const char* percent;
        const char* attacks;
        QRgb fill;
    } cells[] = {
        { 4, "50%", "4 att.", 0 },
        { 2, "-100%", "1 att.", 0xFFC0392B },
        { 3, "0%", "2 att.", 0xFFC0DD97 },
        { 1, "", "", PlayerZoneCell::kEmpty },
    };
    // Per zone the figure is points minus errors over attacks. Zone 4 has three perfect and one
    // error, (3 - 1) / 4 = 50%; zone 2 has one error, -100%; zone 3 has a plus and a neutral, 0%.
    // An unused zone shows no text instead of 0%.
    for (const auto& c : cells) {
        PlayerZoneCell* cell = page->zoneCells().at(zones.indexOf(c.zone));
        EXPECT_EQ(cell->percentText(), QString::fromUtf8(c.percent)) << c.zone;
        EXPECT_EQ(cell->attacksText(), QString::fromUtf8(c.attacks)) << c.zone;
        // A fill of 0 in the table means that the colour of this cell is not compared.
        if (c.fill)
            EXPECT_EQ(cell->fill().rgb(), QColor::fromRgba(c.fill).rgb()) << c.zone;
    }
    EXPECT_NE(page->trend(), nullptr);
    EXPECT_EQ(page->trend()->canvas()->dateLabels().size(), 3);
}

// The page is built a part per turn: the header and the figures are painted
// before the sections after them are made, and each section comes in a turn of
// its own; the page counts as shown once the last one is in. That holds too when
// the season's answer comes in behind a paint the window already asked for (a
// frame of the spinner, on a busy machine): that paint is made in the answer's own
// turn, before the new page's show is delivered, and leaves the figures out.
TEST_F(PlayerDetailScreenTest, TheFiguresArePaintedBeforeTheSectionsAfterThemAreBuilt)
{
    const struct {
        const char* language;
        bool behindAPaint;
    } cases[] = { { "en", false }, { "de", true }, { "ja", true } };
    for (const auto& c : cases) {
        const bool behindAPaint = c.behindAPaint;
        const QString language = QString::fromLatin1(c.language);
        SCOPED_TRACE(language.toStdString() + (behindAPaint ? ", answer behind a paint asked for" : ", answer alone"));
        PlayerDetailScreen* page = openLoading(QStringLiteral("p7"), language, QSize(1008, 652));
        ASSERT_NE(page, nullptr);
        if (behindAPaint) {
            // The season is counted on a worker; its answer is posted once it is done.
            ASSERT_TRUE(uitest::waitUntil([page] { return page->findChild<QFutureWatcherBase*>() != nullptr; }));
            // This blocks the main thread without running its event loop. The worker can finish,
            // but its answer stays undelivered, which the check for the loading state confirms.
            QThreadPool::globalInstance()->waitForDone();
            ASSERT_EQ(page->state(), PlayerDetailScreen::State::loading);
            auto* spinner = page->findChild<BusySpinner*>(QStringLiteral("playerDetailSpinner"));
            ASSERT_NE(spinner, nullptr);
            spinner->update();  // what its frame timer does
        }
        using Seen = std::array<bool, 6>;  // skills, shot map, trend, matches, attendance, shown
        // Takes a snapshot of which sections exist. Comparing snapshots is how the test notices
        // that something was added.
        const auto now = [page] {
            return Seen { page->skills() != nullptr, page->trajectoryMap() != nullptr, page->trend() != nullptr,
                page->matchHistory() != nullptr, page->attendance() != nullptr,
                page->state() == PlayerDetailScreen::State::shown };
        };
        // What the page holds at the first paint of its figures, and once in every turn
        // of the event loop (an event that posts itself again is delivered once a turn).
        std::optional<Seen> atFiguresPaint;
        // Holds a snapshot only where it differs from the one before, so idle turns between two
        // sections leave no trace and the list does not depend on how fast the machine is.
        std::vector<Seen> turns;
        // Declared after the two results it writes to, so it is destroyed before them and no late
        // event can reach a dead variable. Until the figures exist there is nothing to record and
        // the callback returns at once.
        TurnWatch watch([&](QObject* watched, QEvent* event) {
            QWidget* figures = page->quickStats();
            if (!figures)
                return;
            if (!event) {
                if (turns.empty() || turns.back() != now())
                    turns.push_back(now());
            } else if (event->type() == QEvent::Paint && !atFiguresPaint
                && (watched == figures || figures->isAncestorOf(qobject_cast<QWidget*>(watched)))) {
                // A paint of the figures widget or of a child inside it counts, and only the first
                // one is kept.
                atFiguresPaint = now();
            }
        });
        ASSERT_TRUE(uitest::waitUntil([page] { return page->state() == PlayerDetailScreen::State::shown; }));
        // The wait can end in the very turn that finished the page, before the next turn event is
        // delivered; the final snapshot is then added by hand.
        if (turns.back() != now())
            turns.push_back(now());

        ASSERT_TRUE(atFiguresPaint.has_value());
        EXPECT_EQ(*atFiguresPaint, (Seen { false, false, false, false, false, false }));
        // The figures alone, then the skills, the shots, the trend, the matches and the
        // attendance each in a later turn: no two came in together.
        const std::vector<Seen> expected {
            { false, false, false, false, false, false },
            { true, false, false, false, false, false },
            { true, true, false, false, false, false },
            { true, true, true, false, false, false },
            { true, true, true, true, false, false },
            { true, true, true, true, true, true },
        };
        // Whole lists are compared, so a section that came early, late or together with another
        // one fails the test. Attendance and the shown state arrive as one step.
        EXPECT_EQ(turns, expected);
        EXPECT_EQ(valueOf(page->quickStats(), "playerStatMatches"), QStringLiteral("3"));
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("player-in-parts-%1-1008").arg(language)).isNull());
    }
}

// Left while its sections are still coming in (each part in turn, from the one that
// shows the figures to the last), the page goes with nothing of it running on; a page
// covered by another one meanwhile ends whole, every section shown.
TEST_F(PlayerDetailScreenTest, APageLeftWhileItsSectionsComeInIsSafe)
{
    // With 0 the page is deleted as soon as its header exists; each further turn lets the building
    // go on. Four stays just short of the end, since five sections follow the figures.
    for (const int turnsBeforeLeaving : { 0, 1, 2, 3, 4 }) {
        SCOPED_TRACE(turnsBeforeLeaving);
        PlayerDetailScreen* page = openLoading(QStringLiteral("p7"), QStringLiteral("en"));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(uitest::waitUntil([page] { return page->header() != nullptr; }));
        for (int turn = 0; turn < turnsBeforeLeaving; ++turn)
            QCoreApplication::processEvents();
        // Guards the case itself: a page that was already complete would have no building left to
        // interrupt.
        ASSERT_NE(page->state(), PlayerDetailScreen::State::shown);
        const QPointer<PlayerDetailScreen> gone(page);
        delete page;
        // The pointer is null right after the delete. What matters is the event loop running for
        // 50 ms, so that a queued step still aimed at the deleted page would be run here.
        QTest::qWait(50);
        EXPECT_TRUE(gone.isNull());
    }
    PlayerDetailScreen* page = openLoading(QStringLiteral("p7"), QStringLiteral("en"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(uitest::waitUntil([page] { return page->header() != nullptr; }));
    // An empty widget covers the page while its sections are still to come; the building must
    // reach its end underneath.
    app_->navigator()->push(new QWidget);
    ASSERT_TRUE(uitest::waitUntil([page] { return page->state() == PlayerDetailScreen::State::shown; }));
    app_->navigator()->pop();
    // isVisible() also depends on the ancestors being shown, so the sections are checked only
    // after the page is back on top.
    ASSERT_TRUE(uitest::waitUntil([this, page] { return app_->navigator()->top() == page; }));
    uitest::processEvents();
    for (QWidget* section : std::initializer_list<QWidget*> { page->header(), page->quickStats(), page->skills(),
             page->trajectoryMap(), page->trend(), page->matchHistory(), page->attendance() }) {
        ASSERT_NE(section, nullptr);
        EXPECT_TRUE(section->isVisible()) << section->objectName().toStdString();
    }
}

TEST_F(PlayerDetailScreenTest, SkillBreakdownCardsBarsAndFormula)
{
    PlayerDetailScreen* page = open(QStringLiteral("p7"));
    ASSERT_NE(page, nullptr);
    PlayerSkillBreakdown* skills = page->skills();
    ASSERT_NE(skills, nullptr);
    QList<int> order;
    for (QWidget* card : skills->findChildren<QWidget*>(QStringLiteral("playerSkillCard")))
        order << card->property("skill").toInt();
    // The order is fixed by skill, not by the number of actions: attack has the most with nine,
    // but stands third.
    EXPECT_EQ(order, (QList<int> { skillIndex(S::serve), skillIndex(S::reception), skillIndex(S::attack), skillIndex(S::block) }));

    auto cardOf = [skills](S skill) -> QWidget* {
        for (QWidget* card : skills->findChildren<QWidget*>(QStringLiteral("playerSkillCard")))
            if (card->property("skill").toInt() == skillIndex(skill))
                return card;
        return nullptr;
    };
    // Collects a card's small figures as caption to value, so the checks do not depend on where a
    // figure stands in the card.
    auto figuresOf = [](QWidget* card) {
        QMap<QString, QString> out;
        for (QWidget* stat : card->findChildren<QWidget*>(QStringLiteral("playerMiniStat")))
            out.insert(stat->property("caption").toString(),
                stat->findChild<QLabel*>(QStringLiteral("playerMiniStatValue"))->text());
        return out;
    };
    // Attack: # 3, + 1, ! 1, = 4 out of 9.
    QWidget* attack = cardOf(S::attack);
    ASSERT_NE(attack, nullptr);
    // The shares are rounded one by one, so 33, 11, 11 and 44 add up to 99 and not to 100.
    EXPECT_EQ(texts(attack->findChildren<QLabel*>(QStringLiteral("playerRatingLegend"))),
        (QStringList { "#  3  (33%)", "+  1  (11%)", "!  1  (11%)", "=  4  (44%)" }));
    const QMap<QString, QString> attackFigures = figuresOf(attack);
    // Three perfect less four errors over nine attacks is -11.1%. Efficacy is (3 + 1) / 9 = 44.4%.
    // Negativity has the same value here from the four errors, as these attacks hold no other
    // negative rating.
    EXPECT_EQ(attackFigures.value(QStringLiteral("Efficienza")), QStringLiteral("-11.1%"));
    EXPECT_EQ(attackFigures.value(QStringLiteral("Efficacia")), QStringLiteral("44.4%"));
    EXPECT_EQ(attackFigures.value(QStringLiteral("Negatività")), QStringLiteral("44.4%"));
    EXPECT_EQ(attackFigures.value(QStringLiteral("Punti diretti (#)")), QStringLiteral("3"));
    EXPECT_EQ(attackFigures.value(QStringLiteral("# su azioni")), QStringLiteral("33.3%"));
    EXPECT_EQ(attackFigures.value(QStringLiteral("= su azioni")), QStringLiteral("44.4%"));
    auto* bar = attack->findChild<PlayerRatingBar*>();
    ASSERT_NE(bar, nullptr);
    // A width of 90 for nine attacks makes 10 per action: the three perfect ones take 30 and the
    // four errors 40.
    const auto segments = bar->segments(90);
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_DOUBLE_EQ(segments[0].rect.width(), 30);
    EXPECT_DOUBLE_EQ(segments[3].rect.width(), 40);

    // Reception: no direct points, six figures.
    const QMap<QString, QString> reception = figuresOf(cardOf(S::reception));
    EXPECT_EQ(reception.size(), 6);
    EXPECT_FALSE(reception.contains(QStringLiteral("Punti diretti (#)")));
    // One perfect and one error among five receptions cancel out; zero is written with a plus
    // sign.
    EXPECT_EQ(reception.value(QStringLiteral("Efficienza")), QStringLiteral("+0.0%"));

    // The comparison: attack reaches left in red, block fills the right half.
    QMap<int, PlayerEfficiencyBar*> bars;
    for (auto* b : skills->findChildren<PlayerEfficiencyBar*>(QStringLiteral("playerEffBar")))
        bars.insert(b->property("skill").toInt(), b);
    ASSERT_EQ(bars.size(), 4);
    // The bar starts in the middle, at 100 of 200, and a full half stands for 100%. Attack at -1/9
    // reaches 11.1 to the left; the single perfect block is 100% and fills the right half. Serve
    // has one perfect and one error out of four, which leaves a width of zero.
    EXPECT_EQ(PlayerEfficiencyBar::fill(bars[skillIndex(S::attack)]->efficiency(), 200), QRectF(100 - 100.0 / 9, 0, 100.0 / 9, 16));
    EXPECT_EQ(PlayerEfficiencyBar::color(bars[skillIndex(S::attack)]->efficiency()), QColor::fromRgba(0xFFF44336));
    EXPECT_EQ(PlayerEfficiencyBar::fill(bars[skillIndex(S::block)]->efficiency(), 200), QRectF(100, 0, 100, 16));
    EXPECT_EQ(PlayerEfficiencyBar::fill(bars[skillIndex(S::serve)]->efficiency(), 200).width(), 0);
    EXPECT_EQ(texts(skills->findChildren<QLabel*>(QStringLiteral("playerEffBarValue"))),
        (QStringList { "+0%", "+0%", "-11%", "+100%" }));

    // The effectiveness figure explains itself; its button closes the dialog.
    QPushButton* efficacy = nullptr;
    for (QWidget* stat : attack->findChildren<QWidget*>(QStringLiteral("playerMiniStat")))
        if (stat->property("caption").toString() == QStringLiteral("Efficacia"))
            efficacy = qobject_cast<QPushButton*>(stat);
    ASSERT_NE(efficacy, nullptr);
    efficacy->click();
    AlertDialog* dialog = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] {
        dialog = app_->findChild<AlertDialog*>(QStringLiteral("playerFormulaDialog"));
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("alert-title"))->text(), QStringLiteral("Efficacia"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("playerFormulaNumerator"))->text(),
        QStringLiteral("perfette (#) + positive (+)"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("playerFormulaDenominator"))->text(), QStringLiteral("azioni totali"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("alert-body"))->text(),
        AppLocale::textsOf(page).playerFormulaEfcNote());
    // Closing may hide the dialog or delete it. The guarded pointer lets the wait accept either,
    // without touching a destroyed object.
    const QPointer<AlertDialog> watched(dialog);
    dialog->findChild<QPushButton*>()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !watched || !watched->isVisible(); }));
    // Figures without a formula do not react.
    for (QWidget* stat : attack->findChildren<QWidget*>(QStringLiteral("playerMiniStat")))
        if (stat->property("caption").toString() == QStringLiteral("Punti diretti (#)"))
            EXPECT_EQ(qobject_cast<QPushButton*>(stat), nullptr);
}

// The figures of a skill card are drawn in their colours: a negative efficiency in
// red, effectiveness blue, negativity orange, points green, errors red.
TEST_F(PlayerDetailScreenTest, SkillCardFiguresAreDrawnInTheirColours)
{
    PlayerDetailScreen* page = open(QStringLiteral("p7"));
    ASSERT_NE(page, nullptr);
    QWidget* attack = nullptr;
    for (QWidget* card : page->skills()->findChildren<QWidget*>(QStringLiteral("playerSkillCard")))
        if (card->property("skill").toInt() == skillIndex(S::attack))
            attack = card;
    ASSERT_NE(attack, nullptr);
    // Colours are measured in the rendered picture, not read from a palette, so a colour that is
    // set but not used in drawing would be noticed.
    const QImage image = uitest::shoot(attack, QStringLiteral("player-skill-card-colours"));
    ASSERT_FALSE(image.isNull());
    const QMap<QString, QRgb> expected {
        { QStringLiteral("Efficienza"), 0xFFF44336 },
        { QStringLiteral("Efficacia"), 0xFF1E88E5 },
        { QStringLiteral("Negatività"), 0xFFFF7043 },
        { QStringLiteral("Punti diretti (#)"), 0xFF388E3C },
        { QStringLiteral("Errori (=)"), 0xFFE53935 },
    };
    // Counts the figures that were compared. Without it, a renamed caption would be skipped by the
    // loop and the test would pass without having checked that colour.
    int checked = 0;
    for (QWidget* stat : attack->findChildren<QWidget*>(QStringLiteral("playerMiniStat"))) {
        const QString caption = stat->property("caption").toString();
        if (!expected.contains(caption))
            continue;
        const QColor ink
            = uitest::inkOnWhite(image, attack, stat->findChild<QLabel*>(QStringLiteral("playerMiniStatValue")));
        EXPECT_TRUE(uitest::alike(ink, QColor::fromRgba(expected.value(caption))))
            << caption.toStdString() << " drawn in " << ink.name().toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, expected.size());
}

TEST_F(PlayerDetailScreenTest, ShotMapFiltersChangeCountsButHidingDoesNot)
{
    PlayerDetailScreen* page = open(QStringLiteral("p7"));
    ASSERT_NE(page, nullptr);
    PlayerTrajectoryMap* map = page->trajectoryMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->view(), TrajectoryView::dots);
    ASSERT_NE(map->skillChip(std::nullopt), nullptr);
    ASSERT_NE(map->skillChip(S::serve), nullptr);
    ASSERT_NE(map->skillChip(S::attack), nullptr);
    // Reception has five actions but none with a trajectory, so the map offers no chip for it.
    EXPECT_EQ(map->skillChip(S::reception), nullptr);
    // Lists the legend in the fixed order of the ratings and leaves out ratings that have no
    // entry, so the expected lists show both what is offered and its count.
    auto legend = [map] {
        QStringList out;
        for (Evaluation rating : kAllEvaluations)
            if (QPushButton* entry = map->legendEntry(rating))
                out << entry->text();
        return out;
    };
    // One perfect serve and three perfect attacks make 4, one serve is a plus, and one error in
    // each skill makes 2. Together these are the seven shots on the court.
    EXPECT_EQ(legend(), (QStringList { "# · 4", "+ · 1", "= · 2" }));
    EXPECT_EQ(map->court()->actions().size(), 7u);
    // The court takes the 260 it may have, upright at 9 : 16, centred in the card.
    EXPECT_EQ(map->court()->size(), QSize(260, 462));
    // One pixel of tolerance covers the rounding of integer centres.
    EXPECT_NEAR(map->court()->geometry().center().x(), map->width() / 2, 1);

    EXPECT_TRUE(uitest::showsText(map, QStringLiteral("# · 4")));
    // Hiding the four perfect shots leaves 7 - 4 = 3 on the court. The legend keeps its counts and
    // only fades the entry, which therefore stays there to be clicked again.
    map->legendEntry(E::perfect)->click();
    EXPECT_EQ(legend(), (QStringList { "# · 4", "+ · 1", "= · 2" }));
    EXPECT_TRUE(map->legendEntry(E::perfect)->property("faded").toBool());
    EXPECT_FALSE(map->legendEntry(E::plus)->property("faded").toBool());
    EXPECT_EQ(map->court()->actions().size(), 3u);

    // Choosing a skill does recount the legend: three perfect attacks and one error. The perfect
    // ones are still hidden from before, so a single shot is drawn.
    map->skillChip(S::attack)->click();
    EXPECT_EQ(legend(), (QStringList { "# · 3", "= · 1" }));
    EXPECT_EQ(map->court()->actions().size(), 1u);
    map->skillChip(S::attack)->click(); // the selected chip again: nothing changes
    EXPECT_TRUE(map->selectedSkill() == S::attack);
    map->skillChip(std::nullopt)->click();
    EXPECT_EQ(legend(), (QStringList { "# · 4", "+ · 1", "= · 2" }));
    EXPECT_TRUE(map->hidden().count(E::perfect)); // still hidden after the skill changes

    map->viewSegment(TrajectoryView::arrows)->click();
    EXPECT_EQ(map->court()->view(), TrajectoryView::arrows);
}

// The dot size follows what is drawn: hiding one rating of 21 shots brings the large dots.
TEST_F(PlayerDetailScreenTest, DotsGrowWhenTwentyOrFewerAreDrawn)
{
    // Shots 0 to 9 are serves and 10 to 20 attacks; shot 0 is the only error. That gives 21 shots,
    // one more than the limit for large dots.
    std::vector<ActionPtr> shots;
    for (int i = 0; i < 21; ++i) {
        auto a = std::make_shared<VolleyballAction>();
        a->skill = i < 10 ? S::serve : S::attack;
        a->evaluation = i == 0 ? E::error : E::perfect;
        a->trajectory = kShot;
        shots.push_back(a);
    }
    // The map is built on its own here, without page or database, and is driven through its
    // methods instead of clicks.
    PlayerTrajectoryMap map(shots, AppLocale::textsOf(nullptr));
    EXPECT_EQ(PlayerShotMapPainter::dotRadius(map.court()->actions().size()), 7);
    map.toggleRating(E::error);
    EXPECT_EQ(map.court()->actions().size(), 20u);
    EXPECT_EQ(PlayerShotMapPainter::dotRadius(map.court()->actions().size()), 9);
    // Both hidden ratings keep their counts among the ten serves, 1 error and 9 perfect, even
    // though nothing is left to draw.
    map.selectSkill(S::serve);
    EXPECT_EQ(map.countOf(E::error), 1);
    map.toggleRating(E::perfect);
    EXPECT_TRUE(map.visible().empty());
    EXPECT_EQ(map.countOf(E::perfect), 9);
}

TEST_F(PlayerDetailScreenTest, MatchesNewestFirstWithSideAndAttendanceTiles)
{
    PlayerDetailScreen* page = open(QStringLiteral("p7"));
    ASSERT_NE(page, nullptr);
    PlayerMatchHistory* history = page->matchHistory();
    ASSERT_EQ(history->rowCount(), 3);
    QList<PlayerMatchRow*> rows;
    // Rows are fetched one at a time through showRow, whose index 0 is the newest match. The null
    // check below comes before the first row is used.
    for (int i = 0; i < history->rowCount(); ++i)
        rows << history->showRow(i);
    ASSERT_FALSE(rows.contains(nullptr));
    EXPECT_EQ(rows[0]->dateText(), QStringLiteral("17/03/25"));
    EXPECT_EQ(rows[1]->dateText(), QStringLiteral("10/03/25"));
    EXPECT_EQ(rows[2]->dateText(), QStringLiteral("03/03/25"));
    // The columns are opponent, actions, points, errors and efficiency: (0 - 1) / 6 is -17%, (1 -
    // 2) / 4 is -25% and (4 - 3) / 9 is 11%.
    EXPECT_EQ(rows[0]->columnTexts(), (QStringList { "Olimpia", "6", "0", "1", "-17%" }));
    EXPECT_EQ(rows[0]->sideText(), QStringLiteral("Casa"));
    // Aurora is stored as the home side of this match, yet it must be listed as the opponent,
    // because the own team's name stands on the other side.
    EXPECT_EQ(rows[1]->columnTexts(), (QStringList { "Aurora", "4", "1", "2", "-25%" }));
    EXPECT_EQ(rows[1]->sideText(), QStringLiteral("Trasferta"));
    EXPECT_EQ(rows[2]->columnTexts(), (QStringList { "Olimpia", "9", "4", "3", "11%" }));
    EXPECT_EQ(rows[2]->efficiencyColor(), QColor::fromRgba(0xFF43A047));

    // Opened, the first match lists serve, reception and attack in that order.
    PlayerMatchRow* first = rows[2];
    EXPECT_FALSE(first->isExpanded());
    // The click goes near the row's top, which is still the heading once the row has grown. The
    // same spot therefore closes it again below.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_TRUE(first->isExpanded());
    QList<int> lines;
    for (QWidget* line : first->skillLines())
        lines << line->property("skill").toInt();
    // This match has no block, so there is no line for it even though the season's skill cards
    // include one.
    EXPECT_EQ(lines, (QList<int> { skillIndex(S::serve), skillIndex(S::reception), skillIndex(S::attack) }));
    EXPECT_EQ(texts(first->skillLines().first()->findChildren<QLabel*>(QStringLiteral("playerMatchRatingChip"))),
        (QStringList { "# 1", "+ 1", "= 1" }));
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_FALSE(first->isExpanded());

    // Seven sessions, six present and one sick; the match call-up is not a session.
    PlayerAttendanceSection* attendance = page->attendance();
    ASSERT_NE(attendance, nullptr);
    // Sessions, rate and then the kinds of missing. The last tile is the sick day; the third stays
    // 0 although the match call-up was marked absent.
    EXPECT_EQ(attendance->tileValues(), (QStringList { "7", "85.7%", "0", "0", "1" }));
    const QStringList entries = attendance->entryTexts();
    ASSERT_EQ(entries.size(), 7);
    EXPECT_EQ(entries[0], QStringLiteral("07/04/25 Allenamento Presente"));
    EXPECT_EQ(entries[1], QStringLiteral("06/04/25 Pesi Presente"));
    // Entries run from the newest day back, so index 3 is day 4. Just the date and type are
    // compared here, and the text for the sick status is left open.
    EXPECT_TRUE(entries[3].startsWith(QStringLiteral("04/04/25 Allenamento "))) << entries[3].toStdString();
}

TEST_F(PlayerDetailScreenTest, EnglishDatesPutTheMonthFirst)
{
    PlayerDetailScreen* page = open(QStringLiteral("p7"), QStringLiteral("en"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->matchHistory()->showRow(0)->dateText(), QStringLiteral("03/17/25"));
    // An entry is date, type and status in one text; its first eight characters are the date. 7
    // April is used, which the Italian order would show as 07/04/25.
    EXPECT_EQ(page->attendance()->entryTexts()[0].left(8), QStringLiteral("04/07/25"));
    EXPECT_EQ(page->matchHistory()->showRow(1)->sideText(), QStringLiteral("Away"));
}

TEST_F(PlayerDetailScreenTest, EmptyAttendanceOnlyAndUnreadableArchive)
{
    // Neither matches nor sessions: only the message with the shirt number.
    PlayerDetailScreen* page = open(QStringLiteral("p9"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->state(), PlayerDetailScreen::State::empty);
    EXPECT_EQ(page->message()->text(), QStringLiteral("Nessuna partita trovata per #9"));
    EXPECT_FALSE(page->shareButton()->isVisibleTo(page));
    // In the empty state no content is built at all, so sections must not be looked up through
    // content() before the state is known.
    EXPECT_EQ(page->content(), nullptr);

    // Sessions but no match: header, hint and attendance; no figures, no share.
    page = open(QStringLiteral("p11"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->state(), PlayerDetailScreen::State::shown);
    EXPECT_NE(page->header(), nullptr);
    EXPECT_NE(page->content()->findChild<HintCard*>(), nullptr);
    // Sections that rest on matches are left out entirely, not shown with zeros. The one session
    // was missed through injury, which gives a rate of 0.0% and a 1 in the fourth tile.
    EXPECT_EQ(page->quickStats(), nullptr);
    EXPECT_EQ(page->matchHistory(), nullptr);
    ASSERT_NE(page->attendance(), nullptr);
    EXPECT_EQ(page->attendance()->tileValues(), (QStringList { "1", "0.0%", "0", "1", "0" }));
    EXPECT_FALSE(page->shareButton()->isVisibleTo(page));
    // The running application is closed before the archive is locked, so the page below is opened
    // by a new one that meets the lock from the start.
    app_.reset();
    uitest::processEvents();

    // Another program holds the match archive: the page says so instead of showing no matches.
    lockArchive();
    page = open(QStringLiteral("p7"));
    ASSERT_NE(page, nullptr);
    // Failed has to stay apart from empty, otherwise a locked archive would look like a player
    // without matches. The title is still right, since name and number come from the roster.
    EXPECT_EQ(page->state(), PlayerDetailScreen::State::failed);
    EXPECT_EQ(page->message()->text(), QStringLiteral("Errore: ") + AppLocale::textsOf(page).archDatabaseUnavailable());
    EXPECT_FALSE(page->shareButton()->isVisibleTo(page));
    EXPECT_EQ(page->topBar()->titleLabel()->text(), QStringLiteral("Mario Rossi"));
}

TEST_F(PlayerDetailScreenTest, SuggestButtonFollowsReadOnlyLive)
{
    std::vector<QString> suggested;
    // Built directly with a blank player and a callback that notes the suggested player's id, so
    // no roster or navigator is involved.
    PlayerDetailScreen page(TeamPlayer {}, false,
        { [&suggested](QWidget*, const TeamPlayer& p) { suggested.push_back(p.id); } });
    page.resize(800, 600);
    page.show();
    EXPECT_FALSE(page.suggestButton()->isVisible());
    GuestTeam guest;
    guest.teamId = teamId_;
    guest.name = QStringLiteral("Volley KELM");
    guest.mode = GuestMode::follower;
    ASSERT_EQ(GuestTeamsService::add(guest), WriteResult::saved);
    // Storing the guest team is followed by a refresh, which brings the mode up to date. The open
    // page has to react to that without being opened again.
    ReadOnlyMode::refresh();
    ASSERT_TRUE(ReadOnlyMode::active());
    EXPECT_TRUE(page.suggestButton()->isVisible());
    page.suggestButton()->click();
    EXPECT_EQ(suggested.size(), 1u);
    // Taking the guest team out again tests the way back, where the button must disappear from the
    // same open page.
    ASSERT_EQ(GuestTeamsService::remove(teamId_), WriteResult::saved);
    ReadOnlyMode::refresh();
    EXPECT_FALSE(page.suggestButton()->isVisible());
}

TEST_F(PlayerDetailScreenTest, ToursPointAtThePagesParts)
{
    PlayerDetailScreen* page = open(QStringLiteral("p7"));
    ASSERT_NE(page, nullptr);
    const AppLocalizations& t = AppLocale::textsOf(page);
    struct Case {
        const char* key;
        QStringList titles;
    };
    // The short tour has two steps; the detailed one starts with the same two and adds four more.
    const Case cases[] = {
        { "playerStats", { t.playerTourCardTitle(), t.playerTourTrendTitle() } },
        { "playerStats:detail",
            { t.playerTourCardTitle(), t.playerTourTrendTitle(), t.playerTourSkillsTitle(), t.playerTourShotsTitle(),
                t.playerTourShareTitle(), t.playerTourDetailTitle() } },
    };
    for (const Case& c : cases) {
        // A new driver for each tour starts with an empty title list. It has no decision function,
        // so it presses "next" on each step. Its timer fires while waitFor runs the event loop,
        // which is what moves the tour on.
        SpotlightDriver driver;
        EXPECT_TRUE(QCoro::waitFor(ScreenTours::run(QString::fromLatin1(c.key)))) << c.key;
        EXPECT_EQ(driver.titles, c.titles) << c.key;
    }
    app_.reset();
    uitest::processEvents();
    // The tour is available only as long as its page exists; once the application is gone, the key
    // must no longer be known.
    EXPECT_FALSE(ScreenTours::has(QStringLiteral("playerStats")));
}

// The guided tour's statistics chapter opens the page for the demo team's player.
TEST_F(PlayerDetailScreenTest, GuidedTourShowsTheDemoPlayer)
{
    const MainFlowScreens screens = MainFlowScreens::standard();
    ASSERT_TRUE(screens.tourScreens.contains(QStringLiteral("playerStats")));
    // Demo matches and the demo session have to be in place before the page is built, as the page
    // reads its season from them. The session is declared before the navigator and so outlives it.
    DatabaseManager::serveDemoMatches();
    DemoMode::Session demo;
    PageNavigator navigator;
    QWidget* built = screens.tourScreens.value(QStringLiteral("playerStats"))(&navigator);
    auto* page = qobject_cast<PlayerDetailScreen*>(built);
    ASSERT_NE(page, nullptr);
    navigator.push(page);
    ASSERT_TRUE(uitest::waitUntil([page] { return page->state() != PlayerDetailScreen::State::loading; }));
    EXPECT_EQ(page->state(), PlayerDetailScreen::State::shown);
    // The state alone would not be enough: a player with sessions but no matches is shown too.
    EXPECT_GT(page->data()->matchCount, 0);
}

TEST_F(PlayerDetailScreenTest, Screenshots)
{
    struct Shot {
        const char* language;
        QSize size;
    };
    const Shot shots[] = { { "it", QSize(1600, 1000) }, { "en", QSize(1024, 700) }, { "de", QSize(1024, 700) },
        { "ja", QSize(1024, 700) }, { "ja", QSize(1600, 1000) } };
    for (const Shot& shot : shots) {
        const QString language = QString::fromLatin1(shot.language);
        PlayerDetailScreen* page = open(QStringLiteral("p7"), language, shot.size);
        ASSERT_NE(page, nullptr);
        const QString name = QStringLiteral("player-%1-%2").arg(language).arg(shot.size.width());
        EXPECT_FALSE(uitest::shoot(app_.get(), name).isNull());
        // The court keeps its size at both window widths, so a wider window must not stretch it.
        EXPECT_EQ(page->trajectoryMap()->court()->size(), QSize(260, 462));
        // The match list scrolled into view, its oldest match opened.
        page->matchHistory()->showRow(2)->setExpanded(true);
        uitest::processEvents();
        auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("playerDetailScroll"));
        // Scrolling to the end first and then asking for the list brings it in from below, moving
        // back no further than needed.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        uitest::processEvents();
        scroll->ensureWidgetVisible(page->matchHistory(), 0, 0);
        uitest::processEvents();
        EXPECT_FALSE(uitest::shoot(app_.get(), name + QStringLiteral("-list")).isNull());
        // The whole page, scrolled content included.
        page->content()->resize(page->content()->width(), page->content()->sizeHint().height());
        // The content was just resized to its full preferred height, so the picture also holds
        // what the scroll area would hide.
        EXPECT_FALSE(uitest::shoot(page->content(), name + QStringLiteral("-full")).isNull());
        EXPECT_EQ(uitest::clippedTexts(page->content()).join(QStringLiteral("\n")).toStdString(), "") << shot.language;
        // The content was resized by hand above, so the next shot begins with a newly opened
        // application and page.
        app_.reset();
        uitest::processEvents();
    }
}

TEST_F(PlayerDetailScreenTest, ShareCardIsMadeAtThreeTimesIntoAPrivateFolderAndOffered)
{
    auto dialogs = std::make_unique<ScriptedFileDialogs>();
    // Ownership moves to FileDialogs below; this plain pointer is kept to read afterwards what was
    // offered for saving. It is valid only while that instance stays installed.
    ScriptedFileDialogs* scripted = dialogs.get();
    scripted->nextSave.status = FileSaveOutcome::Status::saved;
    FileDialogs::setInstance(std::move(dialogs));

    PlayerDetailScreen* page = open(QStringLiteral("p7"));
    ASSERT_NE(page, nullptr);
    page->shareButton()->click();
    PlayerShareCardSheet* sheet = nullptr;
    ASSERT_TRUE(uitest::waitUntil([&] {
        sheet = app_->findChild<PlayerShareCardSheet*>(QStringLiteral("playerShareCardSheet"));
        return sheet && sheet->isVisible();
    }));
    const PlayerShareCardContent& card = sheet->picture().content();
    EXPECT_EQ(card.name, QStringLiteral("Mario Rossi"));
    EXPECT_EQ(card.roles, QStringLiteral("Banda · Opposto"));
    // The card repeats the page's season efficiency, (5 - 6) / 19, and has one entry for each of
    // the four skills played.
    EXPECT_EQ(card.figures[3].value, QStringLiteral("-5.3%"));
    EXPECT_EQ(card.skills.size(), 4u);

    // A second press while the picture is made does nothing.
    sheet->shareButton()->click();
    EXPECT_TRUE(sheet->busy());
    EXPECT_FALSE(sheet->shareButton()->isEnabled());
    // Called directly, because the disabled button would swallow a click. This way the method's
    // own guard against a second run is tested.
    sheet->captureAndShare();
    // The spy may be attached after the click because no events are processed in between, and the
    // busy state just checked shows that the work is still open.
    QSignalSpy done(sheet, &PlayerShareCardSheet::finished);
    ASSERT_TRUE(uitest::waitUntil([&] { return done.count() > 0; }));
    // One signal for two requests shows that the second one was dropped and not queued.
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(done.first().first().toBool());
    EXPECT_FALSE(sheet->busy());

    EXPECT_EQ(scripted->lastSuggestedName, QStringLiteral("stats_Mario_Rossi.png"));
    const QImage offered = QImage::fromData(scripted->lastBytes, "PNG");
    // The picture is three times the card's size. The height depends on the content and can be
    // fractional, so it is rounded up, which keeps the last row from being cut off.
    EXPECT_EQ(offered.width(), qRound(PlayerShareCardPicture::kWidth * 3));
    EXPECT_EQ(offered.height(), qCeil(sheet->picture().size().height() * 3));
    const QFileInfo file(sheet->lastFile());
    EXPECT_EQ(file.fileName(), QStringLiteral("stats_Mario_Rossi.png"));
    EXPECT_EQ(file.absolutePath(), PrivateTempFolder::path());
    // The file must lie in a folder of its own and not directly in the shared temp directory.
    EXPECT_NE(file.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    const QFileInfo folder(PrivateTempFolder::path());
    // Only the user can enter the folder.
    EXPECT_EQ(int(folder.permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther)), 0);
    QFile written(sheet->lastFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file on disk and the bytes given to the save dialog must be the same picture, byte for
    // byte.
    EXPECT_EQ(written.readAll(), scripted->lastBytes);
}

// While the picture is made the button shows the spinner beside its label, the two
// apart and both whole inside the button, in each language.
TEST_F(PlayerDetailScreenTest, TheShareButtonsSpinnerStandsBesideItsLabel)
{
    auto dialogs = std::make_unique<ScriptedFileDialogs>();
    // A dismissed dialog ends the run without a saved file or an error. The one instance serves
    // all three languages of the loop.
    dialogs->nextSave.status = FileSaveOutcome::Status::dismissed;
    FileDialogs::setInstance(std::move(dialogs));
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        PlayerDetailScreen* page = open(QStringLiteral("p7"), language);
        ASSERT_NE(page, nullptr);
        page->showShareCard();
        auto* sheet = app_->findChild<PlayerShareCardSheet*>(QStringLiteral("playerShareCardSheet"));
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(uitest::waitUntil([&] { return sheet->isVisible(); }));
        // Attached before the click here, so the end of the drawing is caught however soon it
        // comes.
        QSignalSpy done(sheet, &PlayerShareCardSheet::finished);
        QPushButton* button = sheet->shareButton();
        button->click();
        ASSERT_TRUE(sheet->busy());
        // Laid out at once: events let through here could already run the drawing
        // that ends the busy state.
        button->layout()->activate();
        auto* spinner = button->findChild<BusySpinner*>();
        auto* label = button->findChild<QLabel*>(QStringLiteral("playerShareGenerating"));
        ASSERT_NE(spinner, nullptr);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(spinner->isVisible());
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), AppLocale::textsOf(sheet).playerShareGenerating());
        // The button's own text is cleared while busy, since the label inside it takes over;
        // otherwise both would be drawn over each other.
        EXPECT_TRUE(button->text().isEmpty());
        // QRect::right() is the last pixel column inside the rectangle, so a strict comparison
        // means that the two do not overlap.
        EXPECT_LT(spinner->geometry().right(), label->geometry().left());
        EXPECT_TRUE(button->rect().contains(spinner->geometry()));
        EXPECT_TRUE(button->rect().contains(label->geometry()));
        // A label narrower than its size hint would have its text cut, even if its rectangle lies
        // inside the button.
        EXPECT_GE(label->width(), label->sizeHint().width());
        uitest::shoot(sheet, QStringLiteral("player-share-generating-") + language);
        ASSERT_TRUE(uitest::waitUntil([&] { return done.count() > 0; }));
        EXPECT_FALSE(label->isVisible());
        EXPECT_FALSE(spinner->isVisible());
        // After the run the button must be back as it was, with its own text and without spinner
        // and label, whatever the dialog's outcome.
        EXPECT_EQ(button->text(), AppLocale::textsOf(sheet).playerShareImage());
        app_.reset();
        uitest::processEvents();
    }
}

TEST_F(PlayerDetailScreenTest, AShareCardThatCannotBeWrittenIsReported)
{
    auto dialogs = std::make_unique<ScriptedFileDialogs>();
    // The scripted dialog reports a failure together with a reason, which the test follows to the
    // notice the user sees.
    dialogs->nextSave.status = FileSaveOutcome::Status::failed;
    dialogs->nextSave.error = QStringLiteral("disk full");
    FileDialogs::setInstance(std::move(dialogs));
    PlayerDetailScreen* page = open(QStringLiteral("p7"));
    ASSERT_NE(page, nullptr);
    page->showShareCard();
    auto* sheet = app_->findChild<PlayerShareCardSheet*>(QStringLiteral("playerShareCardSheet"));
    ASSERT_NE(sheet, nullptr);
    QSignalSpy done(sheet, &PlayerShareCardSheet::finished);
    sheet->shareButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return done.count() > 0; }));
    // The signal is still sent when saving fails, with false as its argument, and the sheet
    // becomes usable again so the user can try once more.
    EXPECT_FALSE(done.first().first().toBool());
    EXPECT_FALSE(sheet->busy());
    EXPECT_TRUE(sheet->shareButton()->isEnabled());
    NoticeHost* host = app_->notices();
    // Both the host and its current notice are checked before the card inside is looked up; the
    // system's reason must appear in the message, not just a general text.
    ASSERT_TRUE(host && host->current());
    auto* feedback = host->current()->findChild<FeedbackCard*>();
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->kind(), FeedbackKind::problem);
    EXPECT_TRUE(feedback->message().contains(QStringLiteral("disk full")));
}
