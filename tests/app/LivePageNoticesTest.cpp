// The live page's floating notices in the whole application: they act on the page
// (an undo of the last touch), so they end when the page ends.

#include "app/MainNavigationScreen.h"
#include "app/VolleyKelmApp.h"
#include "core/Clock.h"
#include "core/ClockTimer.h"
#include "features/archive/MatchArchiveScreen.h"
#include "features/scouting/RatingRow.h"
#include "features/scouting/RatingButton.h"
#include "features/scouting/ScoutingScreen.h"
#include "l10n/AppLocale.h"
#include "logic/scouting/ScoutingNotice.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "models/Match.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/AlertDialog.h"
#include "widgets/AppFeedback.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class LivePageNoticesTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Volley KELM")).has_value());
        (void)OnboardingService::markTourSeen();
        storeMatch();
    }

    void TearDown() override
    {
        app_.reset();
        uitest::processEvents();
        DatabaseManager::close();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        VkTest::TearDown();
    }

    // A live official match of six players, nothing recorded yet.
    void storeMatch()
    {
        Match m;
        m.ourTeamName = QStringLiteral("Volley KELM");
        m.opponentName = QStringLiteral("Lupi");
        m.date = DateTime::fromParts(2025, 11, 14, 20, 30);
        m.liveScouting = true;
        m.myTeamIsHome = true;
        for (int shirt = 1; shirt <= 6; ++shirt)
            m.players.emplace_back(qint64(shirt), QStringLiteral("Giocatrice %1").arg(shirt), shirt, QStringList());
        m.sets.push_back(MatchSet{1, 0, 0, std::nullopt});
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        id_ = *m.id;
    }

    void buildApp(const QString& language, QSize size = QSize(1024, 700))
    {
        app_.reset();
        uitest::processEvents();
        AppLocale::select(language);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(size);
        app_->show();
        uitest::processEvents();
    }

    ScoutingScreen* scouting() const
    {
        auto* page = qobject_cast<MainNavigationScreen*>(app_->flow()->currentScreen());
        return page ? qobject_cast<ScoutingScreen*>(page->page(MainNavigationScreen::scoutingTab)) : nullptr;
    }

    void openFromArchive()
    {
        auto* archive = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
        ASSERT_NE(archive, nullptr);
        auto* row = archive->findChild<QPushButton*>(QStringLiteral("match-row"));
        ASSERT_NE(row, nullptr);
        row->click();
        uitest::processEvents();
        ASSERT_NE(scouting(), nullptr);
    }

    // Shirt 4 attacks, rated perfect: the screen confirms it with an undo.
    void recordAttack()
    {
        ScoutingScreen* screen = scouting();
        ASSERT_NE(screen, nullptr);
        // She stays selected after a touch; selecting her again would clear her.
        if (screen->selectedPlayerId() != 4)
            screen->selectPlayer(4);
        screen->selectSkill(Skill::attack);
        uitest::processEvents();
        RatingButton* perfect = screen->findChild<RatingRow*>()->buttonOf(Evaluation::perfect);
        ASSERT_NE(perfect, nullptr);
        QTest::mouseClick(perfect, Qt::LeftButton);
        uitest::processEvents();
        ASSERT_NE(undoButton(), nullptr);
    }

    QPushButton* undoButton() const
    {
        FloatingNotice* notice = app_->notices()->current();
        return notice ? notice->findChild<QPushButton*>(QStringLiteral("scoutingNoticeAction")) : nullptr;
    }

    // The undo of a plain notice (the action list's).
    QPushButton* undoOfPlainNotice() const
    {
        FloatingNotice* notice = app_->notices()->current();
        if (!notice)
            return nullptr;
        for (QPushButton* b : notice->findChildren<QPushButton*>())
            if (b->isVisible())
                return b;
        return nullptr;
    }

    QString noticeText() const
    {
        FloatingNotice* notice = app_->notices()->current();
        auto* label = notice ? notice->findChild<QLabel*>(QStringLiteral("scoutingNoticeText")) : nullptr;
        return label ? label->text() : QString();
    }

    QPoint undoPlace() const
    {
        QPushButton* undo = undoButton();
        return undo ? undo->mapTo(app_.get(), undo->rect().center()) : QPoint();
    }

    // A press on the window where the undo button stood, on whatever stands there now.
    void pressAt(QPoint place) const
    {
        QWidget* there = app_->childAt(place);
        ASSERT_NE(there, nullptr);
        QTest::mouseClick(there, Qt::LeftButton, Qt::NoModifier, there->mapFrom(app_.get(), place));
    }

    size_t storedTouches() const { return DatabaseManager::getMatch(id_)->allActions.size(); }

    std::unique_ptr<VolleyKelmApp> app_;
    qint64 id_ = 0;
};

TEST_F(LivePageNoticesTest, LeavingTheLivePageEndsItsNoticesAndTheirUndo)
{
    buildApp(QStringLiteral("en"));
    ASSERT_NO_FATAL_FAILURE(openFromArchive());

    // On the page the undo at its place takes the touch back: the press below would
    // do the same if the notice were still there.
    ASSERT_NO_FATAL_FAILURE(recordAttack());
    EXPECT_EQ(noticeText(), QStringLiteral("4 - ATTACK #"));
    ASSERT_EQ(storedTouches(), 1u);
    ASSERT_NO_FATAL_FAILURE(pressAt(undoPlace()));
    uitest::processEvents();
    ASSERT_EQ(storedTouches(), 0u);

    ASSERT_NO_FATAL_FAILURE(recordAttack());
    ASSERT_EQ(storedTouches(), 1u);
    const QPoint place = undoPlace();
    QPointer<QPushButton> undo = undoButton();
    EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("live-notice-before-leaving")).isNull());

    // Left by the back request: the notice goes at once, before the page is deleted.
    app_->requestBack();
    ASSERT_NE(qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen()), nullptr);
    EXPECT_EQ(app_->notices()->current(), nullptr) << "the archive shows no notice of the live page";
    EXPECT_EQ(app_->notices()->waitingCount(), 0);
    EXPECT_FALSE(undo && undo->isVisible());
    uitest::processEvents();
    EXPECT_EQ(app_->notices()->current(), nullptr) << "nor once the archive is laid out";
    EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("live-notice-after-leaving")).isNull());
    // Without the page's bottom bar a notice would sit lower, over the new-match
    // button: the press goes where the undo stands if it is still there.
    ASSERT_NO_FATAL_FAILURE(pressAt(undo && undo->isVisible() ? undo->mapTo(app_.get(), undo->rect().center()) : place));
    uitest::processEvents();
    EXPECT_EQ(storedTouches(), 1u) << "the touch stays";
}

TEST_F(LivePageNoticesTest, AReopenedOrRebuiltPageAndAClosedWindowKeepNoNoticeOfTheOldPage)
{
    buildApp(QStringLiteral("en"));
    ASSERT_NO_FATAL_FAILURE(openFromArchive());
    ASSERT_NO_FATAL_FAILURE(recordAttack());
    app_->requestBack();
    uitest::processEvents();
    ASSERT_NO_FATAL_FAILURE(openFromArchive());
    EXPECT_EQ(app_->notices()->current(), nullptr) << "reopened";

    // A change of language builds the page anew: the old page's undo goes with it.
    ASSERT_NO_FATAL_FAILURE(recordAttack());
    ScoutingScreen* before = scouting();
    AppLocale::select(QStringLiteral("de"));
    uitest::processEvents();
    ASSERT_NE(scouting(), nullptr);
    ASSERT_NE(scouting(), before);
    EXPECT_EQ(app_->notices()->current(), nullptr) << "rebuilt in another language";
    EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("live-notice-after-language-change")).isNull());
    EXPECT_EQ(storedTouches(), 2u);

    // The window closed while the new page shows a notice: nothing is left to act.
    ASSERT_NO_FATAL_FAILURE(recordAttack());
    QPointer<QPushButton> undo = undoButton();
    app_->close();
    app_.reset();
    uitest::processEvents();
    EXPECT_FALSE(undo);
    EXPECT_EQ(storedTouches(), 3u);
}

// The touch's notice belongs to the live page: the action list pushed over it shows
// none, so no undo lies over a row's bin and vanishes under the pointer. The list's
// own notice (a deletion's undo) comes up in a band under the rows, clear of every
// row's control, and the place where its undo stood holds nothing once it went.
TEST_F(LivePageNoticesTest, NoUndoLiesOverTheActionListsControls)
{
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        buildApp(QString::fromLatin1(language), QSize(1008, 652));
        ASSERT_NO_FATAL_FAILURE(openFromArchive());
        const size_t before = storedTouches();
        for (int i = 0; i < 9; ++i)
            ASSERT_NO_FATAL_FAILURE(recordAttack());
        ASSERT_NE(undoButton(), nullptr) << "the touch's undo is up";

        auto* open = scouting()->findChild<QToolButton*>(QStringLiteral("actionListButton"));
        ASSERT_NE(open, nullptr);
        QTest::mouseClick(open, Qt::LeftButton);
        uitest::processEvents();
        auto* list = app_->findChild<QWidget*>(QStringLiteral("actionListScreen"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        EXPECT_EQ(app_->notices()->current(), nullptr) << "the live page's notice stayed over the list";
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("action-list-after-touch-%1").arg(language)).isNull());

        // A deletion in the list: its undo stands under the rows.
        const auto rowControls = [this] {
            std::vector<QRect> rects;
            for (QWidget* row : app_->findChildren<QWidget*>(QStringLiteral("actionRow")))
                if (row->isVisible())
                    for (QAbstractButton* b : row->findChildren<QAbstractButton*>())
                        if (b->isVisible() && !b->visibleRegion().isEmpty()) {
                            // The part the list's viewport shows: a row cut at its edge
                            // shows only its top.
                            const QRect shown = b->visibleRegion().boundingRect();
                            rects.emplace_back(b->mapTo(app_.get(), shown.topLeft()), shown.size());
                        }
            return rects;
        };
        ASSERT_GE(rowControls().size(), 7u);
        auto* bin = app_->findChild<QWidget*>(QStringLiteral("actionRow"))->findChild<QToolButton*>(QStringLiteral("delete"));
        ASSERT_NE(bin, nullptr);
        QTest::mouseClick(bin, Qt::LeftButton);
        uitest::processEvents();
        ASSERT_EQ(storedTouches(), before + 8);
        FloatingNotice* notice = app_->notices()->current();
        ASSERT_NE(notice, nullptr);
        ASSERT_NE(undoOfPlainNotice(), nullptr);
        for (const QRect& control : rowControls())
            EXPECT_FALSE(notice->geometry().intersects(control))
                << "a row's control under the notice at " << control.y();
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("action-list-undo-%1").arg(language)).isNull());

        // The notice goes under the pointer: the press meant for its undo deletes nothing.
        QPushButton* undo = undoOfPlainNotice();
        const QPoint place = undo->mapTo(app_.get(), undo->rect().center());
        app_->notices()->hideCurrent();
        uitest::processEvents();
        ASSERT_NO_FATAL_FAILURE(pressAt(place));
        uitest::processEvents();
        EXPECT_EQ(storedTouches(), before + 8) << "the press deleted a row";
    }
}

// A touch's notice is closed by the live page when its time is up; that close never
// reaches a notice another page (or the window) put up meanwhile.
TEST_F(LivePageNoticesTest, ATouchsTimeUpClosesOnlyItsOwnNotice)
{
    buildApp(QStringLiteral("en"), QSize(1008, 652));
    ASSERT_NO_FATAL_FAILURE(openFromArchive());
    auto* touchTimer = scouting()->findChild<ClockTimer*>(QStringLiteral("touchNoticeTimer"));
    ASSERT_NE(touchTimer, nullptr);
    const auto timeUp = [&] {
        clock().advanceMicros(std::chrono::duration_cast<std::chrono::microseconds>(
            ScoutingNotice::kConfirmationDuration).count() + 1000000);
    };

    // The action list pushed over the page: its deletion's undo outlives the touch's time.
    ASSERT_NO_FATAL_FAILURE(recordAttack());
    ASSERT_NO_FATAL_FAILURE(recordAttack());
    auto* open = scouting()->findChild<QToolButton*>(QStringLiteral("actionListButton"));
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    uitest::processEvents();
    EXPECT_FALSE(touchTimer->isActive()) << "the touch's time still runs under the list";
    auto* bin = app_->findChild<QWidget*>(QStringLiteral("actionRow"))->findChild<QToolButton*>(QStringLiteral("delete"));
    ASSERT_NE(bin, nullptr);
    QTest::mouseClick(bin, Qt::LeftButton);
    uitest::processEvents();
    FloatingNotice* listUndo = app_->notices()->current();
    ASSERT_NE(listUndo, nullptr);
    timeUp();
    QTest::qWait(5 * int(ClockTimer::kRecheck.count()));
    EXPECT_EQ(app_->notices()->current(), listUndo) << "the list's undo was closed by the touch's time";
    app_->notices()->hideCurrent();
    app_->navigator()->pop();
    ASSERT_TRUE(uitest::waitUntil([&] { return scouting() && scouting()->isVisible(); }));

    // Back on the page: a notice of the window takes the touch's place before its time is up.
    ASSERT_NO_FATAL_FAILURE(recordAttack());
    ASSERT_TRUE(touchTimer->isActive());
    AppFeedback::info(app_.get(), AppLocale::texts().acctSharedDataUpdated());
    uitest::processEvents();
    FloatingNotice* other = app_->notices()->current();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(undoButton(), nullptr);
    timeUp();
    ASSERT_TRUE(uitest::waitUntil([&] { return !touchTimer->isActive(); }));
    uitest::processEvents();
    EXPECT_EQ(app_->notices()->current(), other) << "the window's notice was closed by the touch's time";
}

// A touch's undo takes back the newest event of the set being scouted, so it ends
// when the scout picks another set: pressed over set 1 it would take back set 1's
// last point instead of the touch it names.
TEST_F(LivePageNoticesTest, ATouchsUndoEndsWhenTheSetChanges)
{
    Match m = *DatabaseManager::getMatch(id_);
    m.sets.push_back(MatchSet{2, 0, 0, std::nullopt});
    ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    buildApp(QStringLiteral("en"), QSize(1008, 652));
    ASSERT_NO_FATAL_FAILURE(openFromArchive());
    ScoutingScreen* screen = scouting();
    ASSERT_NO_FATAL_FAILURE(recordAttack());  // set 1 is played: set 2 is offered
    screen->chooseSet(2);
    uitest::processEvents();
    ASSERT_EQ(screen->currentSet(), 2);
    // Moving on closed set 1: its notes are offered.
    for (QPushButton* skip : app_->findChildren<QPushButton*>(QStringLiteral("setNotesSkip")))
        if (skip->isVisible())
            QTest::mouseClick(skip, Qt::LeftButton);
    uitest::processEvents();
    ASSERT_NO_FATAL_FAILURE(recordAttack());
    ASSERT_NE(undoButton(), nullptr);

    screen->chooseSet(1);
    uitest::processEvents();
    EXPECT_EQ(undoButton(), nullptr) << "the undo of the touch in set 2 floats over set 1";
    EXPECT_EQ(storedTouches(), 2u);
}

// "Set over?" on a laptop: the focus starts on the filled "yes", Enter closes the
// set (its notes are offered, the next set follows), Esc keeps it going and the
// question is not asked again for that set.
TEST_F(LivePageNoticesTest, EnterOnTheSetEndQuestionClosesTheSetAndEscKeepsItGoing)
{
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        Match fresh = *DatabaseManager::getMatch(id_);
        fresh.genericEvents.clear();
        fresh.sets.clear();
        for (int set = 1; set <= 5; ++set)
            fresh.sets.push_back(MatchSet{set, 0, 0, std::nullopt});
        ASSERT_EQ(DatabaseManager::saveMatch(fresh), WriteResult::saved);
        buildApp(QString::fromLatin1(language), QSize(1008, 652));
        ASSERT_NO_FATAL_FAILURE(openFromArchive());
        ScoutingScreen* screen = scouting();
        auto* plus = screen->findChild<QWidget*>(QStringLiteral("scorePlusLeft"));
        ASSERT_NE(plus, nullptr);
        const auto question = [this]() -> AlertDialog* {
            auto* d = app_->findChild<AlertDialog*>(QStringLiteral("setDoneDialog"));
            return d && d->isVisible() ? d : nullptr;
        };
        for (int i = 0; i < 25; ++i) {
            QTest::mouseClick(plus, Qt::LeftButton);
            uitest::processEvents();
        }
        ASSERT_TRUE(uitest::waitUntil([&] { return question() != nullptr; })) << "25-0 ends the set";
        AlertDialog* dialog = question();
        auto* yes = dialog->findChild<QPushButton*>(QStringLiteral("setDoneYes"));
        ASSERT_EQ(dialog->focusWidget(), yes);
        EXPECT_FALSE(uitest::shoot(dialog, QStringLiteral("set-end-question-%1").arg(language)).isNull());
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        QPushButton* skip = nullptr;
        ASSERT_TRUE(uitest::waitUntil([&] {
            skip = app_->findChild<QPushButton*>(QStringLiteral("setNotesSkip"));
            return skip && skip->isVisible();
        })) << "Enter answered yes: the notes are offered";
        QTest::mouseClick(skip, Qt::LeftButton);
        ASSERT_TRUE(uitest::waitUntil([&] { return screen->currentSet() == 2; }));
        const Match closed = *DatabaseManager::getMatch(id_);
        ASSERT_FALSE(closed.sets.empty());
        EXPECT_EQ(std::pair(closed.sets[0].ourScore, closed.sets[0].opponentScore), std::pair(25, 0));
        // The last point's undo takes back the newest event of the set being scouted:
        // it went with the set it was made in.
        EXPECT_EQ(undoButton(), nullptr) << "an undo of set 1 offered over set 2";
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("set-end-answered-by-enter-%1").arg(language)).isNull());

        // Set 2 to 25-0, then Esc: the set goes on, and 26-0 asks nothing.
        for (int i = 0; i < 25; ++i) {
            QTest::mouseClick(plus, Qt::LeftButton);
            uitest::processEvents();
        }
        ASSERT_TRUE(uitest::waitUntil([&] { return question() != nullptr; }));
        QTest::keyClick(question()->focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(uitest::waitUntil([&] { return question() == nullptr; }));
        uitest::processEvents();
        EXPECT_EQ(screen->currentSet(), 2);
        QTest::mouseClick(plus, Qt::LeftButton);
        uitest::processEvents();
        EXPECT_EQ(question(), nullptr);
        EXPECT_EQ(screen->currentSet(), 2);
    }
}

}  // namespace
