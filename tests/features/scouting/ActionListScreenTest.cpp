/*
 * Tests the list of scouted actions as the live match page opens it, over one match held in memory
 * and stored in the database. SetUp() fills that match, installs a scripted chat and a recording
 * link launcher, and shows a window with a navigator and a notice host. open() puts the list on
 * top of the live page; tests then click rows, chips, dialogs and notices, and compare the shared
 * match, its stored copy and the number of change signals. Other helpers turn the active team into
 * a followed, read-only one, where corrections give way to comments in the team chat. Rights, chat
 * answers and video links are mostly set before the list is opened, since the list is built from
 * them.
 */
#include "features/scouting/ActionListScreen.h"

#include "app/MainNavigationScreen.h"
#include "core/Clock.h"
#include "features/scouting/ActionListCommentDialog.h"
#include "features/scouting/ActionListRatingSheet.h"
#include "features/scouting/ActionListRow.h"
#include "features/scouting/ActionListTimeDialog.h"
#include "features/video/VideoScreen.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/actions/ActionReference.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "logic/scouting/OpenMatch.h"
#include "logic/scouting/ScoutingNotice.h"
#include "platform/ChatService.h"
#include "platform/UrlLauncher.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Expected texts are looked up in the English table the window is set to, so these comparisons
// check which message is shown rather than its wording. Where the wording itself matters, the
// tests spell it out.
const AppLocalizations& en()
{
    return lookupAppLocalizations(QStringLiteral("en"));
}

// A YouTube link in its long form. Playing an action is expected to open the short form of it with
// the second added.
const QString kServiceLink = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");

// The team chat as a test wants it: a chosen context and a chosen answer to sends.
class ScriptedChatService : public ChatService {
public:
    // The arguments of one send() call, in the order they were passed.
    struct Sent {
        QString team, body, key, label;
    };
    // Empty stands for no team chat, which is how each test starts; giveChat() fills it.
    std::optional<ActiveTeamContext> context;
    ChatSendResult answer = ChatSendResult::success();
    std::vector<Sent> sent;

    // Answers before it returns, so the tests never have to wait for the chat.
    void resolveActiveTeam(std::function<void(std::optional<ActiveTeamContext>)> done) override { done(context); }
    void send(const QString& team, const QString& body, const QString& key, const QString& label,
        std::function<void(ChatSendResult)> done) override
    {
        // Recorded before the answer is given, so refused messages are counted as well.
        sent.push_back({ team, body, key, label });
        done(answer);
    }
};

// Minutes past 20:00 on the day of the match, 0 to 59. The list is ordered by these times, so they
// decide where a row stands.
DateTime at(int minute)
{
    return DateTime::fromParts(2025, 11, 14, 20, minute, 0);
}

// Holds the match, the window and the replaced services that every test here starts from. The
// helpers below work on whichever list is open, and rows have to be looked up again after a
// change, because a change may rebuild them.
class ActionListScreenTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        // One own team, made active, so the default is a user who may correct; follow() swaps this
        // for a followed team.
        ASSERT_EQ(TeamsService::replaceAll(
                      { TeamProfile::make(QStringLiteral("Falcons"), {}, QStringLiteral("t1")) }, QStringLiteral("t1")),
            WriteResult::saved);
        match_ = std::make_shared<Match>();
        match_->ourTeamName = QStringLiteral("Falcons");
        match_->opponentName = QStringLiteral("Eagles");
        match_->date = DateTime::fromParts(2025, 11, 14, 20, 0);
        // The first number is the player's id, which actions refer to, and the last one the shirt
        // number, which the list shows. Player 1 therefore appears as "7" and player 2 as "12".
        match_->players.emplace_back(1, QStringLiteral("Rossi"), 7);
        // The markup in the name is deliberate: it must appear letter by letter, so labels that
        // show it have to be plain text.
        match_->players.emplace_back(2, QStringLiteral("<b>Bianchi</b>"), 12);
        // The last argument is the rotation index, counted from 0, while the list counts from 1:
        // index 0 is shown as "Rotation 1" and index 3 as "Rotation 4". The reception has none, so
        // that case is covered too.
        serve1_ = add(1, Skill::serve, Evaluation::error, 1, at(10), 0);
        reception1_ = add(2, Skill::reception, Evaluation::plus, 1, at(11));
        attack2_ = add(2, Skill::attack, Evaluation::plus, 2, at(40), 3);
        block2_ = add(1, Skill::block, Evaluation::perfect, 2, at(41), 4);
        // An opponent's error is listed as "Point HOME" and an own error as "Point AWAY". Set 3
        // holds nothing but the second point, which lets the tests see when the set menu takes
        // points into account.
        point1_ = addPoint(GenericKind::oppError, 1, at(12));
        point3_ = addPoint(GenericKind::ourError, 3, at(50));
        ASSERT_EQ(DatabaseManager::saveMatch(*match_), WriteResult::saved);

        auto chat = std::make_unique<ScriptedChatService>();
        // The plain pointer is taken before ownership moves to the service, so tests can still
        // script the chat and read what was sent. The launcher below is handled the same way.
        chat_ = chat.get();
        ChatService::setInstance(std::move(chat));
        auto launcher = std::make_unique<RecordingUrlLauncher>();
        launcher_ = launcher.get();
        UrlLauncher::setInstance(std::move(launcher));

        window_ = std::make_unique<QWidget>();
        window_->resize(720, 900);
        // The language is attached to the window, and so to the pages and dialogs inside it,
        // without depending on the machine's own language.
        AppLocale::setContextLanguage(window_.get(), QStringLiteral("en"));
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav_ = new PageNavigator(window_.get());
        layout->addWidget(nav_);
        // Notices are hosted by the window and not by a page, so they outlive the list that raised
        // them.
        host_ = NoticeHost::install(window_.get());
        window_->show();
    }

    void TearDown() override
    {
        // The window takes its pages, dialogs and notices with it and so goes before the services
        // and the database they use. The plain pointers page_, nav_, host_, chat_ and launcher_
        // are invalid from then on or shortly after.
        window_.reset();
        ChatService::setInstance(nullptr);
        UrlLauncher::setInstance(nullptr);
        DatabaseManager::close();
        ReadOnlyMode::resetForTests();
        DemoMode::resetForTests();
        VkTest::TearDown();
    }

    // Adds to the match in memory only; a test that needs the action in the database saves the
    // match afterwards. The returned pointer is the object the match holds, so changing it changes
    // the match.
    ActionPtr add(qint64 player, Skill skill, Evaluation rating, int set, DateTime time,
        std::optional<int> rotation = std::nullopt)
    {
        VolleyballAction action;
        action.playerId = player;
        action.skill = skill;
        action.evaluation = rating;
        action.setId = set;
        action.timestamp = time;
        action.rotationIndex = rotation;
        return match_->addAction(action);
    }

    // Returns a copy, unlike add(). Tests find the event again by comparing values, which stops
    // working once a field of the stored one, such as its video second, has changed.
    GenericEvent addPoint(GenericKind kind, int set, DateTime time)
    {
        GenericEvent event;
        event.kind = kind;
        event.setId = set;
        event.timestamp = time;
        match_->genericEvents.push_back(event);
        return event;
    }

    // The list as the live page opens it, over the page's match and its owner.
    ActionListScreen* open()
    {
        // The live page is built on the first call and reused later, so a test can close the list
        // and open it again over the same match. Connecting here, once, keeps changes_ from
        // counting a change twice.
        if (!page_) {
            LiveRoutines routines;
            routines.match = match_;
            page_ = new MainNavigationScreen(routines, LivePages::standard(), nav_);
            nav_->setRoot(page_);
            // The page is the context object of the connection, so the counter is no longer called
            // once the page is gone.
            QObject::connect(page_->owner().get(), &OpenMatch::changed, page_, [this] { ++changes_; });
        }
        page_->openActionList();
        uitest::processEvents();
        return qobject_cast<ActionListScreen*>(nav_->top());
    }

    // Makes the active team a followed copy with the given viewer rights.
    void follow(bool viewerOnly, bool seeActions)
    {
        // Both teams are written, with the followed one active. Its id has to match the guest
        // entry below, which is what marks the team as followed.
        ASSERT_EQ(
            TeamsService::replaceAll({ TeamProfile::make(QStringLiteral("Falcons"), {}, QStringLiteral("t1")),
                                         TeamProfile::make(QStringLiteral("Followed"), {}, QStringLiteral("t-f")) },
                QStringLiteral("t-f")),
            WriteResult::saved);
        GuestTeam guest;
        guest.teamId = QStringLiteral("t-f");
        guest.onlineTeamId = QStringLiteral("online-9");
        guest.name = QStringLiteral("Followed");
        guest.mode = GuestMode::follower;
        guest.viewerOnly = viewerOnly;
        guest.seeActions = seeActions;
        ASSERT_EQ(GuestTeamsService::add(guest), WriteResult::saved);
        // Confirms that the entry really switched the app to read-only; without that the tests for
        // followers would run with full rights.
        ASSERT_TRUE(ReadOnlyMode::active());
    }

    // The ids match those follow() writes: "online-9" is where messages go, and "t-f" is the local
    // team that action keys are built from. With owner set, the list must not offer comments.
    void giveChat(bool owner = false)
    {
        chat_->context = ActiveTeamContext { QStringLiteral("online-9"), QStringLiteral("t-f"),
            QStringLiteral("Followed"), owner, false };
    }

    // Reads the match back from the database, so a check on it shows what was really saved and not
    // what is in memory.
    std::optional<Match> stored() { return DatabaseManager::getMatch(*match_->id); }

    // Titles from top to bottom, for the rows built so far; a long list builds its rows in
    // batches.
    static QStringList titles(ActionListScreen* screen)
    {
        QStringList out;
        for (ActionListRow* row : screen->rows())
            out << row->titleLabel()->text();
        return out;
    }

    // Picks the entry of a filter chip's menu, as a click would.
    static void choose(ActionListScreen* screen, const QString& chipKey, const QString& entry)
    {
        QToolButton* chip = screen->filterChip(chipKey);
        ASSERT_NE(chip, nullptr) << chipKey.toStdString();
        // Matched by the visible text, so the entry has to be given in the window's language. A
        // missing entry fails the test with its name instead of leaving the filter unchanged
        // unnoticed.
        QAction* found = nullptr;
        for (QAction* action : chip->menu()->actions()) {
            if (action->text() == entry)
                found = action;
        }
        ASSERT_NE(found, nullptr) << entry.toStdString();
        // Runs the entry without opening the menu, which would otherwise wait for input of its
        // own.
        found->trigger();
        uitest::processEvents();
    }

    // Expects the chip to exist; tests for absent chips ask filterChip() directly.
    static QStringList menuEntries(ActionListScreen* screen, const QString& chipKey)
    {
        QStringList out;
        for (QAction* action : screen->filterChip(chipKey)->menu()->actions())
            out << action->text();
        return out;
    }

    // Compares addresses and not values, so two equal actions are still told apart. Null means
    // that no built row shows the action, for example because a filter hides it.
    ActionListRow* rowOf(ActionListScreen* screen, const VolleyballAction* action)
    {
        for (ActionListRow* row : screen->rows()) {
            if (row->item().action.get() == action)
                return row;
        }
        return nullptr;
    }

    // Finds the visible dialog of the given type, or null. Closed dialogs may still be children of
    // the window, so being found is not enough.
    template <class T> T* openDialog()
    {
        for (T* dialog : window_->findChildren<T*>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Reads the current notice whatever its form: a feedback card gives all its labels, one per
    // line, a scouting notice its own label, and any other notice its plain text. Tests on cards
    // therefore look for a part of the text, while the others compare it whole. No notice gives an
    // empty string.
    QString noticeText()
    {
        FloatingNotice* notice = host_->current();
        if (!notice)
            return {};
        if (auto* card = notice->findChild<FeedbackCard*>()) {
            QStringList texts;
            for (auto* label : card->findChildren<QLabel*>())
                texts << label->text();
            return texts.join(u'\n');
        }
        if (auto* scouting = notice->findChild<QLabel*>(QStringLiteral("scoutingNoticeText")))
            return scouting->text();
        return notice->text();
    }

    // The ASSERTs leave only this helper, not the test that called it, so a missing button shows
    // up as a failure here and the test goes on.
    void pressUndo()
    {
        ASSERT_NE(host_->current(), nullptr);
        // The list's own notices and the live page's save warning carry it under different names.
        auto* undo = host_->current()->findChild<QPushButton*>(QStringLiteral("floating-notice-action"));
        if (!undo)
            undo = host_->current()->findChild<QPushButton*>(QStringLiteral("scoutingNoticeAction"));
        ASSERT_NE(undo, nullptr);
        EXPECT_EQ(undo->text(), en().scoutUndo());
        QTest::mouseClick(undo, Qt::LeftButton);
        uitest::processEvents();
    }

    // Takes null and reports it, so a caller can pass a lookup result straight in. Events are
    // processed afterwards, so rebuilt rows and opened dialogs are ready when it returns; the
    // button itself may be gone by then.
    void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        uitest::processEvents();
    }

    // Shared with the live page. A test that edits it while the list is open has to rebuild the
    // list to see the effect.
    std::shared_ptr<Match> match_;
    MainNavigationScreen* page_ = nullptr;
    // The same objects the match holds, so they show each change the list makes and survive being
    // deleted from the match.
    ActionPtr serve1_, reception1_, attack2_, block2_;
    GenericEvent point1_, point3_;
    std::unique_ptr<QWidget> window_;
    PageNavigator* nav_ = nullptr;
    NoticeHost* host_ = nullptr;
    // Borrowed from the installed services and valid as long as those stay installed.
    ScriptedChatService* chat_ = nullptr;
    RecordingUrlLauncher* launcher_ = nullptr;
    // Counts the owner's change signals. Opening the list, choosing what is already set and
    // cancelling must leave it alone.
    int changes_ = 0;
};

// Tries the filters one by one, then together, then with point events mixed in. It ends on a
// filter whose set has no actions left to show, to check that the choice is kept.
TEST_F(ActionListScreenTest, FiltersNarrowTheListAndTheEmptyStateSaysWhy)
{
    ActionListScreen* screen = open();
    // Newest first: the block at 20:41, the attack at 20:40, the reception at 20:11 and the serve
    // at 20:10.
    EXPECT_EQ(titles(screen), (QStringList { "7 · Block", "12 · Attack", "12 · Reception", "7 · Serve" }));
    EXPECT_EQ(screen->rows()[1]->subtitleLabel()->text(), QStringLiteral("<b>Bianchi</b> · Set 2 · Rotation 4"));
    EXPECT_EQ(screen->rows()[1]->subtitleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(screen->rows()[1]->titleLabel()->textFormat(), Qt::PlainText);

    // Set 3 is missing because it holds only a point, and points are hidden at first.
    EXPECT_EQ(menuEntries(screen, QStringLiteral("set")), (QStringList { "Set: all", "Set 1", "Set 2" }));
    EXPECT_EQ(
        menuEntries(screen, QStringLiteral("player")), (QStringList { "Player: all", "7 Rossi", "12 <b>Bianchi</b>" }));
    // All six ratings are offered, used or not, whereas sets and rotations are limited to those
    // that occur in the list.
    EXPECT_EQ(
        menuEntries(screen, QStringLiteral("rating")), (QStringList { "Rating: all", "#", "+", "!", "/", "-", "=" }));
    // The rotation indexes 0, 3 and 4 of the match, each shown one higher.
    EXPECT_EQ(menuEntries(screen, QStringLiteral("rotation")),
        (QStringList { "Rotation: all", "Rotation 1", "Rotation 4", "Rotation 5" }));

    choose(screen, QStringLiteral("set"), QStringLiteral("Set 2"));
    EXPECT_EQ(titles(screen), (QStringList { "7 · Block", "12 · Attack" }));
    EXPECT_EQ(screen->filterChip(QStringLiteral("set"))->text(), QStringLiteral("Set 2"));
    EXPECT_TRUE(screen->filterChip(QStringLiteral("set"))->property("active").toBool());

    // Filters add up: of the two actions in set 2, only the attack is player 12's.
    choose(screen, QStringLiteral("player"), QStringLiteral("12 <b>Bianchi</b>"));
    EXPECT_EQ(titles(screen), (QStringList { "12 · Attack" }));

    // Nothing left: the empty state says the filters are the reason.
    choose(screen, QStringLiteral("skill"), en().skillServe());
    EXPECT_TRUE(screen->rows().isEmpty());
    EXPECT_EQ(screen->emptyText(), en().scoutNoActionsFiltered());

    choose(screen, QStringLiteral("skill"), QStringLiteral("Skill: all"));
    choose(screen, QStringLiteral("player"), QStringLiteral("Player: all"));
    choose(screen, QStringLiteral("set"), QStringLiteral("Set: all"));
    // With each filter back on "all" the four actions return, and the chip falls back to its bare
    // name and inactive look.
    EXPECT_EQ(screen->rows().size(), 4);
    EXPECT_FALSE(screen->filterChip(QStringLiteral("set"))->property("active").toBool());
    EXPECT_EQ(screen->filterChip(QStringLiteral("set"))->text(), QStringLiteral("Set"));

    // Point events join only on request; then the set menu offers their sets too and
    // other filters never hide them.
    click(screen->filterChip(QStringLiteral("generic")));
    // Four actions and two points. The own error at 20:50 is the newest entry and so comes first.
    EXPECT_EQ(screen->rows().size(), 6);
    EXPECT_EQ(screen->rows()[0]->titleLabel()->text(), QStringLiteral("Point AWAY"));
    EXPECT_EQ(menuEntries(screen, QStringLiteral("set")), (QStringList { "Set: all", "Set 1", "Set 2", "Set 3" }));
    choose(screen, QStringLiteral("rating"), QStringLiteral("#"));
    // Only the block is rated "#". Both points stay, because they have no rating to be filtered
    // by.
    EXPECT_EQ(titles(screen), (QStringList { "Point AWAY", "7 · Block", "Point HOME" }));
    choose(screen, QStringLiteral("set"), QStringLiteral("Set 3"));
    // The set filter does apply to points, as they belong to a set: this drops the one from set 1.
    EXPECT_EQ(titles(screen), (QStringList { "Point AWAY" }));
    // Hiding the points keeps the set filter: the list is simply empty.
    click(screen->filterChip(QStringLiteral("generic")));
    EXPECT_TRUE(screen->rows().isEmpty());
    // "Set 3" leaves the menu along with the points, yet the filter must not fall back to all sets
    // by itself.
    EXPECT_EQ(screen->filter().setNumber, 3);
}

TEST_F(ActionListScreenTest, EmptyMatchAndMatchWithoutRotations)
{
    // Loops over a copy, since removeAction() changes the list being emptied.
    for (const ActionPtr& action : std::vector<ActionPtr>(match_->allActions))
        match_->removeAction(action);
    match_->genericEvents.clear();
    ActionListScreen* screen = open();
    EXPECT_EQ(screen->emptyText(), en().scoutNoActions());
    EXPECT_TRUE(
        uitest::renderToPng(window_.get(), uitest::screenshotDir() + QStringLiteral("/action-list-empty-en.png")));
    // With no rotation and no point in the match, the chips for them are not built at all, rather
    // than shown without a use.
    EXPECT_EQ(screen->filterChip(QStringLiteral("rotation")), nullptr);
    EXPECT_EQ(screen->filterChip(QStringLiteral("generic")), nullptr);
    nav_->pop();

    // Added while the list is closed; the next open() reads the same match and finds it.
    add(1, Skill::serve, Evaluation::plus, 1, at(5));
    screen = open();
    EXPECT_EQ(screen->rows().size(), 1);
    // The new serve has no rotation, so one action brings the set chip back but not the rotation
    // chip.
    EXPECT_EQ(screen->filterChip(QStringLiteral("rotation")), nullptr);
    ASSERT_NE(screen->filterChip(QStringLiteral("set")), nullptr);
}

// Follows one deletion and its undo through memory, database and list, then checks that the live
// page's own undo is not misled by the new order.
TEST_F(ActionListScreenTest, DeletingAnActionOffersUndoThatPutsTheSameActionBack)
{
    // A video second is set as an extra field, so the comparison after the undo would notice if it
    // were lost.
    attack2_->videoSeconds = 95;
    ASSERT_EQ(DatabaseManager::saveMatch(*match_), WriteResult::saved);
    // A copy of the values; attack2_ points to the live object, so comparing it with itself would
    // prove nothing.
    const VolleyballAction before = *attack2_;
    ActionListScreen* screen = open();

    click(rowOf(screen, attack2_.get())->deleteButton());
    EXPECT_EQ(match_->allActions.size(), 3u);
    // The deletion is saved at once, without waiting for the undo notice to pass.
    EXPECT_EQ(stored()->allActions.size(), 3u);
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(titles(screen), (QStringList { "7 · Block", "12 · Reception", "7 · Serve" }));
    EXPECT_EQ(noticeText(), QStringLiteral("Deleted: 12 Attack +"));

    pressUndo();
    // The undo is a change of its own and signalled as one, so the count rises to 2 and does not
    // go back to 0.
    EXPECT_EQ(changes_, 2);
    // The same object, every field kept, appended at the end of both lists...
    ASSERT_EQ(match_->allActions.size(), 4u);
    // Compares the pointers: the same object returned, not an equal one. It now stands at the end,
    // behind the later block.
    EXPECT_EQ(match_->allActions.back(), attack2_);
    EXPECT_EQ(match_->playerById(2)->actions.back(), attack2_);
    EXPECT_EQ(*attack2_, before);
    const Match saved = *stored();
    ASSERT_EQ(saved.allActions.size(), 4u);
    EXPECT_EQ(saved.playerById(2)->actions.back()->videoSeconds, 95);
    // ...and shown at its old place, the list being ordered by time.
    EXPECT_EQ(titles(screen), (QStringList { "7 · Block", "12 · Attack", "12 · Reception", "7 · Serve" }));

    // The live undo then takes back the newest action of the set, not the one that
    // came back at the end of the list.
    const UndoneEvent undone = match_->undoLastEventOfSet(2);
    // The block at 20:41 is newer than the attack at 20:40, so it is the one to go although the
    // attack is last in the list. Undo has to go by time and not by position.
    ASSERT_TRUE(std::holds_alternative<ActionPtr>(undone));
    EXPECT_EQ(std::get<ActionPtr>(undone), block2_);
}

TEST_F(ActionListScreenTest, DeletingAPointOffersUndoThatAppendsIt)
{
    ActionListScreen* screen = open();
    click(screen->filterChip(QStringLiteral("generic")));
    ActionListRow* pointRow = nullptr;
    for (ActionListRow* row : screen->rows()) {
        // Points have no shared object to compare, so the row is found by the event's value, after
        // making sure that it is a point.
        if (!row->item().isAction() && row->item().generic == point1_)
            pointRow = row;
    }
    ASSERT_NE(pointRow, nullptr);
    EXPECT_EQ(pointRow->deleteButton()->toolTip(), en().scoutDeletePointTooltip());
    click(pointRow->deleteButton());
    EXPECT_EQ(match_->genericEvents, (std::vector<GenericEvent> { point3_ }));
    EXPECT_EQ(stored()->genericEvents.size(), 1u);
    EXPECT_EQ(noticeText(), QStringLiteral("Deleted: point HOME"));

    pressUndo();
    // The restored point goes to the end, so the stored order is now point 3, point 1, the reverse
    // of the start. The list still shows six rows.
    EXPECT_EQ(match_->genericEvents, (std::vector<GenericEvent> { point3_, point1_ }));
    EXPECT_EQ(stored()->genericEvents, (std::vector<GenericEvent> { point3_, point1_ }));
    EXPECT_EQ(screen->rows().size(), 6);
}

// Changes a rating, undoes it, and then shows that two ways of leaving the sheet count as no
// change.
TEST_F(ActionListScreenTest, ChangingARatingIsSavedAndCanBeUndone)
{
    ActionListScreen* screen = open();
    ActionListRow* row = rowOf(screen, reception1_.get());
    ASSERT_TRUE(row->badge()->reacts());
    EXPECT_EQ(row->badge()->toolTip(), en().scoutChangeEvalTitle());
    click(row->badge());

    auto* sheet = openDialog<ActionListRatingSheet>();
    ASSERT_NE(sheet, nullptr);
    using E = Evaluation;
    // The order is that of the buttons, so index 3 below is minus and index 1 is plus. It depends
    // on the skill: an attack lists slash before minus.
    EXPECT_EQ(sheet->choices(), (std::vector<E> { E::perfect, E::plus, E::neutral, E::minus, E::slash, E::error }));
    click(sheet->choiceButtons()[3]); // minus
    EXPECT_EQ(reception1_->evaluation, E::minus);
    // The reception is player 2's first action, in the stored match as in memory.
    EXPECT_EQ(stored()->playerById(2)->actions.front()->evaluation, E::minus);
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(noticeText(), QStringLiteral("Rating changed: + → -"));
    EXPECT_EQ(rowOf(screen, reception1_.get())->badge()->text(), QStringLiteral("-"));

    pressUndo();
    EXPECT_EQ(reception1_->evaluation, E::plus);
    EXPECT_EQ(stored()->playerById(2)->actions.front()->evaluation, E::plus);
    EXPECT_EQ(changes_, 2);
    // The row is looked up again, because the correction may have rebuilt the list and left the
    // old pointer invalid.
    EXPECT_EQ(rowOf(screen, reception1_.get())->badge()->text(), QStringLiteral("+"));

    // Choosing the current rating, or closing the sheet, changes nothing.
    click(rowOf(screen, reception1_.get())->badge());
    sheet = openDialog<ActionListRatingSheet>();
    ASSERT_NE(sheet, nullptr);
    // Index 1 is plus, the rating the undo has just restored.
    click(sheet->choiceButtons()[1]);
    EXPECT_EQ(changes_, 2);
    click(rowOf(screen, reception1_.get())->badge());
    sheet = openDialog<ActionListRatingSheet>();
    ASSERT_NE(sheet, nullptr);
    sheet->reject();
    uitest::processEvents();
    EXPECT_EQ(changes_, 2);
}

TEST_F(ActionListScreenTest, BlockBadgeDoesNotReactAndAnUnofferedRatingComesFirst)
{
    // Neutral is not among the ratings an attack normally offers. Set in memory before the list
    // opens, it has to appear in the sheet all the same.
    attack2_->evaluation = Evaluation::neutral;
    ActionListScreen* screen = open();
    ActionListRow* blockRow = rowOf(screen, block2_.get());
    EXPECT_FALSE(blockRow->badge()->reacts());
    // Clicked all the same, to show that the badge does nothing and does not merely look inactive.
    click(blockRow->badge());
    EXPECT_EQ(openDialog<ActionListRatingSheet>(), nullptr);

    click(rowOf(screen, attack2_.get())->badge());
    auto* sheet = openDialog<ActionListRatingSheet>();
    ASSERT_NE(sheet, nullptr);
    using E = Evaluation;
    // The current rating is put in front of the five regular ones, so the sheet can show what is
    // set now. Each index after it moves up by one.
    EXPECT_EQ(sheet->choices(), (std::vector<E> { E::neutral, E::perfect, E::plus, E::slash, E::minus, E::error }));
    sheet->reject();
}

// Takes deletion, undo, rating and video time through a failing save. In each case the change
// stays in memory and the warning replaces the usual notice.
TEST_F(ActionListScreenTest, FailedSavesShowTheRedWarningAndKeepTheUndo)
{
    ActionListScreen* screen = open();
    // The match's row is gone: every save of it fails from now on.
    ASSERT_TRUE(DatabaseManager::execForTests("DELETE FROM matches"));

    click(rowOf(screen, serve1_.get())->deleteButton());
    EXPECT_EQ(match_->allActions.size(), 3u); // the change stays in memory for the next save
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(noticeText(), en().scoutSaveFailed());
    // The warning has a duration of its own, which the notice host has to use.
    EXPECT_EQ(host_->currentDuration(), ScoutingNotice::kSaveFailedDuration);
    pressUndo();
    // The undo works in memory even though its own save fails too, and so the warning appears
    // again.
    EXPECT_EQ(match_->allActions.size(), 4u);
    EXPECT_EQ(noticeText(), en().scoutSaveFailed());

    click(rowOf(screen, reception1_.get())->badge());
    auto* sheet = openDialog<ActionListRatingSheet>();
    ASSERT_NE(sheet, nullptr);
    click(sheet->choiceButtons()[0]);
    EXPECT_EQ(reception1_->evaluation, Evaluation::perfect);
    EXPECT_EQ(noticeText(), en().scoutSaveFailed());
    EXPECT_FALSE(noticeText().contains(QStringLiteral("Rating changed")));

    // Removes the earlier warning, so that the one checked at the end must come from the time
    // dialog.
    host_->clear();
    match_->videoUrl = kServiceLink;
    // The link was set on the match behind the list's back, so the rows must be rebuilt before
    // they have video buttons.
    screen->rebuild();
    click(rowOf(screen, attack2_.get())->videoButton());
    auto* dialog = openDialog<ActionListTimeDialog>();
    ASSERT_NE(dialog, nullptr);
    // Two digits are plain seconds, so this gives 90.
    QTest::keyClicks(dialog->field(), QStringLiteral("90"));
    click(dialog->saveButton());
    EXPECT_EQ(attack2_->videoSeconds, 90);
    EXPECT_EQ(noticeText(), en().scoutSaveFailed());
}

// Goes through the life of a video second: typed, saved, played, refused when empty, removed, and
// then the same for a point. The serve starts with a second and the attack without one, because
// the button acts differently in the two cases.
TEST_F(ActionListScreenTest, VideoTimesAreTypedSavedRemovedAndReplayed)
{
    match_->videoUrl = kServiceLink;
    serve1_->videoSeconds = 65;
    ASSERT_EQ(DatabaseManager::saveMatch(*match_), WriteResult::saved);
    ActionListScreen* screen = open();
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("hintText"))->text(), en().scoutListHintVideo());

    // Without a second: the small "time" button opens the dialog.
    VideoTimeButton* time = rowOf(screen, attack2_.get())->videoButton();
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->text(), en().scoutMinuteShort());
    click(time);
    auto* dialog = openDialog<ActionListTimeDialog>();
    ASSERT_NE(dialog, nullptr);
    // Nothing is set yet, so there is nothing to remove and the dialog has no such button.
    EXPECT_EQ(dialog->removeButton(), nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("videoTimeHelp"))->text(), en().scoutVideoTimeHelpAction());
    // Only digits are typed; the field puts in the colon by itself. The result is 12 * 60 + 30 =
    // 750 seconds.
    QTest::keyClicks(dialog->field(), QStringLiteral("1230"));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("12:30"));
    click(dialog->saveButton());
    EXPECT_EQ(attack2_->videoSeconds, 750);
    EXPECT_EQ(stored()->playerById(2)->actions.back()->videoSeconds, 750);
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(rowOf(screen, attack2_.get())->videoButton()->text(), QStringLiteral("12:30"));

    // A tap on a set time opens the service link at that second.
    click(rowOf(screen, serve1_.get())->videoButton());
    ASSERT_EQ(launcher_->opened.size(), 1u);
    // The long link has become the short form, with the serve's 65 seconds as its start.
    EXPECT_EQ(launcher_->opened[0], QUrl(QStringLiteral("https://youtu.be/dQw4w9WgXcQ?t=65")));

    // The long press edits it: an empty field is not a removal.
    VideoTimeButton* serveTime = rowOf(screen, serve1_.get())->videoButton();
    // Pressed and held by hand, because a click would play the video. The test clock is then moved
    // on by the length of a long press, in microseconds, so the test does not have to wait for
    // real time to pass.
    QTest::mousePress(serveTime, Qt::LeftButton);
    clock().advanceMicros(VideoTimeButton::kLongPress.count() * 1000);
    ASSERT_TRUE(uitest::waitUntil([this] { return openDialog<ActionListTimeDialog>() != nullptr; }));
    QTest::mouseRelease(serveTime, Qt::LeftButton);
    uitest::processEvents();
    EXPECT_EQ(launcher_->opened.size(), 1u); // the hold did not also play
    dialog = openDialog<ActionListTimeDialog>();
    ASSERT_NE(dialog, nullptr);
    // The stored 65 seconds are shown as one minute and five seconds.
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("1:05"));
    ASSERT_NE(dialog->removeButton(), nullptr);
    // Saving an empty field is refused with a message and keeps the 65 seconds, so clearing the
    // field by mistake loses nothing; removal has its own button.
    dialog->field()->clear();
    click(dialog->saveButton());
    EXPECT_EQ(serve1_->videoSeconds, 65);
    EXPECT_EQ(noticeText(), en().scoutVideoTimeInvalid());

    // Remove clears the second.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(4, 4));
    // The context menu gesture is a second way to the same dialog, needed because a plain click
    // would play.
    QApplication::sendEvent(rowOf(screen, serve1_.get())->videoButton(), &menu);
    uitest::processEvents();
    dialog = openDialog<ActionListTimeDialog>();
    ASSERT_NE(dialog, nullptr);
    click(dialog->removeButton());
    EXPECT_EQ(serve1_->videoSeconds, std::nullopt);
    EXPECT_EQ(stored()->playerById(1)->actions.front()->videoSeconds, std::nullopt);

    // Point events take a second the same way.
    click(screen->filterChip(QStringLiteral("generic")));
    ActionListRow* pointRow = nullptr;
    for (ActionListRow* row : screen->rows()) {
        if (!row->item().isAction() && row->item().generic == point3_)
            pointRow = row;
    }
    ASSERT_NE(pointRow, nullptr);
    click(pointRow->videoButton());
    dialog = openDialog<ActionListTimeDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("videoTimeHelp"))->text(), en().scoutVideoTimeHelpPoint());
    // Seven digits are one too many: the field keeps the last six, so the leading 1 drops out.
    // Read as hours, minutes and seconds this is 23 * 3600 + 45 * 60 + 67 = 85567; a seconds part
    // above 59 is accepted and simply added.
    QTest::keyClicks(dialog->field(), QStringLiteral("1234567"));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("23:45:67"));
    click(dialog->saveButton());
    // Index 1 is the point of set 3. It is read from the match, because point3_ is a copy and does
    // not see the change.
    EXPECT_EQ(match_->genericEvents[1].videoSeconds, 85567);
    EXPECT_EQ(stored()->genericEvents[1].videoSeconds, 85567);
}

TEST_F(ActionListScreenTest, LocalVideoOpensTheVideoPageAtTheSecond)
{
    // A file path instead of a web link, so playing stays inside the app. The file does not need
    // to exist for the page to open.
    match_->videoUrl = QStringLiteral("/nowhere/match.mp4");
    attack2_->videoSeconds = 42;
    ActionListScreen* screen = open();
    EXPECT_EQ(rowOf(screen, serve1_.get())->videoButton()->text(), en().scoutMinuteShort());
    click(rowOf(screen, attack2_.get())->videoButton());
    // Nothing may go to the link launcher for a local file.
    EXPECT_TRUE(launcher_->opened.empty());
    auto* video = qobject_cast<VideoScreen*>(nav_->top());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(nav_->depth(), 2);
}

TEST_F(ActionListScreenTest, WithoutVideoLinkThereIsNoTimeControl)
{
    // A second is stored on purpose: without a link there is no video to jump to, so no row may
    // offer a time control, not even this one.
    attack2_->videoSeconds = 42;
    ActionListScreen* screen = open();
    for (ActionListRow* row : screen->rows())
        EXPECT_EQ(row->videoButton(), nullptr);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("hintText"))->text(), en().scoutListHintNoVideo());
}

TEST_F(ActionListScreenTest, ReadOnlyWithoutChatOffersNoCorrection)
{
    match_->videoUrl = kServiceLink;
    attack2_->videoSeconds = 30;
    follow(false, true);
    // The scripted chat is replaced here, so chat_ must not be used in the rest of this test.
    ChatService::setInstance(nullptr); // the signed-out stand-in: no chat context
    ActionListScreen* screen = open();
    EXPECT_FALSE(screen->chatContext());
    ASSERT_EQ(screen->rows().size(), 4);
    for (ActionListRow* row : screen->rows()) {
        EXPECT_EQ(row->deleteButton(), nullptr);
        EXPECT_EQ(row->commentButton(), nullptr);
        EXPECT_FALSE(row->badge()->reacts());
        // Only a set second shows the time control, and it still plays.
        EXPECT_EQ(row->videoButton() != nullptr, row->item().action == attack2_);
    }
    VideoTimeButton* time = rowOf(screen, attack2_.get())->videoButton();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(4, 4));
    // The gesture that would edit the time for an owner must do nothing here, while the click
    // after it still plays.
    QApplication::sendEvent(time, &menu);
    uitest::processEvents();
    EXPECT_EQ(openDialog<ActionListTimeDialog>(), nullptr);
    click(time);
    EXPECT_EQ(launcher_->opened.size(), 1u);
}

// Sends one comment and checks each part of it, then goes through the three ways it can come to
// nothing: blank text, a refusal with a message and a failure without one.
TEST_F(ActionListScreenTest, FollowerCommentsGoToTheTeamChat)
{
    match_->videoUrl = kServiceLink;
    // 754 seconds is 12:34, the time that appears in the lead line below.
    attack2_->videoSeconds = 754;
    follow(false, true);
    giveChat();
    ActionListScreen* screen = open();
    ASSERT_TRUE(screen->chatContext());
    ActionListRow* row = rowOf(screen, attack2_.get());
    ASSERT_NE(row->commentButton(), nullptr);
    EXPECT_EQ(row->deleteButton(), nullptr);
    EXPECT_EQ(row->commentButton()->toolTip(), en().scoutCommentTooltip());

    click(row->commentButton());
    auto* dialog = openDialog<ActionListCommentDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->leadLabel()->text(), QStringLiteral("12 · Attack · Set 2 · 12:34"));
    EXPECT_EQ(dialog->leadLabel()->textFormat(), Qt::PlainText);
    QTest::keyClicks(dialog->field(), QStringLiteral("  Great swing  "));
    click(dialog->sendButton());
    ASSERT_EQ(chat_->sent.size(), 1u);
    EXPECT_EQ(chat_->sent[0].team, QStringLiteral("online-9"));
    // The body is the lead line, a line break and the note without its outer blanks. The label
    // leaves out the video time, so it stays the same if that time changes.
    EXPECT_EQ(chat_->sent[0].body, QStringLiteral("12 · Attack · Set 2 · 12:34\nGreat swing"));
    EXPECT_EQ(chat_->sent[0].label, QStringLiteral("12 · Attack · Set 2"));
    // The key is built from the local team id, while the message itself is addressed to the online
    // one.
    EXPECT_EQ(chat_->sent[0].key, ActionReference::actionKey(QStringLiteral("t-f"), *match_, *attack2_));
    // The notice is a card with more than one text, so only the part that matters is looked for.
    EXPECT_TRUE(noticeText().contains(en().scoutCommentSent()));

    // Blanks only: nothing is sent and nothing is said.
    host_->clear();
    click(rowOf(screen, attack2_.get())->commentButton());
    dialog = openDialog<ActionListCommentDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->field(), QStringLiteral("   "));
    click(dialog->sendButton());
    EXPECT_EQ(chat_->sent.size(), 1u);
    EXPECT_EQ(host_->current(), nullptr);

    // A refused send shows the chat's own message as a problem.
    chat_->answer = ChatSendResult::failure(en().chatErrRateLimit());
    click(rowOf(screen, reception1_.get())->commentButton());
    dialog = openDialog<ActionListCommentDialog>();
    ASSERT_NE(dialog, nullptr);
    // The reception has no video second, so its lead line ends with the set.
    EXPECT_EQ(dialog->leadLabel()->text(), QStringLiteral("12 · Reception · Set 1"));
    QTest::keyClicks(dialog->field(), QStringLiteral("ok"));
    click(dialog->sendButton());
    // The refused message was still handed to the chat, so it counts as the second one.
    EXPECT_EQ(chat_->sent.size(), 2u);
    EXPECT_TRUE(noticeText().contains(en().chatErrRateLimit()));
    EXPECT_TRUE(noticeText().contains(en().feedbackProblemTitle()));

    // A failure without a message of its own (nobody signed in) is worded by the screen.
    chat_->answer = ChatSendResult::failure({});
    click(rowOf(screen, reception1_.get())->commentButton());
    dialog = openDialog<ActionListCommentDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->field(), QStringLiteral("ok"));
    click(dialog->sendButton());
    EXPECT_TRUE(noticeText().contains(en().chatErrSendFailed()));
}

// The limit counts UTF-16 units, and each ball takes two. After 499 letters one unit is left, so a
// plain cut at 500 would keep half a ball; the field has to drop both balls and stop at 499.
TEST_F(ActionListScreenTest, CommentFieldKeepsWholeCharactersUpToItsLimit)
{
    follow(false, true);
    giveChat();
    ActionListScreen* screen = open();
    click(rowOf(screen, attack2_.get())->commentButton());
    auto* dialog = openDialog<ActionListCommentDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->maxLength(), 500);
    dialog->field()->setPlainText(QString(499, u'a') + QString::fromUtf8("🏐🏐"));
    EXPECT_EQ(dialog->field()->toPlainText(), QString(499, u'a'));
    dialog->cancelButton()->click();
    uitest::processEvents();
    EXPECT_TRUE(chat_->sent.empty());
}

// For a follower the rating sheet leads on to a chat message instead of a change. The test checks
// the message and then that the action and the change count are untouched.
TEST_F(ActionListScreenTest, FollowerSuggestsARatingWithoutChangingIt)
{
    follow(false, true);
    giveChat();
    ActionListScreen* screen = open();
    ActionListRow* row = rowOf(screen, attack2_.get());
    ASSERT_TRUE(row->badge()->reacts());
    EXPECT_EQ(row->badge()->toolTip(), en().scoutEvalSuggestTitle());
    // Blocks cannot be rated by their owner either, so there is nothing to suggest for them.
    EXPECT_FALSE(rowOf(screen, block2_.get())->badge()->reacts());
    click(row->badge());
    auto* sheet = openDialog<ActionListRatingSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("sheetTitle"))->text(), en().scoutEvalSuggestTitle());
    click(sheet->choiceButtons()[0]); // perfect
    auto* dialog = openDialog<ActionListCommentDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->leadLabel()->text(), QStringLiteral("I would correct the rating of 12 · Attack · Set 2: + → #"));
    // The lead line already says which rating is meant, so unlike a plain comment this one needs
    // no note, and the body is the lead line alone.
    click(dialog->sendButton()); // an empty note is still sent
    ASSERT_EQ(chat_->sent.size(), 1u);
    EXPECT_EQ(chat_->sent[0].body, QStringLiteral("I would correct the rating of 12 · Attack · Set 2: + → #"));
    EXPECT_EQ(chat_->sent[0].key, ActionReference::actionKey(QStringLiteral("t-f"), *match_, *attack2_));
    EXPECT_EQ(attack2_->evaluation, Evaluation::plus);
    EXPECT_EQ(changes_, 0);
}

// Two reasons for having no comments: the chat context belongs to the team's owner, or nobody is
// signed in. The second part calls the signed-out service directly.
TEST_F(ActionListScreenTest, OwnersContextAndSignedOutChatGiveNoComments)
{
    follow(false, true);
    giveChat(true);
    ActionListScreen* screen = open();
    EXPECT_FALSE(screen->chatContext());
    EXPECT_EQ(screen->rows()[0]->commentButton(), nullptr);
    nav_->pop();

    // The stand-in of a device where nobody is signed in.
    SignedOutChatService signedOut;
    // Filled beforehand, so that finding it empty proves the callback ran and delivered nothing.
    // The send result works the other way round: it starts empty and must be filled.
    std::optional<ActiveTeamContext> resolved = ActiveTeamContext {};
    signedOut.resolveActiveTeam([&](std::optional<ActiveTeamContext> context) { resolved = context; });
    EXPECT_FALSE(resolved);
    std::optional<ChatSendResult> result;
    signedOut.send(QStringLiteral("online-9"), QStringLiteral("hello"), {}, {}, [&](ChatSendResult r) { result = r; });
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->sent);
    EXPECT_TRUE(result->errorMessage.isEmpty()) << "the screen words the plain failure";
}

TEST_F(ActionListScreenTest, ViewersWithoutTheRightToSeeActionsSeeNone)
{
    match_->videoUrl = kServiceLink;
    attack2_->videoSeconds = 30;
    // Viewer only, without the right to see actions; the other follower tests pass the opposite
    // for both flags.
    follow(true, false);
    ActionListScreen* screen = open();
    EXPECT_TRUE(screen->rows().isEmpty());
    // The plain empty text and not the one about filters, so the screen does not hint at actions
    // the viewer may not see. The missing chips follow the same rule.
    EXPECT_EQ(screen->emptyText(), en().scoutNoActions());
    EXPECT_EQ(screen->filterChip(QStringLiteral("generic")), nullptr);
    EXPECT_EQ(screen->filterChip(QStringLiteral("rotation")), nullptr);
    nav_->pop();

    // Tried again without a link, so the result does not depend on whether the match has a video.
    match_->videoUrl.reset();
    screen = open();
    EXPECT_TRUE(screen->rows().isEmpty());
}

// The notice stays on the window after its list has been closed, so its undo has to work without
// the screen. The match, the database and the change count must all show the restored action.
TEST_F(ActionListScreenTest, UndoStillWorksAfterTheListClosed)
{
    ActionListScreen* screen = open();
    click(rowOf(screen, serve1_.get())->deleteButton());
    nav_->pop();
    uitest::processEvents();
    pressUndo();
    EXPECT_EQ(match_->allActions.size(), 4u);
    EXPECT_EQ(stored()->allActions.size(), 4u);
    EXPECT_EQ(changes_, 2);
}

TEST_F(ActionListScreenTest, HintCardStaysClosedOnceDismissed)
{
    ActionListScreen* screen = open();
    ASSERT_TRUE(screen->hintCard()->isVisible());
    click(screen->findChild<QToolButton*>(QStringLiteral("hintClose")));
    EXPECT_FALSE(screen->hintCard()->isVisible());
    // The dismissal is stored under the hint's id, which is why a newly built list does not show
    // the card again.
    EXPECT_TRUE(OnboardingService::dismissedHints().contains(ActionListScreen::hintId()));
    nav_->pop();
    EXPECT_FALSE(open()->hintCard()->isVisible());
}

TEST_F(ActionListScreenTest, RendersInEnglishAndGerman)
{
    match_->videoUrl = kServiceLink;
    attack2_->videoSeconds = 754;
    // A plain name for the pictures. It also changes the menu entry, which is why the filter below
    // is chosen as "12 Bianchi".
    match_->players[1].name = QStringLiteral("Bianchi");
    // Eight more actions in set 3, at 20:51 to 20:58, shared between both players and varied in
    // skill, rating and rotation, so the pictures show more than a few rows.
    for (int i = 0; i < 8; ++i)
        add(i % 2 + 1, kAllSkills[size_t(i % 4)], kAllEvaluations[size_t(i % 6)], 3, at(51 + i), i % 6);
    for (const char* code : { "en", "de" }) {
        // Set before the list opens, because each round builds a new list and takes its texts from
        // the window's language.
        AppLocale::setContextLanguage(window_.get(), QString::fromLatin1(code));
        ActionListScreen* screen = open();
        click(screen->filterChip(QStringLiteral("generic")));
        choose(screen, QStringLiteral("player"), QStringLiteral("12 Bianchi"));
        EXPECT_EQ(screen->filterChip(QStringLiteral("player"))->text(), QStringLiteral("12 Bianchi"));
        const QString path = uitest::screenshotDir() + QStringLiteral("/action-list-%1.png").arg(QLatin1String(code));
        EXPECT_TRUE(uitest::renderToPng(window_.get(), path));
        nav_->pop();
    }
}

} // namespace

namespace {

// Fails with the cut texts themselves, joined by semicolons, so the log tells which label is too
// narrow.
void expectWhole(QWidget* shown)
{
    const QStringList cut = uitest::clippedTexts(shown);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
}

// The rating sheet and the dialogs as the user sees them: nothing cut, the sheet's
// rows on its white panel.
TEST_F(ActionListScreenTest, RendersTheSheetAndDialogs)
{
    match_->videoUrl = kServiceLink;
    attack2_->videoSeconds = 754;
    for (const char* code : { "en", "de" }) {
        const QString lang = QString::fromLatin1(code);
        AppLocale::setContextLanguage(window_.get(), lang);
        ActionListScreen* screen = open();
        click(rowOf(screen, reception1_.get())->badge());
        auto* sheet = openDialog<ActionListRatingSheet>();
        ASSERT_NE(sheet, nullptr);
        // Given the window's full size, so the panel stands where the user would see it and the
        // positions below can be checked.
        sheet->resize(window_->size());
        const QImage shot = uitest::shoot(sheet, QStringLiteral("action-list-sheet-%1").arg(lang));
        ASSERT_FALSE(shot.isNull());
        expectWhole(sheet);
        // One row per offered rating, each showing its name, on the white panel.
        ASSERT_FALSE(sheet->choiceButtons().isEmpty());
        for (QAbstractButton* choice : sheet->choiceButtons())
            EXPECT_TRUE(sheet->panel()->geometry().contains(choice->mapTo(sheet, QPoint(0, 0))));
        // Samples a point a little inside the panel's top left corner, 8 pixels right and 30 down,
        // to see that the panel is painted white there.
        EXPECT_EQ(shot.pixelColor(sheet->panel()->geometry().topLeft() + QPoint(8, 30)), QColor(Qt::white));
        sheet->reject();
        uitest::processEvents();

        // The serve has no second, so its button opens the dialog, whereas a click on the attack's
        // 12:34 would play the video. If the attack has no button at all, null is passed on and
        // click() reports it.
        click(rowOf(screen, attack2_.get())->videoButton() ? rowOf(screen, serve1_.get())->videoButton() : nullptr);
        auto* time = openDialog<ActionListTimeDialog>();
        ASSERT_NE(time, nullptr);
        QTest::keyClicks(time->field(), QStringLiteral("12345"));
        EXPECT_FALSE(uitest::shoot(time, QStringLiteral("action-list-time-%1").arg(lang)).isNull());
        expectWhole(time);
        time->reject();
        uitest::processEvents();
        nav_->pop();
    }

    // The page from the loop is kept; the list opened next is new and is built with the follower's
    // rights.
    follow(false, true);
    giveChat();
    AppLocale::setContextLanguage(window_.get(), QStringLiteral("en"));
    ActionListScreen* screen = open();
    EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("action-list-follower-en")).isNull());
    // Checks the whole window and not just a dialog, so the rows with their comment buttons are
    // covered as well.
    expectWhole(window_.get());
    EXPECT_TRUE(uitest::showsText(window_.get(), QStringLiteral("ACTIONS")));
    click(rowOf(screen, attack2_.get())->commentButton());
    auto* comment = openDialog<ActionListCommentDialog>();
    ASSERT_NE(comment, nullptr);
    QTest::keyClicks(comment->field(), QStringLiteral("Look at the approach"));
    EXPECT_FALSE(uitest::shoot(comment, QStringLiteral("action-list-comment-en")).isNull());
    expectWhole(comment);
    comment->reject();
}

} // namespace

namespace {

TEST_F(ActionListScreenTest, RowsAreBuiltAsTheListScrolls)
{
    // 150 serves, one per second from 21:00:00 to 21:02:29. They are all later than the actions of
    // SetUp(), so serve1_ remains the oldest and has to be the last row.
    for (int i = 0; i < 150; ++i)
        add(1, Skill::serve, Evaluation::plus, 4, DateTime::fromParts(2025, 11, 14, 21, i / 60, i % 60));
    ActionListScreen* screen = open();
    // The timeline holds all 150 + 4 entries at once, while only the first batch of them has
    // widgets.
    EXPECT_EQ(screen->timeline().size(), 154u);
    EXPECT_EQ(screen->rows().size(), ActionListScreen::kRowBatch);

    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("actionTimeline"));
    ASSERT_NE(scroll, nullptr);
    // Each jump to the bottom makes the list build more rows, which moves the bottom further down.
    // Four rounds are the limit, so a list that stops growing fails the check below instead of
    // looping forever.
    for (int round = 0; round < 4 && screen->rows().size() < 154; ++round) {
        // The scroll bar learns its new maximum when the layout runs, so events are processed
        // before it is read and again after the jump.
        uitest::processEvents();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        uitest::processEvents();
    }
    EXPECT_EQ(screen->rows().size(), 154);
    EXPECT_EQ(screen->rows().back()->item().action, serve1_);

    // A correction keeps the rows already shown, and the oldest action is still last.
    click(screen->rows()[3]->deleteButton());
    // One row fewer than before: the list must not fall back to its first batch, which would throw
    // the user back to the top.
    EXPECT_EQ(screen->rows().size(), 153);
}

} // namespace
