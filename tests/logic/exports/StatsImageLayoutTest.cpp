/*
 * Checks how a statistics picture is put together before and after it is painted: which sets can
 * be chosen, what the files and titles are called, where the table and panel lie, and what a few
 * pixels of the rendered image look like. A StatsExportSource wraps a match with its set numbers
 * and optional title; a StatsImageLayout takes it with a scope (a set or the whole match, with or
 * without the panel) and works out the geometry, which ExportRendering turns into an image.
 * Layouts are built after the source has been changed, so each reflects the values set just
 * before.
 */
#include "logic/exports/StatsImageLayout.h"

#include "l10n/AppLocalizations.h"
#include "logic/stats/StatsFixtureMatch.h"
#include "logic/stats/MultiMatchStats.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"

#include <QDir>
#include <QImage>
#include <QPainter>

namespace {

const AppLocalizations& texts(const char* code)
{
    return lookupAppLocalizations(QString::fromLatin1(code));
}

StatsExportSource fixtureSource()
{
    StatsExportSource source { statsfixture::match() };
    // The numbers are taken from the match once, here. A test that adds a set later has to add its
    // number as well.
    source.setNumbers = statsfixture::setNumbers(source.match);
    return source;
}

// A serve with an arrow, so the match has trajectory data.
void addMappedServe(Match& match, int set)
{
    // Both the match flag and the serve's trajectory are set, so the match counts as having
    // trajectory data by either measure.
    match.trackTrajectories = true;
    VolleyballAction serve;
    serve.skill = Skill::serve;
    serve.evaluation = Evaluation::plus;
    serve.playerId = statsfixture::kRossi;
    serve.setId = set;
    serve.timestamp = match.date.addSecs(3600);
    serve.trajectory = Trajectory { 0.5, 0.95, 0.4, 0.2 };
    // A fatal assertion in a helper leaves only the helper: the test that called it is marked as
    // failed but carries on.
    ASSERT_TRUE(match.addAction(serve));
}

class StatsImageLayoutTest : public VkTest { };

TEST_F(StatsImageLayoutTest, ScopesAreTheSetsWithActionsAndNamesFollowTheTeams)
{
    StatsExportSource source = fixtureSource();
    // Set 3 is 0-0 and set 4 has a score: neither has actions.
    source.match.sets.push_back(MatchSet { 4, 25, 10, std::nullopt });
    // Offered as a choice on purpose, so leaving set 4 out can only come from its lack of actions
    // and not from a missing number.
    source.setNumbers.push_back(4);
    EXPECT_EQ(source.setsWithActions(), (std::vector<int> { 1, 2 }));

    source.match.ourTeamName = QStringLiteral("Lions");
    source.match.opponentName = QStringLiteral("Tigers");
    source.title = QStringLiteral("Finale");
    const AppLocalizations& it = texts("it");
    // The teams' names even when the table has a title of its own.
    EXPECT_EQ(source.imageFileName(2, true, it), QStringLiteral("VolleyKELM_Lions_Tigers_Set2_Dati"));
    // The flag adds the "Dati" ending, and no set number gives "Totale". Picture names come
    // without an extension, while the PDF name includes its own.
    EXPECT_EQ(source.imageFileName(std::nullopt, false, it), QStringLiteral("VolleyKELM_Lions_Tigers_Totale"));
    EXPECT_EQ(source.pdfFileName(it), QStringLiteral("VolleyKELM_Lions_Tigers_Completo.pdf"));
    EXPECT_EQ(source.imageTitle(2, it), QStringLiteral("Finale — Set 2"));
    source.title.reset();
    // Without a title of its own the picture falls back to the two team names, and the scope is
    // still added after the dash.
    EXPECT_EQ(source.imageTitle(std::nullopt, texts("en")), QStringLiteral("Lions vs Tigers — Match total"));

    source.match.ourTeamName = QStringLiteral("A.S.D. Volley / Roma");
    source.match.opponentName = QStringLiteral("  Olimpia  ");
    // A run of other characters becomes a single underscore: ". " and " / " give one each. Spaces
    // around a name leave none, so "Olimpia" stands alone.
    EXPECT_EQ(source.pdfFileName(it), QStringLiteral("VolleyKELM_A_S_D_Volley_Roma_Olimpia_Completo.pdf"));
}

TEST_F(StatsImageLayoutTest, LaysOutTheHeaderTableAndPanelInAFixedWidth)
{
    const StatsExportSource source = fixtureSource();
    const AppLocalizations& en = texts("en");

    const StatsImageLayout tableOnly(source, { 2, false }, en, en);
    // 1277 is the table's 1229 plus 24 on either side.
    EXPECT_EQ(tableOnly.size().width(), 1277);
    EXPECT_EQ(tableOnly.tableRect().left(), 24);
    EXPECT_EQ(tableOnly.tableRect().width(), 1229);
    EXPECT_FALSE(tableOnly.panelRect());
    EXPECT_EQ(tableOnly.table().figures().setNumber, 2);
    // Header above the table, signature and margin below it.
    EXPECT_GT(tableOnly.tableRect().top(), 24 + 20 + 13);
    EXPECT_NEAR(tableOnly.size().height(), tableOnly.tableRect().bottom() + 12 + 14 + 24, 0.01);

    // No set number selects the whole match, and the second value asks for the panel, which the
    // layout above did not have.
    const StatsImageLayout whole(source, { std::nullopt, true }, en, en);
    EXPECT_TRUE(whole.table().figures().isWholeMatch());
    EXPECT_EQ(whole.table().label(), QStringLiteral("MATCH TOTAL"));
    // The rectangle is optional, so it must be checked before the lines below read from it.
    ASSERT_TRUE(whole.panelRect());
    EXPECT_EQ(whole.panelRect()->width(), 560);
    EXPECT_NEAR(whole.panelRect()->top(), whole.tableRect().bottom() + 28, 0.01);
    ASSERT_TRUE(whole.panel());
    EXPECT_TRUE(whole.panel()->forImage());
}

TEST_F(StatsImageLayoutTest, PanelIsWideWithTrajectoryDataOrForASetWithRotationData)
{
    Match plain = statsfixture::match();
    EXPECT_EQ(StatsImageLayout::panelWidthFor(plain, std::nullopt), 560);
    EXPECT_EQ(StatsImageLayout::panelWidthFor(plain, 1), 560);

    Match mapped = statsfixture::match();
    addMappedServe(mapped, 1);
    EXPECT_EQ(StatsImageLayout::panelWidthFor(mapped, std::nullopt), 1120);
    // The serve lies in set 1, yet set 2 is wide too: trajectory data counts for the match as a
    // whole, not for the chosen set. The wide panel is twice the plain one, 1120 against 560.
    EXPECT_EQ(StatsImageLayout::panelWidthFor(mapped, 2), 1120);

    StatsExportSource source { mapped };
    source.setNumbers = statsfixture::setNumbers(mapped);
    // The static function and the laid-out panel must agree on the width.
    const StatsImageLayout layout(source, { 1, true }, texts("en"), texts("en"));
    ASSERT_TRUE(layout.panelRect());
    EXPECT_EQ(layout.panelRect()->width(), 1120);
}

TEST_F(StatsImageLayoutTest, ALongTitleTakesTwoLinesAndEndsInAnEllipsis)
{
    StatsExportSource source = fixtureSource();
    // Six times 49 characters, 294 in all, far more than two lines hold. The rest is cut rather
    // than given a third line.
    source.title = QStringLiteral("Campionato regionale under 18 femminile girone B ").repeated(6);
    const StatsImageLayout layout(source, { std::nullopt, false }, texts("it"), texts("it"));
    ASSERT_EQ(layout.titleLines().size(), 2);
    EXPECT_TRUE(layout.titleLines().last().endsWith(QChar(0x2026)));

    source.title = QStringLiteral("Volley KELM vs Olimpia");
    // The lines hold the title alone: set 1 is chosen here, yet the " — Set 1" that imageTitle()
    // would add does not appear.
    EXPECT_EQ(StatsImageLayout(source, { 1, false }, texts("it"), texts("it")).titleLines(),
        QStringList { QStringLiteral("Volley KELM vs Olimpia") });
}

TEST_F(StatsImageLayoutTest, CombinedStatisticsGiveOneWholeMatchScope)
{
    std::vector<Match> matches { statsfixture::match(), statsfixture::match() };
    StatsExportSource source { MultiMatchStats::syntheticMatch(matches, DateTime::fromParts(2025, 1, 1)) };
    source.matchCount = 2;
    // Two matches of three sets each. The counts are given by hand, next to the combined match.
    source.setCount = 6;
    // The matches that went in have sets with actions, but the combined one offers none to choose,
    // which leaves the whole match as its only scope.
    EXPECT_TRUE(source.setsWithActions().empty());
    EXPECT_EQ(source.pdfFileName(texts("it")), QStringLiteral("VolleyKELM_TOTALE_2_PARTITE_Completo.pdf"));
    const StatsImageLayout layout(source, { std::nullopt, true }, texts("it"), texts("it"));
    ASSERT_TRUE(layout.panel());
    EXPECT_TRUE(layout.panel()->isAggregate());
}

// Writes the pictures a person looks at: the whole match with the panel in
// German and a set in Japanese.
TEST_F(StatsImageLayoutTest, RendersReadablePicturesInTwoLanguages)
{
    StatsExportSource source = fixtureSource();
    // Brings trajectory data into both pictures, so they show the wide panel.
    addMappedServe(source.match, 1);
    const struct {
        const char* language;
        std::optional<int> set;
        QString team;
    } cases[] = {
        { "de", std::nullopt, QStringLiteral("Volley KELM") },
        { "ja", 1, QStringLiteral("東京ヴォレー") },
    };
    for (const auto& c : cases) {
        source.match.ourTeamName = c.team;
        const StatsImageLayout layout(source, { c.set, true }, texts(c.language), texts(c.language));
        const qreal ratio = ExportRendering::pixelRatioFor(layout.size());
        const QImage image = ExportRendering::render(layout, ratio);
        // Fatal, because the pixels read below are computed from the layout and the ratio and
        // would be misplaced in an image of another size.
        ASSERT_EQ(image.size(), ExportRendering::pixelSize(layout.size(), ratio));
        // The table's dark header row runs across the inner column.
        const QRectF table = layout.tableRect();
        // Layout units times the ratio give pixels. The table starts at 24, so at a ratio of 2 the
        // column is (24 + 600) * 2 = 1248.
        const QPoint header((table.left() + 600) * ratio, (table.top() + 10) * ratio);
        // Lightness runs from 0 to 255, so anything below 100 is clearly dark whatever the exact
        // shade.
        EXPECT_LT(image.pixelColor(header).lightness(), 100) << c.language;
        // The margins stay white.
        EXPECT_EQ(image.pixelColor(int(10 * ratio), int(layout.size().height() / 2 * ratio)), QColor(Qt::white));
        const QString path = QDir(uitest::screenshotDir())
                                 .filePath(QStringLiteral("stats-image-%1.png").arg(QString::fromLatin1(c.language)));
        EXPECT_TRUE(image.scaled(image.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(path));
    }
}

} // namespace
