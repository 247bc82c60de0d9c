/*
 * Tests the page that compares two players side by side, from stored data to drawn rows. The
 * fixture saves a roster of three, storeMatch and storeSession write the matches and attendance,
 * and open() then goes through the roster's "compare" action twice to reach the page and waits
 * until it has loaded. Data must therefore be stored before open() is called. Tests look rows up
 * by card name and translated label, and check the two texts and which side is marked as better.
 * The later tests also cover the radar's axes, its label margins and clipped texts in other
 * languages.
 */
#include "features/players/PlayerComparisonScreen.h"

#include "features/players/PlayerPagesFixture.h"

#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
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
#include "widgets/PageNavigator.h"

#include <QLabel>

namespace {

using S = Skill;
using E = Evaluation;
using playercompare::Side;

// The shirt number is what ties a roster player to a match: storeMatch lists its players under the
// same numbers 1 to 3, but with other names and with integer ids.
TeamPlayer player(const char* id, int number, const char* first)
{
    TeamPlayer p;
    p.id = QString::fromLatin1(id);
    p.number = number;
    p.firstName = QString::fromLatin1(first);
    p.lastName = QStringLiteral("Test");
    return p;
}

class PlayerComparisonScreenTest : public PlayerPagesTest {
protected:
    void SetUp() override
    {
        PlayerPagesTest::SetUp();
        saveRoster({ player("p1", 1, "Anna"), player("p2", 2, "Bea"), player("p3", 3, "Cleo") });
    }

    // Stores one match of a single set from (player, skill, rating) triples. All three players are
    // listed in it even when they have no action. A failed assertion in here ends this helper
    // only, so the calling test would go on.
    void storeMatch(const std::vector<std::tuple<qint64, S, E>>& actions)
    {
        Match m;
        m.teamId = teamId_;
        m.ourTeamName = QStringLiteral("Volley KELM");
        m.opponentName = QStringLiteral("Olimpia");
        // The counter moves each further match of a test one day on: the first is on 3 March, the
        // second on 4 March.
        m.date = DateTime::fromParts(2025, 3, 3 + int(stored_++), 20, 30);
        m.sets.push_back(MatchSet { 1, 0, 0, std::nullopt });
        for (qint64 id = 1; id <= 3; ++id)
            m.players.emplace_back(id, QStringLiteral("P%1").arg(id), int(id));
        int seconds = 0;
        for (const auto& [player, skill, rating] : actions) {
            VolleyballAction a;
            a.skill = skill;
            a.evaluation = rating;
            a.playerId = player;
            a.setId = 1;
            a.timestamp = m.date.addSecs(++seconds);
            ASSERT_TRUE(m.addAction(a));
        }
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    }

    // Through the roster as the user compares: "compare" on the first card, then on the second.
    PlayerComparisonScreen* open(const char* first, const char* second, QSize size = QSize(1024, 700),
        const QString& language = QStringLiteral("it"))
    {
        // Failures are recorded with ADD_FAILURE and a null return, because the ASSERT macros need
        // a function returning void. Callers have to check the pointer.
        RosterScreen* roster = openRoster(language, size);
        if (!roster) {
            ADD_FAILURE() << "no roster";
            return nullptr;
        }
        roster->runCardAction(QStringLiteral("compare"), rosterPlayer(roster, QString::fromLatin1(first)));
        roster->runCardAction(QStringLiteral("compare"), rosterPlayer(roster, QString::fromLatin1(second)));
        auto* page = qobject_cast<PlayerComparisonScreen*>(app_->navigator()->top());
        if (!page) {
            ADD_FAILURE() << "no comparison";
            return nullptr;
        }
        // The page fills itself after it was pushed, so rows and radar may be read only once
        // loaded() is true. A timeout is recorded as a failure, yet the page is still returned.
        EXPECT_TRUE(uitest::waitUntil([page] { return page->loaded(); }));
        uitest::processEvents();
        return page;
    }

    // Returns null when the card has no row with that label. Tests use this as a check of its own:
    // a null row for "=" on the serve card shows that an unused rating is left out.
    static PlayerCompareRow* row(PlayerComparisonScreen* page, const QString& card, const QString& label)
    {
        for (PlayerCompareRow* r : page->rowsOf(card))
            if (r->label() == label)
                return r;
        return nullptr;
    }

    int stored_ = 0;
};

} // namespace

TEST_F(PlayerComparisonScreenTest, BetterSideMarkedInEveryCard)
{
    // Anna: 5 points, no error. Bea: 3 points, 1 error. Both served, attacked and blocked.
    storeMatch({ { 1, S::attack, E::perfect }, { 1, S::attack, E::perfect }, { 1, S::serve, E::perfect },
        { 1, S::block, E::perfect }, { 1, S::block, E::perfect }, { 2, S::attack, E::perfect },
        { 2, S::attack, E::error }, { 2, S::serve, E::perfect }, { 2, S::block, E::perfect },
        { 2, S::serve, E::plus } });
    storeSession(QStringLiteral("t1"), DateTime::fromParts(2025, 3, 10, 18, 0), EventType::training,
        { PlayerAttendance { QStringLiteral("p1"), AttendanceStatus::presente },
            PlayerAttendance { QStringLiteral("p2"), AttendanceStatus::malattia } });

    PlayerComparisonScreen* page = open("p1", "p2");
    ASSERT_NE(page, nullptr);
    const AppLocalizations& t = AppLocale::textsOf(page);
    PlayerCompareRow* ratio = row(page, QStringLiteral("cmpGeneral"), t.playerCmpPointsErrors());
    ASSERT_NE(ratio, nullptr);
    // Five points over zero errors has no finite ratio and is shown as the infinity sign, which
    // still ranks above Bea's 3 / 1 = 3.0.
    EXPECT_EQ(ratio->leftText(), QStringLiteral("∞"));
    EXPECT_EQ(ratio->rightText(), QStringLiteral("3.0"));
    EXPECT_EQ(ratio->better(), Side::left);
    EXPECT_EQ(row(page, QStringLiteral("cmpGeneral"), t.playerCmpErrors())->better(), Side::left);
    EXPECT_EQ(row(page, QStringLiteral("cmpGeneral"), t.playerCmpMatches())->better(), Side::none);

    // Three skills: the radar has three axes; points come from aces, attacks and blocks.
    ASSERT_NE(page->radar(), nullptr);
    EXPECT_EQ(page->radar()->axisCount(), 3);
    ASSERT_NE(page->card(QStringLiteral("cmpPoints")), nullptr);
    // One ace each marks neither side, while two block points against one mark Anna.
    EXPECT_EQ(row(page, QStringLiteral("cmpPoints"), QStringLiteral("Ace"))->better(), Side::none);
    EXPECT_EQ(row(page, QStringLiteral("cmpPoints"), t.playerCmpBlockPoints())->better(), Side::left);

    // The serve card: equal efficacy marks neither side; ratings appear only when used.
    const QString serve = QStringLiteral("cmpSkill%1").arg(skillIndex(S::serve));
    PlayerCompareRow* efficacy = row(page, serve, t.playerCmpEfficacy());
    ASSERT_NE(efficacy, nullptr);
    EXPECT_TRUE(efficacy->hasBars());
    // Efficacy takes perfect and plus together: Anna has 1 of 1 serves and Bea 2 of 2, so both
    // read 1.00 although Bea served more often.
    EXPECT_EQ(efficacy->leftText(), QStringLiteral("1.00"));
    EXPECT_EQ(efficacy->rightText(), QStringLiteral("1.00"));
    EXPECT_EQ(efficacy->better(), Side::none);
    EXPECT_NE(row(page, serve, QStringLiteral("+")), nullptr);
    EXPECT_EQ(row(page, serve, QStringLiteral("=")), nullptr);
    const QString attack = QStringLiteral("cmpSkill%1").arg(skillIndex(S::attack));
    // Bea attacked twice, once perfect and once in error: (1 - 1) / 2 gives an efficiency of 0.00,
    // and 1 / 2 an error rate of 50.0%. For errors the lower value is the better one, so the left
    // side is marked.
    EXPECT_EQ(row(page, attack, t.playerCmpEfficiency())->rightText(), QStringLiteral("0.00"));
    EXPECT_EQ(row(page, attack, t.playerCmpErrorRate())->rightText(), QStringLiteral("50.0%"));
    EXPECT_EQ(row(page, attack, t.playerCmpErrorRate())->better(), Side::left);
    EXPECT_EQ(row(page, attack, QStringLiteral("="))->better(), Side::left);
    EXPECT_EQ(page->card(QStringLiteral("cmpSkill%1").arg(skillIndex(S::reception))), nullptr);

    // A sick day counts as a session only.
    PlayerCompareRow* rate = row(page, QStringLiteral("cmpAttendance"), t.playerCmpAttendanceRate());
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->leftText(), QStringLiteral("100.0%"));
    EXPECT_EQ(rate->rightText(), QStringLiteral("0.0%"));
    EXPECT_EQ(row(page, QStringLiteral("cmpAttendance"), t.playerCmpSessions())->rightText(), QStringLiteral("1"));
    EXPECT_EQ(row(page, QStringLiteral("cmpAttendance"), t.playerAbsences())->rightText(), QStringLiteral("0"));

    EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("compare-it-1024")).isNull());
}

TEST_F(PlayerComparisonScreenTest, TwoSkillsNoRadarAndAPlayerWithoutMatches)
{
    storeMatch({ { 1, S::attack, E::perfect }, { 1, S::serve, E::error } });
    PlayerComparisonScreen* page = open("p3", "p1");
    ASSERT_NE(page, nullptr);
    const AppLocalizations& t = AppLocale::textsOf(page);
    EXPECT_EQ(page->radar(), nullptr);
    PlayerCompareRow* ratio = row(page, QStringLiteral("cmpGeneral"), t.playerCmpPointsErrors());
    // Cleo is listed in the stored match but has no action there. The page counts 0 matches for
    // her and shows a dash, not a zero, while Anna's one point over one error gives 1.0.
    EXPECT_EQ(ratio->leftText(), QStringLiteral("–"));
    EXPECT_EQ(ratio->rightText(), QStringLiteral("1.0"));
    EXPECT_EQ(row(page, QStringLiteral("cmpGeneral"), t.playerCmpMatches())->leftText(), QStringLiteral("0"));
    EXPECT_NE(page->card(QStringLiteral("cmpPoints")), nullptr);
    EXPECT_EQ(page->card(QStringLiteral("cmpAttendance")), nullptr);
    EXPECT_EQ(page->rowsOf(QStringLiteral("cmpSkill%1").arg(skillIndex(S::attack))).size(), 6); // total, 4 bars, "#"

    for (const char* language : { "de", "ja" }) {
        page = open("p1", "p3", QSize(1024, 700), QString::fromLatin1(language));
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("compare-%1-1024").arg(QLatin1String(language))).isNull());
        // Joining the clipped texts and comparing with an empty string makes a failure print the
        // texts concerned, not just their number.
        EXPECT_EQ(uitest::clippedTexts(page).join(QStringLiteral("\n")).toStdString(), "") << language;
    }
}

// Four skills in a laptop's window: every axis label of the radar is drawn whole inside
// it, in each language ("レセプション" on the right axis among them), so no label runs
// into the radar's edge.
TEST_F(PlayerComparisonScreenTest, TheRadarsLabelsStandWholeInsideIt)
{
    // Between them the two players use serve, reception, attack and block, which gives the radar
    // its four axes and so a label on the left and right as well.
    storeMatch({ { 1, S::serve, E::perfect }, { 1, S::reception, E::perfect }, { 1, S::attack, E::perfect },
        { 1, S::block, E::perfect }, { 2, S::serve, E::error }, { 2, S::reception, E::plus },
        { 2, S::attack, E::perfect }, { 2, S::block, E::error } });
    for (const char* language : { "en", "de", "ja" }) {
        SCOPED_TRACE(language);
        PlayerComparisonScreen* page = open("p1", "p2", QSize(1008, 652), QString::fromLatin1(language));
        ASSERT_NE(page, nullptr);
        PlayerRadar* radar = page->radar();
        ASSERT_NE(radar, nullptr);
        ASSERT_EQ(radar->axisCount(), 4);
        QImage picture(radar->size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it is filled first; what the radar leaves
        // unpainted then counts as white in the scan below.
        picture.fill(Qt::white);
        radar->render(&picture);
        // Label ink in the outermost columns means a label reaches, and is cut at, the edge.
        for (int x : { 0, 1, picture.width() - 2, picture.width() - 1 }) {
            // A grey value above 200 lets white and pale shades pass and fails on dark text. Two
            // columns are read at each side, for the full height.
            for (int y = 0; y < picture.height(); ++y)
                ASSERT_GT(qGray(picture.pixel(x, y)), 200) << "column " << x << " row " << y;
        }
        EXPECT_FALSE(uitest::shoot(radar, QStringLiteral("compare-radar-%1-1008").arg(language)).isNull());
        // Page and radar belong to this application and die with it, so the next language has to
        // fetch both again through open().
        app_.reset();
        uitest::processEvents();
    }
}
