// StatsTableScreen.h needs the editor dialog complete for its inline accessor.
#include "features/stats/StatsCountEditorDialog.h"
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
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"

#include <QCheckBox>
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
    MatchBuilder b;
    b.score(1, 25, 21);
    b.score(2, 22, 25);
    b.score(3, 25, 23);
    // Fixed pseudo-random spread of the shots, the same on every run.
    quint32 seed = 20251108;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    const char* rallies[] = {"WLWWLWWLLWWW", "LLWLWWLLWLLW", "WWLWLWWLWWLL"};
    for (int set = 1; set <= 3; ++set) {
        b.lineup(set, set != 2);
        int step = 0;
        for (const char* c = rallies[set - 1]; *c; ++c, ++step) {
            const bool won = *c == 'W';
            // A serve from behind the end line, a reception, then an attack that
            // decides the rally (or a point event now and then).
            const E serve = step % 5 == 0 ? E::perfect : (step % 3 == 0 ? E::minus : E::plus);
            b.shot(set, S::serve, serve, 0.2 + 0.6 * next(), 0.96, 0.16 + 0.68 * next(), 0.08 + 0.38 * next());
            b.action(set, S::reception, step % 4 == 0 ? E::error : E::plus, 3);
            if (step % 4 == 3) {
                b.match.genericEvents.push_back(GenericEvent{won ? GenericKind::oppError : GenericKind::ourError,
                                                             b.match.date.addSecs(10000 + set * 100 + step), set,
                                                             std::nullopt});
                continue;
            }
            const E attack = won ? E::perfect : (step % 2 == 0 ? E::error : E::slash);
            b.shot(set, S::attack, attack, 0.18 + 0.64 * next(), 0.52 + 0.1 * next(), 0.16 + 0.68 * next(),
                   0.08 + 0.4 * next());
        }
        b.action(set, S::block, E::perfect, 5);
    }
    b.match.teamId = QStringLiteral("t1");
    return b.match;
}

class AnalysisPanelTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_EQ(TeamsService::replaceAll({team("t1", "Volley KELM")}, QStringLiteral("t1")), WriteResult::saved);
        match = std::make_shared<Match>(richMatch());
        ASSERT_EQ(DatabaseManager::saveMatch(*match), WriteResult::saved);
    }

    void TearDown() override
    {
        host.reset();
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    StatsTableScreen* open(QSize size, const QString& language = QStringLiteral("en"), StatsTableOptions options = {})
    {
        host = std::make_unique<QWidget>();
        AppLocale::setContextLanguage(host.get(), language);
        AppLocale::adopt(language);
        NoticeHost::install(host.get());
        screen = new StatsTableScreen(match, std::move(options), host.get());
        panelHost = AnalysisPanelHost::install(screen, match);
        host->resize(size);
        screen->resize(size);
        host->show();
        uitest::processEvents();
        return screen;
    }

    AnalysisPanel* sidePanel() const { return screen->findChild<AnalysisPanel*>(QStringLiteral("analysisPanelSide")); }

    void click(AnalysisPanel* panel, AnalysisAction action)
    {
        const std::optional<QPoint> at = panel->controlCenter(action);
        ASSERT_TRUE(at.has_value());
        auto* area = qobject_cast<QScrollArea*>(panel->parentWidget()->parentWidget());
        if (area)
            area->ensureVisible(at->x(), at->y(), 10, 60);
        uitest::processEvents();
        QTest::mouseClick(panel, Qt::LeftButton, {}, *at);
        uitest::processEvents();
    }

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
            const qreal height = renderer.layout(width);
            QImage image(QSize(width + 48, int(height) + 48) * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(QColor(0xF7, 0xF9, 0xFB));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(24, 24);
            renderer.paint(painter);
            painter.end();
            EXPECT_TRUE(image.save(dir + QStringLiteral("analysis_image_%1_%2.png").arg(language).arg(width)));
        }
    }
}

} // namespace
