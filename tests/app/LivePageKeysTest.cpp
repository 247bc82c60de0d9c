// The keys of the live page in the whole application, as the window system sends
// them (see WindowKeys): a held key answers no question and leaves no match, Esc
// only drops digits (on either tab), keys typed while the set-end question opens wait
// for its answer and keep the time they were typed, a set taken back below its end is
// asked about again, and a number two players wear never picks one of them behind
// the scout's back.

#include "app/MainNavigationScreen.h"
#include "app/VolleyKelmApp.h"
#include "core/Clock.h"
#include "features/archive/MatchArchiveScreen.h"
#include "features/scouting/ActionListRow.h"
#include "features/scouting/ActionListScreen.h"
#include "features/scouting/PlayerStrip.h"
#include "features/scouting/RatingButton.h"
#include "features/scouting/ScoutingNotices.h"
#include "features/scouting/ScoutingScreen.h"
#include "features/scouting/TypedTouchKeys.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/scouting/ScoutingKeys.h"
#include "models/Match.h"
#include "models/MatchScore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "support/WindowKeys.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <map>
#include <tuple>

namespace {

using Touch = std::tuple<int, Skill, Evaluation>;

class LivePageKeysTest : public VkTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The modes a case may switch on go back to their start after each case (the test main).
    void SetUp() override
    {
        VkTest::SetUp();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Volley KELM")).has_value());
        (void)OnboardingService::markTourSeen();  // no welcome sheet over the page
    }

    void TearDown() override
    {
        app_.reset();
        uitest::processEvents();
        VkTest::TearDown();
    }

    QString language() const { return QString::fromLatin1(GetParam()); }
    const AppLocalizations& texts() const { return AppLocale::textsOf(screen_); }
    QString key(Skill skill) const { return ScoutingKeys::skillKey(texts(), skill).toLower(); }

    // A live match in its first set at 24-0 (points from the score bar): shirts 1 to 11
    // and 14, with 7, 8, 11, 1, 2 and 3 on court. `shared`: one more player wearing 7,
    // as only stored or imported data can have it, and no lineup, so that the strip
    // shows both.
    void storeMatch(bool shared = false)
    {
        Match m;
        m.ourTeamName = QStringLiteral("Volley KELM");
        m.opponentName = QStringLiteral("Opponents");
        m.date = DateTime::fromParts(2025, 11, 14, 20, 30);
        m.liveScouting = true;
        m.myTeamIsHome = true;
        const std::vector<int> shirts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14};
        for (size_t i = 0; i < shirts.size(); ++i)
            m.players.emplace_back(qint64(i + 1), QStringLiteral("Player %1").arg(shirts[i]), shirts[i], QStringList());
        if (shared)
            m.players.emplace_back(qint64(40), QStringLiteral("Second seven"), 7, QStringList());
        for (int set = 1; set <= 5; ++set)
            m.sets.push_back(MatchSet{set, 0, 0, std::nullopt});
        if (!shared) {
            Lineup l;
            l.setId = 1;
            l.start = {7, 8, 11, 1, 2, 3};
            l.firstServe = true;
            m.lineups.push_back(l);
        }
        for (int i = 0; i < 24; ++i)
            m.genericEvents.push_back(GenericEvent{GenericKind::ourPoint, m.date.addSecs(60 + i), 1, std::nullopt});
        m.id = matchId_;  // stored anew in the same row: the archive shows one match
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        matchId_ = m.id;
    }

    // The application in the language of the case, the match opened from the archive.
    void openLivePage()
    {
        AppLocale::select(language());
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1008, 652);
        app_->show();
        QApplication::setActiveWindow(app_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(app_.get()));
        uitest::processEvents();
        auto* archive = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
        ASSERT_NE(archive, nullptr);
        auto* row = archive->findChild<QPushButton*>(QStringLiteral("match-row"));
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton);
        uitest::processEvents();
        ASSERT_TRUE(onLivePage());
        auto* page = qobject_cast<MainNavigationScreen*>(app_->flow()->currentScreen());
        screen_ = qobject_cast<ScoutingScreen*>(page->page(MainNavigationScreen::scoutingTab));
        ASSERT_NE(screen_, nullptr);
        ASSERT_TRUE(uitest::waitUntil([] { return qobject_cast<PlayerChip*>(QApplication::focusWidget()) != nullptr; }));
        ASSERT_EQ(screen_->currentSet(), 1);
    }

    // A case of a table starts on a fresh application over the match at 24-0.
    void reopenLivePage()
    {
        app_.reset();
        uitest::processEvents();
        storeMatch();
        ASSERT_NO_FATAL_FAILURE(openLivePage());
    }

    MainNavigationScreen* livePage() const { return qobject_cast<MainNavigationScreen*>(app_->flow()->currentScreen()); }
    bool onLivePage() const { return livePage() != nullptr; }

    QWidget* visible(const QString& name) const
    {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }
    QWidget* question() const { return visible(QStringLiteral("setDoneDialog")); }

    Match stored() const { return *DatabaseManager::getMatch(*app_->flow()->currentMatch()->id); }
    std::vector<Touch> touchesOfSet(int set) const
    {
        const Match m = stored();
        std::vector<Touch> out;
        for (const auto& a : m.allActions)
            if (a->setId == set)
                out.emplace_back(m.playerById(a->playerId)->number, a->skill, a->evaluation);
        return out;
    }
    std::pair<int, int> storedScore(int set) const
    {
        for (const MatchSet& s : stored().sets)
            if (s.setNumber == set)
                return {s.ourScore, s.opponentScore};
        return {-1, -1};
    }

    // The question as the scout reads it, in the page's language.
    void expectSetEndQuestion() const
    {
        QWidget* q = question();
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(uitest::showsText(q, texts().scoutSetDoneTitle()));
        EXPECT_TRUE(uitest::showsText(q, texts().scoutSetDoneBody(1, 25, 0)));
    }

    // Keys of a touch held back until the question is answered have been played.
    [[nodiscard]] bool keptKeysPlayed() const
    {
        return uitest::waitUntil([this] { return screen_->typedAhead().isEmpty() && !screen_->recording(); });
    }

    // Answers yes with a fresh Enter and skips the notes.
    void closeSetByEnter()
    {
        ASSERT_NE(question(), nullptr);
        keys_.tap(Qt::Key_Return, QStringLiteral("\r"));
        ASSERT_TRUE(uitest::waitUntil([this] { return visible(QStringLiteral("setNotesSkip")) != nullptr; }));
        QTest::mouseClick(visible(QStringLiteral("setNotesSkip")), Qt::LeftButton);
        ASSERT_TRUE(uitest::waitUntil([this] { return screen_->currentSet() == 2; }));
    }

    std::unique_ptr<VolleyKelmApp> app_;
    ScoutingScreen* screen_ = nullptr;
    std::optional<qint64> matchId_;
    windowkeys::Keyboard keys_;
};

// Enter held on the rating that makes 25-0 records that touch once; its repeats
// reach the set-end question as it opens, marked as repeats or not, on either of its
// buttons, and answer nothing. Only a fresh press closes the set.
TEST_P(LivePageKeysTest, AHeldEnterNeverAnswersTheSetEndQuestion)
{
    storeMatch();
    ASSERT_NO_FATAL_FAILURE(openLivePage());
    keys_.type(QStringLiteral("7") + key(Skill::attack));
    ASSERT_NE(qobject_cast<RatingButton*>(QApplication::focusWidget()), nullptr) << "on to the ratings";

    keys_.press(Qt::Key_Return, QStringLiteral("\r"));
    int repeats = 0;
    for (; !question() && repeats < 400; ++repeats) {
        QTest::qWait(5);
        keys_.repeat(Qt::Key_Return, QStringLiteral("\r"), repeats % 2 == 1);
    }
    ASSERT_NE(question(), nullptr) << "the touch that makes 25-0 asks whether the set is over";
    for (int i = 0; i < 60 && question(); ++i) {
        if (i == 30)  // the scout's other hand moves the focus onto the question's other button
            question()->findChild<QPushButton*>(QStringLiteral("setDoneNo"))->setFocus(Qt::BacktabFocusReason);
        QTest::qWait(5);
        keys_.repeat(Qt::Key_Return, QStringLiteral("\r"), i % 2 == 1);
    }
    keys_.release(Qt::Key_Return, QStringLiteral("\r"));
    uitest::processEvents();

    ASSERT_NE(question(), nullptr) << "answered by a held key";
    ASSERT_NO_FATAL_FAILURE(expectSetEndQuestion());
    EXPECT_FALSE(uitest::shoot(question(), QStringLiteral("live-held-enter-question-") + language()).isNull());
    EXPECT_EQ(visible(QStringLiteral("setNotesSkip")), nullptr) << "no notes sheet took the repeats";
    EXPECT_EQ(touchesOfSet(1), (std::vector<Touch>{{7, Skill::attack, Evaluation::perfect}})) << "one touch for one press";
    EXPECT_EQ(storedScore(1), std::make_pair(0, 0)) << "the set is not closed";

    question()->findChild<QPushButton*>(QStringLiteral("setDoneYes"))->setFocus(Qt::TabFocusReason);
    ASSERT_NO_FATAL_FAILURE(closeSetByEnter());
    EXPECT_EQ(storedScore(1), std::make_pair(25, 0));
}

// Esc on the live page drops the digits of a number and does nothing else: not with
// nothing typed, not after a refused number, not held, not while the set-end question
// opens under it. The page is left with the deliberate back key.
TEST_P(LivePageKeysTest, EscOnTheLivePageOnlyDropsDigits)
{
    storeMatch();
    ASSERT_NO_FATAL_FAILURE(openLivePage());
    const QString esc = QStringLiteral("\x1b");

    keys_.tap(Qt::Key_Escape, esc);
    EXPECT_TRUE(onLivePage()) << "Esc with nothing typed";

    keys_.type(QStringLiteral("88") + key(Skill::reception));
    ASSERT_TRUE(screen_->notices().current().has_value());
    EXPECT_EQ(screen_->notices().current()->text, texts().scoutTypedNotInRoster(QStringLiteral("88")));
    keys_.tap(Qt::Key_Escape, esc);
    EXPECT_TRUE(onLivePage()) << "Esc after a refused number";

    keys_.type(QStringLiteral("8"));
    ASSERT_EQ(screen_->typedShirtDigits(), QStringLiteral("8"));
    keys_.hold(Qt::Key_Escape, esc, 40);
    EXPECT_TRUE(screen_->typedShirtDigits().isEmpty()) << "the held Esc dropped the digits";
    EXPECT_TRUE(onLivePage()) << "and its repeats did nothing more";

    // Esc pressed as the touch that makes 25-0 is stored, and held while the question opens.
    keys_.type(QStringLiteral("7") + key(Skill::attack));
    keys_.tap(Qt::Key_Return, QStringLiteral("\r"));
    keys_.press(Qt::Key_Escape, esc);
    for (int i = 0; (!question() || i < 40) && i < 400; ++i) {
        QTest::qWait(5);
        keys_.repeat(Qt::Key_Escape, esc, i % 2 == 1);
    }
    keys_.release(Qt::Key_Escape, esc);
    uitest::processEvents();
    ASSERT_NE(question(), nullptr) << "answered by the held Esc";
    ASSERT_NO_FATAL_FAILURE(expectSetEndQuestion());
    EXPECT_TRUE(onLivePage());

    keys_.tap(Qt::Key_Escape, esc);  // a fresh press answers no
    ASSERT_TRUE(uitest::waitUntil([this] { return question() == nullptr; }));
    uitest::processEvents();
    EXPECT_TRUE(onLivePage()) << "the Esc that answered the question did not leave the match";
    EXPECT_EQ(storedScore(1), std::make_pair(0, 0));
    EXPECT_EQ(screen_->currentSet(), 1);

    // The desktop gives the window under a closed dialog its focus back.
    QApplication::setActiveWindow(app_.get());
    ASSERT_TRUE(uitest::waitUntil([] { return QApplication::focusWidget() != nullptr; }));
    keys_.tap(Qt::Key_Escape, esc);
    EXPECT_TRUE(onLivePage()) << "Esc once the question is gone";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
    uitest::processEvents();
    EXPECT_FALSE(onLivePage()) << "Alt+Left leaves the match";
}

// Esc on the statistics tab does not leave the match either, tapped or held: one
// rule for both tabs. Alt+Left, like the back arrow, does.
TEST_P(LivePageKeysTest, EscOnEitherTabNeverLeavesTheMatch)
{
    storeMatch();
    ASSERT_NO_FATAL_FAILURE(openLivePage());
    const QString esc = QStringLiteral("\x1b");
    auto* statsTab = livePage()->findChild<QToolButton*>(QStringLiteral("tab-stats"));
    auto* scoutingTab = livePage()->findChild<QToolButton*>(QStringLiteral("tab-scouting"));
    ASSERT_NE(statsTab, nullptr);
    EXPECT_EQ(statsTab->text(), texts().mainTabStats());
    EXPECT_EQ(scoutingTab->text(), texts().mainTabScouting());

    QTest::mouseClick(statsTab, Qt::LeftButton);
    uitest::processEvents();
    ASSERT_EQ(livePage()->currentTab(), MainNavigationScreen::statsTab);
    keys_.tap(Qt::Key_Escape, esc);
    uitest::processEvents();
    ASSERT_TRUE(onLivePage()) << "Esc on the statistics tab left the match";
    keys_.hold(Qt::Key_Escape, esc, 40);
    ASSERT_TRUE(onLivePage()) << "a held Esc on the statistics tab left the match";
    EXPECT_EQ(livePage()->currentTab(), MainNavigationScreen::statsTab);
    EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("live-stats-after-esc-") + language()).isNull());

    // With the focus on the tab the scout clicked, and back on the scouting tab.
    statsTab->setFocus(Qt::TabFocusReason);
    keys_.tap(Qt::Key_Escape, esc);
    EXPECT_TRUE(onLivePage());
    QTest::mouseClick(scoutingTab, Qt::LeftButton);
    uitest::processEvents();
    keys_.tap(Qt::Key_Escape, esc);
    EXPECT_TRUE(onLivePage());
    EXPECT_EQ(livePage()->currentTab(), MainNavigationScreen::scoutingTab);

    QTest::mouseClick(statsTab, Qt::LeftButton);
    uitest::processEvents();
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : app_.get();
    QTest::keyClick(focused, Qt::Key_Left, Qt::AltModifier);
    uitest::processEvents();
    EXPECT_FALSE(onLivePage()) << "Alt+Left leaves the match from the statistics tab";
}

// "No" to the set-end question holds only at the score it was asked about: a change
// that takes the set back below its end (Ctrl+Z, the touch deleted in the action
// list) makes the question due again, so the next touch that ends the set asks.
TEST_P(LivePageKeysTest, ASetTakenBackBelowItsEndIsAskedAboutAgain)
{
    struct Case {
        const char* name;
        std::function<void()> takeBack;
    };
    const Case cases[] = {
        {"Ctrl+Z",
         [this] {
             QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : app_.get();
             QTest::keyClick(focused, Qt::Key_Z, Qt::ControlModifier);
         }},
        {"deleted in the action list",
         [this] {
             QTest::mouseClick(screen_->findChild<QToolButton*>(QStringLiteral("actionListButton")), Qt::LeftButton);
             ActionListScreen* list = nullptr;
             ASSERT_TRUE(uitest::waitUntil([&list] {
                 for (QWidget* w : QApplication::allWidgets())
                     if (auto* l = qobject_cast<ActionListScreen*>(w); l && l->isVisible())
                         list = l;
                 return list != nullptr;
             }));
             ActionListRow* newest = nullptr;
             for (ActionListRow* row : list->rows())
                 if (row->item().isAction() && row->item().action->skill == Skill::serve)
                     newest = row;
             ASSERT_NE(newest, nullptr);
             QTest::mouseClick(newest->deleteButton(), Qt::LeftButton);
             uitest::processEvents();
             keys_.tap(Qt::Key_Escape, QStringLiteral("\x1b"));  // back from the list
             ASSERT_TRUE(uitest::waitUntil([this] { return screen_->isVisible(); }));
             ASSERT_TRUE(uitest::waitUntil([] { return qobject_cast<PlayerChip*>(QApplication::focusWidget()) != nullptr; }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(reopenLivePage());
        const QString touch = QStringLiteral("8") + key(Skill::serve) + QStringLiteral("#");

        keys_.type(touch);
        ASSERT_TRUE(uitest::waitUntil([this] { return question() != nullptr && !screen_->recording(); }));
        ASSERT_NO_FATAL_FAILURE(expectSetEndQuestion());
        keys_.tap(Qt::Key_Escape, QStringLiteral("\x1b"));  // no
        ASSERT_TRUE(uitest::waitUntil([this] { return question() == nullptr; }));
        QApplication::setActiveWindow(app_.get());
        ASSERT_TRUE(uitest::waitUntil([] { return QApplication::focusWidget() != nullptr; }));

        ASSERT_NO_FATAL_FAILURE(c.takeBack());
        uitest::processEvents();
        ASSERT_TRUE(onLivePage());
        ASSERT_EQ(derivedSetScore(stored(), 1), (SetScore{24, 0}));

        keys_.type(touch);
        ASSERT_TRUE(uitest::waitUntil([this] { return question() != nullptr; })) << "25-0 again asks nothing";
        ASSERT_NO_FATAL_FAILURE(expectSetEndQuestion());
        if (std::string(c.name) == "Ctrl+Z")
            EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("live-asked-again-") + language()).isNull());
        ASSERT_NO_FATAL_FAILURE(closeSetByEnter());
        EXPECT_EQ(storedScore(1), std::make_pair(25, 0));
    }
}

// A touch typed while the set-end question was open is stored with the moment its
// rating was typed, not the moment the answer let it be played: it stays where it
// happened against the match video. Answered no it joins the set, answered yes the next.
TEST_P(LivePageKeysTest, ATouchKeptForTheQuestionKeepsTheTimeItWasTyped)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        ASSERT_NO_FATAL_FAILURE(reopenLivePage());
        keys_.type(QStringLiteral("7") + key(Skill::attack) + QStringLiteral("#"));
        ASSERT_TRUE(uitest::waitUntil([this] { return question() != nullptr && !screen_->recording(); }));

        for (const QString& k : {QStringLiteral("8"), key(Skill::reception), QStringLiteral("+")}) {
            clock().advanceSeconds(1);
            keys_.type(k);
        }
        const DateTime typedAt = Clock::now();
        ASSERT_EQ(screen_->typedAhead().size(), 3) << "kept for the answer";
        clock().advanceSeconds(7);  // the scout reads the question
        if (yes) {
            ASSERT_NO_FATAL_FAILURE(closeSetByEnter());
        } else {
            keys_.tap(Qt::Key_Escape, QStringLiteral("\x1b"));
        }
        ASSERT_TRUE(keptKeysPlayed());
        const int set = yes ? 2 : 1;
        ASSERT_EQ(touchesOfSet(set).back(), (Touch{8, Skill::reception, Evaluation::plus}));
        const Match m = stored();
        EXPECT_EQ(m.allActions.back()->timestamp.toIso().toStdString(), typedAt.toIso().toStdString())
            << "stored with the moment it was played";
    }
}

// A burst typed over the touch that ends the set waits for the question: answered
// yes, the touches typed after it go into the next set; an Enter that ends a typed
// number is the number's, not the question's; keys typed to the page before the
// question has the focus are kept like those typed to it.
TEST_P(LivePageKeysTest, KeysTypedWhileTheSetEndQuestionOpensWaitForItsAnswer)
{
    struct Case {
        const char* name;
        bool enterEndsNumber;  // "7b#8⏎r+" instead of "7b#8r+11r-"
        bool toThePage;        // the keys after the question opened go to the page under it
        bool answerYes;
    };
    const Case cases[] = {
        {"burst, yes", false, false, true},
        {"Enter ends 8, yes", true, false, true},
        {"to the page under the question, no", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(reopenLivePage());
        const QString r = key(Skill::reception);
        const QString after = c.enterEndsNumber ? QStringLiteral("8\r") + r + QStringLiteral("+")
                                                : QStringLiteral("8") + r + QStringLiteral("+11") + r
                                                      + QStringLiteral("-");
        keys_.type(QStringLiteral("7") + key(Skill::block) + QStringLiteral("#"));
        if (c.toThePage) {
            ASSERT_TRUE(uitest::waitUntil([this] { return question() != nullptr; }));
            keys_.type(after, app_.get());
        } else {
            keys_.type(after);
        }
        ASSERT_TRUE(uitest::waitUntil([this] { return question() != nullptr && !screen_->recording(); }));
        uitest::processEvents();
        ASSERT_NE(question(), nullptr) << "the Enter ending 8 answered the question";
        ASSERT_NO_FATAL_FAILURE(expectSetEndQuestion());
        EXPECT_EQ(touchesOfSet(1), (std::vector<Touch>{{7, Skill::block, Evaluation::perfect}}));
        EXPECT_FALSE(screen_->typedAhead().isEmpty()) << "the keys typed meanwhile are kept";

        std::vector<Touch> typed = {{8, Skill::reception, Evaluation::plus}};
        if (!c.enterEndsNumber)
            typed.emplace_back(11, Skill::reception, Evaluation::minus);
        if (c.answerYes) {
            ASSERT_NO_FATAL_FAILURE(closeSetByEnter());
            ASSERT_TRUE(keptKeysPlayed());
            EXPECT_EQ(touchesOfSet(2), typed);
            EXPECT_EQ(touchesOfSet(1).size(), 1u);
        } else {
            keys_.tap(Qt::Key_Escape, QStringLiteral("\x1b"));
            ASSERT_TRUE(keptKeysPlayed());
            typed.insert(typed.begin(), Touch{7, Skill::block, Evaluation::perfect});
            EXPECT_EQ(touchesOfSet(1), typed);
            EXPECT_EQ(screen_->currentSet(), 1);
            EXPECT_TRUE(onLivePage());
        }
    }
}

// Two players wearing 7: the number keeps the one the scout tapped, and with neither
// of them selected it is refused with a notice rather than given to the first.
TEST_P(LivePageKeysTest, ANumberTwoPlayersWearNeverPicksOneOfThem)
{
    storeMatch(true);
    ASSERT_NO_FATAL_FAILURE(openLivePage());
    const auto chipOf = [this](qint64 id) {
        return screen_->findChild<PlayerStrip*>()->chipOf(id);
    };
    struct Case {
        const char* name;
        std::optional<qint64> tapped;
        std::optional<qint64> recordedFor;
    };
    const Case cases[] = {
        {"the second seven tapped", 40, 40},
        {"the first seven tapped", 7, 7},
        {"nobody tapped", std::nullopt, std::nullopt},
        {"another player tapped", 8, std::nullopt},
    };
    std::map<qint64, int> touches;  // per player
    const auto touchesOf = [](const Match& m) {
        std::map<qint64, int> out;
        for (const auto& a : m.allActions)
            ++out[a->playerId];
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (screen_->selectedPlayerId())
            QTest::mouseClick(chipOf(*screen_->selectedPlayerId()), Qt::LeftButton);  // clears it
        if (c.tapped)
            QTest::mouseClick(chipOf(*c.tapped), Qt::LeftButton);
        uitest::processEvents();
        ASSERT_EQ(screen_->selectedPlayerId(), c.tapped);
        keys_.type(QStringLiteral("7") + key(Skill::reception) + QStringLiteral("+"));
        ASSERT_TRUE(uitest::waitUntil([this] { return !screen_->recording(); }));
        if (c.recordedFor)
            ++touches[*c.recordedFor];
        EXPECT_EQ(touchesOf(stored()), touches);
        if (c.recordedFor) {
            EXPECT_EQ(screen_->selectedPlayerId(), c.recordedFor);
        } else {
            EXPECT_FALSE(screen_->selectedPlayerId().has_value());
            ASSERT_TRUE(screen_->notices().current().has_value());
            EXPECT_EQ(screen_->notices().current()->text, texts().scoutTypedSharedNumber(QStringLiteral("7")));
            EXPECT_TRUE(uitest::showsText(app_.get(), texts().scoutTypedSharedNumber(QStringLiteral("7"))))
                << "the notice is on screen";
            if (!c.tapped)
                EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("live-shared-number-") + language()).isNull());
        }
    }
}

// Digits taken back on the live page (Esc, Backspace down to none): the touch typed
// after them goes to nobody, not to the player selected before, nothing is refused,
// the match stays open, and the next number is heard again.
TEST_P(LivePageKeysTest, DigitsTakenBackLeaveTheTouchAfterThemToNobody)
{
    for (const typedtouch::Row& row : typedtouch::takenBackRows()) {
        SCOPED_TRACE(typedtouch::traceOf(language(), row));
        app_.reset();
        uitest::processEvents();
        Match m = typedtouch::matchOn(typedtouch::court(row.court));
        m.id = matchId_;
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        matchId_ = m.id;
        ASSERT_NO_FATAL_FAILURE(openLivePage());
        QTest::mouseClick(screen_->findChild<PlayerStrip*>()->chipOf(1), Qt::LeftButton);
        ASSERT_EQ(screen_->selectedPlayerId(), 1);
        for (const char* c = row.typed; *c; ++c)
            ASSERT_NO_FATAL_FAILURE(typedtouch::typeKey(*c, texts(), app_.get(), [](Skill) {}));
        ASSERT_TRUE(uitest::waitUntil([this] { return !screen_->recording(); }));
        ASSERT_TRUE(onLivePage()) << "Esc left the match";
        typedtouch::expectOutcome(row, texts(), typedtouch::touchesOf(stored()), screen_->notices().current(),
                                  screen_->selectedPlayerId());
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LivePageKeysTest, ::testing::Values("en", "de", "ja"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
