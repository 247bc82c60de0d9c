#include "features/data_management/DataManagementScreen.h"
#include "features/data_management/HubStatTile.h"
#include "features/players/PlayerDetailScreen.h"
#include "features/players/PlayerPagesFixture.h"
#include "features/players/PlayerSeasonLists.h"
#include "features/players/TeamStatsScreen.h"
#include "features/season/SeasonReportScreen.h"
#include "l10n/AppLocale.h"
#include "logic/players/PlayerPageFigures.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/LazyRowList.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

namespace {

// The pages that count every stored match ("My data", the player page, the team
// ranking) in the real application: they appear at once, show their figures when
// the worker answers, and can be left before it does.
class SeasonPagesWorkerTest : public PlayerPagesTest {
protected:
    void SetUp() override
    {
        PlayerPagesTest::SetUp();
        TeamPlayer rossi;
        rossi.id = QStringLiteral("p7");
        rossi.firstName = QStringLiteral("Mario");
        rossi.lastName = QStringLiteral("Rossi");
        rossi.number = 7;
        saveRoster({ rossi });
        // Enough matches that a worker is still counting when a page is left at once.
        ASSERT_TRUE(DatabaseManager::execForTests("BEGIN"));
        for (int i = 0; i < kMatches; ++i) {
            Match m;
            m.teamId = teamId_;
            m.ourTeamName = QStringLiteral("Volley KELM");
            m.opponentName = QStringLiteral("Olimpia");
            m.date = DateTime::fromParts(2025, 1, 1, 20, 30).addDays(i);
            m.sets.push_back(MatchSet { 1, 0, 0, std::nullopt });
            m.players.emplace_back(1, QStringLiteral("Rossi"), 7);
            m.players.emplace_back(2, QStringLiteral("Bianchi"), 9);
            for (int k = 0; k < kActions; ++k) {
                VolleyballAction a;
                a.playerId = 1 + k % 2;
                a.setId = 1;
                a.skill = k % 3 ? Skill::attack : Skill::serve;
                a.evaluation = k % 4 ? Evaluation::plus : Evaluation::perfect;
                a.zone = 1 + k % 6;
                a.timestamp = m.date.addSecs(k);
                m.addAction(a);
            }
            ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        }
        ASSERT_TRUE(DatabaseManager::execForTests("COMMIT"));
    }

    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        PlayerPagesTest::TearDown();
    }

    // Leaves the page on top while it still waits for its figures, and lets the
    // worker answer to nobody.
    void leaveWhileLoading(const std::function<bool(QWidget*)>& loading)
    {
        QPointer<QWidget> page = app_->navigator()->top();
        ASSERT_NE(page, nullptr);
        // The load starts in the page's first turn of the event loop.
        QCoreApplication::processEvents();
        EXPECT_TRUE(loading(page));
        app_->navigator()->pop();
        ASSERT_TRUE(uitest::waitUntil([&] { return page.isNull(); }));
        QThreadPool::globalInstance()->waitForDone();
        uitest::processEvents();
        EXPECT_NE(app_->navigator()->top(), nullptr);
    }

    // The season report as the user reaches it: the data hub, then its banner.
    void openSeasonReport()
    {
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("data"), {}));
        auto* hub = qobject_cast<DataManagementScreen*>(app_->navigator()->top());
        ASSERT_NE(hub, nullptr);
        ASSERT_TRUE(uitest::waitUntil([hub] { return hub->view() == DataManagementScreen::View::loaded; },
            std::chrono::seconds(30)));
        ASSERT_NE(hub->reportBanner(), nullptr);
        hub->reportBanner()->click();
        ASSERT_NE(qobject_cast<SeasonReportScreen*>(app_->navigator()->top()), nullptr);
    }

    static constexpr int kMatches = 150;
    static constexpr int kActions = 120;
};

TEST_F(SeasonPagesWorkerTest, MyDataShowsTheFiguresWhenTheWorkerAnswers)
{
    ASSERT_NE(openRoster(QStringLiteral("en"), QSize(1024, 700)), nullptr);
    ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("data"), {}));
    auto* hub = qobject_cast<DataManagementScreen*>(app_->navigator()->top());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->view(), DataManagementScreen::View::pending);
    EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("data-hub-loading")).isNull());
    ASSERT_TRUE(uitest::waitUntil([hub] { return hub->view() == DataManagementScreen::View::loaded; }, std::chrono::seconds(30)));
    QStringList values;
    for (HubStatTile* tile : hub->summarySection()->findChildren<HubStatTile*>())
        values << tile->value();
    EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("data-hub-loaded")).isNull());
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values.mid(0, 3), (QStringList { QString::number(kMatches), QString::number(kMatches * kActions), "2" }));
}

TEST_F(SeasonPagesWorkerTest, LeavingAPageBeforeItsFiguresArriveIsSafe)
{
    RosterScreen* roster = openRoster(QStringLiteral("en"), QSize(1024, 700));
    ASSERT_NE(roster, nullptr);

    roster->runCardAction(QStringLiteral("view"), rosterPlayer(roster, QStringLiteral("p7")));
    leaveWhileLoading([](QWidget* page) {
        return qobject_cast<PlayerDetailScreen*>(page)->state() == PlayerDetailScreen::State::loading;
    });

    roster->rankingButton()->click();
    leaveWhileLoading([](QWidget* page) {
        return qobject_cast<TeamStatsScreen*>(page)->state() == TeamStatsScreen::State::loading;
    });

    ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("data"), {}));
    leaveWhileLoading([](QWidget* page) {
        return qobject_cast<DataManagementScreen*>(page)->view() == DataManagementScreen::View::pending;
    });

    // The pages opened again show their figures.
    roster->runCardAction(QStringLiteral("view"), rosterPlayer(roster, QStringLiteral("p7")));
    auto* page = qobject_cast<PlayerDetailScreen*>(app_->navigator()->top());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(uitest::waitUntil([page] { return page->state() != PlayerDetailScreen::State::loading; }, std::chrono::seconds(30)));
    ASSERT_EQ(page->state(), PlayerDetailScreen::State::shown);
    EXPECT_EQ(page->data()->matchCount, kMatches);
    EXPECT_EQ(page->data()->actionCount, kMatches * kActions / 2);
}

// The whole match history is in the list with the figures: the page scrolls to its
// oldest match at once, and every row holds its match, newest first, while only the
// rows near the view are made.
TEST_F(SeasonPagesWorkerTest, PlayerPageListsEveryMatchWithItsFigures)
{
    RosterScreen* roster = openRoster(QStringLiteral("en"), QSize(1024, 700));
    ASSERT_NE(roster, nullptr);
    roster->runCardAction(QStringLiteral("view"), rosterPlayer(roster, QStringLiteral("p7")));
    auto* page = qobject_cast<PlayerDetailScreen*>(app_->navigator()->top());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(uitest::waitUntil([page] { return page->state() != PlayerDetailScreen::State::loading; }, std::chrono::seconds(30)));
    ASSERT_EQ(page->state(), PlayerDetailScreen::State::shown);
    PlayerMatchHistory* history = page->matchHistory();
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->rowCount(), kMatches);
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("playerDetailScroll"));
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    uitest::processEvents();
    PlayerMatchRow* oldest = history->rowAt(kMatches - 1);
    ASSERT_NE(oldest, nullptr);
    EXPECT_TRUE(oldest->isVisible());
    EXPECT_GT(oldest->visibleRegion().boundingRect().height(), 0);
    EXPECT_EQ(oldest->dateText(), QStringLiteral("01/01/25"));
    EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("player-list-end")).isNull());
    EXPECT_LT(history->madeRows().size(), kMatches / 2);
    const std::vector<PlayerMatchStat>& matches = page->data()->matchRows;
    for (int i = 0; i < kMatches; ++i) {
        PlayerMatchRow* row = history->showRow(i);
        ASSERT_NE(row, nullptr) << i;
        const PlayerMatchStat& match = matches[size_t(kMatches - 1 - i)];
        ASSERT_EQ(row->dateText(), playerpage::shortDate(match.date, QStringLiteral("en"))) << i;
        ASSERT_EQ(row->columnTexts(), PlayerMatchRow(match, "en", AppLocale::textsOf(page)).columnTexts()) << i;
    }
    EXPECT_LT(history->madeRows().size(), kMatches / 2);

    // Tab goes from row to row past those not made yet, and opens the one it is on.
    page->window()->activateWindow();
    history->showRow(0)->setFocus(Qt::TabFocusReason);
    for (int i = 1; i <= 60; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    PlayerMatchRow* reached = history->rowAt(60);
    ASSERT_NE(reached, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), reached);
    QTest::keyClick(reached, Qt::Key_Space);
    EXPECT_TRUE(reached->isExpanded());
    // Tab leaves the list at either end and Shift+Tab comes back to where it left,
    // also after the page was scrolled elsewhere meanwhile.
    const auto press = [](Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        uitest::processEvents();
        return qobject_cast<PlayerMatchRow*>(QApplication::focusWidget());
    };
    history->showRow(kMatches - 1)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(press(Qt::NoModifier), nullptr);
    history->showRow(0);
    uitest::processEvents();
    ASSERT_EQ(history->rowAt(kMatches - 1), nullptr);
    PlayerMatchRow* back = press(Qt::ShiftModifier);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back, history->rowAt(kMatches - 1));
    history->showRow(0)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(press(Qt::ShiftModifier), nullptr);
    EXPECT_EQ(press(Qt::NoModifier), history->rowAt(0));

    // Opened, it stays so when the page scrolls it away and back.
    history->showRow(0)->setFocus(Qt::BacktabFocusReason);
    history->showRow(kMatches - 1);
    uitest::processEvents();
    EXPECT_EQ(history->rowAt(60), nullptr);
    EXPECT_TRUE(history->showRow(60)->isExpanded());
}

TEST_F(SeasonPagesWorkerTest, LeavingTheSeasonReportBeforeItsFiguresArriveIsSafe)
{
    ASSERT_NE(openRoster(QStringLiteral("en"), QSize(1024, 700)), nullptr);
    openSeasonReport();
    leaveWhileLoading([](QWidget* page) {
        return qobject_cast<SeasonReportScreen*>(page)->view() == SeasonReportScreen::View::pending;
    });
    ASSERT_NE(qobject_cast<DataManagementScreen*>(app_->navigator()->top()), nullptr);
}

// The season report counts on a worker and lists every match, oldest first, while
// only the rows near the view are made; its document is built on a worker too.
TEST_F(SeasonPagesWorkerTest, SeasonReportListsEveryMatchWithRowsMadeNearTheView)
{
    ASSERT_NE(openRoster(QStringLiteral("en"), QSize(1024, 700)), nullptr);
    openSeasonReport();
    auto* report = qobject_cast<SeasonReportScreen*>(app_->navigator()->top());
    ASSERT_NE(report, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(report->view(), SeasonReportScreen::View::pending);
    ASSERT_TRUE(uitest::waitUntil([report] { return report->view() == SeasonReportScreen::View::loaded; },
        std::chrono::seconds(30)));
    // Every match has one scored set 0-0 and is decided by nobody.
    ASSERT_NE(report->report(), nullptr);
    EXPECT_EQ(report->report()->decidedMatches(), 0);
    LazyRowList* list = report->matchList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), kMatches);
    uitest::processEvents();
    EXPECT_GT(list->madeRows().size(), 0);
    EXPECT_LT(list->madeRows().size(), kMatches / 2);

    auto* scroll = report->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    uitest::processEvents();
    QWidget* newest = list->rowAt(kMatches - 1);
    ASSERT_NE(newest, nullptr);
    EXPECT_GT(newest->visibleRegion().boundingRect().height(), 0);
    auto* opponent = newest->findChild<QLabel*>(QStringLiteral("report-opponent"));
    ASSERT_NE(opponent, nullptr);
    EXPECT_EQ(opponent->text(), QStringLiteral("Olimpia"));
    EXPECT_EQ(list->rowAt(0), nullptr);
    EXPECT_LT(list->madeRows().size(), kMatches / 2);
    EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("season-report-list-end")).isNull());

    auto owned = std::make_unique<ScriptedFileDialogs>();
    ScriptedFileDialogs* dialogs = owned.get();
    FileDialogs::setInstance(std::move(owned));
    report->pdfButton()->click();
    EXPECT_TRUE(report->exporting());
    ASSERT_TRUE(uitest::waitUntil([report] { return !report->exporting(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(dialogs->lastSuggestedName.startsWith(QStringLiteral("VolleyKELM_Report_Volley_KELM_")));
    EXPECT_TRUE(dialogs->lastBytes.startsWith("%PDF-"));
}

} // namespace
