/*
 * Drives the data hub page in a real window and checks what a user would see: sections, figures,
 * notices, dialogs and what is left in the stores. A test either saves matches, teams and events
 * first and lets the page read them, or hands the page a ready-made load through its options. It
 * then opens the page, waits until the view counts as loaded, and clicks its way on. The page is
 * built over several turns of the event loop and its sections are replaced on a reload, so tests
 * wait on conditions and ask the screen for its sections afresh instead of keeping pointers to
 * them.
 */
#include "features/data_management/AddToRosterSheet.h"
#include "features/data_management/CollapsibleSection.h"
#include "features/data_management/DataManagementScreen.h"
#include "features/data_management/HubManagementSection.h"
#include "features/data_management/HubStatTile.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/backup/BackupTestFixture.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "support/ThreadWatchingStore.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AlertDialog.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/NumericStepper.h"
#include "widgets/PageNavigator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

using namespace std::chrono_literals;

// Owns the window of the running test and the helpers that fill the stores, open the page and find
// dialogs. The storage itself comes from BackupTest, so data must be saved before open(), or be
// followed by a reload, to appear on the page.
class DataManagementScreenTest : public BackupTest {
protected:
    // The window goes first and pending events run, so that no page is still alive when the base
    // fixture takes down what the page reads from.
    void TearDown() override
    {
        navigator_.reset();
        uitest::processEvents();
        BackupTest::TearDown();
    }

    // The hub as the top page of a window with notices, as the application shows it.
    DataManagementScreen* open(const QString& language = QStringLiteral("en"), QSize size = { 1024, 700 },
        DataManagementScreen::Options options = {})
    {
        // Replacing the pointer destroys the window of an earlier open() together with its pages,
        // so a screen pointer from that call must not be used afterwards.
        navigator_ = std::make_unique<PageNavigator>();
        // The language is set before the screen is constructed, so the page is built in it from
        // the start and needs no later change of language.
        AppLocale::setContextLanguage(navigator_.get(), language);
        AppLocale::adopt(language);
        NoticeHost::install(navigator_.get());
        // An empty root lies beneath the hub, which makes the hub a pushed page that other pages
        // can cover and uncover.
        navigator_->setRoot(new QWidget);
        auto* screen = new DataManagementScreen(std::move(options), navigator_.get());
        navigator_->push(screen);
        navigator_->resize(size);
        navigator_->show();
        uitest::processEvents();
        return screen;
    }

    // One match's load with players "Player 1" to "Player `count`", numbered so.
    static DataHubLoad playersLoad(int count)
    {
        // Only the players and a match count of 1 are filled in. The player count, the dates and
        // the team keep their defaults, and a test that shows them has to set them itself.
        DataHubLoad load;
        for (int number = 1; number <= count; ++number) {
            HubPlayerStats player;
            player.name = QStringLiteral("Player %1").arg(number);
            player.number = number;
            player.matches = 1;
            load.summary.players.append(player);
        }
        load.summary.matchCount = 1;
        return load;
    }

    // Options whose loader answers with `load` at once.
    static DataManagementScreen::Options answering(const DataHubLoad& load)
    {
        DataManagementScreen::Options options;
        // The load is captured by copy, so the options can outlive the caller's variable and serve
        // several screens or reloads. The answer comes inside the loader call itself, which leaves
        // the building of the page as the only thing that still takes turns.
        options.loader = [load](QObject*, std::function<void(DataHubLoad)> done, std::function<void(QString)>) {
            done(load);
        };
        return options;
    }

    static bool loaded(DataManagementScreen* screen)
    {
        // Runs the event loop until the view says loaded. The result has to be checked, since a
        // false means that the wait ran out and the sections may not be there.
        return uitest::waitUntil([screen] { return screen->view() == DataManagementScreen::View::loaded; });
    }

    // Gives the text of the notice now on show, or an empty string when there is none. A notice
    // that wraps a feedback card is read through the card's message, because the words are then
    // the card's and not the notice's own text.
    QString notice() const
    {
        NoticeHost* host = NoticeHost::of(navigator_.get());
        if (!host || !host->current())
            return {};
        if (auto* card = host->current()->findChild<FeedbackCard*>())
            return card->message();
        return host->current()->text();
    }

    // Looks for a dialog by object name and skips hidden ones: a dialog closed a moment ago may
    // still be a child of the window under the same name. Returns null when none is visible.
    template <typename T> T* topDialog(const QString& name) const
    {
        for (T* dialog : navigator_->findChildren<T*>(name)) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Clicks the first button whose text matches exactly, so the caller must pass the text as
    // displayed, upper case included. The events run afterwards let a following dialog or notice
    // appear before the next line of the test looks for it. A missing button fails the test
    // without stopping it.
    static void pressButton(QWidget* dialog, const QString& text)
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == text) {
                button->click();
                uitest::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    // Saves one match between Tigers and Lions whose first player gets the given name and number;
    // each such match adds 3 to the recorded actions. Without a team id the match belongs to no
    // team.
    static Match withPlayer(const char* name, int number, int day, std::optional<QString> teamId = {})
    {
        Match m = match("Tigers", "Lions", day, std::move(teamId), 3);
        m.players.front().name = QString::fromUtf8(name);
        m.players.front().number = number;
        // EXPECT is used because the ASSERT macros return without a value, which does not compile
        // in a function that returns a Match.
        EXPECT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
        return m;
    }

    // Owns the window and, through Qt's parent chain, the screens made in open().
    std::unique_ptr<PageNavigator> navigator_;
};

// Uses a loader that keeps its first callback instead of calling it, so the test decides when the
// late answer arrives: after the time limit has already turned the page to its error.
TEST_F(DataManagementScreenTest, ALoadPastItsTimeLimitShowsTheErrorAndTryAgainStartsAFreshOne)
{
    // The first load never answers in time; the second one answers at once.
    int loads = 0;
    std::function<void(DataHubLoad)> late;
    DataManagementScreen::Options options;
    // Short enough for the wait below to see the limit pass without slowing the test.
    options.timeLimit = 40ms;
    options.loader = [&](QObject*, std::function<void(DataHubLoad)> done, std::function<void(QString)>) {
        if (++loads == 1) {
            late = std::move(done);
            return;
        }
        // Reads the stores on the spot; nothing has been saved in this test, so the answer holds
        // no teams.
        done(DataHubLoad::fromStores());
    };
    DataManagementScreen* screen = open(QStringLiteral("en"), { 1024, 700 }, options);
    ASSERT_TRUE(uitest::waitUntil([screen] { return screen->view() == DataManagementScreen::View::failed; }));
    const AppLocalizations& t = AppLocale::textsOf(screen);
    // The limit of 40 ms reaches the message as 0, hence the argument.
    EXPECT_EQ(screen->errorText(), t.dataLoadError(t.dataLoadTimedOut(0)));
    EXPECT_TRUE(screen->retryButton()->isVisible());
    EXPECT_TRUE(uitest::renderToPng(navigator_.get(), uitest::screenshotDir() + QStringLiteral("/data-timeout-en.png")));

    // The late answer brings its teams but the page keeps the error until the next load.
    DataHubLoad answer;
    answer.teams = { TeamProfile::make(QStringLiteral("Late")) };
    late(answer);
    EXPECT_EQ(screen->view(), DataManagementScreen::View::failed);
    ASSERT_EQ(screen->teams().size(), 1);

    screen->retryButton()->click();
    // No wait is needed here: the click calls the loader before it returns.
    EXPECT_EQ(loads, 2);
    // The figures come first, the rest of the page in the next turns.
    ASSERT_TRUE(loaded(screen));
    // The team named Late is gone, which shows that the second answer replaced what the late one
    // had brought.
    EXPECT_TRUE(screen->teams().isEmpty());

    // A load that fails says why.
    options.loader = [](QObject*, std::function<void(DataHubLoad)>, std::function<void(QString)> failed) {
        failed(QStringLiteral("disk gone"));
    };
    // Opening again drops the first window. The loader reports its failure inside the call, so the
    // error text can be read without waiting for a time limit.
    DataManagementScreen* failing = open(QStringLiteral("en"), { 1024, 700 }, options);
    EXPECT_EQ(failing->errorText(), QStringLiteral("Loading error: disk gone"));
}

// Saves three matches out of date order, then checks the order of the sections, which of them
// start open, the figures, and that folding outlives a reload although the sections are built
// anew.
TEST_F(DataManagementScreenTest, SectionsComeInOrderFoldAsSetAndKeepTheirStateAcrossReloads)
{
    const TeamProfile team = *TeamsService::create(QStringLiteral("Tigers"));
    withPlayer("Anna", 5, 3, team.id); // 3 October 2025
    Match older = match("Tigers", "Wolves", 1, team.id, 2);
    older.date = DateTime::fromParts(2024, 3, 3, 20, 0);
    ASSERT_EQ(DatabaseManager::saveMatch(older), WriteResult::saved);
    Match newer = match("Tigers", "Bears", 1, team.id, 2);
    newer.date = DateTime::fromParts(2025, 2, 1, 20, 0);
    ASSERT_EQ(DatabaseManager::saveMatch(newer), WriteResult::saved);

    DataManagementScreen* screen = open();
    ASSERT_TRUE(loaded(screen));
    const QList<QWidget*> order { screen->summarySection(), screen->profileSection(), screen->playersSection(),
        screen->managementSection() };
    // Positions are relative to the parent widget, so the comparison holds as long as the sections
    // share one parent.
    for (qsizetype i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1]->y(), order[i]->y()) << i;
    EXPECT_TRUE(screen->summarySection()->isOpen());
    EXPECT_TRUE(screen->profileSection()->isOpen());
    EXPECT_FALSE(screen->playersSection()->isOpen());
    EXPECT_FALSE(screen->managementSection()->isOpen());
    EXPECT_FALSE(screen->managementSection()->body()->isVisible());
    EXPECT_EQ(screen->profileSection()->findChild<QLabel*>(QStringLiteral("section-title"))->text(),
        QStringLiteral("TIGERS"));

    // The summary's tiles: matches, actions, players, period.
    QStringList values;
    for (HubStatTile* tile : screen->summarySection()->findChildren<HubStatTile*>())
        values << tile->value();
    // Three matches with 3 + 2 + 2 = 7 actions, and two different players, Anna and the one in the
    // matches that were not renamed. The period runs from the earliest date, 3 March 2024, to the
    // latest, 3 October 2025, although the latest match was saved first.
    EXPECT_EQ(values, (QStringList { "3", "7", "2", "03/03/24 – 03/10/25" }));
    screen->summarySection()->findChildren<HubStatTile*>().last()->showEnlarged();
    uitest::processEvents();
    ASSERT_NE(screen->summarySection()->findChildren<HubStatTile*>().last()->enlarged(), nullptr);

    screen->playersSection()->header()->click();
    screen->summarySection()->header()->click();
    // Folding is animated, so the body disappears some time after the click and has to be waited
    // for.
    ASSERT_TRUE(uitest::waitUntil([screen] { return !screen->summarySection()->body()->isVisible(); }));
    EXPECT_TRUE(screen->playersSection()->body()->isVisible());
    screen->reload();
    ASSERT_TRUE(loaded(screen));
    // These states differ from the ones the page starts with, where the summary is open and the
    // players are shut, so a reload that fell back to the defaults would fail here.
    EXPECT_TRUE(screen->playersSection()->isOpen());
    EXPECT_FALSE(screen->summarySection()->isOpen());
    EXPECT_FALSE(screen->managementSection()->isOpen());
}

// A long list of players is built a few cards per turn after the figures: opened, the
// section holds every player's card, once each, in the summary's order, and the cards
// added while it was shut show.
TEST_F(DataManagementScreenTest, ALongListOfPlayersIsWholeInOrderAndShown)
{
    DataManagementScreen* screen = open(QStringLiteral("en"), { 1024, 700 }, answering(playersLoad(15)));
    ASSERT_TRUE(loaded(screen));
    const auto cards = [screen] {
        QList<QWidget*> found = screen->playersSection()->findChildren<QWidget*>(QStringLiteral("player-card"));
        // The search returns cards in the order of the object tree; sorting by height on the page
        // gives the order the user sees.
        std::sort(found.begin(), found.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        return found;
    };
    screen->playersSection()->header()->click();
    // Card positions mean something only once the section is visible and laid out, so the cards
    // are collected after this wait and the events that follow it.
    ASSERT_TRUE(uitest::waitUntil([screen] { return screen->playersSection()->body()->isVisible(); }));
    uitest::processEvents();
    const QList<QWidget*> shown = cards();
    // Stops the test on a wrong count, since a missing or doubled card would shift every
    // comparison in the loop.
    ASSERT_EQ(shown.size(), 15);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(shown[i]->isVisible()) << i;
        QStringList texts;
        for (QLabel* label : shown[i]->findChildren<QLabel*>())
            texts << label->text();
        // The texts of a card are joined, so the check does not depend on which of its labels
        // carries the name.
        EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(QStringLiteral("Player %1").arg(i + 1))) << i;
    }
}

// The cards of the shut players' section come after the page stands; opened before
// they are all in, the section gets the rest at once, and none twice.
TEST_F(DataManagementScreenTest, PlayersOpenedBeforeTheirCardsAreInGetThemAllOnce)
{
    const DataHubLoad load = playersLoad(20);
    DataManagementScreen* screen = open(QStringLiteral("en"), { 1024, 700 }, answering(load));
    // In the order of the section's layout (a card added this turn has no place yet).
    const auto cards = [screen] {
        QLayout* layout = screen->playersSection()->body()->layout();
        QList<QWidget*> found = screen->playersSection()->findChildren<QWidget*>(QStringLiteral("player-card"));
        // The place in the layout is known as soon as a card is added, whereas its coordinates are
        // set only when the layout runs. That allows a check straight after the click, before any
        // event is processed.
        std::sort(found.begin(), found.end(),
            [layout](QWidget* a, QWidget* b) { return layout->indexOf(a) < layout->indexOf(b); });
        return found;
    };
    const auto names = [&cards] {
        QStringList out;
        for (QWidget* card : cards())
            out << card->findChild<QLabel*>(QStringLiteral("player-name"))->text();
        return out;
    };
    QStringList expected;
    for (const HubPlayerStats& player : load.summary.players)
        expected << player.name;

    // A reload builds the page again in turns; the section is opened as soon as it is there.
    ASSERT_TRUE(loaded(screen));
    // The pointer turns null when the old section is destroyed. Without it the wait below could be
    // met by the section from before the reload, which already has its 20 cards.
    const QPointer<CollapsibleSection> before(screen->playersSection());
    screen->reload();
    ASSERT_TRUE(uitest::waitUntil([screen, &before] { return !before && screen->playersSection(); }));
    // Makes sure that the click really comes midway. If the 20 cards were already in, the rest of
    // the test would prove nothing about filling them in on opening.
    ASSERT_LT(cards().size(), 20);
    screen->playersSection()->header()->click();
    // Read with no events in between: the click itself has to add the missing cards. The same list
    // is compared again after the load ends, when a turn left over from the build would have added
    // a card twice.
    EXPECT_EQ(names(), expected);
    ASSERT_TRUE(loaded(screen));
    ASSERT_TRUE(uitest::waitUntil([screen] { return screen->playersSection()->body()->isVisible(); }));
    uitest::processEvents();
    EXPECT_EQ(names(), expected);
    for (QWidget* card : cards())
        EXPECT_TRUE(card->isVisible());

    // Left open, the next load builds the cards before the page counts as loaded.
    screen->reload();
    // The names are compared right after this wait, so with the section open the loaded state has
    // to include the cards, unlike with a shut section, where they may follow later.
    ASSERT_TRUE(loaded(screen));
    EXPECT_EQ(names(), expected);
}

// What the page shows from top to bottom: the objects' names and texts of every
// shown label and button in the scroll area, in their places on the page.
QStringList pageAsShown(DataManagementScreen* screen)
{
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("data-scroll"));
    QWidget* page = scroll ? scroll->widget() : nullptr;
    // Without the scroll area or its content there is nothing to list, and the caller gets an
    // empty list.
    if (!page)
        return {};
    struct Seen {
        QPoint at;
        QString text;
    };
    std::vector<Seen> seen;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        // Asks whether the widget would show if the page did, so the list does not change when the
        // window is hidden or another page covers this one, while the contents of shut sections
        // are left out.
        if (!widget->isVisibleTo(page))
            continue;
        QString text;
        // Labels and buttons are listed with their text. A collapsible section is listed with an
        // empty text, so that its presence and place count too; other widgets are skipped.
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (!qobject_cast<CollapsibleSection*>(widget))
            continue;
        // An entry reads like "section-title=TIGERS". The position serves only for sorting and is
        // not part of the text, so a shift that keeps the order makes no difference.
        seen.push_back({ widget->mapTo(page, QPoint(0, 0)), widget->objectName() + QLatin1Char('=') + text });
    }
    // Sorts by row, then by column. Widgets at the very same point, such as a section and a child
    // in its corner, keep the order in which they were found, so two lists stay comparable.
    std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
        return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    QStringList out;
    for (const Seen& s : seen)
        out << s.text;
    return out;
}

// Built a part per turn, the page ends as the one a change of language builds at once:
// the same sections, cards and texts in the same places, with the players' section shut
// and open. Covered by another page, or loaded again, in the middle of its parts, it
// still ends whole; closed in the middle, nothing of it runs on.
TEST_F(DataManagementScreenTest, APageBuiltInTurnsEndsAsOneBuiltAtOnceAndMayBeLeftMidway)
{
    TeamProfile team = *TeamsService::create(QStringLiteral("Tigers"));
    // The roster names start with "Roster" and the names in the matches with "Player", so the
    // filter further down finds the cards of the players' section and not the roster.
    for (int number = 1; number <= 9; ++number) {
        TeamPlayer player;
        player.id = QStringLiteral("t%1").arg(number);
        player.firstName = QStringLiteral("Roster");
        player.lastName = QString::number(number);
        player.number = number;
        team.players.append(player);
    }
    ASSERT_EQ(TeamsService::save(team), WriteResult::saved);
    for (int i = 0; i < 9; ++i)
        withPlayer(QStringLiteral("Player %1").arg(i).toUtf8().constData(), 20 + i, 1 + i, team.id);
    DataManagementScreen::Options options;
    // A plain widget stands in for the report; the banner that leads to it is part of the page
    // compared here.
    options.seasonReport = [](QWidget* parent) { return new QWidget(parent); };
    DataManagementScreen* screen = open(QStringLiteral("en"), { 1024, 700 }, options);
    ASSERT_TRUE(loaded(screen));
    // Sends a change of language while the language stays the same, so the page is rebuilt in one
    // go with unchanged texts. sendEvent returns after the page has handled the event, and the
    // events run next settle the layout.
    const auto builtAtOnce = [screen] {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(screen, &change);
        uitest::processEvents();
        return pageAsShown(screen);
    };
    for (const bool playersOpen : { false, true }) {
        SCOPED_TRACE(playersOpen ? "players open" : "players shut");
        if (playersOpen) {
            screen->playersSection()->header()->click();
            // Reloads with the section open, so that the cards are built in turns this time
            // instead of being filled in by the click.
            screen->reload();
            ASSERT_TRUE(loaded(screen));
        }
        uitest::processEvents();
        const QStringList inTurns = pageAsShown(screen);
        ASSERT_NE(screen->reportBanner(), nullptr);
        EXPECT_TRUE(inTurns.contains(QStringLiteral("section-title=TIGERS")));
        // Names of players must appear exactly when the section is open: shut, the filtered list
        // is empty; open, it is not.
        EXPECT_EQ(inTurns.filter(QStringLiteral("Player ")).isEmpty(), !playersOpen);
        EXPECT_EQ(builtAtOnce(), inTurns);
    }
    // Taken after the second pass, so this reference has the players' section open, and the
    // comparisons below cover the cards too.
    const QStringList whole = pageAsShown(screen);

    // Covered by another page while its parts come in: whole when the user is back.
    screen->reload();
    // The summary is among the first parts of a build, so its return marks a moment when the page
    // has begun but is not yet loaded.
    ASSERT_TRUE(uitest::waitUntil([screen] { return screen->summarySection() != nullptr; }));
    navigator_->push(new QWidget);
    ASSERT_TRUE(loaded(screen));
    navigator_->pop();
    // The page is compared only once it is back on top, since pop() may need some turns to finish.
    ASSERT_TRUE(uitest::waitUntil([this, screen] { return navigator_->top() == screen; }));
    uitest::processEvents();
    EXPECT_EQ(pageAsShown(screen), whole);

    // Loaded again in the middle: one page, whole.
    screen->reload();
    ASSERT_TRUE(uitest::waitUntil([screen] { return screen->summarySection() != nullptr; }));
    screen->reload();
    ASSERT_TRUE(loaded(screen));
    uitest::processEvents();
    EXPECT_EQ(pageAsShown(screen), whole);
    // A build that was given up but carried on would leave a second players' section behind.
    EXPECT_EQ(screen->findChildren<CollapsibleSection*>(QStringLiteral("players-section")).size(), 1);

    // Closed in the middle (its load answers at once, so its first part has run).
    DataHubLoad load = playersLoad(40);
    load.summary.team = team;
    auto* closing = new DataManagementScreen(answering(load), navigator_.get());
    const QPointer<QWidget> gone(closing);
    navigator_->push(closing);
    // Confirms that parts are still pending at the deletion; with a finished page the check would
    // be empty.
    ASSERT_NE(closing->view(), DataManagementScreen::View::loaded);
    delete closing;
    uitest::processEvents();
    // Gives turns that were still queued the time to run. One that held on to the deleted page
    // would touch freed memory here.
    QTest::qWait(50);
    EXPECT_TRUE(gone.isNull());
}

// The hub as it stands, then with its players opened, in three languages.
TEST_F(DataManagementScreenTest, TheHubAndItsPlayersInEachLanguage)
{
    DataHubLoad load = playersLoad(8);
    // The figures grow with the number, so the cards differ: player 8 has 8 matches, 320 actions,
    // 24 points and 8 errors.
    for (HubPlayerStats& player : load.summary.players) {
        player.matches = player.number;
        player.actions = 40 * player.number;
        player.points = 3 * player.number;
        player.errors = player.number;
    }
    // Large totals, so that the tiles are pictured with long numbers.
    load.summary.matchCount = 3000;
    load.summary.actionCount = 480000;
    load.summary.playerCount = 8;
    load.summary.firstDate = DateTime::fromParts(2017, 3, 1);
    load.summary.lastDate = DateTime::fromParts(2025, 11, 14);
    const DataManagementScreen::Options options = answering(load);
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        DataManagementScreen* screen = open(language, { 1008, 652 }, options);
        ASSERT_TRUE(loaded(screen));
        uitest::processEvents();
        EXPECT_FALSE(uitest::shoot(navigator_.get(), QStringLiteral("hub-loaded-") + language).isNull());
        screen->playersSection()->header()->click();
        ASSERT_TRUE(uitest::waitUntil([screen] { return screen->playersSection()->body()->isVisible(); }));
        // Waits out the unfolding, because the section's place and the scroll range are still
        // changing during it.
        QTest::qWait(CollapsibleSection::kDurationMs + 50);
        auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("data-scroll"));
        // Scrolls until the section begins 12 pixels below the upper edge, so that the picture
        // shows its cards.
        scroll->verticalScrollBar()->setValue(
            screen->playersSection()->mapTo(scroll->widget(), QPoint(0, 0)).y() - 12);
        uitest::processEvents();
        const QList<QWidget*> cards = screen->playersSection()->findChildren<QWidget*>(QStringLiteral("player-card"));
        EXPECT_EQ(cards.size(), 8);
        EXPECT_FALSE(uitest::shoot(navigator_.get(), QStringLiteral("hub-players-") + language).isNull());
    }
}

// The storage line is the catalog's one sentence in the page's language, never pieced
// together from count words (Italian ones among them).
TEST_F(DataManagementScreenTest, TheStorageLineIsTheCatalogsSentenceInEachLanguage)
{
    DataHubLoad load;
    load.summary.matchCount = 5;
    load.summary.actionCount = 433;
    load.summary.eventCount = 6;
    load.sheetCount = 1;
    load.catalogCount = 0;
    const DataManagementScreen::Options options = answering(load);
    // The sentence has one form whatever the count, so a count of 1 still reads "1 sheets" or "1
    // Blätter".
    const struct {
        const char* language;
        const char* line;
    } cases[] = {
        { "en", "5 matches · 433 recorded actions · 6 calendar events · 1 sheets · 0 exercises in the catalog" },
        { "de", "5 Spiele · 433 erfasste Aktionen · 6 Kalendertermine · 1 Blätter · 0 Übungen im Katalog" },
        { "ja", "5試合・記録したアクション433件・カレンダーイベント6件・シート1件・カタログの種目0件" },
        { "tr", "5 maç · 433 kayıtlı aksiyon · 6 takvim etkinliği · 1 föy · katalogda 0 egzersiz" },
        { "it", "5 partite · 433 azioni registrate · 6 eventi calendario · 1 schede · 0 esercizi in catalogo" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        DataManagementScreen* screen = open(QString::fromLatin1(c.language), { 1008, 652 }, options);
        ASSERT_TRUE(loaded(screen));
        // The text is read through the section's accessor, so the management section can stay
        // shut.
        EXPECT_EQ(screen->management()->storageSummary()->text(), QString::fromUtf8(c.line));
    }
}

// The calendar, the sheets and the catalog are read on a worker: the page opens at once,
// whatever their size, and shows the figures when they come.
TEST_F(DataManagementScreenTest, OpeningLeavesTheOtherStoresToAWorker)
{
    // The keys under which reads are counted: the calendar, the training sheets and the exercise
    // catalog.
    const QStringList keys { QStringLiteral("schedule_events_v1"), QStringLiteral("training_sheets_v1"),
        QStringLiteral("exercise_catalog_v1") };
    auto owned = std::make_unique<ThreadWatchingStore>(configDir() + QStringLiteral("/preferences.json"), keys);
    // The plain pointer is taken before ownership moves to Preferences, since the test still has
    // to switch the watching on and off.
    ThreadWatchingStore* store = owned.get();
    Preferences::setStore(std::move(owned));
    const TeamProfile team = *TeamsService::create(QStringLiteral("Tigers"));
    withPlayer("Anna", 5, 3, team.id);
    QList<ScheduleEvent> events;
    for (int i = 0; i < 500; ++i) {
        ScheduleEvent e;
        e.id = QStringLiteral("e%1").arg(i);
        e.teamId = team.id;
        // Months run from 1 to 12 and days from 1 to 28, so each date exists in its month. The
        // last event, i = 499, falls on 24 August 2025.
        e.date = DateTime::fromParts(2025, 1 + i % 12, 1 + i % 28);
        events.append(e);
    }
    ASSERT_EQ(ScheduleService::saveAll(events), WriteResult::saved);
    TrainingSheet sheet;
    sheet.title = QStringLiteral("Ricezione");
    ASSERT_EQ(TrainingSheetService::addOrUpdateSheet(sheet), WriteResult::saved);

    // Watching covers only the opening and the load. The saving above runs on the window's thread
    // and must not be counted.
    store->watch(true);
    DataManagementScreen* screen = open();
    ASSERT_TRUE(loaded(screen));
    store->watch(false);
    EXPECT_EQ(store->readsOnWindowThread(), 0);
    QStringList values;
    for (HubStatTile* tile : screen->summarySection()->findChildren<HubStatTile*>())
        values << tile->value();
    EXPECT_EQ(values.value(0), QStringLiteral("1"));
    const AppLocalizations& t = AppLocale::textsOf(screen);
    // One match with 3 actions, 500 events, one sheet and no exercises. The figures prove that the
    // stores were read after all, so the zero above does not come from skipping them.
    EXPECT_EQ(screen->management()->storageSummary()->text(), t.dataStorageSummary(1, 3, 500, 1, 0));
}

// Nothing is saved beforehand. With no team the profile section is not built at all, while the
// summary and the players show a text in place of figures and the delete button is off.
TEST_F(DataManagementScreenTest, AnEmptyDeviceShowsTheEmptyCardsAndNothingToDelete)
{
    DataManagementScreen* screen = open();
    ASSERT_TRUE(loaded(screen));
    const AppLocalizations& t = AppLocale::textsOf(screen);
    EXPECT_TRUE(uitest::showsText(screen->summarySection(), t.dataNoMatchesSaved()));
    EXPECT_EQ(screen->profileSection(), nullptr);
    screen->playersSection()->header()->click();
    QTest::qWait(CollapsibleSection::kDurationMs + 80); // unfolded all the way
    EXPECT_TRUE(uitest::showsText(screen->playersSection(), t.dataNoPlayersYet()));
    EXPECT_FALSE(screen->management()->deleteAllButton()->isEnabled());
}

// Follows one player from a match to the roster: the form is prefilled, refuses empty names and
// saves, and the page then reloads by itself.
TEST_F(DataManagementScreenTest, AddToRosterPrefillsTheNameReadsACommaAndLinksThePlayerAfterTheReload)
{
    const TeamProfile team = *TeamsService::create(QStringLiteral("Tigers"));
    withPlayer("Anna Maria Rossi", 8, 4, team.id);
    withPlayer("Zero", 0, 5, team.id);
    DataManagementScreen* screen = open();
    ASSERT_TRUE(loaded(screen));
    screen->playersSection()->header()->click();
    uitest::processEvents();
    QList<QPushButton*> adds = screen->playersSection()->findChildren<QPushButton*>(QStringLiteral("add-to-roster"));
    ASSERT_EQ(adds.size(), 2);

    // Number 0 has no place on a roster: told at once, no form.
    adds[0]->click();
    // The first button belongs to Zero, although that match was saved second.
    uitest::processEvents();
    EXPECT_EQ(notice(), AppLocale::textsOf(screen).teamErrNumberRange());
    EXPECT_EQ(navigator_->findChild<AddToRosterSheet*>(), nullptr);

    adds[1]->click();
    uitest::processEvents();
    auto* sheet = navigator_->findChild<AddToRosterSheet*>();
    ASSERT_NE(sheet, nullptr);
    // The name is split at its first space, so the rest, "Maria Rossi", goes into the last name as
    // a whole.
    EXPECT_EQ(sheet->firstNameField()->text(), QStringLiteral("Anna"));
    EXPECT_EQ(sheet->lastNameField()->text(), QStringLiteral("Maria Rossi"));
    EXPECT_TRUE(uitest::showsText(sheet, QStringLiteral("Jersey number: 8")));
    // Libero chosen before the outside hitter is stored in that order.
    sheet->roleChips()[2]->click();
    sheet->roleChips()[0]->click();
    // A decimal comma is typed although the page is in English; it has to be stored as 72.5.
    sheet->weightStepper()->field()->setText(QStringLiteral("72,5"));
    EXPECT_TRUE(uitest::renderToPng(sheet, uitest::screenshotDir() + QStringLiteral("/data-add-to-roster-en.png")));

    // Both names empty: the button does nothing.
    const QString first = sheet->firstNameField()->text();
    const QString last = sheet->lastNameField()->text();
    // Blanks alone count as empty, so this field and the cleared one leave no name at all and the
    // sheet stays open.
    sheet->firstNameField()->setText(QStringLiteral("  "));
    sheet->lastNameField()->clear();
    sheet->addButton()->click();
    uitest::processEvents();
    ASSERT_TRUE(sheet->isVisible());
    sheet->firstNameField()->setText(first);
    sheet->lastNameField()->setText(last);
    sheet->addButton()->click();
    uitest::processEvents();

    EXPECT_EQ(notice(), QStringLiteral("Anna added to the roster."));
    const std::optional<TeamProfile> active = TeamsService::loadActive();
    ASSERT_EQ(active->players.size(), 1);
    EXPECT_EQ(active->players[0].number, 8);
    // The roles are stored under the catalog's own words, not in the page's language, and in the
    // order of the clicks: chip 2 first, then chip 0.
    EXPECT_EQ(active->players[0].roles, (QStringList { "Libero", "Banda" }));
    EXPECT_EQ(active->players[0].weight, 72.5);
    // The height was never touched and must stay without a value, not become zero. That is also
    // why no index chip appears below: a weight alone does not give one.
    EXPECT_FALSE(active->players[0].height.has_value());
    ASSERT_TRUE(loaded(screen));
    // One button is left, the one of Zero. Anna's card has none any more, because the reload found
    // the player on the roster.
    EXPECT_EQ(screen->playersSection()->findChildren<QPushButton*>(QStringLiteral("add-to-roster")).size(), 1);
    EXPECT_TRUE(uitest::showsText(screen->profileSection(), QStringLiteral("Anna Maria Rossi")));
    EXPECT_EQ(screen->profileSection()->findChild<QWidget*>(QStringLiteral("bmi-chip")), nullptr);
}

TEST_F(DataManagementScreenTest, ARefusedRosterSaveIsToldAsARefusal)
{
    const TeamProfile team = *TeamsService::create(QStringLiteral("Tigers"));
    withPlayer("Bea", 9, 4, team.id);
    // Following a team under the same id makes it read-only here, which is what causes the
    // refusal.
    ASSERT_EQ(GuestTeamsService::add(follower(team.id.toLatin1().constData())), WriteResult::saved);
    DataManagementScreen* screen = open();
    ASSERT_TRUE(loaded(screen));
    // The request goes straight to the screen without the form, so the test covers the saving and
    // its notice alone. The number 9 is valid, so the refusal cannot come from the number check.
    RosterAddition::Request request;
    request.firstName = QStringLiteral("Bea");
    request.number = 9;
    screen->addToRoster(request);
    EXPECT_EQ(notice(), AppLocale::textsOf(screen).dataBlockedReadOnly());
    EXPECT_TRUE(TeamsService::loadActive()->players.isEmpty());
}

// Goes through the questions three times: cancelled at the first, refused at the second, then
// confirmed. The stores are checked after the two refusals and again after the deletion.
TEST_F(DataManagementScreenTest, DeleteAllTakesTwoQuestionsThatTellAboutTheCloudCopy)
{
    const TeamProfile team = *TeamsService::create(QStringLiteral("Tigers"));
    withPlayer("Anna", 5, 4, team.id);
    ASSERT_EQ(ScheduleService::saveAll({ event("e1", team.id) }), WriteResult::saved);
    DataManagementScreen* screen = open(QStringLiteral("en"), { 1280, 900 });
    ASSERT_TRUE(loaded(screen));
    const AppLocalizations& t = AppLocale::textsOf(screen);
    screen->managementSection()->header()->click();
    uitest::processEvents();
    ASSERT_TRUE(screen->management()->deleteAllButton()->isEnabled());
    EXPECT_EQ(screen->management()->storageSummary()->text(),
        QStringLiteral("1 matches · 3 recorded actions · 1 calendar events · 0 sheets · 0 exercises in the catalog"));

    // Cancelling either question deletes nothing.
    screen->management()->deleteAllButton()->click();
    uitest::processEvents();
    AlertDialog* first = topDialog<AlertDialog>(QStringLiteral("delete-all-first"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(uitest::showsText(first, t.dataDeleteAllCloudNote()));
    EXPECT_TRUE(uitest::showsText(first, QStringLiteral("• 1 match with statistics and actions")));
    EXPECT_TRUE(uitest::renderToPng(first, uitest::screenshotDir() + QStringLiteral("/data-delete-first-en.png")));
    // The buttons of the first question are displayed in upper case, those of the final one as the
    // catalog has them.
    pressButton(first, AlertDialog::standardLabel(QDialogButtonBox::Cancel).toUpper());
    EXPECT_EQ(topDialog<AlertDialog>(QStringLiteral("delete-all-final")), nullptr);

    screen->management()->deleteAllButton()->click();
    uitest::processEvents();
    pressButton(topDialog<AlertDialog>(QStringLiteral("delete-all-first")), t.dataContinue().toUpper());
    AlertDialog* final = topDialog<AlertDialog>(QStringLiteral("delete-all-final"));
    ASSERT_NE(final, nullptr);
    EXPECT_TRUE(uitest::showsText(final, t.dataDeleteAllCloudNote()));
    pressButton(final, t.dataNoGoBack());
    // One match and one team are still there after both ways of backing out.
    EXPECT_EQ(DatabaseManager::getAllMatches().size(), 1u);
    EXPECT_EQ(TeamsService::loadAll().size(), 1);

    screen->management()->deleteAllButton()->click();
    uitest::processEvents();
    pressButton(topDialog<AlertDialog>(QStringLiteral("delete-all-first")), t.dataContinue().toUpper());
    pressButton(topDialog<AlertDialog>(QStringLiteral("delete-all-final")), t.dataYesDeleteAll());
    EXPECT_EQ(notice(), t.dataAllDeleted());
    EXPECT_TRUE(DatabaseManager::getAllMatches().empty());
    EXPECT_TRUE(TeamsService::loadAll().isEmpty());
    EXPECT_TRUE(ScheduleService::load().isEmpty());
    // The page loads again on its own after the deletion, and with nothing left to delete the
    // button goes off.
    ASSERT_TRUE(loaded(screen));
    EXPECT_FALSE(screen->management()->deleteAllButton()->isEnabled());
}

// At laptop size in the longest language (French) both questions show their whole
// text and their buttons; the note says that the app asks before the cloud copy comes
// back.
TEST_F(DataManagementScreenTest, TheDeleteAllQuestionsReadWholeAtLaptopSize)
{
    const TeamProfile team = *TeamsService::create(QStringLiteral("Tigers"));
    withPlayer("Anna", 5, 4, team.id);
    for (const QString language : { QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("ja"), QStringLiteral("en") }) {
        DataManagementScreen* screen = open(language, { 1024, 700 });
        ASSERT_TRUE(loaded(screen));
        const AppLocalizations& t = AppLocale::textsOf(screen);
        screen->managementSection()->header()->click();
        uitest::processEvents();
        screen->management()->deleteAllButton()->click();
        uitest::processEvents();
        for (const QString name : { QStringLiteral("delete-all-first"), QStringLiteral("delete-all-final") }) {
            AlertDialog* dialog = topDialog<AlertDialog>(name);
            ASSERT_NE(dialog, nullptr) << name.toStdString();
            uitest::processEvents();
            // 700 is the height of the window, so a taller dialog would not fit into it.
            EXPECT_LE(dialog->height(), 700) << language.toStdString();
            EXPECT_EQ(uitest::clippedTexts(dialog), QStringList()) << language.toStdString();
            EXPECT_TRUE(uitest::showsText(dialog, t.dataDeleteAllCloudNote()));
            // Each button's rectangle is moved into the dialog's coordinates and must lie wholly
            // inside, which catches buttons pushed over the edge even when their text is not
            // clipped.
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                EXPECT_TRUE(dialog->rect().contains(QRect(button->mapTo(dialog, QPoint()), button->size())));
            uitest::shoot(dialog, name + QStringLiteral("-") + language);
            // The first question is continued, which opens the final one for the next pass of the
            // loop. The final one is declined, so the match stays and the next language has
            // something to delete.
            if (name == QStringLiteral("delete-all-first"))
                pressButton(dialog, t.dataContinue().toUpper());
            else
                pressButton(dialog, t.dataNoGoBack());
        }
        EXPECT_EQ(DatabaseManager::getAllMatches().size(), 1u);
        // Closes this language's window before the next one is opened, and lets its pending events
        // run.
        navigator_.reset();
        uitest::processEvents();
    }
    // Pins the English wording, because the checks above compare the dialogs with the catalog
    // itself and would accept any text in it.
    EXPECT_EQ(lookupAppLocalizations(QStringLiteral("en")).dataDeleteAllCloudNote(),
        QStringLiteral("If you are signed in to an account, your cloud backup is not deleted: at the next sync the app asks "
                       "whether to bring these data back from the cloud or to empty the cloud backup as well."));
}

TEST_F(DataManagementScreenTest, TheHubReadsInGermanAndJapaneseAtLaptopSizeAndLarge)
{
    const TeamProfile team = *TeamsService::create(QStringLiteral("Tigers"));
    TeamPlayer tall = player("p1", 4);
    tall.roles = { QStringLiteral("Palleggiatore"), QStringLiteral("Capitano") };
    // Weight and height give an index of 80 / (1.80 × 1.80) = 24.69, shown as 24.7. The jump of
    // 58.9 tells cutting from rounding: cut it reads 58, rounded it would read 59.
    tall.weight = 80;
    tall.height = 1.80;
    tall.jump = 58.9;
    TeamProfileChanges changes;
    changes.players = QList<TeamPlayer> { tall };
    ASSERT_EQ(TeamsService::save(team.copyWith(changes)), WriteResult::saved);
    withPlayer("Anna", 4, 4, team.id);
    withPlayer("Giulia Bianchi", 12, 5, team.id);
    for (const char* language : { "en", "de", "ja" }) {
        for (const QSize size : { QSize(1024, 700), QSize(1600, 1000) }) {
            DataManagementScreen* screen = open(QString::fromLatin1(language), size);
            ASSERT_TRUE(loaded(screen));
            // Both sections that start shut are opened, so that their texts are laid out and take
            // part in the search for clipped ones.
            screen->playersSection()->header()->click();
            screen->managementSection()->header()->click();
            ASSERT_TRUE(uitest::waitUntil([screen] { return screen->managementSection()->body()->isVisible(); }));
            QTest::qWait(CollapsibleSection::kDurationMs + 50);
            const AppLocalizations& t = AppLocale::textsOf(screen);
            EXPECT_TRUE(uitest::showsText(screen, t.dataScreenTitle()));
            // The jump is cut to whole centimetres and the index has one decimal.
            EXPECT_TRUE(uitest::showsText(screen->profileSection(), QStringLiteral("58 cm")));
            EXPECT_TRUE(uitest::showsText(screen->profileSection(), QStringLiteral("24.7")));
            // This role reads the same in each of the three languages.
            EXPECT_TRUE(uitest::showsText(screen->profileSection(), QStringLiteral("Capitano")));
            const QString name = QStringLiteral("/data-hub-%1-%2.png").arg(QString::fromLatin1(language)).arg(size.width());
            // Renders the content widget and not the window, so the picture holds the whole page,
            // including what would have to be scrolled to.
            EXPECT_TRUE(uitest::renderToPng(screen->findChild<QWidget*>(QStringLiteral("data-content")),
                uitest::screenshotDir() + name));
            // On a failure the clipped texts are printed one per line, which names the labels to
            // look at.
            EXPECT_TRUE(uitest::clippedTexts(screen->findChild<QWidget*>(QStringLiteral("data-content"))).isEmpty())
                << uitest::clippedTexts(screen->findChild<QWidget*>(QStringLiteral("data-content"))).join(u'\n').toStdString();
        }
    }
}

} // namespace
