// The live scouting screen as a scout uses it on a laptop: the whole application
// at the common laptop window sizes, the match opened from the archive by keyboard,
// touches recorded by typing only.

#include "app/MainNavigationScreen.h"
#include "features/archive/MatchArchiveScreen.h"
#include "app/VolleyKelmApp.h"
#include "features/scouting/PlayerStrip.h"
#include "features/scouting/RatingButton.h"
#include "features/scouting/RatingRow.h"
#include "features/scouting/ScoutingNotices.h"
#include "features/scouting/ScoutingScreen.h"
#include "features/scouting/SkillChip.h"
#include "features/scouting/TrajectorySheet.h"
#include "features/stats/StatsTableScreen.h"
#include "logic/scouting/ScoutingKeys.h"
#include "l10n/AppLocale.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/OnboardingService.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "logic/rules/MatchRules.h"
#include "logic/scouting/ScoutingInputRules.h"
#include "features/scouting/TypedTouchKeys.h"
#include "logic/season/SeasonReport.h"
#include "models/Match.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"

#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {

class LiveScoutingOnLaptopTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_TRUE(TeamsService::create(QStringLiteral("Volley KELM")).has_value());
        // A scout who has used the application before: no welcome sheet over the screen.
        (void)OnboardingService::markTourSeen();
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

    // A live official match with twelve players (shirts 1 to 12 and 14), a lineup in
    // every set and the first set already closed 25-20: it goes on in set 2.
    static Match storeMatch()
    {
        Match m;
        m.ourTeamName = QStringLiteral("Volley KELM");
        m.opponentName = QStringLiteral("Pallavolo Città di Castello — Under 18 Femminile");
        m.date = DateTime::fromParts(2025, 11, 14, 20, 30);
        m.liveScouting = true;
        m.myTeamIsHome = true;
        const std::vector<int> shirts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14};
        for (size_t i = 0; i < shirts.size(); ++i) {
            QStringList roles;
            if (i == 2 || i == 5)
                roles << QStringLiteral("Centrale");
            if (i == 11)
                roles << QStringLiteral("Libero");
            m.players.emplace_back(qint64(i + 1), QStringLiteral("Giocatrice Numero %1").arg(shirts[i]), shirts[i],
                                   roles);
        }
        for (int set = 1; set <= 5; ++set) {
            m.sets.push_back(MatchSet{set, set == 1 ? 25 : 0, set == 1 ? 20 : 0, std::nullopt});
            Lineup l;
            l.setId = set;
            l.start = {1, 2, 3, 4, 5, 6};
            l.firstServe = set % 2 == 1;
            l.liberos.push_back(LiberoSlot{12, {}});
            m.lineups.push_back(l);
        }
        VolleyballAction a;
        a.skill = Skill::attack;
        a.evaluation = Evaluation::perfect;
        a.playerId = 4;
        a.setId = 1;
        a.timestamp = m.date.addSecs(60);
        m.addAction(a);
        // The rest of the first set's 25-20 as points from the score bar.
        for (int i = 0; i < 44; ++i)
            m.genericEvents.push_back(GenericEvent{i < 24 ? GenericKind::ourPoint : GenericKind::oppPoint,
                                                   m.date.addSecs(61 + i), 1, std::nullopt});
        EXPECT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        return m;
    }

    // The application at this size and language, the match opened from the archive
    // with the keyboard alone.
    void openByKeyboard(const QString& language, QSize size)
    {
        app_.reset();
        uitest::processEvents();
        AppLocale::select(language);
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(size);
        app_->show();
        QApplication::setActiveWindow(app_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(app_.get()));
        uitest::processEvents();
        openFromArchive();
    }

    // The archive's (only) match opened with the keyboard.
    void openFromArchive()
    {
        auto* list = qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen());
        ASSERT_NE(list, nullptr);
        auto* row = list->findChild<QPushButton*>(QStringLiteral("match-row"));
        ASSERT_NE(row, nullptr);
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Return);
        uitest::processEvents();
        auto* page = qobject_cast<MainNavigationScreen*>(app_->flow()->currentScreen());
        ASSERT_NE(page, nullptr);
        screen_ = qobject_cast<ScoutingScreen*>(page->page(MainNavigationScreen::scoutingTab));
        ASSERT_NE(screen_, nullptr);
        uitest::processEvents();
    }

    // Back to the archive, as the scout leaves the live page.
    void leaveToArchive()
    {
        app_->requestBack();
        uitest::processEvents();
        ASSERT_NE(qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen()), nullptr);
        screen_ = nullptr;
    }

    // The application closed and started again: everything is read from the database anew.
    void restart(const QString& language, QSize size)
    {
        app_.reset();
        uitest::processEvents();
        DatabaseManager::close();
        ASSERT_TRUE(DatabaseManager::init());
        openByKeyboard(language, size);
    }

    QString archiveSetCount() const
    {
        auto* box = app_->flow()->currentScreen()->findChild<QLabel*>(QStringLiteral("match-row-sets"));
        return box ? box->text() : QString();
    }

    Match stored() const { return *DatabaseManager::getMatch(*app_->flow()->currentMatch()->id); }

    // The touches of a set as they are stored: shirt, skill and rating in recorded order.
    std::vector<std::tuple<int, Skill, Evaluation>> touchesOfSet(const Match& match, int set) const
    {
        std::vector<std::tuple<int, Skill, Evaluation>> out;
        for (const auto& a : match.allActions)
            if (a->setId == set)
                out.emplace_back(match.playerById(a->playerId)->number, a->skill, a->evaluation);
        return out;
    }

    void click(QWidget* w) const
    {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        uitest::processEvents();
    }

    PlayerChip* chipOf(int shirt) const
    {
        for (PlayerChip* chip : screen_->findChild<PlayerStrip*>()->chips())
            if (chip->shirtNumber() == shirt)
                return chip;
        return nullptr;
    }

    void type(const QString& keys) const
    {
        for (QChar c : keys) {
            QWidget* target = QApplication::focusWidget();
            QTest::keyClick(target ? target : app_.get(), c.toLatin1());
            uitest::processEvents();
        }
    }

    template <class W>
    W* find(const QString& name) const
    {
        return screen_->findChild<W*>(name);
    }

    // The controls of the recording path, by name, with the rating buttons of
    // the selected skill (reception: the full row of six).
    std::vector<QWidget*> recordingPath() const
    {
        std::vector<QWidget*> out = {find<QWidget>(QStringLiteral("setSelector")),
                                     find<QWidget>(QStringLiteral("scoreValueLeft")),
                                     find<QWidget>(QStringLiteral("scoreValueRight")),
                                     find<QWidget>(QStringLiteral("scorePlusLeft")),
                                     find<QWidget>(QStringLiteral("scorePlusRight")),
                                     find<QWidget>(QStringLiteral("lineupServeText")),
                                     find<QWidget>(QStringLiteral("lineupRotateBack")),
                                     find<QWidget>(QStringLiteral("lineupRotateForward"))};
        for (PlayerChip* chip : screen_->findChild<PlayerStrip*>()->chips())
            out.push_back(chip);
        for (SkillChip* chip : screen_->findChildren<SkillChip*>())
            out.push_back(chip);
        for (RatingButton* b : screen_->findChild<RatingRow*>()->buttons())
            out.push_back(b);
        return out;
    }

    // Where the control shows in the window, when all of it shows: inside every
    // enclosing widget (scroll areas clip) and under no floating notice.
    std::optional<QRect> visibleRect(QWidget* w) const
    {
        if (!w || !w->isVisible())
            return std::nullopt;
        const QRect inWindow(w->mapTo(app_.get(), QPoint(0, 0)), w->size());
        for (QWidget* a = w->parentWidget(); a && a != app_.get(); a = a->parentWidget())
            if (!QRect(a->mapTo(app_.get(), QPoint(0, 0)), a->size()).contains(inWindow))
                return std::nullopt;
        if (!app_->rect().contains(inWindow))
            return std::nullopt;
        if (FloatingNotice* notice = app_->notices()->current())
            if (notice->isVisible() && notice->geometry().intersects(inWindow))
                return std::nullopt;
        return inWindow;
    }

    std::map<std::string, std::string> placesOfThePath(const char* when) const
    {
        // The strip shows the six on court in zone order, so a rotation changes who
        // stands in a place but not the places themselves.
        std::map<std::string, std::string> places;
        int chip = 0;
        for (QWidget* w : recordingPath()) {
            const auto rect = visibleRect(w);
            EXPECT_TRUE(rect.has_value()) << when << ": " << (w ? w->objectName().toStdString() : "missing");
            if (!rect)
                continue;
            const bool isChip = qobject_cast<PlayerChip*>(w) != nullptr;
            const QString name = isChip ? QStringLiteral("chip place %1").arg(chip++) : w->objectName();
            places[name.toStdString()] = QStringLiteral("%1,%2 %3x%4")
                                             .arg(rect->x())
                                             .arg(rect->y())
                                             .arg(rect->width())
                                             .arg(rect->height())
                                             .toStdString();
        }
        return places;
    }

    QScrollArea* body() const { return find<QScrollArea>(QStringLiteral("scoutingBody")); }

    // How far the body scrolls while the tip shows above the page: the tip and the
    // gap under it, no more; nothing once it is closed.
    int scrollOfTheTip() const
    {
        auto* tip = find<QWidget>(QStringLiteral("hintCard"));
        if (!tip || !tip->isVisible())
            return 0;
        auto* lineup = find<QWidget>(QStringLiteral("lineupBar"));
        QWidget* below = lineup && lineup->isVisible() ? lineup : find<QWidget>(QStringLiteral("playersSection"));
        QWidget* content = body()->widget();
        return below->mapTo(content, QPoint()).y() - tip->mapTo(content, QPoint()).y();
    }

    std::unique_ptr<VolleyKelmApp> app_;
    ScoutingScreen* screen_ = nullptr;
};

// One run per language, each through the four window sizes.
class LiveScoutingOnLaptopSizes : public LiveScoutingOnLaptopTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LiveScoutingOnLaptopSizes, TheRecordingPathIsInViewAndStaysPut)
{
    const Match original = storeMatch();
    const std::vector<QSize> sizes = {{1008, 652}, {1280, 720}, {1280, 800}, {1920, 1080}};
    {
        const QString language = QString::fromLatin1(GetParam());
        for (const QSize& size : sizes) {
            SCOPED_TRACE((language + QStringLiteral(" %1x%2").arg(size.width()).arg(size.height())).toStdString());
            Match fresh = original;
            ASSERT_EQ(DatabaseManager::saveMatch(fresh), WriteResult::saved);
            openByKeyboard(language, size);
            ASSERT_EQ(screen_->currentSet(), 2) << "set 1 is finished";
            // The tip opens the body, above the lineup bar and the players.
            const auto tip = visibleRect(find<QWidget>(QStringLiteral("hintCard")));
            ASSERT_TRUE(tip.has_value()) << "the tip shows whole when the page opens";
            const QRect inView(body()->viewport()->mapTo(app_.get(), QPoint()), body()->viewport()->size());
            EXPECT_LE(tip->top() - inView.top(), 8) << "at the top of the body";
            for (const char* below : {"lineupBar", "playersSection"})
                EXPECT_LT(tip->bottom(), find<QWidget>(QString::fromLatin1(below))->mapTo(app_.get(), QPoint()).y())
                    << below;
            type(QStringLiteral("5"));
            type(ScoutingKeys::skillKey(AppLocale::textsOf(screen_), Skill::reception));
            ASSERT_EQ(screen_->selectedSkill(), Skill::reception);
            const auto before = placesOfThePath("first touch");

            // Ten touches, alternating between players, skills and who wins the rally.
            const QString attack = ScoutingKeys::skillKey(AppLocale::textsOf(screen_), Skill::attack);
            const QString serve = ScoutingKeys::skillKey(AppLocale::textsOf(screen_), Skill::serve);
            for (int i = 0; i < 5; ++i) {
                type(QString::number(1 + i) + attack + (i % 2 ? QStringLiteral("=") : QStringLiteral("#")));
                type(QStringLiteral("2") + serve + QStringLiteral("+"));
            }
            EXPECT_EQ(app_->flow()->currentMatch()->allActions.size(), 11u);

            type(QStringLiteral("5"));
            type(ScoutingKeys::skillKey(AppLocale::textsOf(screen_), Skill::reception));
            const auto after = placesOfThePath("after ten touches");
            EXPECT_EQ(before, after) << "nothing moved between touches";
            ASSERT_TRUE(find<QWidget>(QStringLiteral("hintCard"))->isVisible()) << "the tip was there all along";
            // Closed mid-rally, the tip moves nothing of the path; it shows again at the next size.
            click(find<QWidget>(QStringLiteral("hintCardClose")));
            EXPECT_EQ(placesOfThePath("after the tip closed"), after);
            ASSERT_EQ(OnboardingService::resetHints(), WriteResult::saved);

            if (size == QSize(1008, 652) || size == QSize(1280, 800))
                EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir()
                                                                + QStringLiteral("/laptop-%1-%2x%3.png")
                                                                      .arg(language)
                                                                      .arg(size.width())
                                                                      .arg(size.height())));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LiveScoutingOnLaptopSizes, ::testing::Values("de", "ja", "en"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(LiveScoutingOnLaptopTest, TouchesAreRecordedByTypingOnly)
{
    storeMatch();
    openByKeyboard(QStringLiteral("en"), QSize(1280, 800));
    ASSERT_EQ(screen_->currentSet(), 2);
    // Shirt 1 could still become 10, 11 or 14: the skill letter ends it.
    type(QStringLiteral("1"));
    EXPECT_FALSE(screen_->selectedPlayerId().has_value());
    EXPECT_EQ(screen_->typedShirtDigits(), QStringLiteral("1"));
    type(QStringLiteral("a#"));
    // No other shown number starts with 14 (the libero's), and still the number waits
    // for its skill: digits typed after it would belong to it.
    type(QStringLiteral("14"));
    EXPECT_EQ(screen_->typedShirtDigits(), QStringLiteral("14"));
    EXPECT_EQ(screen_->selectedPlayerId(), chipOf(1)->playerId()) << "the player of the last touch, until the skill";
    type(QStringLiteral("r!"));
    type(QStringLiteral("3s="));
    // A letter in lower case, a rating the skill does not offer (ignored), then a valid one.
    type(QStringLiteral("4b+#"));

    const Match stored = *DatabaseManager::getMatch(*app_->flow()->currentMatch()->id);
    std::vector<std::tuple<int, Skill, Evaluation, int>> recorded;
    for (size_t i = 1; i < stored.allActions.size(); ++i) {
        const auto& a = stored.allActions[i];
        recorded.emplace_back(stored.playerById(a->playerId)->number, a->skill, a->evaluation, a->setId);
    }
    const std::vector<std::tuple<int, Skill, Evaluation, int>> expected = {
        {1, Skill::attack, Evaluation::perfect, 2},
        {14, Skill::reception, Evaluation::neutral, 2},
        {3, Skill::serve, Evaluation::error, 2},
        {4, Skill::block, Evaluation::perfect, 2},
    };
    std::sort(recorded.begin(), recorded.end());
    auto inOrder = expected;
    std::sort(inOrder.begin(), inOrder.end());
    EXPECT_EQ(recorded, inOrder);
    for (const auto& a : stored.allActions)
        EXPECT_TRUE(a->setId == 1 || a->zone.has_value()) << "recorded with the player's zone";
    EXPECT_EQ(derivedSetScore(stored, 2).us, 2);
    EXPECT_EQ(derivedSetScore(stored, 2).them, 1);
}

// A typed number that names nobody who may take the touch selects nobody and says
// so once its skill is typed; the skill and rating are dropped, never recorded for
// the player selected before nor for a player whose number starts or ends it. With
// the full roster shown the bench may take touches again. In English, German and
// Japanese, each notice naming the number exactly as typed.
TEST_F(LiveScoutingOnLaptopTest, ATypedNumberOfNobodyOnCourtRecordsNothing)
{
    const Match original = storeMatch();
    for (const char* language : {"en", "de", "ja"}) {
        SCOPED_TRACE(language);
        Match fresh = original;
        ASSERT_EQ(DatabaseManager::saveMatch(fresh), WriteResult::saved);
        ASSERT_NO_FATAL_FAILURE(openByKeyboard(QString::fromLatin1(language), QSize(1008, 652)));
        ASSERT_EQ(screen_->currentSet(), 2);
        const AppLocalizations& t = AppLocale::textsOf(screen_);
        const auto key = [&t](Skill s) { return ScoutingKeys::skillKey(t, s); };
        ASSERT_NE(chipOf(14), nullptr) << "the libero stands in for a middle in the back row";
        const int replaced = chipOf(3) ? 6 : 3;
        ASSERT_EQ(chipOf(replaced), nullptr);
        const auto noticeText = [this] {
            const auto n = screen_->notices().current();
            return n ? n->text : QString();
        };

        type(QStringLiteral("4") + key(Skill::reception) + QStringLiteral("+"));
        ASSERT_EQ(screen_->selectedPlayerId(), chipOf(4)->playerId());
        struct Case {
            const char* what;
            QString number;
            QString notice;
        };
        const std::vector<Case> nobody = {
            {"on the bench", QStringLiteral("9"), t.scoutTypedNotOnCourt(QStringLiteral("9"))},
            {"on the bench, its first digit on court", QStringLiteral("10"), t.scoutTypedNotOnCourt(QStringLiteral("10"))},
            {"replaced by the libero", QString::number(replaced), t.scoutTypedNotOnCourt(QString::number(replaced))},
            {"not in the roster", QStringLiteral("88"), t.scoutTypedNotInRoster(QStringLiteral("88"))},
            {"not in the roster, its first digit on court", QStringLiteral("41"),
             t.scoutTypedNotInRoster(QStringLiteral("41"))},
            {"not in the roster, its last digit on court", QStringLiteral("95"),
             t.scoutTypedNotInRoster(QStringLiteral("95"))},
        };
        for (const Case& c : nobody) {
            const auto before = screen_->selectedPlayerId();
            ASSERT_TRUE(before.has_value());
            type(c.number);
            EXPECT_EQ(screen_->selectedPlayerId(), before) << c.what << ": nothing chosen by the digits alone";
            type(key(Skill::attack));
            EXPECT_FALSE(screen_->selectedPlayerId().has_value()) << c.what;
            EXPECT_EQ(noticeText(), c.notice) << c.what;
            EXPECT_TRUE(noticeText().contains(c.number)) << c.what;
            type(QStringLiteral("#"));
            EXPECT_FALSE(screen_->selectedSkill().has_value()) << c.what << ": the letter went to nobody";
            // The next number is heard again.
            type(QStringLiteral("5") + key(Skill::reception) + QStringLiteral("#"));
            EXPECT_EQ(screen_->selectedPlayerId(), chipOf(5)->playerId()) << c.what;
        }
        if (QString::fromLatin1(language) == QStringLiteral("en")) {
            type(QStringLiteral("41") + key(Skill::serve));
            EXPECT_EQ(noticeText(),
                      QStringLiteral("No player wears number 41 in this match: nothing is recorded until you type another number"));
        }
        // A tap on a player is a choice too: digits typed before it are dropped and
        // the keys after it are hers.
        type(QStringLiteral("9"));
        click(chipOf(2));
        type(key(Skill::serve) + QStringLiteral("+"));

        // The full roster in the strip puts the bench within reach of the keys.
        click(screen_->findChild<QPushButton*>(QStringLiteral("lineupRosterToggle")));
        ASSERT_NE(chipOf(9), nullptr);
        type(QStringLiteral("9") + key(Skill::attack) + QStringLiteral("#"));
        type(QStringLiteral("55") + key(Skill::reception) + QStringLiteral("!"));
        EXPECT_EQ(noticeText(), t.scoutTypedNotInRoster(QStringLiteral("55")));
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("laptop-typed-nobody-%1").arg(language)).isNull());
        // The digits of the next number wait in the banner until their skill.
        type(QStringLiteral("1"));
        EXPECT_FALSE(uitest::shoot(app_.get(), QStringLiteral("laptop-typed-digits-%1").arg(language)).isNull());
        type(QStringLiteral("0") + key(Skill::block) + QStringLiteral("#"));

        using T = std::tuple<int, Skill, Evaluation>;
        std::vector<T> expected = {T{4, Skill::reception, Evaluation::plus}, T{2, Skill::serve, Evaluation::plus},
                                   T{9, Skill::attack, Evaluation::perfect}, T{10, Skill::block, Evaluation::perfect}};
        for (size_t i = 0; i < nobody.size(); ++i)
            expected.emplace_back(5, Skill::reception, Evaluation::perfect);
        auto recorded = touchesOfSet(stored(), 2);
        std::sort(recorded.begin(), recorded.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(recorded, expected);
    }
}

// The typed-touch table on the live page of the whole application, opened from the
// archive as a scout opens it, at 1008x652 in English, German and Japanese: each
// row typed after a tap on shirt 1, then the touches read back from the database
// and the notice compared with the catalog's text.
TEST_F(LiveScoutingOnLaptopTest, EveryRowOfTheTypedTouchTableOnTheLivePage)
{
    std::optional<qint64> id;  // one match in the archive, stored anew for each row
    for (const char* language : {"en", "de", "ja"}) {
        for (const typedtouch::Row& row : typedtouch::rows()) {
            SCOPED_TRACE(typedtouch::traceOf(QString::fromLatin1(language), row));
            const typedtouch::Court& court = typedtouch::court(row.court);
            Match m = typedtouch::matchOn(court);
            m.id = id;
            ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
            id = m.id;
            ASSERT_NO_FATAL_FAILURE(openByKeyboard(QString::fromLatin1(language), QSize(1008, 652)));
            ASSERT_EQ(screen_->currentSet(), 1);
            const AppLocalizations& t = AppLocale::textsOf(screen_);
            if (court.fullRoster)
                ASSERT_NO_FATAL_FAILURE(click(screen_->findChild<QPushButton*>(QStringLiteral("lineupRosterToggle"))));
            std::vector<int> strip;
            for (PlayerChip* chip : screen_->findChild<PlayerStrip*>()->chips())
                strip.push_back(chip->shirtNumber());
            ASSERT_EQ(strip, court.shown);

            ASSERT_NO_FATAL_FAILURE(click(chipOf(1)));
            for (const char* c = row.typed; *c; ++c)
                ASSERT_NO_FATAL_FAILURE(typedtouch::typeKey(*c, t, app_.get(), [this](Skill skill) {
                    click(screen_->findChild<QWidget*>(QStringLiteral("skillChip_%1").arg(skillIndex(skill))));
                }));
            typedtouch::expectOutcome(row, t, typedtouch::touchesOf(stored()), screen_->notices().current(),
                                      screen_->selectedPlayerId());
        }
    }
}

// The focus rests on the player strip whenever the live page comes up and when the
// tip closes: never on a control where Space adds a point or Enter leaves the match.
TEST_F(LiveScoutingOnLaptopTest, TheFocusRestsOnThePlayerStrip)
{
    storeMatch();
    const QSize size(1008, 652);
    const auto focusOnTheStrip = [] {
        return uitest::waitUntil([] { return qobject_cast<PlayerChip*>(QApplication::focusWidget()) != nullptr; });
    };
    const auto focusName = [] {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName().toStdString() : std::string("nothing");
    };
    const auto scoreOfSet2 = [this] { return derivedSetScore(*app_->flow()->currentMatch(), 2); };
    ASSERT_NO_FATAL_FAILURE(openByKeyboard(QStringLiteral("en"), size));
    ASSERT_TRUE(focusOnTheStrip()) << "opened: " << focusName();

    // The tip closed from the keyboard, then a Space: a player is picked, no point added.
    auto* close = screen_->findChild<QToolButton*>(QStringLiteral("hintCardClose"));
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->isVisible());
    close->setFocus(Qt::TabFocusReason);
    QTest::keyClick(close, Qt::Key_Space);
    uitest::processEvents();
    ASSERT_FALSE(close->isVisible());
    ASSERT_TRUE(focusOnTheStrip()) << "after the tip: " << focusName();
    const SetScore before = scoreOfSet2();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    uitest::processEvents();
    EXPECT_EQ(scoreOfSet2(), before);

    ASSERT_NO_FATAL_FAILURE(leaveToArchive());
    ASSERT_NO_FATAL_FAILURE(openFromArchive());
    ASSERT_TRUE(focusOnTheStrip()) << "reopened: " << focusName();

    ASSERT_NO_FATAL_FAILURE(restart(QStringLiteral("en"), size));
    ASSERT_TRUE(focusOnTheStrip()) << "restarted: " << focusName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    uitest::processEvents();
    EXPECT_NE(qobject_cast<MainNavigationScreen*>(app_->flow()->currentScreen()), nullptr) << "Enter left the match";
    EXPECT_EQ(scoreOfSet2(), before);
}

// Every control the keyboard reaches looks different while it holds the focus.
void expectVisibleFocus(QWidget* root, const char* where)
{
    int checked = 0;
    std::vector<QPointer<QWidget>> controls;
    for (QWidget* w : root->findChildren<QWidget*>())
        controls.emplace_back(w);
    for (const QPointer<QWidget>& w : controls) {
        if (!w || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->size().isEmpty()
            || w->focusProxy())
            continue;
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        uitest::processEvents();
        const QImage plain = w->grab().toImage();
        w->setFocus(Qt::TabFocusReason);
        uitest::processEvents();
        ASSERT_TRUE(w->hasFocus()) << where << ": " << w->metaObject()->className();
        EXPECT_NE(w->grab().toImage(), plain)
            << where << ": no visible focus on " << w->metaObject()->className() << " "
            << w->objectName().toStdString();
        ++checked;
    }
    EXPECT_GE(checked, 3) << where;
}

TEST_F(LiveScoutingOnLaptopTest, EveryControlOfTheArchiveSetUpAndLivePageShowsTheFocus)
{
    storeMatch();
    openByKeyboard(QStringLiteral("en"), QSize(1280, 800));
    expectVisibleFocus(app_->flow()->currentScreen(), "live page");
    screen_->selectPlayer(2);
    screen_->selectSkill(Skill::reception);
    expectVisibleFocus(app_->flow()->currentScreen(), "live page with the ratings");

    app_->requestBack();
    uitest::processEvents();
    ASSERT_NE(qobject_cast<MatchArchiveScreen*>(app_->flow()->currentScreen()), nullptr);
    expectVisibleFocus(app_->flow()->currentScreen(), "archive");

    app_->flow()->currentScreen()->findChild<QPushButton*>(QStringLiteral("new-match"))->click();
    uitest::processEvents();
    expectVisibleFocus(app_->flow()->currentScreen(), "set-up");
}

// A match left and reopened, or the application restarted, goes on in the set the
// scout was in, and the archive counts a set in progress for nobody.
TEST_F(LiveScoutingOnLaptopTest, AReopenedMatchGoesOnInTheSetThatIsNotFinished)
{
    storeMatch();
    const QSize size(1024, 700);
    ASSERT_NO_FATAL_FAILURE(openByKeyboard(QStringLiteral("en"), size));
    ASSERT_EQ(screen_->currentSet(), 2) << "set 1 is finished";
    type(QStringLiteral("4a#"));
    type(QStringLiteral("1s#"));
    ASSERT_EQ(derivedSetScore(stored(), 2), (SetScore{2, 0}));
    // The statistics tab's header of set 2 shows the running score.
    auto* page = qobject_cast<MainNavigationScreen*>(app_->flow()->currentScreen());
    auto* stats = qobject_cast<StatsTableScreen*>(page->page(MainNavigationScreen::statsTab));
    ASSERT_NE(stats, nullptr);
    stats->rebuild();
    const auto& sections = stats->figures().sections;
    const auto set2 = std::find_if(sections.begin(), sections.end(), [](const auto& s) { return s.setNumber == 2; });
    ASSERT_NE(set2, sections.end());
    ASSERT_TRUE(set2->set.has_value());
    EXPECT_EQ(std::pair(set2->set->ourScore, set2->set->opponentScore), std::pair(2, 0));

    ASSERT_NO_FATAL_FAILURE(leaveToArchive());
    EXPECT_EQ(archiveSetCount(), QStringLiteral("1-0")) << "set 2 at 2-0 is neither won nor lost";
    ASSERT_NO_FATAL_FAILURE(openFromArchive());
    EXPECT_EQ(screen_->currentSet(), 2);
    type(QStringLiteral("2a#"));

    ASSERT_NO_FATAL_FAILURE(restart(QStringLiteral("en"), size));
    EXPECT_EQ(screen_->currentSet(), 2) << "after a restart too";
    EXPECT_EQ(touchesOfSet(stored(), 2).size(), 3u);
    EXPECT_TRUE(touchesOfSet(stored(), 3).empty());

    // The set closed with the set-end question: 22 more points from the score bar.
    auto* plus = screen_->findChild<QWidget*>(QStringLiteral("scorePlusLeft"));
    for (int i = 0; i < 22; ++i)
        click(plus);
    auto* yes = app_->findChild<QPushButton*>(QStringLiteral("setDoneYes"));
    ASSERT_NE(yes, nullptr) << "25-0 ends the set";
    click(yes);
    click(app_->findChild<QPushButton*>(QStringLiteral("setNotesSkip")));
    ASSERT_EQ(screen_->currentSet(), 3);
    ASSERT_NO_FATAL_FAILURE(leaveToArchive());
    EXPECT_EQ(archiveSetCount(), QStringLiteral("2-0"));
    ASSERT_NO_FATAL_FAILURE(openFromArchive());
    EXPECT_EQ(screen_->currentSet(), 3);
    ASSERT_NO_FATAL_FAILURE(restart(QStringLiteral("en"), size));
    EXPECT_EQ(screen_->currentSet(), 3);
}

// The season report, read from the database like the archive, shows a match in
// progress with its running score and counts it neither won nor lost.
TEST_F(LiveScoutingOnLaptopTest, TheSeasonReportCountsASetInProgressForNobody)
{
    storeMatch();
    ASSERT_NO_FATAL_FAILURE(openByKeyboard(QStringLiteral("en"), QSize(1024, 700)));
    type(QStringLiteral("4a#"));
    ASSERT_NO_FATAL_FAILURE(leaveToArchive());
    const std::optional<SeasonReport> report = SeasonReport::load();
    ASSERT_TRUE(report.has_value());
    ASSERT_EQ(report->matches().size(), 1u);
    const MatchSummary& match = report->matches().front();
    EXPECT_EQ(report->setsLabelForUser(match), QStringLiteral("25-20  1-0"));
    EXPECT_EQ(report->resultForUser(match), (SeasonSetCount{1, 0}));
}

// After a touch the player stays selected, and the screen says so: it asks for the
// skill only, so the scout's next tap (or key) is a skill, by mouse or keyboard.
TEST_F(LiveScoutingOnLaptopTest, AfterATouchTheScreenAsksOnlyForTheNextSkill)
{
    storeMatch();
    ASSERT_NO_FATAL_FAILURE(openByKeyboard(QStringLiteral("en"), QSize(1024, 700)));
    click(chipOf(5));
    click(screen_->findChild<QWidget*>(QStringLiteral("skillChip_%1").arg(skillIndex(Skill::reception))));
    click(screen_->findChild<RatingRow*>()->buttonOf(Evaluation::plus));

    const auto hint = [this] { return screen_->findChild<QLabel*>(QStringLiteral("emptyHint")); };
    const auto expectAskingForTheSkill = [&](const char* after) {
        EXPECT_EQ(screen_->selectedPlayerId(), chipOf(5)->playerId()) << after;
        EXPECT_TRUE(chipOf(5)->isSelected()) << after;
        EXPECT_FALSE(screen_->selectedSkill().has_value()) << after;
        EXPECT_TRUE(visibleRect(hint()).has_value()) << after << ": the hint is wholly in view";
        EXPECT_EQ(hint()->text(), QStringLiteral("Now choose a skill\nfor the selected player")) << after;
        EXPECT_TRUE(uitest::showsText(screen_, QStringLiteral("Giocatrice Numero 5"))) << after << ": the banner";
    };
    expectAskingForTheSkill("a touch by mouse");

    click(screen_->findChild<QWidget*>(QStringLiteral("skillChip_%1").arg(skillIndex(Skill::attack))));
    ASSERT_TRUE(screen_->findChild<QWidget*>(QStringLiteral("ratingsPage"))->isVisible());
    click(screen_->findChild<RatingRow*>()->buttonOf(Evaluation::perfect));
    expectAskingForTheSkill("the next touch by mouse");

    type(ScoutingKeys::skillKey(AppLocale::textsOf(screen_), Skill::serve) + QStringLiteral("+"));
    expectAskingForTheSkill("a touch by keyboard");

    // Tapping her again still clears her, and then the screen asks for both.
    click(chipOf(5));
    EXPECT_FALSE(screen_->selectedPlayerId().has_value());
    EXPECT_EQ(hint()->text(), QStringLiteral("Select a player and a skill\nto start recording"));

    const std::vector<std::tuple<int, Skill, Evaluation>> expected = {
        {5, Skill::reception, Evaluation::plus}, {5, Skill::attack, Evaluation::perfect}, {5, Skill::serve, Evaluation::plus}};
    EXPECT_EQ(touchesOfSet(stored(), 2), expected);
}

// With trajectories on, keys typed while the sheet is drawing a touch are kept and
// recorded in order once it closed, each serve and attack with its own sheet.
TEST_F(LiveScoutingOnLaptopTest, TouchesTypedWhileTheTrajectorySheetIsOpenAreKept)
{
    Match m = storeMatch();
    m.trackTrajectories = true;
    ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    ASSERT_NO_FATAL_FAILURE(openByKeyboard(QStringLiteral("en"), QSize(1024, 700)));
    const AppLocalizations& t = AppLocale::textsOf(screen_);
    const auto key = [&t](Skill s) { return ScoutingKeys::skillKey(t, s); };
    const auto openSheet = [this]() -> TrajectorySheet* {
        for (TrajectorySheet* sheet : app_->findChildren<TrajectorySheet*>())
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    };

    type(QStringLiteral("1") + key(Skill::serve) + QStringLiteral("#"));
    TrajectorySheet* first = openSheet();
    ASSERT_NE(first, nullptr);
    type(QStringLiteral("2") + key(Skill::attack) + QStringLiteral("=") + QStringLiteral("4") + key(Skill::reception)
         + QStringLiteral("+"));
    EXPECT_EQ(openSheet(), first) << "the keys do not reach the sheet";
    first->reject();
    uitest::processEvents();

    TrajectorySheet* second = openSheet();
    ASSERT_NE(second, nullptr) << "the typed attack asks for its path";
    EXPECT_NE(second, first);
    second->reject();
    // The reception kept behind the attack is played once the attack is stored, and stored in turn.
    ASSERT_TRUE(uitest::waitUntil([&] { return screen_->typedAhead().isEmpty() && !screen_->recording(); }));
    EXPECT_EQ(openSheet(), nullptr);

    const std::vector<std::tuple<int, Skill, Evaluation>> expected = {
        {1, Skill::serve, Evaluation::perfect}, {2, Skill::attack, Evaluation::error}, {4, Skill::reception, Evaluation::plus}};
    EXPECT_EQ(touchesOfSet(stored(), 2), expected);
}

// The touch typed after the one that ends a set waits for the set-end question:
// answered by Enter it goes into the next set, answered by Esc into the set that
// goes on; never into a set before the scout said whether it is over.
TEST_F(LiveScoutingOnLaptopTest, TouchesTypedBeforeTheSetEndQuestionGoIntoTheSetItLeavesThemIn)
{
    Match m = storeMatch();
    m.trackTrajectories = true;
    for (int i = 0; i < 24; ++i)
        m.genericEvents.push_back(GenericEvent{GenericKind::ourPoint, m.date.addSecs(200 + i), 2, std::nullopt});
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "Enter: set closed" : "Esc: set goes on");
        Match fresh = m;
        ASSERT_EQ(DatabaseManager::saveMatch(fresh), WriteResult::saved);
        ASSERT_NO_FATAL_FAILURE(openByKeyboard(QStringLiteral("en"), QSize(1008, 652)));
        ASSERT_EQ(screen_->currentSet(), 2);
        const AppLocalizations& t = AppLocale::textsOf(screen_);
        const auto key = [&t](Skill s) { return ScoutingKeys::skillKey(t, s); };
        const auto visible = [this](const QString& name) -> QWidget* {
            for (QWidget* w : app_->findChildren<QWidget*>(name))
                if (w->isVisible())
                    return w;
            return nullptr;
        };

        // The kill that makes 25-0, and the next touch typed while its path is drawn.
        type(QStringLiteral("1") + key(Skill::attack) + QStringLiteral("#"));
        TrajectorySheet* sheet = nullptr;
        for (TrajectorySheet* s : app_->findChildren<TrajectorySheet*>())
            if (s->isVisible())
                sheet = s;
        ASSERT_NE(sheet, nullptr);
        type(QStringLiteral("2") + key(Skill::reception) + QStringLiteral("+"));
        sheet->reject();
        ASSERT_TRUE(uitest::waitUntil([&] { return visible(QStringLiteral("setDoneDialog")) != nullptr; }));
        EXPECT_EQ(touchesOfSet(stored(), 2).size(), 1u) << "only the kill, until the question is answered";
        EXPECT_FALSE(screen_->typedAhead().isEmpty());

        QWidget* question = visible(QStringLiteral("setDoneDialog"));
        QTest::keyClick(question->focusWidget() ? question->focusWidget() : question,
                        close ? Qt::Key_Return : Qt::Key_Escape);
        if (close) {
            ASSERT_TRUE(uitest::waitUntil([&] { return visible(QStringLiteral("setNotesSkip")) != nullptr; }));
            EXPECT_FALSE(screen_->typedAhead().isEmpty()) << "still waiting while the notes are offered";
            click(visible(QStringLiteral("setNotesSkip")));
        }
        const int set = close ? 3 : 2;
        ASSERT_TRUE(uitest::waitUntil([&] { return touchesOfSet(stored(), set).size() == (close ? 1u : 2u); }));
        EXPECT_EQ(screen_->currentSet(), set);
        EXPECT_TRUE(screen_->typedAhead().isEmpty());
        const std::tuple<int, Skill, Evaluation> reception{2, Skill::reception, Evaluation::plus};
        EXPECT_EQ(touchesOfSet(stored(), set).back(), reception);
        EXPECT_EQ(touchesOfSet(stored(), 2).front(), std::make_tuple(1, Skill::attack, Evaluation::perfect));
        leaveToArchive();
    }
}

// The rating buttons of every skill are one sixth of the row wide and as high as the
// room allows up to their full height, all alike and wholly in view: nothing of
// them under the band at the bottom, on a short window and on a large one.
TEST_F(LiveScoutingOnLaptopTest, RatingButtonsOfEverySkillAreAlikeAndInView)
{
    Match m = storeMatch();
    for (bool withLineups : {true, false}) {
        if (!withLineups) {
            m.lineups.clear();
            ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        }
        for (const QSize size : {QSize(1008, 652), QSize(1920, 1080)}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height())
                             .arg(withLineups ? "with lineups" : "without").toStdString());
            ASSERT_NO_FATAL_FAILURE(openByKeyboard(QStringLiteral("en"), size));
            click(chipOf(5));
            const int full = ScoutingInputRules::ratingButtonHeight(screen_->width());
            std::set<int> heights;
            for (Skill skill : {Skill::serve, Skill::reception, Skill::attack, Skill::block}) {
                click(screen_->findChild<QWidget*>(QStringLiteral("skillChip_%1").arg(skillIndex(skill))));
                auto* row = screen_->findChild<RatingRow*>();
                for (RatingButton* b : row->buttons()) {
                    EXPECT_TRUE(visibleRect(b).has_value()) << skillIndex(skill) << " " << b->text().toStdString();
                    EXPECT_NEAR(b->width(), row->width() / 6 - 8, 2);
                    heights.insert(b->height());
                }
            }
            EXPECT_EQ(heights.size(), 1u) << "every skill's buttons alike";
            EXPECT_LE(*heights.begin(), full);
            EXPECT_GE(*heights.begin(), ScoutingInputRules::kMinRatingButtonHeight);
            if (size.height() >= 1080)
                EXPECT_EQ(*heights.begin(), full) << "full height where there is room";
            EXPECT_EQ(body()->verticalScrollBar()->maximum(), scrollOfTheTip()) << "nothing to scroll but the tip";
        }
    }
}

// The tap sequence of a lineup with a libero, all of it in view without the scout scrolling in
// the window a 1024x700 display leaves (1008x652): when the match opens, after it
// is reopened from the archive and after the application starts again.
TEST_P(LiveScoutingOnLaptopSizes, WithALineupTheWholeTapSequenceIsInViewAfterReopenAndRestart)
{
    storeMatch();
    const QString language = QString::fromLatin1(GetParam());
    const QSize size(1008, 652);
    const auto expectInView = [this](const char* when) {
        EXPECT_EQ(body()->verticalScrollBar()->maximum(), scrollOfTheTip()) << when << ": nothing to scroll but the tip";
        ASSERT_TRUE(find<QWidget>(QStringLiteral("lineupLiberoLine"))->isVisible()) << when;
        const auto& chips = screen_->findChild<PlayerStrip*>()->chips();
        EXPECT_EQ(chips.size(), 6u) << when;
        for (PlayerChip* chip : chips)
            EXPECT_TRUE(visibleRect(chip).has_value()) << when << ": chip " << chip->shirtNumber();
        for (SkillChip* chip : screen_->findChildren<SkillChip*>())
            EXPECT_TRUE(visibleRect(chip).has_value()) << when << ": " << chip->objectName().toStdString();
        const auto& buttons = screen_->findChild<RatingRow*>()->buttons();
        ASSERT_EQ(buttons.size(), 6u) << when;
        const auto top = [this](const char* name) {
            auto* w = app_->findChild<QWidget*>(QString::fromLatin1(name));
            return w ? QStringLiteral("%1 %2+%3").arg(QString::fromLatin1(name)).arg(w->mapTo(app_.get(), QPoint()).y())
                           .arg(w->height()).toStdString()
                     : std::string(name) + " missing";
        };
        const std::string where = top("ratingRow") + ", " + top("noticeBand") + ", " + top("scoreBar") + ", "
                                  + top("lineupBar") + ", " + top("live-bottom-bar");
        for (RatingButton* b : buttons) {
            EXPECT_TRUE(visibleRect(b).has_value()) << when << ": rating " << b->text().toStdString() << " (" << where << ")";
            EXPECT_GE(b->height(), ScoutingInputRules::kMinRatingButtonHeight) << when;
        }
    };
    const auto pickReception = [this] {
        click(chipOf(5));
        click(screen_->findChild<QWidget*>(QStringLiteral("skillChip_%1").arg(skillIndex(Skill::reception))));
    };

    ASSERT_NO_FATAL_FAILURE(openByKeyboard(language, size));
    pickReception();
    ASSERT_NO_FATAL_FAILURE(expectInView("opened"));
    click(screen_->findChild<RatingRow*>()->buttonOf(Evaluation::plus));

    ASSERT_NO_FATAL_FAILURE(leaveToArchive());
    ASSERT_NO_FATAL_FAILURE(openFromArchive());
    pickReception();
    ASSERT_NO_FATAL_FAILURE(expectInView("reopened"));

    ASSERT_NO_FATAL_FAILURE(restart(language, size));
    pickReception();
    ASSERT_NO_FATAL_FAILURE(expectInView("restarted"));
    EXPECT_TRUE(uitest::clippedTexts(screen_).isEmpty()) << uitest::clippedTexts(screen_).join(u'\n').toStdString();
    EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir()
                                                    + QStringLiteral("/laptop-lineup-ratings-%1.png").arg(language)));
}

// The screen after a touch, at the smallest laptop size, for a person to look at.
TEST_F(LiveScoutingOnLaptopTest, ScreenshotsAfterATouch)
{
    storeMatch();
    for (const QString language : {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja")}) {
        ASSERT_NO_FATAL_FAILURE(openByKeyboard(language, QSize(1008, 652)));
        click(chipOf(5));
        click(screen_->findChild<QWidget*>(QStringLiteral("skillChip_%1").arg(skillIndex(Skill::attack))));
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/laptop-attack-%1.png").arg(language)));
        click(screen_->findChild<RatingRow*>()->buttonOf(Evaluation::perfect));
        EXPECT_TRUE(uitest::clippedTexts(screen_).isEmpty()) << uitest::clippedTexts(screen_).join(u'\n').toStdString();
        EXPECT_TRUE(visibleRect(screen_->findChild<QLabel*>(QStringLiteral("emptyHint"))).has_value());
        EXPECT_EQ(body()->verticalScrollBar()->maximum(), scrollOfTheTip()) << "nothing to scroll but the tip";
        EXPECT_TRUE(uitest::renderToPng(app_.get(), uitest::screenshotDir() + QStringLiteral("/laptop-after-touch-%1.png").arg(language)));
    }
}

}  // namespace
