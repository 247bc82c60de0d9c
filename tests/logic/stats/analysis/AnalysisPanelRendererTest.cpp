/*
 * Checks the analysis panel as a whole: which cards it holds and in what groups, where they lie,
 * what can be tapped or scrolled, and what the maps, rotation and ETN cards show for a chosen set.
 * Each test turns one fixture match into an input, changes the options under test and builds a
 * renderer from it. A layout at a given width comes next, directly or through the paint helper,
 * and only then are cards, rectangles and hits read. The same match is used on screen, read-only,
 * as an image and as combined statistics, so differences come from the options.
 */
#include "logic/stats/analysis/AnalysisPanelRenderer.h"

#include "l10n/AppLocale.h"
#include "logic/stats/analysis/AnalysisFixtureMatch.h"
#include "logic/stats/analysis/EtnCardRenderer.h"
#include "logic/stats/analysis/ObjectivesCardRenderer.h"
#include "logic/stats/analysis/RotationCardRenderer.h"
#include "logic/stats/analysis/TrajectoryMapsRenderer.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using analysisfixture::MatchBuilder;
using S = Skill;
using E = Evaluation;
using A = AnalysisAction;

// Holds a match whose three sets differ on purpose in what they offer. Set 1 has a score, a
// lineup, rallies, attacks and a serve; set 2 has the same without attacks; set 3 has only one
// reception. Several tests count cards, rows or selector entries from exactly this data, so an
// added shot or rally changes their results.
class AnalysisPanelRendererTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        AppLocale::adopt(QStringLiteral("en"));
        b.score(1, 25, 20);
        b.score(2, 20, 25);
        b.lineup(1, true);
        b.rallies(1, "LWWLW");
        b.lineup(2, false);
        b.rallies(2, "LLL");
        // Attacks in set 1 only, serves in sets 1 and 2.
        b.shot(1, S::attack, E::perfect, 0.2, 0.6, 0.8, 0.1);
        // The two attacks start at x 0.2 and 0.5 and end at different places, so each falls into
        // its own band and its own zone. That gives the 50% figures in the maps summary test.
        b.shot(1, S::attack, E::error, 0.5, 0.6, 0.5, 0.02);
        b.shot(1, S::serve, E::plus, 0.5, 0.97, 0.3, 0.2);
        b.shot(2, S::serve, E::minus, 0.3, 0.97, 0.7, 0.3);
        // No trajectory is passed, so set 3 counts as played but gives the maps nothing to draw.
        b.action(3, S::reception, E::error, 3);
    }

    AnalysisPanelRenderer::Input input() const
    {
        // The played sets are given explicitly and include set 3, which has neither score nor
        // lineup. Tests change the returned input before they build a renderer from it.
        AnalysisPanelRenderer::Input in{b.match, b.match.players};
        in.playedSets = {1, 2, 3};
        in.resultFlag = true;
        in.myTeamIsHome = true;
        return in;
    }

    // Keeps the order of the hits and any repeats, so the comparisons also fix how many areas
    // share an action.
    static std::vector<A> actionsOf(const AnalysisCard* card)
    {
        std::vector<A> out;
        for (const AnalysisHit& hit : card->hits())
            out.push_back(hit.action);
        return out;
    }

    // Paints the panel to see that every card draws without trouble.
    static bool paints(AnalysisPanelRenderer& renderer, qreal width)
    {
        // The layout has to come first because its height sizes the image. The cast cuts off the
        // fraction and the extra pixel makes up for it: a height of 812.6 gives 813 rows. The
        // painter is declared after the image and is therefore destroyed before it, as Qt requires
        // of a painter and its device.
        const qreal height = renderer.layout(width);
        QImage image(QSize(int(width), int(height) + 1), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.paint(painter);
        return height > 0 && painter.isActive();
    }

    // GoogleTest builds a new fixture object for each test, so a test may alter this match without
    // affecting the others.
    MatchBuilder b;
};

TEST_F(AnalysisPanelRendererTest, OnScreenTargetsAndMapsReactToTaps)
{
    AnalysisPanelRenderer renderer(input(), AppLocale::texts(), AppLocale::texts());
    EXPECT_TRUE(paints(renderer, 376));
    EXPECT_EQ(renderer.groups().size(), 3u);
    // Three chips and the edit button open the editor.
    EXPECT_EQ(actionsOf(renderer.card(PanelSection::targets)),
              (std::vector<A>{A::editObjectives, A::editObjectives, A::editObjectives, A::editObjectives}));
    // On screen the maps card has a selector and one tap area for each of the two views; the image
    // test below expects the selector alone.
    EXPECT_EQ(actionsOf(renderer.card(PanelSection::maps)), (std::vector<A>{A::mapsSelector, A::mapsArrows, A::mapsDots}));
    EXPECT_EQ(actionsOf(renderer.card(PanelSection::rotation)), std::vector<A>{A::rotationSelector});

    // A hit is found at its place in the panel.
    const QRectF card = *renderer.cardRect(PanelSection::targets);
    const AnalysisHit button = renderer.card(PanelSection::targets)->hits().back();
    // Hit rectangles are relative to their card while hitAt takes a point in the panel, so the
    // card's corner is added to the button's centre.
    const std::optional<AnalysisHit> hit = renderer.hitAt(button.rect.center() + card.topLeft());
    // Stops the test when nothing was found, since the next line dereferences the optional.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->action, A::editObjectives);
    // Two units inside the corner is still on the card but on no control, so the card area alone
    // must not count as a hit.
    EXPECT_FALSE(renderer.hitAt(QPointF(card.left() + 2, card.top() + 2)).has_value());
}

TEST_F(AnalysisPanelRendererTest, ReadOnlyAndImagesHaveNoEditControls)
{
    AnalysisPanelRenderer::Input readOnly = input();
    readOnly.readOnly = true;
    AnalysisPanelRenderer followed(readOnly, AppLocale::texts(), AppLocale::texts());
    followed.layout(376);
    // Read-only keeps the targets card but takes away its four tap areas, the three chips as well
    // as the edit button.
    EXPECT_TRUE(actionsOf(followed.card(PanelSection::targets)).empty());
    EXPECT_FALSE(followed.cardAs<ObjectivesCardRenderer>(PanelSection::targets)->editable());

    AnalysisPanelRenderer::Input image = input();
    image.forImage = true;
    AnalysisPanelRenderer picture(image, AppLocale::texts(), AppLocale::texts());
    EXPECT_TRUE(paints(picture, 1120));
    EXPECT_TRUE(actionsOf(picture.card(PanelSection::targets)).empty());
    // No view toggle in an image; the selector is still drawn.
    EXPECT_EQ(actionsOf(picture.card(PanelSection::maps)), std::vector<A>{A::mapsSelector});
    // The image of the whole match puts ETN before the scores, side by side.
    EXPECT_EQ(picture.groups().front(), (std::vector<PanelSection>{PanelSection::etn, PanelSection::scores}));
    // Equal tops put the two cards in one row, and the smaller left edge then settles which comes
    // first.
    EXPECT_EQ(picture.cardRect(PanelSection::etn)->top(), picture.cardRect(PanelSection::scores)->top());
    EXPECT_LT(picture.cardRect(PanelSection::etn)->left(), picture.cardRect(PanelSection::scores)->left());
}

TEST_F(AnalysisPanelRendererTest, ImageMapsShowArrowsThenDotsOfEachSkill)
{
    AnalysisPanelRenderer::Input image = input();
    image.forImage = true;
    AnalysisPanelRenderer picture(image, AppLocale::texts(), AppLocale::texts());
    picture.layout(1120);
    const auto* maps = picture.cardAs<TrajectoryMapsRenderer>(PanelSection::maps);
    ASSERT_NE(maps, nullptr);
    std::vector<std::pair<S, TrajectoryView>> order;
    // Skill and view are collected in card order, because the sequence matters here: both skills
    // as arrows, then both as dots.
    for (const CourtCardModel& card : maps->cards())
        order.emplace_back(card.skill, card.view);
    EXPECT_EQ(order, (std::vector<std::pair<S, TrajectoryView>>{{S::attack, TrajectoryView::arrows},
                                                                {S::serve, TrajectoryView::arrows},
                                                                {S::attack, TrajectoryView::dots},
                                                                {S::serve, TrajectoryView::dots}}));
    // One row of equal cards.
    const auto& rects = maps->cardRects();
    // The size must be certain before index 3 is read.
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_DOUBLE_EQ(rects[0].top(), rects[3].top());
    EXPECT_DOUBLE_EQ(rects[0].width(), rects[3].width());
    // Both edges are computed floating-point positions, so the gap is compared with a tiny
    // tolerance.
    EXPECT_NEAR(rects[1].left() - rects[0].right(), TrajectoryMapsRenderer::kCardGap, 1e-9);
}

TEST_F(AnalysisPanelRendererTest, OneSetImageStartsTheCardsOnThatSet)
{
    AnalysisPanelRenderer::Input image = input();
    image.forImage = true;
    // The set is given twice: onlySetId limits the image to it, and the view state makes the cards
    // with a selector start on it. The tests for one-set images fill both with the same number.
    image.onlySetId = 2;
    image.view = AnalysisViewState::startingOn(2);
    AnalysisPanelRenderer picture(image, AppLocale::texts(), AppLocale::texts());
    EXPECT_TRUE(paints(picture, 1120));
    EXPECT_FALSE(picture.hasSection(PanelSection::scores));
    EXPECT_EQ(picture.groups().front(),
              (std::vector<PanelSection>{PanelSection::rotation, PanelSection::etn, PanelSection::targets}));
    // The input still lists sets 1, 2 and 3 as played, so the ETN card has to narrow them down to
    // the chosen one.
    EXPECT_EQ(picture.cardAs<EtnCardRenderer>(PanelSection::etn)->figures().sets, std::vector<int>{2});

    const auto* rotation = picture.cardAs<RotationCardRenderer>(PanelSection::rotation);
    EXPECT_EQ(rotation->currentEntryLabel(), QStringLiteral("Set 2"));
    // Set 2 is received and lost 0 to 3. Without a side-out the team never rotates, so the single
    // row is the starting rotation with the setter in zone 1.
    ASSERT_EQ(rotation->figures().rows.size(), 1u);
    EXPECT_EQ(rotation->figures().rows[0].label, QStringLiteral("P1"));
    EXPECT_EQ(rotation->note(), AppLocale::texts().statsRotationNoteSetter());
    // Only the lost bar, at full length of its half.
    const auto [lost, won] = rotation->barRects(0);
    EXPECT_GT(lost.width(), 0);
    EXPECT_EQ(won.width(), 0);

    const auto* maps = picture.cardAs<TrajectoryMapsRenderer>(PanelSection::maps);
    EXPECT_EQ(maps->currentEntryLabel(), QStringLiteral("Set 2"));
    ASSERT_EQ(maps->cards().size(), 2u);  // serves as arrows and as dots; set 2 has no attack
    EXPECT_EQ(maps->cards()[0].skill, S::serve);
}

TEST_F(AnalysisPanelRendererTest, ASetWithoutRalliesOrShotsSaysSo)
{
    // Set 3 has an action but neither rallies with a lineup nor shot paths.
    AnalysisPanelRenderer::Input image = input();
    image.forImage = true;
    image.onlySetId = 3;
    image.view = AnalysisViewState::startingOn(3);
    AnalysisPanelRenderer picture(image, AppLocale::texts(), AppLocale::texts());
    // A card without data must still lay out and paint; the checks below then look at what it
    // leaves out.
    EXPECT_TRUE(paints(picture, 1120));
    const auto* rotation = picture.cardAs<RotationCardRenderer>(PanelSection::rotation);
    EXPECT_TRUE(rotation->figures().isEmpty());
    EXPECT_TRUE(rotation->currentEntryLabel().isEmpty());  // not among the selector's entries
    const auto* maps = picture.cardAs<TrajectoryMapsRenderer>(PanelSection::maps);
    EXPECT_TRUE(maps->cards().empty());
    EXPECT_FALSE(maps->showsLegend());
    EXPECT_TRUE(maps->currentEntryLabel().isEmpty());
    EXPECT_EQ(maps->entries().size(), 3u);  // match total, set 1, set 2
}

TEST_F(AnalysisPanelRendererTest, MapsSummariesAndChipsForFixedShots)
{
    AnalysisPanelRenderer::Input screen = input();
    screen.view.mapsView = TrajectoryView::arrows;
    // Set 1 has attacks and one serve, so a single view gives two cards, attacks first.
    screen.view.mapsSet = 1;
    AnalysisPanelRenderer renderer(screen, AppLocale::texts(), AppLocale::texts());
    renderer.layout(600);
    const auto* maps = renderer.cardAs<TrajectoryMapsRenderer>(PanelSection::maps);
    ASSERT_EQ(maps->cards().size(), 2u);
    // 600 leaves room for both courts side by side.
    EXPECT_TRUE(maps->cardsSideBySide());
    EXPECT_DOUBLE_EQ(maps->cardRects()[0].top(), maps->cardRects()[1].top());

    // Attacks of set 1 start at x 0.2 and 0.5 in the lower half: left and centre,
    // a tie that names the left band.
    const CourtCardModel& attacks = maps->cards()[0];
    EXPECT_EQ(maps->summaryOf(attacks), (std::pair<QString, QString>{"Attacks from: ", "Left · 50%"}));
    // Chips keep the order left, centre, right and include a band without shots: one of two starts
    // is left, one is centre, none is right.
    const auto chips = maps->chipsOf(attacks);
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0], (std::pair<QString, QString>{"50%", "Left"}));
    EXPECT_EQ(chips[1], (std::pair<QString, QString>{"50%", "Center"}));
    EXPECT_EQ(chips[2], (std::pair<QString, QString>{"0%", "Right"}));

    // In the dots view the same shots count their end points: (0.8, 0.1) is zone 5
    // and the receiving side's left; (0.5, 0.02) zone 6, centre.
    CourtCardModel dots = attacks;
    // Only this copy changes its view. Summary and chips are worked out from the model passed in,
    // so the card held by the renderer stays on arrows.
    dots.view = TrajectoryView::dots;
    // Both zones were hit once, so this is a tie as well, and zone 5 is the one named.
    EXPECT_EQ(maps->summaryOf(dots), (std::pair<QString, QString>{"Most-hit zone: ", "Zone 5 · 50%"}));
    EXPECT_EQ(maps->chipsOf(dots)[0].first, QStringLiteral("50%"));
    EXPECT_EQ(maps->chipsOf(dots)[1].first, QStringLiteral("50%"));

    // Narrower than 520 inside the card: one below the other.
    renderer.layout(400);
    // The second layout rearranges the same card object, so the pointer fetched before it now
    // reads the new rectangles.
    EXPECT_FALSE(maps->cardsSideBySide());
    EXPECT_GT(maps->cardRects()[1].top(), maps->cardRects()[0].bottom());
}

TEST_F(AnalysisPanelRendererTest, CombinedStatisticsShowAveragesTargetsAndShares)
{
    AnalysisPanelRenderer::Input combined{b.match, b.match.players};
    // A match count is what switches the panel to combined statistics. No played sets are passed,
    // so the ETN card ends up with an empty set list.
    combined.matchCount = 2;
    combined.setCount = 5;
    b.match.trackTrajectories = false;
    AnalysisPanelRenderer renderer(combined, AppLocale::texts(), AppLocale::texts());
    EXPECT_TRUE(paints(renderer, 1000));
    EXPECT_TRUE(renderer.isAggregate());
    // The combined panel has no scores, rotation or maps; its groups hold only what can be shown
    // across matches.
    EXPECT_EQ(renderer.groups(), (std::vector<std::vector<PanelSection>>{
                                     {PanelSection::averages, PanelSection::targets, PanelSection::serveAttack},
                                     {PanelSection::etn}}));
    // From 900 the three stand side by side.
    EXPECT_EQ(renderer.cardRect(PanelSection::averages)->top(), renderer.cardRect(PanelSection::serveAttack)->top());
    EXPECT_TRUE(renderer.cardAs<EtnCardRenderer>(PanelSection::etn)->figures().sets.empty());
}

TEST_F(AnalysisPanelRendererTest, WideGridsScrollSideways)
{
    AnalysisPanelRenderer::Input many = input();
    // The extra sets have no data in the match; listing them as played is enough to make the grid
    // wider than the card.
    many.playedSets = {1, 2, 3, 4, 5};
    AnalysisPanelRenderer renderer(many, AppLocale::texts(), AppLocale::texts());
    renderer.layout(376);
    AnalysisCard* etn = renderer.card(PanelSection::etn);
    ASSERT_GT(etn->overflow(), 0);
    // The scroll area is relative to the card, so it is moved to panel coordinates before it is
    // looked up there.
    const QRectF grid = etn->scrollRect().translated(renderer.cardRect(PanelSection::etn)->topLeft());
    EXPECT_EQ(renderer.scrollableAt(grid.center()), PanelSection::etn);
    // Offsets are clamped to the range from 0 to the overflow, so a drag past either end stops at
    // the edge.
    etn->setScrollOffset(10000);
    EXPECT_DOUBLE_EQ(etn->scrollOffset(), etn->overflow());
    etn->setScrollOffset(-5);
    EXPECT_DOUBLE_EQ(etn->scrollOffset(), 0);
    // Three sets fit the side column without scrolling.
    AnalysisPanelRenderer three(input(), AppLocale::texts(), AppLocale::texts());
    three.layout(376);
    EXPECT_EQ(three.card(PanelSection::etn)->overflow(), 0);
    EXPECT_EQ(three.card(PanelSection::scores)->overflow(), 0);
}

} // namespace
