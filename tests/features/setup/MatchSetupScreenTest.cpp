/*
 * Drives the match setup form through its widgets and checks what it shows, reports and stores.
 * The main fixture opens a database for each test, puts the screen in a host widget and collects
 * its notices, saved matches and back requests, so a typical test types, clicks and then compares
 * those lists with the row read back from the database. Further fixtures build on the same store:
 * one renders the form in several languages and widths and inspects the picture, the other runs
 * the form inside the main flow up to the live state.
 */
#include "features/setup/MatchSetupScreen.h"

#include "features/setup/SetupDatePicker.h"
#include "features/setup/SetupSummaryTable.h"
#include "features/setup/SetupSwitchTile.h"
#include "features/setup/SetupToggle.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/StoreTestFixture.h"
#include "logic/persistence/TeamsService.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "support/WindowKeys.h"
#include "widgets/AppColors.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FocusRing.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

using namespace std::chrono_literals;

// The screen inside a host that gives it its language, as the main flow does.
class MatchSetupScreenTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
    }

    void TearDown() override
    {
        // The host goes first and takes the screen with it, so no screen is left when the database
        // closes under it.
        host_.reset();
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    // Builds a fresh host and screen, shows them and returns the screen. A second call in the same
    // test destroys the earlier host and screen, so pointers into them are dead, while the
    // notices, saved matches and back count carry over. With recordNotices off, messages go to a
    // real NoticeHost and the notices list stays empty.
    MatchSetupScreen* open(std::optional<Match> match = std::nullopt, const QString& language = QStringLiteral("en"),
        QSize size = QSize(480, 900), bool recordNotices = true)
    {
        host_ = std::make_unique<QWidget>();
        AppLocale::setContextLanguage(host_.get(), language);
        auto* layout = new QVBoxLayout(host_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Built without a parent and placed afterwards: the screen takes its new parent's language.
        screen_ = new MatchSetupScreen(std::move(match));
        // The layout makes the host the screen's parent, and with that its owner.
        layout->addWidget(screen_);
        if (recordNotices)
            screen_->setNoticeSink([this](const SetupNotice& n) { notices.push_back(n); });
        else
            noticeHost = NoticeHost::install(host_.get());
        QObject::connect(
            screen_, &MatchSetupScreen::saved, [this](std::shared_ptr<Match> m) { savedMatches.push_back(m); });
        QObject::connect(screen_, &MatchSetupScreen::backRequested, [this] { ++backRequests; });
        host_->resize(size);
        host_->show();
        uitest::processEvents();
        return screen_;
    }

    // Searches everything below the screen, dialogs parented to it included. A miss records a
    // failure under the wanted name but does not end the test, so the caller still receives the
    // null pointer.
    template <class T> T* find(const QString& name) const
    {
        T* w = screen_->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QLineEdit* field(const QString& name) const { return find<QLineEdit>(name); }

    // Replaces the field's content key by key, so validators and length limits act as they do for
    // a user. An empty text just clears the field.
    void type(const QString& fieldName, const QString& text)
    {
        QLineEdit* f = field(fieldName);
        f->clear();
        QTest::keyClicks(f, text);
    }

    void click(QAbstractButton* button)
    {
        // The assertion leaves this helper, not the calling test. The events processed after the
        // click let queued work, such as a dialog opening, finish before the next lookup.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        uitest::processEvents();
    }
    void clickNamed(const QString& name) { click(find<QAbstractButton>(name)); }

    // Goes through the form like a user and does not check the outcome: a refused player shows up
    // as a notice and an unchanged roster.
    void addPlayer(int number, const QString& name)
    {
        type(QStringLiteral("numberField"), QString::number(number));
        type(QStringLiteral("playerNameField"), name);
        clickNamed(QStringLiteral("addPlayerButton"));
    }

    void toggle(const QString& tileName)
    {
        auto* tile = find<SetupSwitchTile>(tileName);
        // The click goes to the toggle inside the tile, which is the control that switches.
        click(tile->toggle());
    }

    // Gives one "number name" text per roster line, such as "4 Rossi", in the order the lines are
    // found, so a comparison checks the sorting as well as the content.
    QStringList rosterLines() const
    {
        QStringList out;
        for (QWidget* line : screen_->findChildren<QWidget*>(QStringLiteral("rosterLine"))) {
            const auto* badge = line->findChild<QLabel*>(QStringLiteral("shirtBadge"));
            const auto* name = line->findChild<QWidget*>(QStringLiteral("rosterName"));
            // The name is read through its "text" property because the lookup asks for a plain
            // QWidget and assumes no label class.
            out << badge->text() + u' ' + name->property("text").toString();
        }
        return out;
    }

    QString lastNoticeText() const { return notices.empty() ? QString() : notices.back().text; }

    static const AppLocalizations& en() { return lookupAppLocalizations(QStringLiteral("en")); }

    // A friendly home match with one set of 25:20, one point event for our side and two players.
    // It has no id until a test saves it, so tests that read the row back call saveMatch first and
    // then use the id.
    static Match storedMatch()
    {
        Match m;
        m.ourTeamName = QStringLiteral("Volley Club");
        m.opponentName = QStringLiteral("Rivals");
        m.date = DateTime::fromParts(2025, 11, 10, 20, 30);
        m.myTeamIsHome = true;
        m.isFriendly = true;
        Player seven(1, QStringLiteral("Rossi"), 7);
        Player nine(2, QStringLiteral("Bianchi"), 9);
        for (int i = 0; i < 3; ++i) {
            auto a = std::make_shared<VolleyballAction>();
            // The first two attacks go to #7 (id 1) and the third to #9 (id 2), one second apart.
            // The removal test depends on this split of two and one.
            a->skill = Skill::attack;
            a->playerId = i < 2 ? 1 : 2;
            a->timestamp = DateTime::fromParts(2025, 11, 10, 20, 40, i);
            (i < 2 ? seven : nine).actions.push_back(a);
        }
        m.players = { seven, nine };
        m.sets = { MatchSet { 1, 25, 20, std::nullopt } };
        m.genericEvents
            = { GenericEvent { GenericKind::ourPoint, DateTime::fromParts(2025, 11, 10, 20, 45), 1, std::nullopt } };
        // Has to follow the assignment of the players, because the match's own action list is
        // filled from theirs.
        m.syncAllActionsFromPlayers();
        return m;
    }

    std::vector<SetupNotice> notices;
    NoticeHost* noticeHost = nullptr;
    std::vector<std::shared_ptr<Match>> savedMatches;
    int backRequests = 0;

private:
    std::unique_ptr<QWidget> host_;
    // Borrowed: the host owns the screen, so this pointer is valid until host_ is reset or
    // replaced.
    MatchSetupScreen* screen_ = nullptr;
};

TEST_F(MatchSetupScreenTest, ANewFriendlyMatchIsSavedAsARowAndHandedOver)
{
    MatchSetupScreen* screen = open();
    EXPECT_EQ(find<QLabel>(QStringLiteral("setupTitle"))->text(), QStringLiteral("NEW MATCH"));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("startButton"))->text(), QStringLiteral("START SCOUTING"));

    type(QStringLiteral("homeField"), QStringLiteral("Volley Club"));
    type(QStringLiteral("awayField"), QStringLiteral("Rivals"));
    addPlayer(9, QStringLiteral("Bianchi"));
    addPlayer(4, QStringLiteral("Rossi"));
    // Entered as 9 and then 4, listed as 4 and then 9: the roster is ordered by shirt number, not
    // by entry.
    EXPECT_EQ(rosterLines(), (QStringList { QStringLiteral("4 Rossi"), QStringLiteral("9 Bianchi") }));
    EXPECT_EQ(find<QWidget>(QStringLiteral("rosterHeader"))->findChild<QLabel*>(QStringLiteral("headingText"))->text(),
        QStringLiteral("PLAYER ROSTER (2)"));
    EXPECT_TRUE(field(QStringLiteral("numberField"))->text().isEmpty());

    // Friendly has to be on for the 5:0 below to be accepted; an official match is refused when a
    // set's winner has fewer than 25 points.
    toggle(QStringLiteral("friendlySwitch"));
    toggle(QStringLiteral("trajectorySwitch"));
    type(QStringLiteral("homeScore0"), QStringLiteral("5"));
    type(QStringLiteral("awayScore0"), QStringLiteral("0"));
    type(QStringLiteral("note0"), QStringLiteral("  warm-up  "));
    clickNamed(QStringLiteral("startButton"));

    ASSERT_EQ(savedMatches.size(), 1u);
    const Match& handed = *savedMatches[0];
    ASSERT_TRUE(handed.id);
    EXPECT_TRUE(handed.uid);
    // The handed-over object could be right while the stored one is not, so the row is read back
    // through its new id and compared field by field.
    const std::optional<Match> row = DatabaseManager::getMatch(*handed.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->uid, handed.uid);
    EXPECT_EQ(row->ourTeamName, QStringLiteral("Volley Club"));
    EXPECT_EQ(row->opponentName, QStringLiteral("Rivals"));
    EXPECT_TRUE(row->isFriendly);
    EXPECT_TRUE(row->trackTrajectories);
    EXPECT_FALSE(row->liveScouting);
    ASSERT_EQ(row->players.size(), 2u);
    EXPECT_EQ(row->players[0].name, QStringLiteral("Rossi"));
    // One set was filled in, yet five are stored, one for each row of the form. The note of the
    // first comes back without the blanks typed around it.
    ASSERT_EQ(row->sets.size(), 5u);
    EXPECT_EQ(row->sets[0], (MatchSet { 1, 5, 0, QStringLiteral("warm-up") }));
    // The date was left alone, so it is the moment the form was opened, which the test clock holds
    // at a known value.
    EXPECT_EQ(row->date, DateTime::fromMicrosSinceEpoch(kTestNowMicros, false));
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(screen->isEditing());
}

// Home, the swap button between the names, then Away: Tab goes as the eye does, each
// stop shows its ring, and "Guests" typed two Tabs after Home is the away team's name.
TEST_F(MatchSetupScreenTest, TabGoesFromHomeAcrossTheSwapButtonToAway)
{
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        // Each language gets its own screen, so focus and text from the round before cannot leak
        // into this one.
        MatchSetupScreen* screen = open(std::nullopt, language, QSize(1008, 652));
        QWidget* window = screen->window();
        FocusRing::attachControls(window);
        window->activateWindow();
        // Qt reports no focus widget while the application has no active window, so the focus
        // checks below would fail without this wait.
        ASSERT_TRUE(uitest::waitUntil([&] { return QApplication::activeWindow() == window; }));
        QLineEdit* home = field(QStringLiteral("homeField"));
        QLineEdit* away = field(QStringLiteral("awayField"));
        auto* swap = find<QToolButton>(QStringLiteral("swapButton"));
        home->setFocus(Qt::TabFocusReason);
        // This keyboard is given no target widget; its keys go wherever the focus is. That is what
        // makes "Guests" proof of the Tab order: after a wrong stop the text would land in another
        // field.
        windowkeys::Keyboard keys;
        keys.type(QStringLiteral("Hosts"));
        keys.tap(Qt::Key_Tab, QStringLiteral("\t"));
        EXPECT_EQ(QApplication::focusWidget(), swap);
        EXPECT_TRUE(FocusRing::ringOf(swap) && FocusRing::ringOf(swap)->isVisible());
        keys.tap(Qt::Key_Tab, QStringLiteral("\t"));
        EXPECT_EQ(QApplication::focusWidget(), away);
        keys.type(QStringLiteral("Guests"));
        EXPECT_EQ(home->text(), QStringLiteral("Hosts"));
        EXPECT_EQ(away->text(), QStringLiteral("Guests"));
        // And back the same way.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), swap);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), home);
    }
}

TEST_F(MatchSetupScreenTest, StartShowsWhyAMatchCannotBeSaved)
{
    open();
    // Names and players first: an info card.
    clickNamed(QStringLiteral("startButton"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, SetupNotice::Kind::info);
    EXPECT_EQ(notices[0].text, QStringLiteral("Enter the team names and at least one player"));

    type(QStringLiteral("homeField"), QStringLiteral("Home"));
    type(QStringLiteral("awayField"), QStringLiteral("Away"));
    addPlayer(1, QStringLiteral("Solo"));

    struct Case {
        QString home;
        QString away;
        QString message;
    };
    // Each score breaks a different rule. At 20:18 the winner is short of 25, at 25:24 the lead is
    // 1 where 2 is needed, and at 30:20 the set went past 25 with a lead of 10 where exactly 2 is
    // allowed.
    const std::vector<Case> cases {
        { QStringLiteral("20"), QStringLiteral("18"),
            QStringLiteral("In Set 1 the minimum score was not reached (25)!") },
        { QStringLiteral("25"), QStringLiteral("24"), QStringLiteral("In Set 1 a 2-point lead is required!") },
        { QStringLiteral("30"), QStringLiteral("20"),
            QStringLiteral("In Set 1 beyond 25 the lead must be exactly 2!") },
    };
    for (const Case& c : cases) {
        // Emptied on each round, so that the size check below proves one new message per click.
        notices.clear();
        type(QStringLiteral("homeScore0"), c.home);
        type(QStringLiteral("awayScore0"), c.away);
        clickNamed(QStringLiteral("startButton"));
        ASSERT_EQ(notices.size(), 1u) << c.message.toStdString();
        EXPECT_EQ(notices[0].kind, SetupNotice::Kind::floating);
        EXPECT_EQ(notices[0].background, QColor(0xC6, 0x28, 0x28));
        EXPECT_EQ(notices[0].text, c.message);
    }

    // Three won sets and a fourth one: the match was over.
    for (int i = 0; i < 4; ++i) {
        // Sets one to three at 25:20 already decide the match 3:0, so the fourth, valid on its
        // own, is the one that must be refused.
        type(QStringLiteral("homeScore%1").arg(i), QStringLiteral("25"));
        type(QStringLiteral("awayScore%1").arg(i), QStringLiteral("20"));
    }
    clickNamed(QStringLiteral("startButton"));
    EXPECT_EQ(lastNoticeText(), QStringLiteral("You cannot have sets played after the match has ended!"));

    // A sixth row only exists for a friendly match; turned official again it is refused.
    type(QStringLiteral("homeScore3"), QStringLiteral("0"));
    type(QStringLiteral("awayScore3"), QStringLiteral("0"));
    toggle(QStringLiteral("friendlySwitch"));
    clickNamed(QStringLiteral("addSetButton"));
    // Row names count from zero, so note5 belongs to the sixth row. A note alone is enough to make
    // that row count.
    type(QStringLiteral("note5"), QStringLiteral("extra"));
    toggle(QStringLiteral("friendlySwitch"));
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("addSetButton"))->isVisible());
    EXPECT_TRUE(field(QStringLiteral("note5"))->isVisible()); // the added row stays
    clickNamed(QStringLiteral("startButton"));
    EXPECT_EQ(lastNoticeText(), QStringLiteral("With more than five sets the match can only be a friendly."));

    // After all these refusals nothing may have been handed over or written, and the form still
    // holds what was typed.
    EXPECT_TRUE(savedMatches.empty());
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
    EXPECT_EQ(field(QStringLiteral("note5"))->text(), QStringLiteral("extra")); // every input kept
}

TEST_F(MatchSetupScreenTest, AddingAPlayerNeedsBothFieldsAndAFreeNumber)
{
    open();
    addPlayer(7, QStringLiteral("Rossi"));
    // Typed step by step, not through addPlayer, since the fields are looked at again after the
    // refusal: the name stays, so correcting the number is enough.
    type(QStringLiteral("numberField"), QStringLiteral("7"));
    type(QStringLiteral("playerNameField"), QStringLiteral("Verdi"));
    clickNamed(QStringLiteral("addPlayerButton"));
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().kind, SetupNotice::Kind::problem);
    EXPECT_EQ(notices.back().text, QStringLiteral("Number 7 is already taken!"));
    EXPECT_EQ(field(QStringLiteral("playerNameField"))->text(), QStringLiteral("Verdi")); // kept for a correction

    type(QStringLiteral("numberField"), QString());
    clickNamed(QStringLiteral("addPlayerButton"));
    EXPECT_EQ(notices.back().kind, SetupNotice::Kind::info);
    EXPECT_EQ(notices.back().text, QStringLiteral("Enter both the number and the name of the player"));

    // The number field takes two digits at most.
    type(QStringLiteral("numberField"), QStringLiteral("1a23"));
    // The "1" passes, the "a" is dropped, the "2" passes and the "3" would be a third digit, which
    // leaves "12".
    EXPECT_EQ(field(QStringLiteral("numberField"))->text(), QStringLiteral("12"));
    EXPECT_EQ(rosterLines(), QStringList { QStringLiteral("7 Rossi") });
}

TEST_F(MatchSetupScreenTest, EnterInThePlayerRowAddsThePlayer)
{
    open();
    QLineEdit* number = field(QStringLiteral("numberField"));
    QLineEdit* name = field(QStringLiteral("playerNameField"));
    number->window()->activateWindow();
    // hasFocus is true just for a widget in the active window, so the window must be active before
    // the focus is followed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(number->window()));
    // Number, Enter (on to the name), name, Enter: added, and ready for the next one.
    number->setFocus();
    QTest::keyClicks(number, QStringLiteral("12"));
    QTest::keyClick(number, Qt::Key_Return);
    // With the name still empty, Enter does not try to add anybody but moves on, and so raises no
    // notice.
    EXPECT_TRUE(name->hasFocus());
    QTest::keyClicks(name, QStringLiteral("Neri"));
    // Key_Enter is the keypad's key and Key_Return the main one; the form has to accept both.
    QTest::keyClick(name, Qt::Key_Enter);
    uitest::processEvents();
    EXPECT_EQ(rosterLines(), QStringList { QStringLiteral("12 Neri") });
    EXPECT_TRUE(number->text().isEmpty());
    EXPECT_TRUE(number->hasFocus());

    // Both fields filled: Enter in the number field adds as well.
    type(QStringLiteral("playerNameField"), QStringLiteral("Gialli"));
    type(QStringLiteral("numberField"), QStringLiteral("3"));
    // The name was typed first, so both fields are filled when Enter reaches the number field.
    // This time it adds the player instead of moving the focus.
    QTest::keyClick(number, Qt::Key_Return);
    uitest::processEvents();
    EXPECT_EQ(rosterLines(), (QStringList { QStringLiteral("3 Gialli"), QStringLiteral("12 Neri") }));

    // A name without a number says what is missing and adds nobody.
    type(QStringLiteral("playerNameField"), QStringLiteral("Blu"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(notices.back().text, QStringLiteral("Enter both the number and the name of the player"));
    EXPECT_EQ(rosterLines().size(), 2);
}

TEST_F(MatchSetupScreenTest, RemovingAPlayerAsksFirst)
{
    open();
    addPlayer(7, QStringLiteral("Rossi"));
    addPlayer(9, QStringLiteral("Bianchi"));
    QList<QToolButton*> removes
        = find<QWidget>(QStringLiteral("rosterList"))->findChildren<QToolButton*>(QStringLiteral("removePlayerButton"));
    ASSERT_EQ(removes.size(), 2);

    // The click returns while the dialog is still open, so the question has to be shown without
    // blocking. A dialog run in its own event loop would hold the test here.
    click(removes[0]);
    auto* dialog = find<QDialog>(QStringLiteral("removePlayerDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Remove player?"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("alert-body"))->text(),
        QStringLiteral("Do you want to remove Rossi (#7) from the roster?"));
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(), QStringLiteral("CANCEL"));
    click(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")));
    EXPECT_EQ(rosterLines().size(), 2);

    // The buttons are fetched again after the dialog, so the test does not depend on the roster
    // lines having survived it. Index 0 is #7, the lowest number.
    removes
        = find<QWidget>(QStringLiteral("rosterList"))->findChildren<QToolButton*>(QStringLiteral("removePlayerButton"));
    click(removes[0]);
    dialog = find<QDialog>(QStringLiteral("removePlayerDialog"));
    QPushButton* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirmRemoveButton"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), QStringLiteral("REMOVE"));
    click(confirm);
    EXPECT_EQ(rosterLines(), QStringList { QStringLiteral("9 Bianchi") });
}

TEST_F(MatchSetupScreenTest, ASwapExchangesTheSidesAndTheSavedMatchFollows)
{
    Match stored = storedMatch();
    // Saving gives the local match its id and uid, which the comparisons with the stored row below
    // rely on.
    ASSERT_EQ(DatabaseManager::saveMatch(stored), WriteResult::saved);
    open(stored);
    EXPECT_EQ(find<QPushButton>(QStringLiteral("startButton"))->text(), QStringLiteral("SAVE AND CONTINUE"));

    clickNamed(QStringLiteral("swapButton"));
    EXPECT_EQ(field(QStringLiteral("homeField"))->text(), QStringLiteral("Rivals"));
    EXPECT_EQ(field(QStringLiteral("awayField"))->text(), QStringLiteral("Volley Club"));
    // The scores move with the names: the set stored as 25:20 now reads 20:25, and the summary has
    // to follow before anything is saved.
    EXPECT_EQ(field(QStringLiteral("homeScore0"))->text(), QStringLiteral("20"));
    EXPECT_EQ(field(QStringLiteral("awayScore0"))->text(), QStringLiteral("25"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].clearVisible);
    EXPECT_EQ(notices[0].duration, 3000ms);
    EXPECT_EQ(notices[0].text, en().archSetupSwapDone());
    const SetupSummaryTable* summary = find<SetupSummaryTable>(QStringLiteral("summaryTable"));
    EXPECT_EQ(summary->findChild<QWidget*>(QStringLiteral("summaryHomeName"))->property("text").toString(),
        QStringLiteral("Rivals"));
    EXPECT_EQ(summary->findChild<QLabel*>(QStringLiteral("summaryAwayTotal"))->text(), QStringLiteral("25"));

    clickNamed(QStringLiteral("startButton"));
    ASSERT_EQ(savedMatches.size(), 1u);
    const std::optional<Match> row = DatabaseManager::getMatch(*stored.id);
    ASSERT_TRUE(row);
    // The same uid here and the single match counted at the end show that the row was updated and
    // not added a second time.
    EXPECT_EQ(row->uid, stored.uid);
    EXPECT_EQ(row->ourTeamName, QStringLiteral("Rivals"));
    // The record is turned around as a whole. Rivals is now our team with 20 points, and the point
    // event that was ours becomes the opponent's. A swap of the names alone would credit the
    // points to the wrong side.
    EXPECT_EQ(row->myTeamIsHome, false);
    EXPECT_EQ(row->sets[0].ourScore, 20);
    ASSERT_EQ(row->genericEvents.size(), 1u);
    EXPECT_EQ(row->genericEvents[0].kind, GenericKind::oppPoint);
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 1u);
}

// Two swaps before saving have to cancel out in the names, the home flag and the point event, so
// that the stored row matches the one the test started from.
TEST_F(MatchSetupScreenTest, ASecondSwapRestoresThePerspective)
{
    Match stored = storedMatch();
    ASSERT_EQ(DatabaseManager::saveMatch(stored), WriteResult::saved);
    open(stored);
    clickNamed(QStringLiteral("swapButton"));
    clickNamed(QStringLiteral("swapButton"));
    EXPECT_EQ(lastNoticeText(), en().archSetupSwapUndone());
    clickNamed(QStringLiteral("startButton"));
    const std::optional<Match> row = DatabaseManager::getMatch(*stored.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->ourTeamName, QStringLiteral("Volley Club"));
    EXPECT_EQ(row->myTeamIsHome, true);
    EXPECT_EQ(row->genericEvents[0].kind, GenericKind::ourPoint);
}

TEST_F(MatchSetupScreenTest, TheLastMatchRosterComesFromTheNewestPlayedMatch)
{
    open();
    // With no match stored yet, the button gives an info notice and leaves the roster empty.
    clickNamed(QStringLiteral("lastMatchButton"));
    EXPECT_EQ(notices.back().kind, SetupNotice::Kind::info);
    EXPECT_EQ(notices.back().text, QStringLiteral("No previous roster found."));
    EXPECT_TRUE(rosterLines().isEmpty());

    const std::optional<TeamProfile> team = TeamsService::create(QStringLiteral("Volley Club"));
    ASSERT_TRUE(team);
    Match played;
    played.ourTeamName = QStringLiteral("Volley Club");
    played.opponentName = QStringLiteral("Rivals");
    played.date = DateTime::fromParts(2025, 11, 1, 20, 0);
    // Two players share number 12. The first one, Verdi, is kept and Doppio is left out, so 2 of
    // the 3 are loaded, in the order 3 and 12.
    played.players = { Player(1, QStringLiteral("Verdi"), 12), Player(2, QStringLiteral("Neri"), 3),
        Player(3, QStringLiteral("Doppio"), 12) };
    ASSERT_EQ(DatabaseManager::saveMatch(played), WriteResult::saved);
    // A fixture planned for next month, newer but not played and without players.
    Match planned;
    planned.ourTeamName = QStringLiteral("Volley Club");
    planned.opponentName = QStringLiteral("Later");
    planned.date = DateTime::fromParts(2025, 12, 20, 18, 0);
    planned.eventId = QStringLiteral("ev1");
    ASSERT_EQ(DatabaseManager::saveMatch(planned), WriteResult::saved);

    // Number 99 is in the form before loading and gone afterwards: the loaded roster replaces the
    // present one and is not merged into it.
    addPlayer(99, QStringLiteral("Replaced"));
    clickNamed(QStringLiteral("lastMatchButton"));
    EXPECT_EQ(rosterLines(), (QStringList { QStringLiteral("3 Neri"), QStringLiteral("12 Verdi") }));
    EXPECT_EQ(notices.back().kind, SetupNotice::Kind::floating);
    EXPECT_EQ(notices.back().text, QStringLiteral("Loaded 2 players from the last match!"));
}

TEST_F(MatchSetupScreenTest, TheTeamRosterLoadsThroughTheMyTeamButton)
{
    TeamPlayer a;
    a.firstName = QStringLiteral("Anna");
    a.lastName = QStringLiteral("Rossi");
    a.number = 7;
    // The copy keeps the last name and the number 7, so Bea clashes with Anna. Whoever comes first
    // keeps the number, which is why the final message speaks of 2 loaded and 1 skipped.
    TeamPlayer b = a;
    b.firstName = QStringLiteral("Bea");
    TeamPlayer c;
    c.firstName = QStringLiteral("Carla");
    c.lastName = QStringLiteral("Verdi");
    c.number = 2;
    std::optional<TeamProfile> team = TeamsService::create(QStringLiteral("Volley Club"));
    ASSERT_TRUE(team);
    team->players = { a, b, c };
    // The team has to be stored before the screen opens, because a new match fills in its home
    // name and roster from the team at that point.
    ASSERT_EQ(TeamsService::save(*team), WriteResult::saved);

    open();
    auto* myTeam = find<QPushButton>(QStringLiteral("myTeamButton"));
    // A new match starts from the team: its name as Home, its roster loaded.
    EXPECT_EQ(field(QStringLiteral("homeField"))->text(), QStringLiteral("Volley Club"));
    EXPECT_EQ(rosterLines(), (QStringList { QStringLiteral("2 Carla Verdi"), QStringLiteral("7 Anna Rossi") }));
    EXPECT_TRUE(myTeam->isVisible());
    type(QStringLiteral("homeField"), QStringLiteral("Home"));
    EXPECT_FALSE(myTeam->isVisible());
    addPlayer(99, QStringLiteral("Replaced"));
    // The team is recognised in the away field too, regardless of capitals and of blanks around
    // the name.
    type(QStringLiteral("awayField"), QStringLiteral("  volley club "));
    EXPECT_TRUE(myTeam->isVisible());
    type(QStringLiteral("awayField"), QStringLiteral("Other"));
    EXPECT_FALSE(myTeam->isVisible());
    type(QStringLiteral("homeField"), QStringLiteral("Volley Club"));
    ASSERT_TRUE(myTeam->isVisible());

    click(myTeam);
    // The hand-added #99 is gone again, so this button also replaces the roster.
    EXPECT_EQ(rosterLines(), (QStringList { QStringLiteral("2 Carla Verdi"), QStringLiteral("7 Anna Rossi") }));
    EXPECT_EQ(
        notices.back().text, QStringLiteral("Loaded 2 players from \"Volley Club\" (1 skipped for duplicate number)"));
}

TEST_F(MatchSetupScreenTest, ATeamWithoutPlayersLoadsNothing)
{
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Volley Club")));
    open();
    addPlayer(5, QStringLiteral("Kept"));
    type(QStringLiteral("homeField"), QStringLiteral("Volley Club"));
    clickNamed(QStringLiteral("myTeamButton"));
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().kind, SetupNotice::Kind::info);
    EXPECT_EQ(notices.back().text, QStringLiteral("No team set up in Team Overview"));
    // An empty team must not wipe the roster: the player entered by hand is still there after the
    // info notice.
    EXPECT_EQ(rosterLines(), QStringList { QStringLiteral("5 Kept") });
}

TEST_F(MatchSetupScreenTest, RemovingAPlayerWithActionsWarnsOfTheLostActions)
{
    Match stored = storedMatch();
    ASSERT_EQ(DatabaseManager::saveMatch(stored), WriteResult::saved);
    open(stored);
    EXPECT_EQ(find<QLabel>(QStringLiteral("setupTitle"))->text(), QStringLiteral("EDIT MATCH"));

    // #7 goes and comes back as a new player; #9 goes for good.
    for (int i = 0; i < 2; ++i) {
        // The first line is removed in both rounds: #7 in the first, then #9, which has moved up.
        // The buttons are looked up anew because the list has changed in between.
        click(find<QWidget>(QStringLiteral("rosterList"))
                  ->findChildren<QToolButton*>(QStringLiteral("removePlayerButton"))[0]);
        click(find<QDialog>(QStringLiteral("removePlayerDialog"))
                  ->findChild<QPushButton*>(QStringLiteral("confirmRemoveButton")));
    }
    // Actions are reassigned by shirt number, not by name or player id. The new #7 therefore
    // inherits Rossi's two actions although the name differs, while nobody wears #9 any more and
    // Bianchi's one action is lost.
    addPlayer(7, QStringLiteral("Rossi Anna"));
    clickNamed(QStringLiteral("startButton"));

    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, SetupNotice::Kind::floating);
    EXPECT_EQ(notices[0].duration, 5000ms);
    EXPECT_EQ(notices[0].background, QColor(0xE6, 0x51, 0x00));
    EXPECT_EQ(notices[0].text,
        QStringLiteral("Warning: 1 action by #9 Bianchi was not reassigned (jersey number no "
                       "longer in the roster)."));
    // The warning does not stop the save; the match is handed over in the same step.
    ASSERT_EQ(savedMatches.size(), 1u);
    const std::optional<Match> row = DatabaseManager::getMatch(*stored.id);
    ASSERT_TRUE(row);
    ASSERT_EQ(row->players.size(), 1u);
    EXPECT_EQ(row->players[0].name, QStringLiteral("Rossi Anna"));
    // Of the three actions in the stored match, two are left, both with the player and in the
    // match's own list, and they carry the new player's id. Left with the old id they would point
    // at nobody.
    EXPECT_EQ(row->players[0].actions.size(), 2u);
    EXPECT_EQ(row->allActions.size(), 2u);
    for (const ActionPtr& a : row->allActions)
        EXPECT_EQ(a->playerId, row->players[0].id);
}

TEST_F(MatchSetupScreenTest, ADoubleTapOnStartSavesOnce)
{
    MatchSetupScreen* screen = open();
    type(QStringLiteral("homeField"), QStringLiteral("Volley Club"));
    type(QStringLiteral("awayField"), QStringLiteral("Rivals"));
    addPlayer(1, QStringLiteral("Solo"));
    toggle(QStringLiteral("friendlySwitch"));
    auto* start = find<QPushButton>(QStringLiteral("startButton"));
    // Uses the raw mouse click and not the click helper, which would process events between the
    // two taps and so give the screen time to settle.
    QTest::mouseClick(start, Qt::LeftButton);
    QTest::mouseClick(start, Qt::LeftButton);
    screen->startMatch(); // a tap that reached the screen before the button was disabled
    uitest::processEvents();
    EXPECT_EQ(savedMatches.size(), 1u);
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 1u);
    // The button stays disabled after a successful save, unlike after a failed one.
    EXPECT_FALSE(start->isEnabled());
}

TEST_F(MatchSetupScreenTest, AFailedSaveKeepsTheScreenAndCanBeRetried)
{
    open();
    type(QStringLiteral("homeField"), QStringLiteral("Volley Club"));
    type(QStringLiteral("awayField"), QStringLiteral("Rivals"));
    addPlayer(1, QStringLiteral("Solo"));
    toggle(QStringLiteral("friendlySwitch"));

    DatabaseManager::close(); // the store is gone: the save fails
    clickNamed(QStringLiteral("startButton"));
    EXPECT_TRUE(savedMatches.empty());
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().kind, SetupNotice::Kind::problem);
    // The general text for a failed save, different from the one a read-only team gets.
    EXPECT_EQ(notices.back().text, en().scoutSaveFailed());
    // The retry needs the button enabled again and the input untouched; the guard against a double
    // tap must be lifted when the save fails.
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("startButton"))->isEnabled());
    EXPECT_EQ(field(QStringLiteral("homeField"))->text(), QStringLiteral("Volley Club"));

    ASSERT_TRUE(DatabaseManager::init());
    // The same screen is used once the store is open again, with nothing retyped. One stored match
    // shows that the failed attempt left no row behind.
    clickNamed(QStringLiteral("startButton"));
    EXPECT_EQ(savedMatches.size(), 1u);
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 1u);
}

TEST_F(MatchSetupScreenTest, ASaveRefusedForAFollowedTeamSaysSo)
{
    const std::optional<TeamProfile> team = TeamsService::create(QStringLiteral("Followed"));
    ASSERT_TRUE(team);
    GuestTeam guest;
    // The entry is tied to the team by id and marks it as followed, which puts its data in
    // read-only mode.
    guest.teamId = team->id;
    guest.name = team->teamName;
    guest.mode = GuestMode::follower;
    ASSERT_EQ(GuestTeamsService::add(guest), WriteResult::saved);
    // The mode is refreshed after the entry is added and checked before the screen opens;
    // otherwise the save below could pass for the wrong reason.
    ReadOnlyMode::refresh();
    ASSERT_TRUE(ReadOnlyMode::active());

    open();
    type(QStringLiteral("homeField"), QStringLiteral("Followed"));
    type(QStringLiteral("awayField"), QStringLiteral("Rivals"));
    addPlayer(1, QStringLiteral("Solo"));
    toggle(QStringLiteral("friendlySwitch"));
    clickNamed(QStringLiteral("startButton"));
    EXPECT_TRUE(savedMatches.empty());
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().kind, SetupNotice::Kind::problem);
    // The user is told that the data is read-only, not that saving failed, since a retry would not
    // help here.
    EXPECT_EQ(notices.back().text, en().dataBlockedReadOnly());
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
}

TEST_F(MatchSetupScreenTest, ALiveOfficialMatchCanBeEditedMidSet)
{
    Match live = storedMatch();
    live.isFriendly = false;
    live.liveScouting = true;
    // The second set stands at 12:8. In an official match entered by hand this would be refused
    // for not reaching 25, but a live match is still being played, so its unfinished set must not
    // block the save.
    live.sets = { MatchSet { 1, 25, 20, std::nullopt }, MatchSet { 2, 12, 8, std::nullopt } };
    ASSERT_EQ(DatabaseManager::saveMatch(live), WriteResult::saved);
    open(live);
    EXPECT_FALSE(find<QWidget>(QStringLiteral("setsSection"))->isVisible());
    clickNamed(QStringLiteral("startButton"));
    EXPECT_TRUE(notices.empty()) << lastNoticeText().toStdString();
    ASSERT_EQ(savedMatches.size(), 1u);
    EXPECT_EQ(savedMatches[0]->sets[1].ourScore, 12); // the running set's score is kept
}

TEST_F(MatchSetupScreenTest, LiveScoutingHidesTheSetsButKeepsTheirValues)
{
    MatchSetupScreen* screen = open();
    type(QStringLiteral("homeScore1"), QStringLiteral("25"));
    toggle(QStringLiteral("liveSwitch"));
    EXPECT_FALSE(find<QWidget>(QStringLiteral("setsSection"))->isVisible());
    // Hidden sections offer no target, so the guided tour has nothing to point at that the user
    // cannot see.
    EXPECT_EQ(screen->tourTarget(SetupTourTarget::scores), nullptr);
    EXPECT_EQ(screen->tourTarget(SetupTourTarget::notes), nullptr);
    toggle(QStringLiteral("liveSwitch"));
    EXPECT_TRUE(find<QWidget>(QStringLiteral("setsSection"))->isVisible());
    // Switching live on and off again is harmless to the input: the rows are hidden, not emptied.
    EXPECT_EQ(field(QStringLiteral("homeScore1"))->text(), QStringLiteral("25"));
}

TEST_F(MatchSetupScreenTest, TheDateCanBeMovedToAFutureDayAndTime)
{
    MatchSetupScreen* screen = open();
    EXPECT_TRUE(find<QLabel>(QStringLiteral("dateToday"))->isVisible());
    EXPECT_EQ(find<QLabel>(QStringLiteral("dateToday"))->text(), QStringLiteral("Today"));

    clickNamed(QStringLiteral("dateRow"));
    auto* calendar = find<QCalendarWidget>(QStringLiteral("setupCalendar"));
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
    const QDate future(2026, 3, 21); // a planned match, months after today
    // The selected date has to lie within the calendar's range, so the range is checked before the
    // date is set.
    ASSERT_GT(calendar->maximumDate(), future);
    calendar->setSelectedDate(future);
    // Accepting the day leads on to the time dialog, and the events processed next let it appear
    // before its field is looked up.
    find<QDialog>(QStringLiteral("setupDayDialog"))->accept();
    uitest::processEvents();

    auto* time = find<QLineEdit>(QStringLiteral("setupTimeEdit"));
    ASSERT_NE(time, nullptr);
    time->setText(QStringLiteral("18:30"));
    find<QDialog>(QStringLiteral("setupTimeDialog"))->accept();
    uitest::processEvents();

    // The "Today" label belongs to the current day and has to go once another day is chosen.
    EXPECT_FALSE(find<QLabel>(QStringLiteral("dateToday"))->isVisible());
    EXPECT_EQ(find<QLabel>(QStringLiteral("dateChip"))->text(), QStringLiteral("03/21/2026  18:30"));
    EXPECT_EQ(screen->form().date, DateTime::fromParts(2026, 3, 21, 18, 30));
}

TEST_F(MatchSetupScreenTest, DismissingTheTimeKeepsTheHourAndDismissingTheDayKeepsAll)
{
    Match stored = storedMatch();
    open(stored);
    clickNamed(QStringLiteral("dateRow"));
    find<QDialog>(QStringLiteral("setupDayDialog"))->reject();
    uitest::processEvents();
    // Dismissing the day ends the whole change: the chip still shows the stored day and time.
    EXPECT_EQ(find<QLabel>(QStringLiteral("dateChip"))->text(), QStringLiteral("11/10/2025  20:30"));

    clickNamed(QStringLiteral("dateRow"));
    find<QCalendarWidget>(QStringLiteral("setupCalendar"))->setSelectedDate(QDate(2025, 11, 12));
    find<QDialog>(QStringLiteral("setupDayDialog"))->accept();
    uitest::processEvents();
    find<QDialog>(QStringLiteral("setupTimeDialog"))->reject();
    uitest::processEvents();
    // The day had been accepted before the time was dismissed, so the 10th becomes the 12th while
    // 20:30 stays.
    EXPECT_EQ(find<QLabel>(QStringLiteral("dateChip"))->text(), QStringLiteral("11/12/2025  20:30"));
}

TEST_F(MatchSetupScreenTest, ATypedTimeIsStoredAsTypedOrRefusedWithAMessage)
{
    // The chip is the text expected after Enter. "7:05" shows that a one-digit hour is accepted
    // and padded to 07:05, while "25:00" has no valid hour and must keep the dialog open.
    const struct {
        const char* typed;
        const char* chip; // nullptr: refused
    } cases[] = {
        { "20:30", "11/12/2025  20:30" },
        { "7:05", "11/12/2025  07:05" },
        { "25:00", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Match stored = storedMatch();
        // The match starts at 18:00 instead of the usual 20:30; otherwise the typed 20:30 could
        // not be told from a time that was simply kept.
        stored.date = DateTime::fromParts(2025, 11, 10, 18, 0);
        MatchSetupScreen* screen = open(stored);
        screen->window()->activateWindow();
        ASSERT_TRUE(uitest::waitUntil([&] { return QApplication::activeWindow() == screen->window(); }));
        clickNamed(QStringLiteral("dateRow"));
        find<QCalendarWidget>(QStringLiteral("setupCalendar"))->setSelectedDate(QDate(2025, 11, 12));
        find<QDialog>(QStringLiteral("setupDayDialog"))->accept();
        uitest::processEvents();
        // The dialog may be deleted when it closes. QPointer then turns null instead of dangling,
        // which is why the checks below accept either a null pointer or a hidden dialog as closed.
        QPointer<QDialog> dialog = find<QDialog>(QStringLiteral("setupTimeDialog"));
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(uitest::waitUntil([&] { return QApplication::activeWindow() == dialog; }));
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("setupTimeEdit"));
        ASSERT_NE(edit, nullptr);
        // The keyboard types into whatever has the focus, so the test waits for the dialog to be
        // active and for its field to hold the focus.
        ASSERT_TRUE(uitest::waitUntil([&] { return edit->hasFocus(); }));
        // Select all, then type over it, key by key; Enter confirms.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        windowkeys::Keyboard keys;
        // The carriage return at the end is the Enter key, sent through the same path as the typed
        // characters.
        keys.type(QString::fromLatin1(c.typed) + u'\r');
        uitest::processEvents();
        if (c.chip) {
            ASSERT_TRUE(uitest::waitUntil([&] { return !dialog || !dialog->isVisible(); }));
            EXPECT_EQ(find<QLabel>(QStringLiteral("dateChip"))->text(), QString::fromLatin1(c.chip));
            continue;
        }
        ASSERT_TRUE(dialog && dialog->isVisible());
        auto* message = dialog->findChild<QLabel*>(QStringLiteral("setupTimeMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisible());
        EXPECT_EQ(message->text(), AppLocale::textsOf(screen).calTimeInvalid());
        // The day was accepted earlier, yet the chip still shows the 10th: the chosen day takes
        // effect once the time dialog closes.
        EXPECT_EQ(find<QLabel>(QStringLiteral("dateChip"))->text(), QStringLiteral("11/10/2025  18:00"));
        dialog->reject();
        uitest::processEvents();
        // Leaving the dialog after a refused time works like dismissing it at once: the new day is
        // taken, the hour stays at 18:00 and the typed 25:00 leaves no trace.
        EXPECT_EQ(find<QLabel>(QStringLiteral("dateChip"))->text(), QStringLiteral("11/12/2025  18:00"));
    }
}

// Pins the widths at which the form changes. At 399 the roster buttons are icons and at 400 they
// have text, so the limit lies exactly there; the wide layout is off at 400 and on at 1100.
TEST_F(MatchSetupScreenTest, TheLayoutFollowsTheWidth)
{
    MatchSetupScreen* screen = open(std::nullopt, QStringLiteral("en"), QSize(399, 800));
    EXPECT_TRUE(screen->rosterButtonsAreIcons());
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("lastMatchButton"))->text().isEmpty());
    // With the text gone from the button, the tooltip is what still names it.
    EXPECT_EQ(find<QPushButton>(QStringLiteral("lastMatchButton"))->toolTip(), QStringLiteral("Last match"));
    EXPECT_EQ(screen->tourTarget(SetupTourTarget::swap), nullptr);

    screen->window()->resize(400, 800);
    uitest::processEvents();
    EXPECT_FALSE(screen->rosterButtonsAreIcons());
    EXPECT_EQ(find<QPushButton>(QStringLiteral("lastMatchButton"))->text(), QStringLiteral("LAST MATCH"));
    EXPECT_FALSE(screen->isWideLayout());

    screen->window()->resize(1100, 800);
    uitest::processEvents();
    EXPECT_TRUE(screen->isWideLayout());
    EXPECT_NE(screen->tourTarget(SetupTourTarget::swap), nullptr);
    EXPECT_EQ(screen->tourSteps(true).size(), 7u);
    EXPECT_EQ(screen->tourSteps(false).size(), 3u);
}

TEST_F(MatchSetupScreenTest, MessagesReachTheWindowsNotices)
{
    // Here the notices go to the window's own host instead of the recording list, which checks the
    // last step from the screen to what the user sees.
    open(std::nullopt, QStringLiteral("en"), QSize(480, 900), false);
    ASSERT_NE(noticeHost, nullptr);
    clickNamed(QStringLiteral("startButton"));
    ASSERT_NE(noticeHost->current(), nullptr);
    // An info notice is shown as a card inside the current notice, so its text is read from the
    // card. The floating notice further down carries its text itself.
    const auto* card = noticeHost->current()->findChild<FeedbackCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->message(), QStringLiteral("Enter the team names and at least one player"));

    type(QStringLiteral("homeField"), QStringLiteral("A"));
    type(QStringLiteral("awayField"), QStringLiteral("B"));
    addPlayer(1, QStringLiteral("Solo"));
    type(QStringLiteral("homeScore0"), QStringLiteral("3"));
    // The first notice is cleared so that the one found after the next click must be new. The 3
    // typed in the first set is far below 25 and triggers it.
    noticeHost->clear();
    clickNamed(QStringLiteral("startButton"));
    ASSERT_NE(noticeHost->current(), nullptr);
    EXPECT_EQ(noticeHost->current()->text(), QStringLiteral("In Set 1 the minimum score was not reached (25)!"));
    EXPECT_EQ(noticeHost->currentDuration(), NoticeHost::kDefaultDuration);
}

TEST_F(MatchSetupScreenTest, TheCloseButtonAsksToGoBack)
{
    open();
    clickNamed(QStringLiteral("closeButton"));
    // The screen just reports the wish to leave; closing it is up to whoever listens to the
    // signal.
    EXPECT_EQ(backRequests, 1);
    EXPECT_TRUE(savedMatches.empty());
}

} // namespace

namespace {

// Renders the whole screen (tall enough for every section) in the look of the
// application and looks at it as a person would: nothing cut, the title on the
// dark bar, the button that goes on in its language at the bottom.
class MatchSetupScreenshotTest : public MatchSetupScreenTest {
protected:
    void SetUp() override
    {
        MatchSetupScreenTest::SetUp();
        // The style applies to the whole application, so it is put back in TearDown. The name is
        // kept and not the pointer, because replacing the style may delete the old object.
        previousStyle_ = QApplication::style()->name();
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    void TearDown() override
    {
        QApplication::setStyle(previousStyle_);
        MatchSetupScreenTest::TearDown();
    }

    // Opens the form with the sample match or empty, takes a picture and checks that no text is
    // cut, that the title and the main button are shown in the given language and that the bar has
    // its colour. The window should be tall enough for all sections, since the picture covers just
    // the window.
    void shoot(const QString& language, QSize size, bool filled)
    {
        Match match = storedMatch();
        // Turned official with three sets, so the picture shows filled score rows, a note and a
        // set lost at 23:25. The match is not saved; the form takes it directly.
        match.isFriendly = false;
        match.sets = { MatchSet { 1, 25, 20, QStringLiteral("Servizio aggressivo") },
            MatchSet { 2, 23, 25, std::nullopt }, MatchSet { 3, 25, 18, std::nullopt } };
        MatchSetupScreen* screen = filled ? open(match, language, size) : open(std::nullopt, language, size);
        QFont font(QStringLiteral("Roboto"));
        // A size in pixels does not change with the screen's resolution, which keeps the text
        // widths comparable between machines.
        font.setPixelSize(14);
        screen->window()->setFont(font);
        uitest::processEvents();
        // For English at 440 by 2000 with a match this gives "match_setup_en_440x2000_edit";
        // without a match the ending is left off, so the two kinds of picture do not overwrite
        // each other.
        const QString name = QStringLiteral("match_setup_%1_%2x%3%4")
                                 .arg(language)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(filled ? QStringLiteral("_edit") : QString());
        SCOPED_TRACE(name.toStdString());
        QWidget* window = screen->window();
        const QImage image = uitest::shoot(window, name);
        ASSERT_FALSE(image.isNull());
        const QStringList cut = uitest::clippedTexts(window);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
        const AppLocalizations& t = lookupAppLocalizations(language);
        EXPECT_TRUE(uitest::showsText(window, filled ? t.archSetupTitleEdit() : t.archSetupTitleNew()));
        EXPECT_TRUE(uitest::showsText(window, filled ? t.archSetupSaveContinue() : t.archSetupStartScouting()));
        auto* bar = window->findChild<QWidget*>(QStringLiteral("setupTopBar"));
        ASSERT_NE(bar, nullptr);
        // Four pixels in from the top right corner lie on the bar's bare background, away from the
        // title.
        EXPECT_EQ(uitest::colorAt(image, window, bar, QPoint(bar->width() - 4, 4)), QColor::fromRgba(AppColors::seed));
    }

private:
    QString previousStyle_;
};

TEST_F(MatchSetupScreenshotTest, NarrowInEnglishAndGerman)
{
    shoot(QStringLiteral("en"), QSize(440, 2000), true);
    shoot(QStringLiteral("de"), QSize(440, 2000), false);
}

TEST_F(MatchSetupScreenshotTest, SmallWindowWithTheTeamAndAFriendlyExtraSet)
{
    // The team carries the home name of the sample match, which is what makes the team button
    // appear. It has to exist before the form opens, so that the narrow picture includes that
    // button.
    ASSERT_TRUE(TeamsService::create(QStringLiteral("Volley Club")));
    shoot(QStringLiteral("fr"), QSize(399, 2100), true);
}

TEST_F(MatchSetupScreenshotTest, WideInItalianAndJapanese)
{
    shoot(QStringLiteral("it"), QSize(1100, 1500), true);
    shoot(QStringLiteral("ja"), QSize(1100, 1500), true);
}

} // namespace

#include "app/MainAppFlow.h"

namespace {

// The screen in the main flow's set-up state: a saved new match opens live.
class MatchSetupInFlowTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
    }
    void TearDown() override
    {
        // The flow owns its screens, so it goes before the database that they use is closed.
        flow_.reset();
        DatabaseManager::close();
        StoreTest::TearDown();
    }

    std::unique_ptr<MainAppFlow> flow_;
    // Null until the flow builds its live screen, so a set pointer proves that the flow got that
    // far.
    std::shared_ptr<Match> liveMatch_;
};

TEST_F(MatchSetupInFlowTest, ASavedNewMatchBecomesTheActiveMatch)
{
    // The flow gets its screens from these functions. Archive and live are plain widgets, as the
    // test does not look at them, while setup builds the real form and connects it to the flow's
    // own match and callbacks.
    MainFlowScreens screens;
    screens.archive = [](const ArchiveRoutines&, QWidget* parent) { return new QWidget(parent); };
    screens.setup = [](const SetupRoutines& routines, QWidget* parent) {
        return MatchSetupScreen::create(routines.match, routines.onSaved, routines.onBack, parent);
    };
    screens.live = [this](const LiveRoutines& routines, QWidget* parent) {
        // The live screen's match is kept here, since the blank widget has no use for it and the
        // test wants to compare it with the stored row.
        liveMatch_ = routines.match;
        return new QWidget(parent);
    };
    flow_ = std::make_unique<MainAppFlow>(MainFlowServices {}, screens);
    // Set before the new match is started, so that the setup screen comes up in English and the
    // title below can be compared as text.
    AppLocale::setContextLanguage(flow_.get(), QStringLiteral("en"));
    flow_->resize(480, 900);
    flow_->show();
    flow_->newMatch();
    uitest::processEvents();

    auto* screen = qobject_cast<MatchSetupScreen*>(flow_->currentScreen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("setupTitle"))->text(), QStringLiteral("NEW MATCH"));
    // Typed without clearing first: no team is stored in this test, so the new form starts with
    // empty fields.
    QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("homeField")), QStringLiteral("Volley Club"));
    QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("awayField")), QStringLiteral("Rivals"));
    QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("numberField")), QStringLiteral("7"));
    QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("playerNameField")), QStringLiteral("Rossi"));
    QTest::mouseClick(screen->findChild<QToolButton*>(QStringLiteral("addPlayerButton")), Qt::LeftButton);
    // Switched on so that the saved match is marked as live, which is checked below. It also hides
    // the set rows, so no scores have to be entered.
    QTest::mouseClick(screen->findChild<SetupSwitchTile*>(QStringLiteral("liveSwitch"))->toggle(), Qt::LeftButton);
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("startButton")), Qt::LeftButton);
    uitest::processEvents();

    EXPECT_EQ(flow_->state(), AppState::active);
    ASSERT_NE(liveMatch_, nullptr);
    ASSERT_TRUE(liveMatch_->id);
    EXPECT_TRUE(liveMatch_->liveScouting);
    // The match the live screen received must be the stored one: its id leads to a row with the
    // single player, and no second match was written on the way.
    const std::optional<Match> row = DatabaseManager::getMatch(*liveMatch_->id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->players.size(), 1u);
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 1u);
}

} // namespace
