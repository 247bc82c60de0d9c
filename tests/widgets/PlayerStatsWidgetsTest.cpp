/*
 * Drives the player statistics widgets with a small made-up season and roster: the trend chart,
 * the ranking card, the role filter, the guided tours and the shot map. The helpers build data
 * whose totals and percentages can be worked out by hand, and the tests compare them with the
 * labels, ranks, colours and tag positions the widgets report. Mouse and key events are sent after
 * the widgets are shown and laid out, because click positions are derived from their real width.
 * The last test writes pictures and mainly checks that they could be rendered.
 */
#include "widgets/PlayerTrendSection.h"
#include "widgets/RoleFilterRow.h"
#include "widgets/TeamRankingCard.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/players/PlayerShotMapPainter.h"
#include "logic/players/PlayerTrendChart.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/PlayerShotMapView.h"
#include "widgets/PlayerStatsTours.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

using S = Skill;
using E = Evaluation;

// Spreads the totals over the counts so that they add up to actions: points become perfect
// attacks, errors become attack errors, and the rest become serves. matchRow(10, 4, 22, 6, 3)
// gives 13 serves, 6 perfect attacks and 3 errors. Points and errors together must not exceed
// actions, or the serve count turns negative.
PlayerMatchStat matchRow(int month, int day, int actions, int points, int errors)
{
    PlayerMatchStat r;
    r.date = DateTime::fromParts(2025, month, day, 20, 30);
    r.counts[size_t(skillIndex(S::serve))][size_t(evaluationIndex(E::slash))] = actions - points - errors;
    r.counts[size_t(skillIndex(S::attack))][size_t(evaluationIndex(E::perfect))] = points;
    r.counts[size_t(skillIndex(S::attack))][size_t(evaluationIndex(E::error))] = errors;
    r.points = points;
    r.errors = errors;
    return r;
}

// The order matters to the trend test, which picks matches by index: 2 is the one without points,
// 3 has the most actions (41) and so sets the scale, and 4 is the last.
PlayerStatsData season()
{
    PlayerStatsData d;
    d.matchRows = { matchRow(10, 4, 22, 6, 3), matchRow(10, 11, 35, 12, 5), matchRow(10, 18, 18, 0, 4),
        matchRow(11, 2, 41, 15, 2), matchRow(11, 9, 28, 9, 6) };
    d.matchCount = int(d.matchRows.size());
    return d;
}

// Builds a player who only attacks; whatever is neither perfect nor an error is counted as minus.
// With 20 attacks, 10 perfect and 2 errors, 8 are minus and the efficiency is (10 - 2) / 20 =
// +40.0%. Perfect and errors together must not exceed attacks.
PlayerAggregate agg(const char* id, int number, const char* first, const char* last, QStringList roles, int attacks,
    int perfect, int errors)
{
    PlayerAggregate a;
    a.player.id = QString::fromUtf8(id);
    a.player.number = number;
    a.player.firstName = QString::fromUtf8(first);
    a.player.lastName = QString::fromUtf8(last);
    a.player.roles = std::move(roles);
    auto& counts = a.skillCounts[size_t(skillIndex(S::attack))];
    counts[size_t(evaluationIndex(E::perfect))] = perfect;
    counts[size_t(evaluationIndex(E::error))] = errors;
    counts[size_t(evaluationIndex(E::minus))] = attacks - perfect - errors;
    a.actions = attacks;
    a.points = perfect;
    a.errors = errors;
    return a;
}

// Listed out of ranking order on purpose of the ranking test: the efficiencies are 40, 50, 30,
// none, 80 and 50 percent. The 80 comes from only 5 attacks, and r4 has no attack at all. r6 has
// no role.
std::vector<PlayerAggregate> roster()
{
    const QString banda = QStringLiteral("Banda");
    return { agg("r1", 7, "Mario", "Rossi", { banda, QStringLiteral("Opposto") }, 20, 10, 2),
        agg("r2", 10, "Luca", "Bianchi", { QStringLiteral("Centrale") }, 12, 6, 0),
        agg("r3", 4, "Anna", "Verdi", { banda }, 10, 4, 1),
        agg("r4", 1, "Sara", "Neri", { QStringLiteral("Libero") }, 0, 0, 0),
        agg("r5", 12, "Giulia", "Gialli", { QStringLiteral("Palleggiatore") }, 5, 4, 0),
        agg("r6", 9, "Paolo", "Blu", {}, 8, 5, 1) };
}

// Gives each test a styled page to put widgets on. The page owns what is added to its layout, so
// tests create those widgets with new and never delete them.
class PlayerStatsWidgetsTest : public VkTest {
protected:
    void TearDown() override
    {
        // The widgets go before the base class takes its environment down.
        page.reset();
        VkTest::TearDown();
    }

    // Replaces the page of an earlier call, which deletes that page with all its widgets, so
    // pointers into it must not be used afterwards. The returned pointer does not own the page.
    // The height of 10 is only a start; a test that needs more resizes the page once it is filled.
    QWidget* openPage(const QString& language, int width)
    {
        page = std::make_unique<QWidget>();
        AppLocale::setContextLanguage(page.get(), language);
        page->setObjectName(QStringLiteral("page"));
        page->setStyleSheet(QStringLiteral("QWidget#page { background: #F5F6FA; }"));
        page->resize(width, 10);
        auto* column = new QVBoxLayout(page.get());
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(16);
        return page.get();
    }

    std::unique_ptr<QWidget> page;
};

TEST_F(PlayerStatsWidgetsTest, TrendSelectionTagsAndDates)
{
    const AppLocalizations& t = lookupAppLocalizations(QStringLiteral("de"));
    QWidget* host = openPage(QStringLiteral("de"), 520);
    auto* section = new PlayerTrendSection(season(), t, host);
    host->layout()->addWidget(section);
    host->show();
    uitest::processEvents();
    PlayerTrendCanvas* canvas = section->canvas();
    // The positions below are computed from this width, so without a layout pass they would mean
    // nothing.
    ASSERT_GT(canvas->width(), 0);
    EXPECT_EQ(canvas->dateLabels(),
        (QStringList { QStringLiteral("4.10."), QStringLiteral("11.10."), QStringLiteral("18.10."),
            QStringLiteral("2.11."), QStringLiteral("9.11.") }));
    EXPECT_TRUE(canvas->tags().empty());

    // The five matches share the width equally, so match i covers i * slot to (i + 1) * slot, and
    // 2.5 slots is the middle of the third.
    const qreal slot = canvas->width() / 5.0;
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(int(2 * slot + slot / 2), 60));
    ASSERT_EQ(canvas->selected(), 2);
    const auto tags = canvas->tags();
    // The first tag carries the total of actions (18), the second the points (0).
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].text, QStringLiteral("18"));
    EXPECT_EQ(tags[1].text, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(tags[1].rect.top(), 112);      // 0 points: on the bottom edge
    EXPECT_DOUBLE_EQ(tags[1].rect.left(), 2 * slot + slot / 2 - 10);
    // Both tags are placed around the middle of the slot; the two-digit total starts 2 pixels
    // further left than the one-digit points.
    EXPECT_DOUBLE_EQ(tags[0].rect.left(), 2 * slot + slot / 2 - 12);
    EXPECT_TRUE(uitest::renderToPng(host, uitest::screenshotDir() + QStringLiteral("/player-trend-de.png")));

    // The last pixel column still belongs to the last match and must not run over to an index of
    // 5.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() - 1, 20));
    EXPECT_EQ(canvas->selected(), 4);
    // 28 actions on a scale that ends at 41, the most in any match of the season.
    EXPECT_DOUBLE_EQ(canvas->tags()[0].rect.top(), PlayerTrendChart::tagTop(28, 41));
    // A second click in the selected slot clears the selection, whatever its height in the chart.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() - 3, 100));
    EXPECT_EQ(canvas->selected(), std::nullopt);

    // The most actions: the tag of the total is clamped to the top.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(int(3 * slot + 2), 100));
    EXPECT_DOUBLE_EQ(canvas->tags()[0].rect.top(), 0);

    // The keyboard moves the selection within the matches and Escape clears it.
    QTest::keyClick(canvas, Qt::Key_Right);
    // From match 3 the first key press reaches 4, and this one has to stay there, since 4 is the
    // last.
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(canvas->selected(), 4);
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_EQ(canvas->selected(), std::nullopt);
    // With nothing selected, Left starts from the last match.
    QTest::keyClick(canvas, Qt::Key_Left);
    EXPECT_EQ(canvas->selected(), 4);
}

TEST_F(PlayerStatsWidgetsTest, TrendDatesFollowTheLanguage)
{
    const PlayerStatsData data = season();
    const std::vector<std::pair<QString, QString>> cases = { { QStringLiteral("en"), QStringLiteral("10/4") },
        { QStringLiteral("ja"), QStringLiteral("10/4") }, { QStringLiteral("it"), QStringLiteral("4/10") } };
    for (const auto& [language, first] : cases) {
        PlayerTrendSection section(data, lookupAppLocalizations(language));
        // The labels are there without the section ever being shown. value(0) gives an empty text
        // if the list is empty, so a failure is reported instead of reading past the end.
        EXPECT_EQ(section.canvas()->dateLabels().value(0), first) << language.toStdString();
    }
    // Without matches there is no slot to hit, so a click must select nothing and not divide the
    // width by zero matches.
    PlayerStatsData none;
    PlayerTrendSection empty(none, lookupAppLocalizations(QStringLiteral("it")));
    EXPECT_TRUE(empty.canvas()->dateLabels().isEmpty());
    QTest::mouseClick(empty.canvas(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(empty.canvas()->selected(), std::nullopt);
}

TEST_F(PlayerStatsWidgetsTest, RankingRowsGroupsAndOpening)
{
    const AppLocalizations& t = lookupAppLocalizations(QStringLiteral("en"));
    const auto metrics = RankingMetric::all(t);
    // A reference into metrics, which therefore has to stay alive as long as it is used.
    const RankingMetric& attackEff = metrics[4];
    TeamProfile team = TeamProfile::make(QStringLiteral("Volley KELM"), {}, QStringLiteral("t1"));
    // r2 wears number 10. The captain is set in the team and not in the roster, so the card has to
    // match the two by id.
    team.captainId = QStringLiteral("r2");
    TeamRankingCard card(roster(), attackEff, team, t);

    const auto rows = card.rows();
    ASSERT_EQ(rows.size(), 6);
    // Ranked: 10 (+50.0%), 9 (+50.0%), 7 (+40.0%), 4 (+30.0%); few: 12; no data: 1.
    EXPECT_EQ(rows[0]->player().number, 10);
    EXPECT_EQ(rows[0]->rank(), 1);
    EXPECT_TRUE(rows[0]->showsCaptainBadge());
    EXPECT_EQ(rows[0]->valueText(), QStringLiteral("+50.0%"));
    EXPECT_EQ(rows[0]->sampleText(), QStringLiteral("12 act."));
    EXPECT_EQ(rows[1]->player().number, 9);
    // Number 9 has (5 - 1) / 8 = 50%, equal to number 10, so both are first. The next rank is 2
    // and not 3, because a tie does not use up a rank. Its 8 attacks are just enough to be ranked.
    EXPECT_EQ(rows[1]->rank(), 1);
    EXPECT_EQ(rows[2]->rank(), 2);
    EXPECT_EQ(rows[3]->rank(), 3);
    EXPECT_EQ(rows[3]->valueText(), QStringLiteral("+30.0%"));
    // (4 - 0) / 5 = 80% would be the best value, but with fewer than 8 attacks the player is
    // listed below the ranked ones, without a rank.
    EXPECT_EQ(rows[4]->player().number, 12);
    EXPECT_EQ(rows[4]->rank(), std::nullopt);
    EXPECT_EQ(rows[4]->valueColor(), QColor::fromRgb(0xFF78909C));
    // No attacks means no percentage: a dash is shown, since 0% would look like a real result.
    EXPECT_EQ(rows[5]->valueText(), QStringLiteral("—"));
    EXPECT_TRUE(rows[5]->sampleText().isEmpty());
    EXPECT_EQ(rows[5]->valueColor(), QColor::fromRgb(0xFFB0BEC5));
    EXPECT_EQ(rows[0]->valueColor(), QColor::fromRgb(0xFF263238));
    EXPECT_EQ(card.groupHeaders(), (QStringList { t.playerTsFewActions(8), t.playerTsNoDataMetric() }));

    std::optional<std::pair<QString, bool>> opened;
    QObject::connect(&card, &TeamRankingCard::playerOpened,
        [&](const TeamPlayer& p, bool captain) { opened = std::pair { p.id, captain }; });
    card.show();
    uitest::processEvents();
    QTest::mouseClick(rows[0], Qt::LeftButton);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->first, QStringLiteral("r2"));
    EXPECT_TRUE(opened->second);
    // A row without data can be opened too, and it reports that this player is not the captain.
    QTest::mouseClick(rows[5], Qt::LeftButton);
    EXPECT_EQ(opened->first, QStringLiteral("r4"));
    EXPECT_FALSE(opened->second);

    // Count metrics have no sample line and no trailing groups.
    TeamRankingCard byErrors(roster(), metrics[3], team, t);
    EXPECT_TRUE(byErrors.groupHeaders().isEmpty());
    // Fewest errors come first: number 10 has none, while number 7, first in the roster, has 2.
    EXPECT_EQ(byErrors.rows()[0]->player().number, 10);
    EXPECT_TRUE(byErrors.rows()[0]->sampleText().isEmpty());

    TeamRankingCard none({}, attackEff, team, t);
    EXPECT_TRUE(none.showsNoPlayers());
    EXPECT_TRUE(none.rows().isEmpty());
}

TEST_F(PlayerStatsWidgetsTest, RoleFilterSelectsAndKeepsTheSelection)
{
    const AppLocalizations& t = lookupAppLocalizations(QStringLiteral("en"));
    RoleFilterRow row(t, TeamRanking::kAllRoles);
    QStringList picked;
    QObject::connect(&row, &RoleFilterRow::roleSelected, [&](const QString& role) { picked << role; });
    row.show();
    uitest::processEvents();
    EXPECT_EQ(row.chip(TeamRanking::kAllRoles)->text(), t.playerRoleAllFilter());
    row.chip(QStringLiteral("Libero"))->click();
    // The second click hits the chip already selected. It must neither clear the choice nor report
    // it again, which is why picked holds a single entry.
    row.chip(QStringLiteral("Libero"))->click();
    EXPECT_EQ(row.selected(), QStringLiteral("Libero"));
    EXPECT_EQ(picked, QStringList { QStringLiteral("Libero") });
    // The captain is no role to filter by, and asking for a chip that does not exist gives null.
    EXPECT_EQ(row.chip(QStringLiteral("Capitano")), nullptr);
}

TEST_F(PlayerStatsWidgetsTest, ToursPointAtWhatThePageShows)
{
    const AppLocalizations& t = lookupAppLocalizations(QStringLiteral("en"));
    QWidget quick;
    QWidget trend;
    QWidget share;
    // Null stands for a part the page did not build; here the third, fourth and sixth are missing.
    playertours::PlayerDetailAnchors anchors { &quick, &trend, nullptr, nullptr, &share, nullptr };
    const auto brief = playertours::playerDetailSteps(anchors, false, t);
    ASSERT_EQ(brief.size(), 2);
    EXPECT_EQ(brief[1].title, t.playerTourTrendTitle());
    // A part the page did not build keeps its step, explained over the whole page.
    const auto detailed = playertours::playerDetailSteps(anchors, true, t);
    ASSERT_EQ(detailed.size(), 6);
    EXPECT_EQ(detailed[4].title, t.playerTourShareTitle());
    EXPECT_EQ(detailed[4].radius, 24);
    EXPECT_TRUE(detailed[4].target.has_value());
    EXPECT_EQ(detailed[2].title, t.playerTourSkillsTitle());
    // The step is kept but points at nothing, so whoever draws it has to cope with an empty list
    // of targets.
    EXPECT_TRUE(detailed[2].allTargets().isEmpty());
    EXPECT_TRUE(detailed[5].allTargets().isEmpty());
    EXPECT_EQ(detailed[0].radius, 12);
    EXPECT_EQ(detailed[0].padding, 6);

    QWidget awards;
    QWidget metric;
    QWidget ranking;
    QWidget filter;
    const playertours::TeamStatsAnchors team { &awards, &metric, &ranking, &filter };
    QStringList titles;
    for (const SpotlightStep& s : playertours::teamStatsSteps(team, true, t))
        titles << s.title;
    EXPECT_EQ(titles, (QStringList { t.playerTsTourAwardsTitle(), t.playerTsTourMetricTitle(), t.playerTsRanking(),
                           t.playerTsTourFilterTitle() }));
    // The short tour has two of the four steps, even though all four parts are there.
    EXPECT_EQ(playertours::teamStatsSteps(team, false, t).size(), 2);
}

// The pictures as a user sees them, wide and narrow, in German and Japanese.
TEST_F(PlayerStatsWidgetsTest, Screenshots)
{
    std::vector<ActionPtr> shots;
    const std::vector<std::pair<E, Trajectory>> paths = {
        { E::perfect, { 0.3, 0.9, 0.7, 0.2 } }, { E::error, { 0.5, 0.92, 0.5, 0.03 } },
        { E::minus, { 0.7, 0.88, 0.25, 0.3 } }, { E::plus, { 0.2, 0.9, 0.8, 0.35 } },
        { E::slash, { 0.6, 0.9, 0.4, 0.15 } }, { E::neutral, { 0.4, 0.7, 0.6, 0.4 } },
    };
    for (const auto& [rating, path] : paths) {
        // Each path gets an action of its own, since the list holds shared pointers and reusing
        // one would change the earlier entries.
        auto a = std::make_shared<VolleyballAction>();
        a->skill = S::attack;
        a->evaluation = rating;
        a->trajectory = path;
        shots.push_back(a);
    }
    // The second leg starts at (0.7, 0.2), where the first one ends, so the two join into one bent
    // path.
    shots[0]->trajectory2 = Trajectory { 0.7, 0.2, 0.9, 0.35 };

    for (const auto& [language, width] : { std::pair { QStringLiteral("de"), 1024 }, std::pair { QStringLiteral("ja"), 420 } }) {
        const AppLocalizations& t = lookupAppLocalizations(language);
        QWidget* host = openPage(language, width);
        auto* trend = new PlayerTrendSection(season(), t, host);
        host->layout()->addWidget(trend);
        host->layout()->addWidget(new RoleFilterRow(t, QStringLiteral("Banda"), host));
        TeamProfile team = TeamProfile::make(QStringLiteral("Volley KELM"), {}, QStringLiteral("t1"));
        team.captainId = QStringLiteral("r1");
        host->layout()->addWidget(new TeamRankingCard(roster(), RankingMetric::all(t)[4], team, t, host));
        host->adjustSize();
        // adjustSize may pick another width, so the wanted width is set again, with the height the
        // content asks for.
        host->resize(width, host->sizeHint().height());
        host->show();
        uitest::processEvents();
        // The middle of the canvas falls into the third of five slots, so the picture shows the
        // selected match with its tags.
        QTest::mouseClick(trend->canvas(), Qt::LeftButton, {}, QPoint(trend->canvas()->width() / 2, 60));
        EXPECT_TRUE(uitest::renderToPng(host, uitest::screenshotDir() + QStringLiteral("/player-stats-%1.png").arg(language)));
    }

    // The two views of one list, as the shot-map section shows them.
    QWidget* maps = openPage(QStringLiteral("de"), 520);
    auto* row = new QHBoxLayout();
    for (TrajectoryView view : { TrajectoryView::arrows, TrajectoryView::dots }) {
        auto* court = new PlayerShotMapView(maps);
        court->setActions(shots);
        court->setView(view);
        // The height is derived from the width so that the court keeps its proportions; a fixed
        // size keeps the row from stretching it.
        court->setFixedSize(220, court->heightForWidth(220));
        row->addWidget(court);
    }
    // The page only hands out a plain QLayout, which has no addLayout. The cast holds because
    // openPage installs a QVBoxLayout. From here on the page's layout owns the row.
    static_cast<QVBoxLayout*>(maps->layout())->addLayout(row);
    maps->adjustSize();
    EXPECT_TRUE(uitest::renderToPng(maps, uitest::screenshotDir() + QStringLiteral("/player-shot-maps.png")));
}

} // namespace
