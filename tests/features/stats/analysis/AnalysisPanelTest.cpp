/*
 * Drives a statistics screen with an analysis panel installed on it, against a real store and
 * database, and checks what the panel shows, saves and keeps. The fixture stores one team and one
 * match, and open() then builds a window, the screen and the panel host around that shared match.
 * Tests act through mouse clicks or through the panel host, then compare the match in memory, the
 * copy in the database and the texts on the targets card. A rebuild replaces the panel, so tests
 * look it up again through sidePanel() instead of keeping the old pointer.
 */
#include "features/stats/StatsTableScreen.h"

#include "features/stats/analysis/AnalysisPanel.h"
#include "features/stats/analysis/AnalysisPanelHost.h"
#include "features/stats/analysis/ObjectivesEditorDialog.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/MatchObjectivesService.h"
#include "logic/persistence/StoreTestFixture.h"
#include "logic/persistence/TeamsService.h"
#include "logic/stats/analysis/AnalysisFixtureMatch.h"
#include "logic/stats/analysis/ObjectivesCardRenderer.h"
#include "logic/stats/analysis/RotationCardRenderer.h"
#include "logic/stats/analysis/TrajectoryMapsRenderer.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace {

using analysisfixture::MatchBuilder;
using S = Skill;
using E = Evaluation;

// A live-scouted match of three sets with lineups, a setter, scores and shot paths.
Match richMatch()
{
    // The set scores are given on their own and are not the sum of the rallies below: set 1 is
    // stored as 25 and 21, yet has twelve scripted rallies. A test that compares points with
    // rallies has to take that into account.
    MatchBuilder b;
    b.score(1, 25, 21);
    b.score(2, 22, 25);
    b.score(3, 25, 23);
    // Fixed pseudo-random spread of the shots, the same on every run.
    quint32 seed = 20251108;
    // A linear congruential generator: the multiplication wraps modulo 2^32, which is well defined
    // for quint32. Dropping the low 8 bits, the weakest of such a generator, leaves 24 bits, and
    // dividing by 2^24 gives a value from 0 up to, but not including, 1.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    // One string per set and one letter per rally, W for a rally won. The inner loop runs to the
    // terminating zero, so a string may change length without other edits, as long as it stays
    // below 100 rallies (see the event times below).
    const char* rallies[] = {"WLWWLWWLLWWW", "LLWLWWLLWLLW", "WWLWLWWLWWLL"};
    for (int set = 1; set <= 3; ++set) {
        // Sets 1 and 3 pass true and set 2 passes false, so both forms of the flag occur in the
        // match.
        b.lineup(set, set != 2);
        int step = 0;
        for (const char* c = rallies[set - 1]; *c; ++c, ++step) {
            const bool won = *c == 'W';
            // A serve from behind the end line, a reception, then an attack that
            // decides the rally (or a point event now and then).
            const E serve = step % 5 == 0 ? E::perfect : (step % 3 == 0 ? E::minus : E::plus);
            // With twelve rallies the serve is perfect at steps 0, 5 and 10, minus at 3, 6 and 9,
            // and plus at the rest; step 0 fits both tests and the first one wins. The random
            // parts stay within bands: 0.2 + 0.6 * next() lies between 0.2 and 0.8, so no serve
            // starts at the very edge.
            b.shot(set, S::serve, serve, 0.2 + 0.6 * next(), 0.96, 0.16 + 0.68 * next(), 0.08 + 0.38 * next());
            b.action(set, S::reception, step % 4 == 0 ? E::error : E::plus, 3);
            // Steps 3, 7 and 11 end in a point event and skip the attack, which leaves nine
            // attacks and three events per set.
            if (step % 4 == 3) {
                // The time grows with set and step, so events stay in playing order: set 1, step 3
                // falls 10103 seconds after the match date, and set 2 starts from 10200.
                b.match.genericEvents.push_back(GenericEvent{won ? GenericKind::oppError : GenericKind::ourError,
                                                             b.match.date.addSecs(10000 + set * 100 + step), set,
                                                             std::nullopt});
                continue;
            }
            // A lost rally ends in an attack error on even steps and in a slash on odd ones, so
            // both ways of losing the point reach the figures.
            const E attack = won ? E::perfect : (step % 2 == 0 ? E::error : E::slash);
            b.shot(set, S::attack, attack, 0.18 + 0.64 * next(), 0.52 + 0.1 * next(), 0.16 + 0.68 * next(),
                   0.08 + 0.4 * next());
        }
        b.action(set, S::block, E::perfect, 5);
    }
    // The same id as the team stored in SetUp(). Without it the panel would find no team default
    // and the editor would have no box for one.
    b.match.teamId = QStringLiteral("t1");
    return b.match;
}

// The match is shared between the test and the screen, so a change made here is visible there
// after a rebuild. The host widget owns the screen as its Qt parent; screen and panelHost are
// plain pointers that are valid until the host is replaced or the screen is deleted.
class AnalysisPanelTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_EQ(TeamsService::replaceAll({team("t1", "Volley KELM")}, QStringLiteral("t1")), WriteResult::saved);
        match = std::make_shared<Match>(richMatch());
        // A match fresh from richMatch() has no id; this save gives it one, which the tests later
        // use to read the stored copy back.
        ASSERT_EQ(DatabaseManager::saveMatch(*match), WriteResult::saved);
    }

    void TearDown() override
    {
        // The widgets go before the database is closed, so nothing on the screen can still reach
        // for it.
        host.reset();
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    StatsTableScreen* open(QSize size, const QString& language = QStringLiteral("en"), StatsTableOptions options = {})
    {
        // Assigning a new host destroys the former one together with its screen, so open() may be
        // called repeatedly in one test. Pointers to panels, editors or cards from the earlier
        // call are invalid from here on.
        host = std::make_unique<QWidget>();
        // The language is set both for this window and for the application, since the rendering
        // test reads texts by either route and expects them to agree.
        AppLocale::setContextLanguage(host.get(), language);
        AppLocale::adopt(language);
        NoticeHost::install(host.get());
        screen = new StatsTableScreen(match, std::move(options), host.get());
        panelHost = AnalysisPanelHost::install(screen, match);
        host->resize(size);
        screen->resize(size);
        host->show();
        // Runs the pending show, resize and layout events, so that positions and visibility can be
        // read as soon as open() returns.
        uitest::processEvents();
        return screen;
    }

    AnalysisPanel* sidePanel() const { return screen->findChild<AnalysisPanel*>(QStringLiteral("analysisPanelSide")); }

    // Looks up where the panel placed the control and clicks there, as a user would. A control
    // that is not offered has no position and fails the assertion, which leaves this helper but
    // not the calling test.
    void click(AnalysisPanel* panel, AnalysisAction action)
    {
        const std::optional<QPoint> at = panel->controlCenter(action);
        ASSERT_TRUE(at.has_value());
        // A widget inside a QScrollArea has the viewport as its parent and the area as its
        // grandparent. The cast gives null when the panel sits elsewhere, and then no scrolling is
        // needed.
        auto* area = qobject_cast<QScrollArea*>(panel->parentWidget()->parentWidget());
        if (area)
            area->ensureVisible(at->x(), at->y(), 10, 60);
        uitest::processEvents();
        QTest::mouseClick(panel, Qt::LeftButton, {}, *at);
        uitest::processEvents();
    }

    // Joins the texts of the labels in the current notice. An empty result stands for no notice,
    // which is how the tests check that a save went through without a complaint.
    QString noticeText() const
    {
        NoticeHost* notices = NoticeHost::of(host.get());
        if (!notices || !notices->current())
            return {};
        QStringList texts;
        for (const QLabel* label : notices->current()->findChildren<QLabel*>())
            texts << label->text();
        return texts.join(u'\n');
    }

    std::shared_ptr<Match> match;
    std::unique_ptr<QWidget> host;
    StatsTableScreen* screen = nullptr;
    AnalysisPanelHost* panelHost = nullptr;
};

// Builds a set of targets in the order the card shows them: the serve range, then the reception
// and attack minimums.
MatchObjectives targetsOf(double serveMin, double serveMax, double reception, double attack)
{
    MatchObjectives out;
    out.serveEffMin = serveMin;
    out.serveEffMax = serveMax;
    out.receptionEffMin = reception;
    out.attackEffMin = attack;
    return out;
}

// Reads the card's rows as displayed text, so number formatting is tested too. Index 0 is the
// serve range, 1 the reception and 2 the attack; later tests rely on that order.
std::vector<QString> targetTexts(const AnalysisPanel* panel)
{
    std::vector<QString> out;
    for (const ObjectiveRow& row :
         panel->renderer().cardAs<ObjectivesCardRenderer>(PanelSection::targets)->rows())
        out.push_back(row.targetText);
    return out;
}

TEST_F(AnalysisPanelTest, SideColumnShowsTheMatchGroups)
{
    // At 1400 pixels the screen has room for the side column; the 700 pixel test further down gets
    // the details sheet instead.
    open({1400, 1000});
    AnalysisPanel* panel = sidePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->inDetailsSheet());
    using P = PanelSection;
    EXPECT_EQ(panel->renderer().groups(),
              (std::vector<std::vector<P>>{{P::scores, P::etn}, {P::rotation, P::targets}, {P::maps}}));
    // The side column is too narrow for pairs: every section stands alone.
    const auto& placed = panel->renderer().placed();
    for (size_t i = 1; i < placed.size(); ++i)
        EXPECT_GT(placed[i].title.top(), placed[i - 1].card.bottom()) << i;
    // Neither the match nor the team has targets yet, so these are the built-in ones.
    EXPECT_EQ(targetTexts(panel), (std::vector<QString>{"-10% / +10%", "≥ 50%", "≥ 35%"}));
}

TEST_F(AnalysisPanelTest, TargetsComeFromTheMatchElseTheTeamDefault)
{
    // Stored before the screen opens, so the first build already finds it. The upper bound of 0
    // shows as "+0%": the sign is written for zero as well.
    ASSERT_EQ(MatchObjectivesService::saveTeamDefault(QStringLiteral("t1"), targetsOf(-20, 0, 60, 40)),
              WriteResult::saved);
    open({1400, 1000});
    EXPECT_EQ(targetTexts(sidePanel()), (std::vector<QString>{"-20% / +0%", "≥ 60%", "≥ 40%"}));
    EXPECT_EQ(panelHost->state().teamDefault, targetsOf(-20, 0, 60, 40));

    // Changing the shared match does not repaint the card by itself; the rebuild picks the new
    // values up. They now win over the team default, and 45.5 keeps its decimal while whole
    // numbers show none.
    match->objectives = targetsOf(-5, 5, 45.5, 30);
    screen->rebuild();
    uitest::processEvents();
    EXPECT_EQ(targetTexts(sidePanel()), (std::vector<QString>{"-5% / +5%", "≥ 45.5%", "≥ 30%"}));
}

TEST_F(AnalysisPanelTest, EditorSavesTheMatchAndOnRequestTheTeamDefault)
{
    match->objectives = targetsOf(-10, 10, 50, 12.5);
    open({1400, 1000});
    click(sidePanel(), AnalysisAction::editObjectives);
    ObjectivesEditorDialog* editor = panelHost->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // Fields start rounded to whole numbers.
    EXPECT_EQ(editor->serveMinField()->text(), QStringLiteral("-10"));
    // The match holds 12.5, which the field shows rounded as 13.
    EXPECT_EQ(editor->attackMinField()->text(), QStringLiteral("13"));
    ASSERT_NE(editor->teamDefaultBox(), nullptr);
    EXPECT_FALSE(editor->teamDefaultBox()->isChecked());

    editor->receptionMinField()->setText(QStringLiteral("45.5"));
    editor->serveMaxField()->clear();  // keeps what the editor opened with
    editor->teamDefaultBox()->setChecked(true);
    QTest::mouseClick(editor->confirmButton(), Qt::LeftButton);
    uitest::processEvents();

    // Where the four values come from: -10 was left alone, 10 is the opening value behind the
    // cleared field, 45.5 was typed, and 13 is the rounded 12.5, so confirming stores the rounded
    // number even though that field was not touched.
    const MatchObjectives expected = targetsOf(-10, 10, 45.5, 13);
    EXPECT_EQ(match->objectives, expected);
    EXPECT_EQ(DatabaseManager::getMatch(*match->id)->objectives, expected);
    EXPECT_EQ(MatchObjectivesService::loadTeamDefault(QStringLiteral("t1")), expected);
    EXPECT_EQ(panelHost->state().teamDefault, expected);
    EXPECT_EQ(targetTexts(sidePanel()), (std::vector<QString>{"-10% / +10%", "≥ 45.5%", "≥ 13%"}));
    EXPECT_TRUE(noticeText().isEmpty());
    // Once confirmed, the host lets go of the editor, so the next edit starts with a new one.
    EXPECT_EQ(panelHost->editor(), nullptr);
}

// Typed by key, as a user types: a comma decimal or letters leave the value the editor
// opened with, whatever the language's own decimal sign.
TEST_F(AnalysisPanelTest, ACommaOrLettersKeepTheValueTheEditorOpenedWith)
{
    struct Case {
        const char* typed;
        double stored;
        const char* shown;
    };
    const Case cases[] = {
        {"12,5", 35, "≥ 35%"},
        {"abc", 35, "≥ 35%"},  // letters do not go in: the field still holds 35
        {"12.5", 12.5, "≥ 12.5%"},
    };
    for (const QString language : {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja")}) {
        for (const Case& c : cases) {
            // Clears what the previous case stored, so the editor opens with the built-in 35
            // again. The copy in the database may still hold the old value, but the panel works
            // from the match in memory.
            match->objectives.reset();
            open({1400, 1000}, language);
            click(sidePanel(), AnalysisAction::editObjectives);
            ObjectivesEditorDialog* editor = panelHost->editor();
            ASSERT_NE(editor, nullptr) << language.toStdString();
            QLineEdit* field = editor->attackMinField();
            ASSERT_EQ(field->text(), QStringLiteral("35"));
            // With the whole text selected, the first accepted key replaces the 35, while refused
            // keys leave it in place. Key events are used because setText() would put the text in
            // without asking the field's input rules.
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QString::fromUtf8(c.typed));
            QTest::mouseClick(editor->confirmButton(), Qt::LeftButton);
            uitest::processEvents();
            // Confirming stores a full set of targets even when the typed value was dropped, so
            // the match has objectives in each of the cases.
            ASSERT_TRUE(match->objectives.has_value()) << c.typed;
            EXPECT_EQ(match->objectives->attackEffMin, c.stored) << c.typed << " " << language.toStdString();
            EXPECT_EQ(DatabaseManager::getMatch(*match->id)->objectives->attackEffMin, c.stored) << c.typed;
            EXPECT_EQ(targetTexts(sidePanel())[2], QString::fromUtf8(c.shown)) << c.typed;
        }
    }
}

TEST_F(AnalysisPanelTest, CancelAndAClosedScreenSaveNothing)
{
    open({1400, 1000});
    panelHost->editObjectives();
    uitest::processEvents();
    panelHost->editor()->attackMinField()->setText(QStringLiteral("20"));
    QTest::mouseClick(panelHost->editor()->cancelButton(), Qt::LeftButton);
    uitest::processEvents();
    EXPECT_FALSE(match->objectives.has_value());

    panelHost->editObjectives();
    uitest::processEvents();
    // A QPointer turns null when its object is destroyed, which lets the test see that the editor
    // went away with the screen.
    QPointer<ObjectivesEditorDialog> editor = panelHost->editor();
    editor->attackMinField()->setText(QStringLiteral("20"));
    // Deleting a child also removes it from its Qt parent, so the host can still be torn down
    // normally. The screen pointer must not be used after this line.
    delete screen;  // the screen goes while its editor is open
    uitest::processEvents();
    EXPECT_TRUE(editor.isNull());
    EXPECT_FALSE(match->objectives.has_value());
    EXPECT_FALSE(DatabaseManager::getMatch(*match->id)->objectives.has_value());
}

TEST_F(AnalysisPanelTest, AMatchWithoutTeamOffersNoTeamDefault)
{
    // Cleared on the shared match before opening. Without a team there is nothing a default could
    // belong to, so the editor leaves the box out.
    match->teamId.reset();
    open({1400, 1000});
    panelHost->editObjectives();
    uitest::processEvents();
    ASSERT_NE(panelHost->editor(), nullptr);
    EXPECT_EQ(panelHost->editor()->teamDefaultBox(), nullptr);
    panelHost->editor()->reject();
}

TEST_F(AnalysisPanelTest, AFailedSaveIsSaidAndTheCardKeepsTheConfirmedValues)
{
    open({1400, 1000});
    // Switched on after the screen has opened, so that just the save below is hit. The true passed
    // to applyObjectives() asks for the team default as well, and that is the part whose result is
    // checked.
    prefs().setFailWrites(true);
    const ObjectivesEdit::Outcome outcome = panelHost->applyObjectives(targetsOf(-10, 10, 50, 20), true);
    EXPECT_EQ(outcome.defaultSave, WriteResult::failed);
    EXPECT_EQ(noticeText().contains(AppLocale::texts().statsSaveFailed()), true) << noticeText().toStdString();
    EXPECT_EQ(targetTexts(sidePanel())[2], QStringLiteral("≥ 20%"));
    // A default that could not be written is not taken into the panel's state either, although the
    // card shows the confirmed 20%.
    EXPECT_FALSE(panelHost->state().teamDefault.has_value());
}

TEST_F(AnalysisPanelTest, AFollowedTeamCannotEditTargets)
{
    open({1400, 1000});
    ASSERT_TRUE(sidePanel()->controlCenter(AnalysisAction::editObjectives).has_value());
    // Following a team with the same id turns the read-only mode on while the panel is already
    // open.
    ASSERT_EQ(GuestTeamsService::add(follower("t1")), WriteResult::saved);
    ASSERT_TRUE(ReadOnlyMode::active());
    uitest::processEvents();
    // The panel follows the change at once: no chips or button to tap.
    EXPECT_FALSE(sidePanel()->controlCenter(AnalysisAction::editObjectives).has_value());
    // Calling the host directly goes round the missing button, and still no editor opens.
    panelHost->editObjectives();
    EXPECT_EQ(panelHost->editor(), nullptr);
}

TEST_F(AnalysisPanelTest, ChoicesInsideThePanelSurviveRebuilds)
{
    open({1400, 1000});
    AnalysisPanel* panel = sidePanel();
    click(panel, AnalysisAction::rotationSelector);
    QMenu* menu = panel->openMenu();
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Match total", "Set 1", "Set 2", "Set 3"}));
    EXPECT_TRUE(menu->actions().front()->isChecked());
    // Index 0 is the match total, so index 1 is set 1.
    menu->actions()[1]->trigger();
    uitest::processEvents();
    const auto* rotation = sidePanel()->renderer().cardAs<RotationCardRenderer>(PanelSection::rotation);
    EXPECT_EQ(rotation->currentEntryLabel(), QStringLiteral("Set 1"));
    EXPECT_TRUE(rotation->figures().rows.front().label.startsWith(u'P'));

    click(sidePanel(), AnalysisAction::mapsArrows);
    EXPECT_EQ(panelHost->state().view.mapsView, TrajectoryView::arrows);
    // The thumb position runs from 0 for arrows to 1 for dots and is animated, hence the wait.
    ASSERT_TRUE(uitest::waitUntil(
        [&] { return sidePanel()->renderer().cardAs<TrajectoryMapsRenderer>(PanelSection::maps)->togglePosition() == 0; }));
    // Back to dots: the dark thumb starts on the arrows chip and slides over.
    sidePanel()->chooseMapsView(TrajectoryView::dots);
    const auto* maps = sidePanel()->renderer().cardAs<TrajectoryMapsRenderer>(PanelSection::maps);
    // Read right after the choice, before the animation has had time to run, so the thumb is still
    // on the arrows half.
    EXPECT_LT(maps->togglePosition(), 0.5);
    ASSERT_TRUE(uitest::waitUntil([&] { return maps->togglePosition() == 1.0; }));
    sidePanel()->chooseMapsView(TrajectoryView::arrows);

    // A new action rebuilds the table and a new panel: the choices stay.
    screen->rebuild();
    uitest::processEvents();
    // Compares addresses and does not look into the old panel, which the rebuild has replaced.
    ASSERT_NE(sidePanel(), panel);
    EXPECT_EQ(sidePanel()->renderer().cardAs<RotationCardRenderer>(PanelSection::rotation)->currentEntryLabel(),
              QStringLiteral("Set 1"));
    EXPECT_EQ(sidePanel()->renderer().cardAs<TrajectoryMapsRenderer>(PanelSection::maps)->cards().front().view,
              TrajectoryView::arrows);
}

TEST_F(AnalysisPanelTest, DetailsSheetCarriesThePanelAndFollowsAnEdit)
{
    open({700, 1000});
    ASSERT_FALSE(screen->isWideLayout());
    QTest::mouseClick(screen->bottomBar(), Qt::LeftButton);
    uitest::processEvents();
    auto* sheetPanel = screen->findChild<AnalysisPanel*>(QStringLiteral("analysisPanelSheet"));
    ASSERT_NE(sheetPanel, nullptr);
    EXPECT_TRUE(sheetPanel->isVisible());
    EXPECT_TRUE(sheetPanel->inDetailsSheet());
    // The sheet stays open during the edit and its panel is updated in place: the pointer found
    // above is read again afterwards.
    panelHost->applyObjectives(targetsOf(-10, 10, 50, 25), false);
    uitest::processEvents();
    EXPECT_EQ(targetTexts(sheetPanel)[2], QStringLiteral("≥ 25%"));
    auto* sheet = screen->findChild<QDialog*>(QStringLiteral("statsDetailsSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(uitest::renderToPng(sheet, uitest::screenshotDir() + QStringLiteral("/analysis_sheet_en.png")));
}

TEST_F(AnalysisPanelTest, CombinedStatisticsEditOnlyInMemory)
{
    // Stands for several matches added up: no team, no sets and no id, since it is not saved. It
    // replaces the fixture's match before open(), so the screen shares this one, while the match
    // from SetUp() stays in the database.
    auto synthetic = std::make_shared<Match>(richMatch());
    synthetic->teamId.reset();
    synthetic->trackTrajectories = false;
    synthetic->sets.clear();
    match = synthetic;
    StatsTableOptions options;
    options.matchCount = 3;
    options.setCount = 9;
    open({1400, 1000}, QStringLiteral("en"), options);
    using P = PanelSection;
    EXPECT_EQ(sidePanel()->renderer().groups(),
              (std::vector<std::vector<P>>{{P::averages, P::targets, P::serveAttack}, {P::etn}}));
    // Counted before the edit, so the check below shows that confirming stored no extra match.
    const size_t stored = DatabaseManager::getAllMatches().size();
    panelHost->editObjectives();
    uitest::processEvents();
    ASSERT_NE(panelHost->editor(), nullptr);
    EXPECT_EQ(panelHost->editor()->teamDefaultBox(), nullptr);
    panelHost->editor()->attackMinField()->setText(QStringLiteral("22"));
    panelHost->editor()->accept();
    uitest::processEvents();
    EXPECT_EQ(match->objectives->attackEffMin, 22);
    EXPECT_FALSE(match->id.has_value());
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), stored);
    EXPECT_TRUE(noticeText().isEmpty());
    // The edit outlives a rebuild of the screen.
    screen->rebuild();
    uitest::processEvents();
    EXPECT_EQ(targetTexts(sidePanel())[2], QStringLiteral("≥ 22%"));
    EXPECT_TRUE(uitest::renderToPng(host.get(), uitest::screenshotDir() + QStringLiteral("/analysis_combined_en.png")));
}

TEST_F(AnalysisPanelTest, RendersThePanelInMatchModeToPng)
{
    for (const QString language : {QStringLiteral("en"), QStringLiteral("de")}) {
        open({1400, 1000}, language);
        AnalysisPanel* panel = sidePanel();
        ASSERT_NE(panel, nullptr);
        // The whole column, taller than the window, as one picture.
        panel->resize(StatsTableScreen::kPanelWidth, panel->heightForWidth(StatsTableScreen::kPanelWidth));
        const QString dir = uitest::screenshotDir() + u'/';
        EXPECT_TRUE(uitest::renderToPng(panel, dir + QStringLiteral("analysis_side_%1.png").arg(language)));
        EXPECT_TRUE(uitest::renderToPng(host.get(), dir + QStringLiteral("analysis_screen_%1.png").arg(language)));

        // The image form at both widths of the export layout.
        for (const int width : {560, 1120}) {
            AnalysisPanelRenderer::Input input{*match, match->players};
            input.playedSets = screen->figures().playedSets;
            input.resultFlag = screen->figures().resultFlag;
            input.myTeamIsHome = true;
            input.forImage = true;
            AnalysisPanelRenderer renderer(input, AppLocale::textsOf(host.get()), AppLocale::texts());
            // layout() has to run before paint(), and the height it returns sizes the image.
            const qreal height = renderer.layout(width);
            // A margin of 24 on both sides makes 48, doubled for the pixel ratio of 2: a width of
            // 560 gives 1216 pixels. With the ratio set, painting goes on in the undoubled units.
            QImage image(QSize(width + 48, int(height) + 48) * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(QColor(0xF7, 0xF9, 0xFB));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(24, 24);
            renderer.paint(painter);
            // The painter has to finish before the image is saved.
            painter.end();
            EXPECT_TRUE(image.save(dir + QStringLiteral("analysis_image_%1_%2.png").arg(language).arg(width)));
        }
    }
}

} // namespace
