/*
 * Follows a deletion from the call to deleteWithUndo, through the notice it shows, to the undo
 * button and back into storage. Each test stores its items first, deletes through the fixture's
 * screen, and then checks four places: the stored items, the trash, the notice in the host, and
 * how often the reload callback ran. Events must be processed after a deletion or a click before
 * the results are read. The cases cover undo for three kinds, expiry, replacement, a tour, failed
 * writes, and a screen or trash entry that is gone by the time of the undo.
 */
#include "widgets/DeleteWithUndo.h"
#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DataEpoch.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "logic/persistence/TrashService.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"

#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

class DeleteWithUndoTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        TrashService::installRecorders();
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Falchi")).has_value());

        window_ = std::make_unique<QWidget>();
        window_->resize(500, 700);
        AppLocale::setContextLanguage(window_.get(), QStringLiteral("en"));
        host_ = NoticeHost::install(window_.get());
        screen_ = new QWidget(window_.get());
        window_->show();
        uitest::processEvents();
    }
    void TearDown() override
    {
        // The window goes first, taking the screen with it, while the database and the recorders
        // are still in place.
        window_.reset();
        TrashService::removeRecorders();
        DatabaseManager::close();
        DemoMode::resetForTests();
        VkTest::TearDown();
    }

    TrainingSheet sheet(const QString& id, const QString& title)
    {
        TrainingSheet s;
        s.id = id;
        s.title = title;
        // A function that returns a value can't use ASSERT, so a failed save is recorded here and
        // the test goes on.
        EXPECT_EQ(TrainingSheetService::addOrUpdateSheet(s), WriteResult::saved);
        return s;
    }

    QStringList sheetIds() const
    {
        QStringList ids;
        for (const TrainingSheet& s : TrainingSheetService::loadSheets())
            ids << s.id;
        return ids;
    }

    // With `settle` off, no event has run when this returns, so a test can look at the notice
    // before its timer can fire.
    void deleteSheet(const QString& id, const QString& title, bool settle = true)
    {
        deleteWithUndo(
            screen_, [id] { return TrainingSheetService::deleteSheet(id); }, TrashKind::sheet, title,
            [this] { ++reloads_; });
        if (settle)
            uitest::processEvents();
    }

    // Null when no notice is shown, and also when the notice shown has no action. Tests that
    // expect a button must therefore rule out null before they click.
    QPushButton* undoButton() const
    {
        return host_->current() ? host_->current()->findChild<QPushButton*>(QStringLiteral("floating-notice-action"))
                                : nullptr;
    }

    std::unique_ptr<QWidget> window_;
    NoticeHost* host_ = nullptr;
    // Owned by the window. A test may delete it earlier, but must then set a new one before
    // calling deleteSheet again.
    QWidget* screen_ = nullptr;
    // Counts runs of the reload callback: one for the deletion and one more for an undo.
    int reloads_ = 0;
};

TEST_F(DeleteWithUndoTest, UndoBringsEachKindBackUnderItsFormerId)
{
    ScheduleEvent event;
    event.id = QStringLiteral("ev-1");
    event.type = EventType::match;
    event.date = DateTime::fromParts(2025, 11, 20);
    event.opponent = QStringLiteral("Tigri");
    ASSERT_EQ(ScheduleService::addOrUpdate(event), WriteResult::saved);
    sheet(QStringLiteral("sheet-1"), QStringLiteral("Legs"));
    ExerciseCatalogItem item;
    item.id = QStringLiteral("cat-1");
    item.name = QStringLiteral("Squat");
    ASSERT_EQ(TrainingSheetService::addOrUpdateCatalogItem(item), WriteResult::saved);

    // `remove` does the deletion that is handed to deleteWithUndo; `ids` reads the stored ids
    // afresh at each call, so the same case can be checked before and after the undo.
    struct Case {
        TrashKind kind;
        QString label;
        std::function<WriteResult()> remove;
        std::function<QStringList()> ids;
        QString id;
    };
    auto eventIds = [] {
        QStringList ids;
        for (const ScheduleEvent& e : ScheduleService::load())
            ids << e.id;
        return ids;
    };
    auto catalogIds = [] {
        QStringList ids;
        for (const ExerciseCatalogItem& c : TrainingSheetService::loadCatalog())
            ids << c.id;
        return ids;
    };
    const Case cases[] = {
        { TrashKind::event, DeleteWithUndo::eventLabel(event),
            [] { return ScheduleService::remove(QStringLiteral("ev-1")); }, eventIds, QStringLiteral("ev-1") },
        { TrashKind::sheet, QStringLiteral("Legs"),
            [] { return TrainingSheetService::deleteSheet(QStringLiteral("sheet-1")); }, [this] { return sheetIds(); },
            QStringLiteral("sheet-1") },
        { TrashKind::catalog, QStringLiteral("Squat"),
            [] { return TrainingSheetService::deleteCatalogItem(QStringLiteral("cat-1")); }, catalogIds,
            QStringLiteral("cat-1") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        // Moves the test clock on by one second, so each deletion has a later time than the one
        // before.
        clock().advanceMicros(1000000);
        // Read before the deletion and compared after the undo: the two together may raise the
        // count by just 1.
        const int epoch = DataEpoch::changes();
        reloads_ = 0;
        deleteWithUndo(screen_, c.remove, c.kind, c.label, [this] { ++reloads_; });
        uitest::processEvents();
        EXPECT_FALSE(c.ids().contains(c.id));
        EXPECT_EQ(reloads_, 1);

        ASSERT_NE(host_->current(), nullptr);
        EXPECT_EQ(host_->current()->text(), QStringLiteral("Removed \"%1\"").arg(c.label));
        EXPECT_EQ(host_->currentDuration(), 8000ms);
        QPushButton* undo = undoButton();
        ASSERT_NE(undo, nullptr);
        EXPECT_EQ(undo->text(), QStringLiteral("CANCEL"));
        EXPECT_TRUE(undo->styleSheet().contains(QStringLiteral("#81d4fa")));

        undo->click();
        uitest::processEvents();
        EXPECT_TRUE(c.ids().contains(c.id));
        EXPECT_EQ(DataEpoch::changes(), epoch + 1);
        EXPECT_EQ(reloads_, 2);
        // A restored item must leave the trash, or it would be listed there and be in use at the
        // same time.
        EXPECT_TRUE(TrashService::idsOf(c.kind).isEmpty());
        EXPECT_EQ(host_->current(), nullptr);
    }
    EXPECT_EQ(DeleteWithUndo::eventLabel(event), QStringLiteral("Tigri"));
    // Without an opponent the label falls back to the event's date, day first.
    event.opponent.reset();
    EXPECT_EQ(DeleteWithUndo::eventLabel(event), QStringLiteral("20/11/2025"));
}

TEST_F(DeleteWithUndoTest, TheNoticeClosesByItselfDespiteItsAction)
{
    sheet(QStringLiteral("s1"), QStringLiteral("Legs"));
    host_->setTimeScale(0.005); // 8 seconds become 40 ms
    // Looked at before any event runs: on a busy machine 40 ms pass within one event pass.
    deleteSheet(QStringLiteral("s1"), QStringLiteral("Legs"), false);
    ASSERT_NE(undoButton(), nullptr);
    // Runs the event loop until the notice is gone. The limit of 2000 ms is fifty times the scaled
    // 40 ms, which leaves room for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([this] { return host_->current() == nullptr; }, 2000));
    // Gone from the notice, the item still waits in the trash.
    EXPECT_EQ(TrashService::idsOf(TrashKind::sheet).size(), 1);
    EXPECT_FALSE(sheetIds().contains(QStringLiteral("s1")));
}

TEST_F(DeleteWithUndoTest, ASecondDeletionReplacesTheNoticeAndOnlyItUndoes)
{
    sheet(QStringLiteral("s1"), QStringLiteral("Legs"));
    sheet(QStringLiteral("s2"), QStringLiteral("Arms"));
    deleteSheet(QStringLiteral("s1"), QStringLiteral("Legs"));
    clock().advanceMicros(5000);
    deleteSheet(QStringLiteral("s2"), QStringLiteral("Arms"));

    ASSERT_NE(host_->current(), nullptr);
    EXPECT_EQ(host_->current()->text(), QStringLiteral("Removed \"Arms\""));
    // The second notice took the first one's place instead of queueing behind it, so the button
    // clicked next belongs to "Arms".
    EXPECT_EQ(host_->waitingCount(), 0);
    undoButton()->click();
    uitest::processEvents();
    EXPECT_EQ(sheetIds(), QStringList { QStringLiteral("s2") });
    // The first stays in the trash, to be restored from the trash screen.
    EXPECT_EQ(TrashService::idsOf(TrashKind::sheet).size(), 1);
}

TEST_F(DeleteWithUndoTest, DuringATourTheNoticeHasNoUndoAndNothingIsRemoved)
{
    sheet(QStringLiteral("s1"), QStringLiteral("Legs"));
    // From here on the sheet service serves the tour's sheets, so the id deleted below is a demo
    // sheet's and not "s1".
    DemoMode::Session tour;
    const QString demoSheet = TrainingSheetService::loadSheets().first().id;
    deleteSheet(demoSheet, QStringLiteral("Demo"));
    ASSERT_NE(host_->current(), nullptr);
    EXPECT_EQ(host_->current()->text(), QStringLiteral("Removed \"Demo\""));
    EXPECT_EQ(undoButton(), nullptr);
    EXPECT_EQ(reloads_, 1);
    EXPECT_TRUE(TrashService::list().isEmpty());
    // Ends the tour while `tour` is still in scope, so that the next line reads the user's own
    // sheets.
    DemoMode::resetForTests();
    EXPECT_EQ(sheetIds(), QStringList { QStringLiteral("s1") });
}

TEST_F(DeleteWithUndoTest, AFailedDeletionIsReportedAsAProblem)
{
    sheet(QStringLiteral("s1"), QStringLiteral("Legs"));
    // Sheets are stored through the preferences, so this makes the deletion itself fail. It is
    // switched off again before the checks.
    prefs().setFailWrites(true);
    deleteSheet(QStringLiteral("s1"), QStringLiteral("Legs"));
    prefs().setFailWrites(false);
    ASSERT_NE(host_->current(), nullptr);
    auto* card = host_->current()->findChild<FeedbackCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->message(), QStringLiteral("Couldn't delete. Please try again."));
    EXPECT_EQ(undoButton(), nullptr);
    EXPECT_EQ(sheetIds(), QStringList { QStringLiteral("s1") });
}

TEST_F(DeleteWithUndoTest, UndoWorksAfterTheScreenIsGoneAndAFailedRestoreBumpsNothing)
{
    sheet(QStringLiteral("s1"), QStringLiteral("Legs"));
    sheet(QStringLiteral("s2"), QStringLiteral("Arms"));
    // Turns null when the screen is deleted. The callback holds a copy and checks it, so the undo
    // after the deletion of the screen doesn't count as a reload.
    QPointer<QWidget> screen(screen_);
    deleteWithUndo(
        screen_, [] { return TrainingSheetService::deleteSheet(QStringLiteral("s1")); }, TrashKind::sheet,
        QStringLiteral("Legs"),
        [this, screen] {
            if (screen)
                ++reloads_;
        });
    uitest::processEvents();
    // The notice belongs to the window's host and not to the screen, so its button is still there
    // to click.
    delete screen_;
    screen_ = nullptr;
    undoButton()->click();
    uitest::processEvents();
    // A restored sheet is added at the end, so "s1" now follows "s2". The extra parentheses keep
    // the macro from splitting the list at its comma.
    EXPECT_EQ(sheetIds(), (QStringList { QStringLiteral("s2"), QStringLiteral("s1") }));

    // The entry left the trash before the undo: nothing comes back, nothing is bumped.
    screen_ = new QWidget(window_.get());
    clock().advanceMicros(5000);
    deleteSheet(QStringLiteral("s2"), QStringLiteral("Arms"));
    const QList<TrashEntry> entries = TrashService::list();
    // The undo took the entry of "s1" out of the trash, which leaves that of "s2" alone.
    ASSERT_EQ(entries.size(), 1);
    ASSERT_EQ(TrashService::remove(entries.first().id), WriteResult::saved);
    // Both counts are taken after the deletion, so the checks below see what the undo alone
    // changes.
    const int epoch = DataEpoch::changes();
    const int reloads = reloads_;
    undoButton()->click();
    uitest::processEvents();
    EXPECT_EQ(DataEpoch::changes(), epoch);
    // The callback runs even though nothing was restored, so the screen is reloaded either way;
    // the data epoch moves only when an item does come back.
    EXPECT_EQ(reloads_, reloads + 1);
    EXPECT_EQ(sheetIds(), QStringList { QStringLiteral("s1") });
}

} // namespace
