/*
 * Exercises the calendar screen through its widgets: month, week, day and agenda views, the event
 * and file menus, undo, tours, import and the shared plan. The usual path is to store events for
 * one team, build a screen in a window of its own, click or call it, then compare cards, notices
 * and stored events. The fixture holds the services, the window and the scripted answers that the
 * cases share. Reading, writing and card building can spread over worker threads and many
 * event-loop turns, so the heavy cases poll until a state is reached and count what one turn does.
 */
#include "features/calendar/CalendarScreen.h"

#include "app/MainAppFlow.h"
#include "app/VolleyKelmApp.h"
#include "features/calendar/CalendarEmptyState.h"
#include "features/calendar/DayNavBar.h"
#include "features/calendar/EventCard.h"
#include "features/calendar/EventGroupList.h"
#include "features/calendar/MonthGrid.h"
#include "features/calendar/WeekStrip.h"
#include "core/Clock.h"
#include "features/onboarding/SpotlightDriver.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/calendar/CalendarDateTexts.h"
#include "logic/calendar/CalendarDays.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrashService.h"
#include "logic/tours/ScreenTours.h"
#include "platform/BackgroundWork.h"
#include "platform/PreferenceStore.h"
#include "platform/UrlLauncher.h"
#include "platform/WriteFailure.h"
#include "support/TestEnvironment.h"
#include "support/ThreadWatchingStore.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/AlertDialog.h"
#include "widgets/BusySpinner.h"
#include "logic/calendar/CalendarBackupFile.h"
#include "logic/calendar/CalendarPlanPicture.h"
#include "platform/FileDialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace std::chrono_literals;
using View = CalendarScreen::View;

namespace {

// How the screen asked for the event editor, and what the editor answered.
struct EditorCall {
    // Empty when the screen asked for a new event rather than for an existing one, which is how
    // the cases tell the two requests apart.
    std::optional<QString> eventId;
    // The day part of the date the screen proposed. The time of day is dropped, so a case compares
    // plain dates.
    QDate initialDay;
    bool duplicate = false;
};

// Gives each case a fresh store with one active team, fakes for links and file dialogs, and
// helpers that build the screen and read what it shows. The screen, notice host and navigator are
// children of the window, so destroying window_ leaves their raw pointers dangling until
// openScreen runs again.
class CalendarScreenTest : public VkTest {
protected:
    // Order matters: the base class prepares the environment, the process-wide switches are
    // cleared of what an earlier case left, and only then is the database opened and a team
    // created in it. The ASSERT lines stop the setup at the first failure, so no case runs on a
    // half-prepared store.
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        ScreenTours::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        // Installed once the database is open and taken out in TearDown before it closes. The undo
        // cases count the trash entries that a deletion leaves behind.
        TrashService::installRecorders();
        const auto team = TeamsService::create(QStringLiteral("Falchi"));
        ASSERT_TRUE(team.has_value());
        teamId_ = team->id;
        auto launcher = std::make_unique<RecordingUrlLauncher>();
        // The raw pointer is taken before the move, since the unique_ptr is null afterwards. The
        // case uses it to read the opened links and to make opening fail.
        launcher_ = launcher.get();
        UrlLauncher::setInstance(std::move(launcher));
        auto dialogs = std::make_unique<ScriptedFileDialogs>();
        // Kept for the same reason as the launcher: the cases script the next open or save through
        // it and read back the suggested name and the bytes handed over.
        dialogs_ = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
    }

    // Undoes SetUp roughly backwards. Workers finish first, then the widgets go while the services
    // they call are still there, and only then are the fakes, the recorders and the database taken
    // away. Closing the database before the window is gone would leave live widgets on a closed
    // store.
    void TearDown() override
    {
        // An import still writing on a worker uses the store this case installed.
        BackgroundWork::pool().waitForDone();
        window_.reset();
        app_.reset();
        // Lets work that was posted while the window and the app were destroyed run now, before
        // the services are removed, instead of during a later case.
        uitest::processEvents();
        UrlLauncher::setInstance(nullptr);
        FileDialogs::setInstance(nullptr);
        TrashService::removeRecorders();
        DatabaseManager::close();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        PersistenceHealth::resetForTests();
        ScreenTours::resetForTests();
        VkTest::TearDown();
    }

    // Routines that record what the screen asked and answer with `editorAnswer`.
    CalendarRoutines recordingRoutines()
    {
        CalendarRoutines routines;
        // The answer is called before this routine returns, so a click that opens the editor has
        // also stored its result when the click returns, and a case can check the store on its
        // next line. The routines capture the fixture, which outlives the screen because TearDown
        // destroys the window.
        routines.editor = [this](QWidget*, const std::optional<ScheduleEvent>& event, const DateTime& initialDate,
                              bool duplicate, std::function<void(std::optional<ScheduleEvent>)> answer) {
            // Recorded before answering, because the answer makes the screen act at once and the
            // record should show the request as it was made.
            editorCalls_.append({ event ? std::optional(event->id) : std::nullopt, initialDate.date(), duplicate });
            answer(editorAnswer_);
        };
        routines.addToArchive = [this](const ScheduleEvent& event, std::function<void(EventArchiveResult)> done) {
            archived_ << event.id;
            done(archiveResult_);
        };
        routines.suggest = [this](QWidget*, const ScheduleEvent& event) { suggested_ << event.id; };
        return routines;
    }

    // Builds a window with a notice host and a navigator whose root is a new calendar screen.
    // While `recording` is true, the default, the `routines` argument is ignored; pass false to
    // have it used. Calling it again replaces the window and with it the former screen, so
    // pointers to old cards must not be kept across calls.
    void openScreen(const QString& language = QStringLiteral("en"), CalendarRoutines routines = {}, bool recording = true)
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(760, 900);
        // Set before the screen is constructed, so that the texts it builds in its constructor
        // already come out in the wanted language.
        AppLocale::setContextLanguage(window_.get(), language);
        // Must exist before the screen reports anything: feedback() and the undo cases read the
        // current notice from this host.
        host_ = NoticeHost::install(window_.get());
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator_ = new PageNavigator(window_.get());
        column->addWidget(navigator_);
        screen_ = new CalendarScreen(recording ? recordingRoutines() : std::move(routines), navigator_);
        navigator_->setRoot(screen_);
        window_->show();
        uitest::processEvents();
    }

    // Stores an event and returns it, so that a case can fill in more fields and store it again
    // under the same id, which replaces the first version. Without `teamId` the event belongs to
    // the active team; giving another id makes an event that the screen must not show.
    ScheduleEvent storeEvent(const QString& id, const DateTime& date, EventType type = EventType::training,
        std::optional<QString> start = std::nullopt, std::optional<QString> teamId = std::nullopt)
    {
        ScheduleEvent e;
        e.id = id;
        e.type = type;
        e.date = date;
        e.startTime = std::move(start);
        e.teamId = teamId ? teamId : std::optional(teamId_);
        EXPECT_EQ(ScheduleService::addOrUpdate(e), WriteResult::saved);
        return e;
    }

    // `count` events of the team, `perDay` a day from `first` on, each day's at 8:00, 9:00 ...
    QList<ScheduleEvent> calendarOf(const char* prefix, int count, const QDate& first, int perDay) const
    {
        // Only builds the list; the caller saves it or encodes it as a file. `perDay` must be
        // above zero, as it divides. With perDay 4, event 9 falls on day 9 / 4 = 2 after `first`,
        // at hour 8 + 9 % 4 = 9, so its start is "09:00".
        QList<ScheduleEvent> events;
        for (int i = 0; i < count; ++i) {
            ScheduleEvent e;
            e.id = QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
            e.date = DateTime::fromDate(first.addDays(i / perDay));
            // Padded to two digits so that the start times also sort correctly as text: "08:00"
            // comes before "10:00", where "8:00" would not.
            e.startTime = QStringLiteral("%1:00").arg(8 + i % perDay, 2, 10, QLatin1Char('0'));
            e.teamId = teamId_;
            events << e;
        }
        return events;
    }

    // Keeps the order of the cards it is given, so comparing the result with a list checks the
    // order of the events as well as which ones are shown.
    QStringList shownIds(const QList<EventCard*>& cards) const
    {
        QStringList ids;
        for (const EventCard* card : cards)
            ids << card->event().id;
        return ids;
    }

    // Scrolls the month to its end, as a user reading it through does: the month
    // builds the cards in view and a screen below them, no more.
    static void scrollMonthDown(CalendarScreen* screen)
    {
        // The maximum is that of the content built so far and grows as cards are added, so one
        // call does not reach the end of a large month. Callers repeat it between turns. Without a
        // scroll area of that name nothing happens.
        if (auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("calendar-month-scroll")))
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    // Whether the month comes to show `count` cards as it is scrolled through.
    bool monthShowsAfterScrolling(qsizetype count, CalendarScreen* screen = nullptr) const
    {
        // Null stands for the fixture's own screen; the case that pushes a screen by hand passes
        // its own, because screen_ is not set there.
        CalendarScreen* shown = screen ? screen : screen_;
        // Each poll scrolls again and then counts, so that the month keeps building. The count
        // must match exactly: a month that shows a card too many never satisfies it and the wait
        // ends false after 60 seconds.
        return uitest::waitUntil([&] {
            scrollMonthDown(shown);
            return shownIds(shown->calendarCards()).size() == count;
        }, std::chrono::seconds(60));
    }

    // Searches the calendar's cards, not the agenda's, and returns null when the id is not shown.
    // Look the card up again after each change instead of keeping the pointer, since a change of
    // events may rebuild the cards.
    EventCard* card(const QString& id) const
    {
        for (EventCard* c : screen_->calendarCards())
            if (c->event().id == id)
                return c;
        return nullptr;
    }

    // Empty when no notice is up or when the current one holds no feedback card. Waiting until it
    // is no longer empty therefore catches whichever outcome is reported, and the comparison after
    // it shows the wrong one in full. The cases read the deletion notices from the host's own text
    // instead.
    QString feedback() const
    {
        FeedbackCard* card = host_ && host_->current() ? host_->current()->findChild<FeedbackCard*>() : nullptr;
        return card ? card->message() : QString();
    }

    // Turns the case's own team into one that is merely followed by adding a guest entry under the
    // same id. An ASSERT failing in here returns from this helper alone, not from the calling
    // test.
    void followActiveTeam()
    {
        GuestTeam guest;
        guest.teamId = teamId_;
        guest.name = QStringLiteral("Falchi");
        guest.mode = GuestMode::follower;
        ASSERT_EQ(GuestTeamsService::add(guest), WriteResult::saved);
        // Adding the guest entry writes it to the store; the refresh makes the mode take it into
        // account, and the line below proves that it did before a case relies on it.
        ReadOnlyMode::refresh();
        ASSERT_TRUE(ReadOnlyMode::active());
    }

    QString teamId_;
    // Not owned here. It points into the instance handed to UrlLauncher in SetUp and is not to be
    // used once TearDown has replaced that instance.
    RecordingUrlLauncher* launcher_ = nullptr;
    ScriptedFileDialogs* dialogs_ = nullptr;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<VolleyKelmApp> app_;
    NoticeHost* host_ = nullptr;
    PageNavigator* navigator_ = nullptr;
    CalendarScreen* screen_ = nullptr;
    QList<EditorCall> editorCalls_;
    // What the recording editor answers the next time it is asked. Empty means that the user
    // cancelled, and it keeps its value across calls until a case changes it.
    std::optional<ScheduleEvent> editorAnswer_;
    QStringList archived_;
    // What the archive routine reports back; a case sets it before each action to walk the screen
    // through the outcomes.
    EventArchiveResult archiveResult_ = EventArchiveResult::added;
    QStringList suggested_;
};

// Runs the full app rather than a lone screen, so that it also covers the way in from the drawer
// area and the back button. The stored names are long on purpose: clipped text is looked for in
// each view, size and language.
TEST_F(CalendarScreenTest, TheDrawerAreaOpensEachViewInItsLanguage)
{
    const QDate today = CalendarDays::today();
    storeEvent("t1", DateTime::fromDate(today), EventType::training, QStringLiteral("18:00"));
    ScheduleEvent match = storeEvent("m1", DateTime::fromDate(today.addDays(1)), EventType::match, QStringLiteral("20:30"));
    match.opponent = QStringLiteral("Pallavolo Lupi Santa Croce sull'Arno");
    match.matchGymName = QStringLiteral("PalaParenti");
    match.matchGymAddress = QStringLiteral("Via Provinciale Francesca 1, Santa Croce sull'Arno");
    match.refereeInfo = QStringLiteral("Rossi");
    match.refereeInfo2 = QStringLiteral("Bianchi");
    match.isHome = false;
    // The match was already stored by storeEvent without these fields. Writing it again under the
    // same id replaces it, so there is still one "m1".
    ASSERT_EQ(ScheduleService::addOrUpdate(match), WriteResult::saved);
    storeEvent("o1", DateTime::fromDate(today.addDays(2)), EventType::other);
    // Falls on today, which the month, the day view and the agenda cover, so its absence further
    // down can come only from its team and not from its date.
    storeEvent("elsewhere", DateTime::fromDate(today), EventType::training, std::nullopt, QStringLiteral("t-other"));
    for (const char* language : { "de", "ja", "en" }) {
        SCOPED_TRACE(language);
        AppLocale::select(QString::fromLatin1(language));
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1024, 700);
        app_->show();
        uitest::processEvents();
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("calendar"), {}));
        auto* screen = qobject_cast<CalendarScreen*>(app_->navigator()->top());
        ASSERT_NE(screen, nullptr);
        uitest::processEvents();
        const AppLocalizations& t = AppLocale::textsOf(screen);
        EXPECT_EQ(t.localeName(), QString::fromLatin1(language));
        EXPECT_TRUE(uitest::showsText(screen, t.calViewMonth()));
        EXPECT_EQ(screen->monthGrid()->titleText(), CalendarDateTexts::monthTitle(today.year(), today.month(), t));
        // The event editor is installed: the floating button adds with it.
        EXPECT_FALSE(screen->addButton()->isHidden());
        // Visits the three calendar views and then the agenda, looking for clipped text and taking
        // a picture in each. It leaves the agenda hidden and the month chosen, the state in which
        // the checks after it and the next call start.
        const auto shots = [&](const QString& size) {
            const struct {
                View view;
                const char* name;
            } views[] = { { View::month, "month" }, { View::week, "week" }, { View::day, "day" } };
            for (const auto& v : views) {
                screen->chooseView(v.view);
                uitest::processEvents();
                EXPECT_TRUE(uitest::clippedTexts(screen).isEmpty()) << uitest::clippedTexts(screen).join("\n").toStdString();
                uitest::shoot(app_.get(), QStringLiteral("calendar-%1-%2-%3").arg(v.name, language, size));
            }
            screen->showAgenda(true);
            uitest::processEvents();
            EXPECT_TRUE(uitest::clippedTexts(screen).isEmpty()) << uitest::clippedTexts(screen).join("\n").toStdString();
            uitest::shoot(app_.get(), QStringLiteral("calendar-agenda-%1-%2").arg(language, size));
            screen->showAgenda(false);
            screen->chooseView(View::month);
        };
        shots(QStringLiteral("1024x700"));
        // The other team's event is nowhere.
        EXPECT_FALSE(shownIds(screen->calendarCards()).contains(QStringLiteral("elsewhere")));
        EXPECT_FALSE(shownIds(screen->agendaCards()).contains(QStringLiteral("elsewhere")));
        // The larger size is tried for German and Japanese; English is covered at the smaller size
        // alone, which keeps the number of pictures down.
        if (QString::fromLatin1(language) != QLatin1String("en")) {
            app_->resize(1600, 1000);
            uitest::processEvents();
            shots(QStringLiteral("1600x1000"));
        }
        screen->findChild<QToolButton*>(QStringLiteral("calendar-back"))->click();
        uitest::processEvents();
        // The root counts as depth zero, so this says that the back button removed the calendar
        // and left the app's first page in place.
        EXPECT_EQ(app_->navigator()->depth(), 0);
        // The app is destroyed before the next language is selected, so the next round builds its
        // texts anew and two apps are never alive together.
        app_.reset();
        uitest::processEvents();
    }
}

// Follows four consecutive months through the grid and checks that paging leaves the selected day
// alone, that the white fill belongs to that day and not to the same number in another month, and
// that a tap selects without leaving the month.
TEST_F(CalendarScreenTest, MonthGridStartsOnMondayAndMonthsMoveApartFromTheSelectedDay)
{
    storeEvent("june", DateTime::fromParts(2025, 6, 18), EventType::match, QStringLiteral("20:00"));
    storeEvent("sept", DateTime::fromParts(2025, 9, 3, 18, 30));
    openScreen();
    screen_->selectDay(QDate(2025, 6, 10));
    screen_->chooseView(View::month);
    MonthGrid* grid = screen_->monthGrid();
    struct Case {
        int month, blanks, days, rows, eventDay;
    } const cases[] = {
        { 6, 6, 30, 6, 18 }, // June 2025 starts on a Sunday
        { 7, 1, 31, 5, 0 },
        { 8, 4, 31, 5, 0 },
        { 9, 0, 30, 5, 3 },  // September 2025 starts on a Monday
    };
    // The cases must stay in calendar order, since each round ends by moving on one month. Rows
    // follow from blanks plus days, rounded up to weeks: June has 6 + 30 = 36 cells and needs 6
    // rows, July has 1 + 31 = 32 and needs 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        ASSERT_EQ(grid->month(), c.month);
        EXPECT_EQ(grid->leadingBlankCells(), c.blanks);
        EXPECT_EQ(grid->dayCellCount(), c.days);
        EXPECT_EQ(grid->rowCount(), c.rows);
        for (int day = 1; day <= c.days; ++day)
            EXPECT_EQ(grid->hasDot(day), day == c.eventDay) << day;
        // The first day sits in the column of its weekday, Monday first.
        QWidget* cells = grid->findChild<QWidget*>(QStringLiteral("month-grid-cells"));
        // Turns the centre of day 1 into a column index from 0 to 6. In June it lies about 6.5
        // sevenths across the cells, which integer division cuts down to 6, the number of blank
        // cells before it.
        EXPECT_EQ((grid->cellRect(1).center().x() - cells->x()) * 7 / cells->width(), c.blanks);
        screen_->nextMonth();
    }
    EXPECT_EQ(screen_->selectedDay(), QDate(2025, 6, 10));

    // Back in June the selected day has its white fill; in September no cell is white.
    screen_->chooseView(View::month);
    uitest::processEvents();
    QImage image;
    // Samples six pixels in from the cell's left edge at mid height, to hit the fill and not the
    // number in the middle. It reads `image` by reference, so a new picture has to be taken after
    // each change before it is called.
    auto whiteAt = [&](int day) {
        const QRect cell = grid->cellRect(day);
        return uitest::colorAt(image, window_.get(), grid, QPoint(cell.left() + 6, cell.center().y())) == QColor(Qt::white);
    };
    image = uitest::shoot(window_.get(), QStringLiteral("calendar-month-june"));
    EXPECT_EQ(grid->month(), 6);
    EXPECT_TRUE(grid->isSelectedCell(10));
    EXPECT_TRUE(whiteAt(10));
    EXPECT_FALSE(whiteAt(11));
    for (int i = 0; i < 3; ++i)
        grid->nextButton()->click();
    EXPECT_EQ(grid->month(), 9);
    uitest::processEvents();
    image = uitest::shoot(window_.get(), QStringLiteral("calendar-month-september"));
    // None of September's thirty cells may look selected, although June 10 still is: the selection
    // is a full date, not a day number.
    for (int day = 1; day <= 30; ++day) {
        EXPECT_FALSE(grid->isSelectedCell(day));
        EXPECT_FALSE(whiteAt(day)) << day;
    }
    EXPECT_EQ(shownIds(screen_->calendarCards()), QStringList { "sept" });
    // A tap on a day selects it and stays in the month.
    const QRect third = grid->cellRect(3);
    // cellRect answers in the grid's coordinates while the click goes to the child that draws the
    // cells, so the point has to be mapped first. Unmapped it would be off by whatever lies above
    // the cells.
    QTest::mouseClick(grid->findChild<QWidget*>(QStringLiteral("month-grid-cells")), Qt::LeftButton, {},
        grid->findChild<QWidget*>(QStringLiteral("month-grid-cells"))->mapFrom(grid, third.center()));
    EXPECT_EQ(screen_->selectedDay(), QDate(2025, 9, 3));
    EXPECT_EQ(screen_->view(), View::month);
    EXPECT_TRUE(grid->isSelectedCell(3));
    // Across the year end.
    grid->previousButton()->click();
    // The click before has gone from September to August. Eight more steps back pass January and
    // end in December 2024, so the year has to change along with the month.
    for (int i = 0; i < 8; ++i)
        screen_->previousMonth();
    EXPECT_EQ(screen_->shownYear(), 2024);
    EXPECT_EQ(screen_->shownMonth(), 12);
}

// A focused arrow keeps its white chevron on the dark header, with a ring around it,
// instead of turning into a blank white box.
TEST_F(CalendarScreenTest, AFocusedArrowStillShowsItsChevron)
{
    for (const char* language : { "en", "de", "ja" }) {
        SCOPED_TRACE(language);
        openScreen(QString::fromLatin1(language));
        window_->resize(1024, 700);
        window_->activateWindow();
        uitest::processEvents();
        for (const char* name : { "month-previous", "month-next" }) {
            auto* arrow = screen_->findChild<QToolButton*>(QString::fromLatin1(name));
            ASSERT_NE(arrow, nullptr);
            // Clicked: under the mouse and holding the focus.
            QTest::mouseMove(arrow);
            // The click also pages the month, which does not matter here; it is the state it
            // leaves the button in that counts. The focus is then set with the keyboard's reason,
            // so that hover and keyboard focus are drawn together.
            QTest::mouseClick(arrow, Qt::LeftButton);
            arrow->setFocus(Qt::TabFocusReason);
            uitest::processEvents();
            ASSERT_TRUE(arrow->hasFocus());
            const QImage image = uitest::shoot(window_.get(), QStringLiteral("calendar-focus-%1-%2").arg(language, name));
            ASSERT_FALSE(image.isNull());
            int light = 0;
            int dark = 0;
            const QPoint origin = arrow->mapTo(window_.get(), QPoint(0, 0));
            // Two pixels are left out on each side so that the focus ring along the edge does not
            // count as part of the chevron or of the background.
            for (int y = 2; y < arrow->height() - 2; ++y) {
                for (int x = 2; x < arrow->width() - 2; ++x) {
                    const int lightness = image.pixelColor(origin + QPoint(x, y)).lightness();
                    light += lightness > 200 ? 1 : 0;
                    dark += lightness < 100 ? 1 : 0;
                }
            }
            // The size of the sampled part, without the border skipped above. An arrow of 40 by 40
            // would give 36 * 36 = 1296 pixels, so more than 432 must be dark, and the light ones
            // must lie between 10 and 432.
            const int area = (arrow->width() - 4) * (arrow->height() - 4);
            EXPECT_GT(dark, area / 3) << name; // the header's dark shows through
            EXPECT_GT(light, 10) << name; // the chevron is drawn
            EXPECT_LT(light, area / 3) << name; // not a light box
        }
        // Destroys the screen before the next language builds its own, so focus and mouse state
        // start afresh.
        window_.reset();
    }
}

// Steps by week and by day from a known Wednesday. The dates are fixed, so the weekdays and the
// expected labels do not depend on when the test runs.
TEST_F(CalendarScreenTest, WeekAndDayNavigationKeepTheWeekday)
{
    storeEvent("wed", DateTime::fromParts(2025, 9, 17), EventType::training, QStringLiteral("18:00"));
    storeEvent("wed-early", DateTime::fromParts(2025, 9, 17));
    storeEvent("sun-evening", DateTime::fromParts(2025, 9, 21, 18, 0));
    storeEvent("next-mon", DateTime::fromParts(2025, 9, 22));
    openScreen();
    screen_->selectDay(QDate(2025, 9, 10)); // a Wednesday
    screen_->chooseView(View::week);
    // One week on from Wednesday the 10th is Wednesday the 17th: the arrow moves the selected day
    // by seven days instead of jumping to the Monday of the new week.
    screen_->weekStrip()->nextButton()->click();
    EXPECT_EQ(screen_->selectedDay(), QDate(2025, 9, 17));
    const QList<QDate> days = screen_->weekStrip()->days();
    EXPECT_EQ(days.first(), QDate(2025, 9, 15));
    EXPECT_EQ(days.last(), QDate(2025, 9, 21));
    EXPECT_TRUE(screen_->weekStrip()->hasDot(QDate(2025, 9, 21)));
    EXPECT_FALSE(screen_->weekStrip()->hasDot(QDate(2025, 9, 16)));
    // Sorted by day and then by time. The event without a start time comes before the one at 18:00
    // on the same Wednesday, although it was stored after it.
    EXPECT_EQ(shownIds(screen_->calendarCards()), (QStringList { "wed-early", "wed", "sun-evening" }));
    // Three cards but two days with events, since Wednesday's two cards share one pill.
    EXPECT_EQ(screen_->calendarPillTexts().size(), 2);

    // A tap on Sunday, then day by day.
    const QRect sunday = screen_->weekStrip()->dayRect(6);
    QWidget* daysView = screen_->weekStrip()->findChild<QWidget*>(QStringLiteral("week-days"));
    QTest::mouseClick(daysView, Qt::LeftButton, {}, daysView->mapFrom(screen_->weekStrip(), sunday.center()));
    EXPECT_EQ(screen_->selectedDay(), QDate(2025, 9, 21));
    screen_->chooseView(View::day);
    EXPECT_EQ(shownIds(screen_->calendarCards()), QStringList { "sun-evening" });
    screen_->dayNav()->nextButton()->click();
    EXPECT_EQ(shownIds(screen_->calendarCards()), QStringList { "next-mon" });
    // From Monday the 22nd two steps back pass Sunday the 21st and end on Saturday the 20th, a day
    // without events, which brings up the empty state.
    screen_->dayNav()->previousButton()->click();
    screen_->dayNav()->previousButton()->click();
    EXPECT_EQ(screen_->selectedDay(), QDate(2025, 9, 20));
    ASSERT_NE(screen_->calendarEmptyState(), nullptr);
    EXPECT_EQ(screen_->calendarEmptyState()->text(), QStringLiteral("No events for this day"));
    EXPECT_EQ(screen_->dayNav()->labelText(), QStringLiteral("Saturday, September 20"));
    // The month chip brings the shown month to the selected day's.
    screen_->selectDay(QDate(2025, 3, 5));
    screen_->chooseView(View::month);
    EXPECT_EQ(screen_->shownMonth(), 3);
    EXPECT_EQ(screen_->shownYear(), 2025);
}

// The agenda starts at the beginning of today, not at the present time, so an event from this
// morning stays listed while one from a minute before midnight yesterday does not.
TEST_F(CalendarScreenTest, TheAgendaKeepsAllOfTodayAndNamesTomorrow)
{
    const QDate today = CalendarDays::today();
    storeEvent("today-early", DateTime::fromDate(today), EventType::training, QStringLiteral("06:00"));
    storeEvent("today-undated", DateTime::fromDate(today));
    storeEvent("yesterday", DateTime::fromDate(today.addDays(-1)), EventType::training, QStringLiteral("23:59"));
    storeEvent("tomorrow", DateTime::fromDate(today.addDays(1)), EventType::match, QStringLiteral("20:30"));
    // Three years ahead, to show that the agenda does not stop at some nearer date.
    storeEvent("far", DateTime::fromDate(today.addYears(3)));
    openScreen();
    screen_->tabBar()->setCurrentIndex(1);
    uitest::processEvents();
    EXPECT_TRUE(screen_->agendaShown());
    EXPECT_EQ(shownIds(screen_->agendaCards()), (QStringList { "today-undated", "today-early", "tomorrow", "far" }));
    const AppLocalizations& t = AppLocale::textsOf(screen_);
    const QStringList pills = screen_->agendaPillTexts();
    // Four cards fall on three days, today's two sharing a pill, and the size must be known before
    // the entries are read by index.
    ASSERT_EQ(pills.size(), 3);
    EXPECT_TRUE(pills[0].startsWith(QStringLiteral("Today · ")));
    EXPECT_EQ(pills[1], CalendarDateTexts::dayLabel(today.addDays(1), today, true, t));
    EXPECT_TRUE(pills[1].startsWith(QStringLiteral("Tomorrow · ")));
}

// A club's many seasons of events are read off the window's thread when the
// calendar opens: the window answers meanwhile, then shows them; a small calendar
// is there at once.
TEST_F(CalendarScreenTest, AGreatCalendarOpensWhileTheWindowAnswers)
{
    const QDate today = CalendarDays::today();
    QList<ScheduleEvent> many;
    for (int i = 0; i < 12000; ++i) {
        ScheduleEvent e;
        e.id = QStringLiteral("e%1").arg(i);
        e.type = EventType::training;
        // Six events a day for 2000 days: i / 6 runs from 0 to 1999, so the dates reach from 1000
        // days before today to 999 days after it. The current month lies well inside that range
        // and is full.
        e.date = DateTime::fromDate(today.addDays(i / 6 - 1000));
        e.startTime = QStringLiteral("18:00");
        e.gymName = QStringLiteral("Palestra Comunale");
        e.teamId = teamId_;
        many << e;
    }
    ASSERT_EQ(ScheduleService::saveAll(many), WriteResult::saved);
    // A precondition of the case: below this size the calendar is read directly on opening, and
    // the checks on the worker's read would say nothing.
    ASSERT_GE(ScheduleService::storedBytes(), CalendarScreen::kWorkerReadBytes);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    openScreen();
    // Ends on whichever comes first, three timer ticks or the events. The next check then tells
    // which it was: the events must still be missing, which proves that the window's event loop
    // ran while the reading was going on.
    ASSERT_TRUE(uitest::waitUntil([&] { return ticks >= 3 || !screen_->events().isEmpty(); }));
    EXPECT_TRUE(screen_->events().isEmpty()) << "read on the window's thread";
    ASSERT_TRUE(uitest::waitUntil([&] { return screen_->events().size() == many.size(); }, std::chrono::seconds(60)));
    uitest::processEvents();
    // Counted from the data instead of written as six times the days of the month, by the same
    // year and month test that decides what belongs to the month shown.
    int thisMonth = 0;
    for (const ScheduleEvent& e : many)
        thisMonth += e.date.date().year() == today.year() && e.date.date().month() == today.month() ? 1 : 0;
    // The month's, as a short calendar shows them, built a few days a turn.
    ASSERT_TRUE(monthShowsAfterScrolling(thisMonth));
    EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("calendar-great-en")).isNull());

    window_.reset();
    // Five events are far below the worker threshold, so they are expected right after openScreen
    // with no waiting.
    ASSERT_EQ(ScheduleService::saveAll(many.mid(0, 5)), WriteResult::saved);
    openScreen();
    EXPECT_EQ(screen_->events().size(), 5);
}

// The same screen is looked at twice, first as the team's own and then as a followed one, without
// being rebuilt in between. That is what shows that the mode is followed while the screen is open.
TEST_F(CalendarScreenTest, AFollowedTeamsCalendarCanBeReadButNotChanged)
{
    storeEvent("m1", DateTime::fromDate(CalendarDays::today()), EventType::match, QStringLiteral("20:00"));
    storeEvent("t1", DateTime::fromDate(CalendarDays::today()), EventType::training);
    openScreen();
    ASSERT_NE(card("m1"), nullptr);
    EXPECT_FALSE(screen_->addButton()->isHidden());
    // The match offers "archive" and the training does not; the other entries are the same for
    // both and come in this order.
    EXPECT_EQ(screen_->menuKeys(card("m1")->event()),
        (QStringList { "edit", "duplicate", "calendar", "archive", "delete" }));
    EXPECT_EQ(screen_->menuKeys(card("t1")->event()), (QStringList { "edit", "duplicate", "calendar", "delete" }));

    followActiveTeam(); // the screen follows the mode live
    uitest::processEvents();
    EXPECT_TRUE(screen_->addButton()->isHidden());
    for (const QString& id : { QStringLiteral("m1"), QStringLiteral("t1") }) {
        // The menu belongs to the caller, which is why it is deleted below. The keys are read from
        // the actions' data, so the check does not depend on the language, and separators are
        // skipped because they carry none.
        QMenu* menu = screen_->buildEventMenu(card(id)->event());
        QStringList entries;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << action->data().toString();
        delete menu;
        EXPECT_EQ(entries, (QStringList { "suggest", "calendar" }));
    }
    // A tap changes nothing; a delete asked for anyway is not done.
    QTest::mouseClick(card("t1"), Qt::LeftButton);
    EXPECT_TRUE(editorCalls_.isEmpty());
    // Calls the action directly, past the menu that no longer offers it. Both events must still be
    // stored, so the screen itself has to refuse and not merely hide the entry.
    screen_->runMenuAction(QStringLiteral("delete"), card("t1")->event());
    EXPECT_EQ(ScheduleService::loadForActiveTeam().size(), 2);
    screen_->runMenuAction(QStringLiteral("suggest"), card("m1")->event());
    EXPECT_EQ(suggested_, QStringList { "m1" });

    // The empty states offer adding, but not here.
    screen_->nextMonth();
    ASSERT_NE(screen_->calendarEmptyState(), nullptr);
    ASSERT_NE(screen_->calendarEmptyState()->addButton(), nullptr);
    EXPECT_FALSE(screen_->calendarEmptyState()->addButton()->isEnabled());
}

// Deletes one event that has no name to show and one that has an opponent, since the notice picks
// its wording from what the event holds.
TEST_F(CalendarScreenTest, ADeletedEventComesBackUnderItsIdAndTheNoticeNamesIt)
{
    const QDate today = CalendarDays::today();
    ScheduleEvent plain = storeEvent("1741305600000", DateTime::fromDate(today)); // no gym, title or opponent
    // storeEvent cannot set an opponent, so the match is written a second time with one; the copy
    // kept here then equals the stored event.
    ScheduleEvent named = storeEvent("n1", DateTime::fromDate(today), EventType::match, QStringLiteral("18:00"));
    named.opponent = QStringLiteral("Lions");
    ASSERT_EQ(ScheduleService::addOrUpdate(named), WriteResult::saved);
    openScreen();

    QMenu* menu = screen_->buildEventMenu(plain);
    menu->findChild<QAction*>(QStringLiteral("event-menu-delete"))->trigger();
    delete menu;
    EXPECT_EQ(shownIds(screen_->calendarCards()), QStringList { "n1" });
    ASSERT_NE(host_->current(), nullptr);
    // With no gym, title or opponent the notice falls back on the event's date, written day first.
    EXPECT_EQ(host_->current()->text(), QStringLiteral("Removed \"%1\"").arg(today.toString(QStringLiteral("dd/MM/yyyy"))));
    auto* undo = host_->current()->findChild<QPushButton*>(QStringLiteral("floating-notice-action"));
    ASSERT_NE(undo, nullptr);
    undo->click();
    uitest::processEvents();
    // The restored event takes its former place: it has no start time and so comes before the
    // match at 18:00.
    EXPECT_EQ(shownIds(screen_->calendarCards()), (QStringList { "1741305600000", "n1" }));
    const QList<ScheduleEvent> stored = ScheduleService::loadForActiveTeam();
    ASSERT_EQ(stored.size(), 2);
    // Compares whole events and not just ids, so a restore that lost or altered a field would fail
    // here.
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [&plain](const ScheduleEvent& e) { return e == plain; }));

    screen_->deleteEvent(named);
    EXPECT_EQ(host_->current()->text(), QStringLiteral("Removed \"Lions\""));
}

// The undo of a deletion restores whenever it is pressed while its notice shows, also
// after the reminders' reschedule two seconds later; pressed where the user sees it,
// the notice's action is what takes the click. One that cannot restore says so.
TEST_F(CalendarScreenTest, EveryUndoWithinTheNoticesTimeRestoresAndAFailedOneSaysSo)
{
    const QDate today = CalendarDays::today();
    for (const char* language : { "en", "de", "ja" }) {
        SCOPED_TRACE(language);
        ScheduleEvent event = storeEvent(QStringLiteral("g-") + QString::fromLatin1(language), DateTime::fromDate(today));
        event.gymName = QStringLiteral("PalaVerde");
        ASSERT_EQ(ScheduleService::addOrUpdate(event), WriteResult::saved);
        openScreen(QString::fromLatin1(language));
        const AppLocalizations& t = AppLocale::textsOf(screen_);
        // Each round deletes the same event and restores it, so the next round finds it in place
        // again. The delays cover an undo at once, one after two seconds and a late one while the
        // notice is still up.
        for (const int seconds : { 0, 2, 7 }) {
            SCOPED_TRACE(seconds);
            screen_->runMenuAction(QStringLiteral("delete"), event);
            ASSERT_FALSE(shownIds(screen_->calendarCards()).contains(event.id));
            ASSERT_NE(host_->current(), nullptr);
            EXPECT_EQ(host_->current()->text(), t.trainRemovedExercise(QStringLiteral("PalaVerde")));
            // Moves the test's clock instead of sleeping; the events processed next let whatever
            // has become due run.
            clock().advanceSeconds(seconds);
            uitest::processEvents();
            ASSERT_NE(host_->current(), nullptr);
            auto* undo = host_->current()->findChild<QPushButton*>(QStringLiteral("floating-notice-action"));
            ASSERT_NE(undo, nullptr);
            const QPoint centre = undo->mapTo(window_.get(), undo->rect().center());
            // childAt returns the topmost widget at that point, so this fails if something else
            // lies over the button and would take the user's click.
            EXPECT_EQ(window_->childAt(centre), undo);
            QTest::mouseClick(undo, Qt::LeftButton);
            uitest::processEvents();
            EXPECT_TRUE(shownIds(screen_->calendarCards()).contains(event.id));
            EXPECT_TRUE(TrashService::rawEntries().isEmpty());
        }

        // The entry left the trash meanwhile (emptied elsewhere): the undo says it
        // could not restore instead of closing as if it had.
        screen_->runMenuAction(QStringLiteral("delete"), event);
        // Exactly one entry, because each successful undo above emptied the trash. Removing it
        // leaves the undo on the notice with nothing to restore from.
        ASSERT_EQ(TrashService::rawEntries().size(), 1);
        ASSERT_EQ(TrashService::remove(TrashService::rawEntries().first().id), WriteResult::saved);
        auto* undo = host_->current()->findChild<QPushButton*>(QStringLiteral("floating-notice-action"));
        ASSERT_NE(undo, nullptr);
        QTest::mouseClick(undo, Qt::LeftButton);
        uitest::processEvents();
        EXPECT_EQ(feedback(), t.trashRestoreFailed());
        EXPECT_FALSE(shownIds(screen_->calendarCards()).contains(event.id));
        EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("calendar-undo-failed-") + QString::fromLatin1(language)).isNull());
        window_.reset();
        uitest::processEvents();
    }
}

// Goes through the editor's three uses, change, copy and add, with answers set beforehand, and
// ends with a write that is refused. Each step starts from the events the one before has stored.
TEST_F(CalendarScreenTest, TheEditorsAnswersAreStoredAndACopyNeverReplacesItsOriginal)
{
    ScheduleEvent original = storeEvent("e1", DateTime::fromParts(2025, 9, 17), EventType::training, QStringLiteral("18:00"));
    openScreen();
    screen_->selectDay(QDate(2025, 9, 17));
    screen_->chooseView(View::month);

    // A tap opens the event; the edited event replaces it.
    editorAnswer_ = original;
    editorAnswer_->startTime = QStringLiteral("19:00");
    // The recording editor answers within the click, so the changed time is already stored and
    // shown when the next lines look.
    QTest::mouseClick(card("e1"), Qt::LeftButton);
    ASSERT_EQ(editorCalls_.size(), 1);
    EXPECT_EQ(editorCalls_[0].eventId, QStringLiteral("e1"));
    EXPECT_FALSE(editorCalls_[0].duplicate);
    EXPECT_EQ(card("e1")->timeText(), QStringLiteral("19:00"));

    // A copy that comes back under the original's id is added, not written over it.
    screen_->runMenuAction(QStringLiteral("duplicate"), card("e1")->event());
    ASSERT_EQ(editorCalls_.size(), 2);
    EXPECT_TRUE(editorCalls_[1].duplicate);
    QList<ScheduleEvent> stored = ScheduleService::loadForActiveTeam();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].id, QStringLiteral("e1"));
    EXPECT_NE(stored[1].id, QStringLiteral("e1"));
    EXPECT_FALSE(stored[1].id.isEmpty());

    // A new event is proposed on the selected day, in every view; cancelling adds nothing.
    editorAnswer_.reset();
    screen_->chooseView(View::week);
    screen_->selectDay(QDate(2025, 9, 19));
    screen_->addButton()->click();
    ASSERT_EQ(editorCalls_.size(), 3);
    EXPECT_EQ(editorCalls_[2].eventId, std::nullopt);
    EXPECT_EQ(editorCalls_[2].initialDay, QDate(2025, 9, 19));
    EXPECT_EQ(ScheduleService::loadForActiveTeam().size(), 2);

    // A refused write says so instead of pretending.
    editorAnswer_ = original;
    followActiveTeam();
    // Leaves the guest entry in the store but clears the mode the screen looks at. The screen
    // therefore lets the edit through as if the team were its own, and the refusal comes from the
    // write itself, which is the path under test.
    ReadOnlyMode::resetForTests();
    ASSERT_FALSE(ReadOnlyMode::active());
    screen_->editEvent(original);
    EXPECT_EQ(feedback(), AppLocale::textsOf(screen_).dataBlockedReadOnly());
}

// Actions that leave the screen have to report how they ended. Each outcome is forced through a
// fake, the link launcher first and then the archive routine.
TEST_F(CalendarScreenTest, OutsideCalendarAndArchiveReportTheirOutcome)
{
    ScheduleEvent match = storeEvent("m1", DateTime::fromParts(2025, 3, 7), EventType::match, QStringLiteral("18:00"));
    openScreen();
    screen_->runMenuAction(QStringLiteral("calendar"), match);
    ASSERT_EQ(launcher_->opened.size(), 1u);
    const QUrl url = launcher_->opened[0];
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.path(), QStringLiteral("/calendar/render"));
    // The event has a start and no end, and the link gives it two hours: 18:00 to 20:00 on the
    // same day. Decoding first keeps the comparison free of percent escapes.
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("dates"), QUrl::FullyDecoded),
        QStringLiteral("20250307T180000/20250307T200000"));
    // The fake now reports that the link could not be opened, and the same match is sent again.
    launcher_->succeed = false;
    screen_->addToCalendar(match);
    EXPECT_EQ(feedback(), QStringLiteral("Unable to open Google Calendar"));

    const AppLocalizations& t = AppLocale::textsOf(screen_);
    const struct {
        EventArchiveResult result;
        QString notice;
    } cases[] = {
        { EventArchiveResult::added, t.calToArchiveDone() },
        { EventArchiveResult::alreadyThere, t.calToArchiveAlready() },
        { EventArchiveResult::noTeam, t.calToArchiveNoTeam() },
        { EventArchiveResult::failed, t.dataOperationFailed() },
        { EventArchiveResult::notAMatch, QString() },
    };
    for (const auto& c : cases) {
        // Cleared before each outcome. The last case expects no notice, and one left over from the
        // case before would be taken for its answer.
        host_->clear();
        archiveResult_ = c.result;
        screen_->runMenuAction(QStringLiteral("archive"), match);
        EXPECT_EQ(feedback(), c.notice);
    }
    EXPECT_EQ(archived_.size(), 5);
    // Never offered for other types.
    ScheduleEvent training = match;
    training.type = EventType::training;
    // The action is called directly for a training. The routine must not be reached at all, so the
    // count stays at the five calls made by the loop.
    screen_->runMenuAction(QStringLiteral("archive"), training);
    EXPECT_EQ(archived_.size(), 5);
}

// The week is chosen beforehand on purpose, so that the month seen at the end can come only from
// the tour's first step.
TEST_F(CalendarScreenTest, TheDetailedTourHasSevenStepsAlsoOnAnEmptyCalendar)
{
    openScreen();
    ASSERT_TRUE(ScreenTours::has(QStringLiteral("calendar")));
    ASSERT_TRUE(ScreenTours::has(QStringLiteral("calendar:detail")));
    screen_->chooseView(View::week);
    const AppLocalizations& t = AppLocale::textsOf(screen_);
    // Stands in for the user and steps through the tour, keeping the title and highlighted areas
    // of each step. It has to exist before the tour starts and stay until it ends.
    SpotlightDriver driver;
    bool done = false;
    bool finished = false;
    // The coroutine uses the lambda's captures after it is suspended, so both the lambda and the
    // task must live until it is done. That is why each has a name in this scope and neither is a
    // temporary.
    auto run = [&]() -> QCoro::Task<void> {
        finished = co_await ScreenTours::run(QStringLiteral("calendar:detail"));
        done = true;
    };
    auto task = run();
    ASSERT_TRUE(uitest::waitUntil([&done] { return done; }, 10s));
    EXPECT_TRUE(finished);
    EXPECT_EQ(driver.titles,
        (QStringList { t.calTourViewsTitle(), t.calTourAddTitle(), t.calTourShareTitle(), t.calTourMenuTitle(),
            t.calTourAttTitle(), t.calTourCallTitle(), t.calTourWhereTitle() }));
    ASSERT_EQ(driver.holes.size(), 7);
    EXPECT_EQ(screen_->view(), View::month); // the first step shows the month
    // The first step points at two things at once; the step for the add button has a single area,
    // which must cover the button's centre.
    EXPECT_EQ(driver.holes[0].size(), 2);
    const QPoint addCentre = screen_->addButton()->mapTo(window_.get(), screen_->addButton()->rect().center());
    ASSERT_EQ(driver.holes[1].size(), 1);
    EXPECT_TRUE(driver.holes[1][0].contains(addCentre));
    EXPECT_TRUE(driver.holes[3].isEmpty()); // no card to point at

    window_.reset();
    uitest::processEvents();
    // The tours belong to the open screen: they are registered while it exists and gone once it is
    // destroyed, so none can be started that points at deleted widgets.
    EXPECT_FALSE(ScreenTours::has(QStringLiteral("calendar")));
}

// Compares the raw stored text before and after, so any write to the user's calendar would show,
// even one that left the number of events unchanged.
TEST_F(CalendarScreenTest, TheGuidedTourOpensTheCalendarOnDemoDataAndWritesNothing)
{
    storeEvent("mine", DateTime::fromDate(CalendarDays::today()));
    const auto before = Preferences::store().getString(QStringLiteral("schedule_events_v1"));
    // Demo mode lasts as long as this object. The user's text is read before it starts, to compare
    // with what the preferences hold after the deletion.
    DemoMode::Session demo;
    const auto build = MainFlowScreens::standard().tourScreens.value(QStringLiteral("calendar"));
    ASSERT_TRUE(build);
    openScreen();
    // The page comes from the tour's own builder, not from the class directly, and is pushed on
    // top of the screen that openScreen made. The checks therefore speak of `page` and not of
    // screen_.
    auto* page = qobject_cast<CalendarScreen*>(build(navigator_));
    ASSERT_NE(page, nullptr);
    navigator_->push(page);
    uitest::processEvents();
    const QList<ScheduleEvent> demoEvents = ScheduleService::loadForActiveTeam();
    ASSERT_FALSE(demoEvents.isEmpty());
    EXPECT_EQ(page->events(), demoEvents);
    page->deleteEvent(demoEvents.first());
    // Deleting a demo event must not be answered as if the team were read-only; the demo takes the
    // change without passing it on to the user's data.
    EXPECT_NE(feedback(), AppLocale::textsOf(page).dataBlockedReadOnly());
    EXPECT_EQ(Preferences::store().getString(QStringLiteral("schedule_events_v1")), before);
}

// Finds the merge-or-replace dialog among the application's top-level windows, as the screen gives
// no access to it. Hidden ones are skipped, so one that has been closed but not yet deleted does
// not count. Null while there is none, which lets the cases poll with it.
AlertDialog* importChoice()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<AlertDialog*>(top); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Follows one file out and back in: export, merge, replace, a damaged file and a cancelled choice,
// in that order. Each step builds on the events left by the one before.
TEST_F(CalendarScreenTest, TheCalendarFileGoesOutAndComesBackByChoice)
{
    storeEvent("a1", DateTime::fromParts(2025, 3, 7), EventType::training, QStringLiteral("18:00"));
    storeEvent("b1", DateTime::fromParts(2025, 3, 8), EventType::training, std::nullopt, QStringLiteral("t-other"));
    openScreen();
    const AppLocalizations& t = AppLocale::textsOf(screen_);

    // The menu shows each entry's subtitle under its title.
    QMenu* menu = screen_->buildFileMenu();
    QStringList subtitles;
    for (QLabel* line : menu->findChildren<QLabel*>(QStringLiteral("menu-row-subtitle")))
        subtitles << line->text();
    EXPECT_EQ(subtitles, (QStringList { t.calExportJsonSub(), t.calImportJsonSub() }));
    menu->popup(screen_->mapToGlobal(QPoint(400, 60)));
    uitest::processEvents();
    uitest::shoot(menu, QStringLiteral("calendar-file-menu"));
    menu->close();
    uitest::processEvents();

    // Export: the loaded events, under the file's name.
    screen_->exportJson();
    EXPECT_EQ(dialogs_->lastSuggestedName, QStringLiteral("VolleyKELM_Calendar.json"));
    // Decoding what the dialog received gives the active team's events alone, so the other team's
    // "b1" has not gone out with them.
    EXPECT_EQ(CalendarBackupFile::decode(dialogs_->lastBytes), ScheduleService::loadForActiveTeam());

    // The same file merged back adds nothing and says so.
    const QString path = tempPath(QStringLiteral("calendar.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dialogs_->lastBytes);
    file.close();
    // The scripted dialog answers the next open request with this path, so the menu action reads
    // the file just written.
    dialogs_->nextOpen = path;
    screen_->buildFileMenu()->findChild<QAction*>(QStringLiteral("calendar-file-import"))->trigger();
    ASSERT_TRUE(uitest::waitUntil([] { return importChoice() != nullptr; }));
    importChoice()->findChild<QPushButton*>(QStringLiteral("calendar-import-merge"))->click();
    // Nothing added and one skipped: the single event of the file, "a1", is already in the
    // calendar.
    ASSERT_TRUE(uitest::waitUntil([&] { return feedback() == t.calImportedSkipped(0, 1); }));

    // Another team's event id in the file: replace keeps both teams' events apart.
    const QList<ScheduleEvent> all = ScheduleService::load();
    const auto other = std::find_if(all.begin(), all.end(), [](const ScheduleEvent& e) { return e.id == "b1"; });
    ASSERT_NE(other, all.end());
    const ScheduleEvent foreign = *other;
    // The file carries the id "b1", which belongs to another team in the store. Replacing removes
    // "a1" and must give the imported event a fresh id, or it would overwrite the other team's.
    // That leaves one event for each team, two in all.
    screen_->importBytes(CalendarBackupFile::encode({ foreign }));
    ASSERT_TRUE(uitest::waitUntil([] { return importChoice() != nullptr; }));
    importChoice()->findChild<QPushButton*>(QStringLiteral("calendar-import-replace"))->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return feedback() == t.calImported(1); }));
    const QList<ScheduleEvent> mine = ScheduleService::loadForActiveTeam();
    ASSERT_EQ(mine.size(), 1);
    EXPECT_NE(mine[0].id, QStringLiteral("b1"));
    EXPECT_EQ(shownIds(screen_->calendarCards()).size(), 0); // March is not the shown month
    EXPECT_EQ(ScheduleService::load().size(), 2);

    // A damaged file is said and changes nothing; a cancelled choice neither.
    const auto before = Preferences::store().getString(QStringLiteral("schedule_events_v1"));
    // The first element could be read, but the second is a number and not an event. One bad
    // element refuses the whole file, so no choice is offered and nothing is taken over.
    screen_->importBytes("[{\"id\":\"1\",\"date\":\"2025-03-01\"}, 7]");
    ASSERT_TRUE(uitest::waitUntil([&] { return feedback() == t.calImportInvalid(); }));
    EXPECT_EQ(importChoice(), nullptr);
    screen_->importBytes(CalendarBackupFile::encode({ foreign }));
    ASSERT_TRUE(uitest::waitUntil([] { return importChoice() != nullptr; }));
    // Closing the dialog without choosing counts as cancelling: the stored text must be the same
    // to the letter as before both attempts.
    importChoice()->close();
    uitest::processEvents();
    EXPECT_EQ(Preferences::store().getString(QStringLiteral("schedule_events_v1")), before);

    // A followed team's calendar can be saved, not replaced.
    followActiveTeam();
    EXPECT_EQ(screen_->fileMenuKeys(), QStringList { "export" });
    screen_->exportJson();
    EXPECT_EQ(CalendarBackupFile::decode(dialogs_->lastBytes), ScheduleService::loadForActiveTeam());
}

// Large calendar files are read and checked off the window's thread, and a calendar
// the preference file could not hold is refused up front, saying so, with nothing
// written; a file larger than any calendar is refused unread.
TEST_F(CalendarScreenTest, ACalendarTooLargeToStoreIsRefusedBeforeAnythingIsWritten)
{
    Preferences::setStore(std::make_unique<JsonFilePreferenceStore>(configDir() + QStringLiteral("/preferences.json")));
    // The new store does not hold the team made in SetUp, so one is created again and teamId_
    // follows it. Without this the helpers would use the id of a team that the store does not
    // know.
    teamId_ = TeamsService::create(QStringLiteral("Falchi"))->id;
    openScreen();
    const AppLocalizations& t = AppLocale::textsOf(screen_);
    QList<ScheduleEvent> events;
    // The events carry no team of their own; the import gives them the active one, which is why
    // loadForActiveTeam finds them afterwards. 1 + i % 28 stays between 1 and 28, a valid day in
    // any month.
    for (int i = 0; i < 2000; ++i) {
        ScheduleEvent e;
        e.id = QStringLiteral("f%1").arg(i);
        e.date = DateTime::fromParts(2025, 3, 1 + i % 28);
        e.gymName = QStringLiteral("Palestra comunale");
        events.append(e);
    }
    const QByteArray file = CalendarBackupFile::encode(events);
    const qint64 stored = ScheduleService::storedBytes(events);

    // Room for the events, then room for less than them.
    for (const bool fits : {true, false}) {
        SCOPED_TRACE(fits ? "fits" : "too large");
        // Fills the file with one-byte letters up to a chosen distance from its limit. In the
        // first round twice the calendar's size and 4096 bytes are left, so it fits; in the second
        // only half its size is, so it cannot.
        const qint64 bulk = JsonFilePreferenceStore::kMaxFileBytes - (fits ? 2 * stored + 4096 : stored / 2);
        // Takes out the calendar that the first round imported. Left in place, it would use up
        // space and its ids would make the second import skip the events instead of adding them.
        ASSERT_TRUE(Preferences::store().remove(QStringLiteral("schedule_events_v1")));
        ASSERT_TRUE(Preferences::store().setString(QStringLiteral("bulk_v1"), QString(bulk, QLatin1Char('x'))));
        // The file's bytes with the filler already in it, taken before the import. The refused
        // round compares against them to show that the file was not rewritten.
        const QByteArray before = [&] {
            QFile prefsFile(configDir() + QStringLiteral("/preferences.json"));
            return prefsFile.open(QIODevice::ReadOnly) ? prefsFile.readAll() : QByteArray();
        }();
        // Removes the notice of the round before, or the wait for a non-empty feedback further
        // down would end on the old one.
        host_->hideCurrent();
        screen_->importBytes(file);
        ASSERT_TRUE(uitest::waitUntil([] { return importChoice() != nullptr; }));
        importChoice()->findChild<QPushButton*>(QStringLiteral("calendar-import-merge"))->click();
        const QString said = fits ? t.calImported(2000) : t.calImportTooLarge(32);
        ASSERT_TRUE(uitest::waitUntil([&] { return !feedback().isEmpty(); }, 60s));
        EXPECT_EQ(feedback(), said);
        EXPECT_EQ(ScheduleService::loadForActiveTeam().size(), fits ? 2000 : 0);
        if (!fits) {
            QFile prefsFile(configDir() + QStringLiteral("/preferences.json"));
            ASSERT_TRUE(prefsFile.open(QIODevice::ReadOnly));
            EXPECT_EQ(prefsFile.readAll(), before);
        }
    }

    host_->hideCurrent();
    // One byte over the limit and made of blanks. If it were read it would be reported as an
    // invalid file, so the message about its size shows that the size is checked first.
    screen_->importBytes(QByteArray(CalendarBackupFile::kMaxBytes + 1, ' '));
    ASSERT_TRUE(uitest::waitUntil([&] { return !feedback().isEmpty(); }, 60s));
    EXPECT_EQ(feedback(), t.calImportTooLarge(16));
    EXPECT_EQ(importChoice(), nullptr);
}
// A calendar import that meets a full disk says the disk is full, as a restore does;
// a write that failed for a cause the store could not tell asks to try again. Either
// way nothing of the file is stored and the calendar stays as it was.
TEST_F(CalendarScreenTest, AnImportOnAFullDiskSaysTheDiskIsFullAndChangesNothing)
{
    const QString path = configDir() + QStringLiteral("/preferences.json");
    auto file = std::make_unique<JsonFilePreferenceStore>(path);
    // Kept to set the write hook later; the store itself is owned by Preferences from the next
    // line on.
    JsonFilePreferenceStore* store = file.get();
    Preferences::setStore(std::move(file));
    teamId_ = TeamsService::create(QStringLiteral("Falchi"))->id;
    storeEvent("kept", DateTime::fromDate(CalendarDays::today()), EventType::training, QStringLiteral("18:00"));
    // A case without a cause stands for a write that failed with nothing known about why, and
    // expects the general message instead of the one about the disk.
    const struct {
        const char* language;
        std::optional<WriteFailure::Cause> cause;
    } cases[] = { { "en", WriteFailure::Cause::diskFull }, { "it", WriteFailure::Cause::diskFull }, { "en", std::nullopt } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.cause ? " full" : " unknown"));
        openScreen(QString::fromLatin1(c.language));
        const AppLocalizations& t = AppLocale::textsOf(screen_);
        const QByteArray before = [&] {
            QFile prefsFile(path);
            return prefsFile.open(QIODevice::ReadOnly) ? prefsFile.readAll() : QByteArray();
        }();
        // Returning false makes the write fail. The cause, when there is one, is noted first, as
        // the screen has to find it when it chooses its message.
        store->setWriteHook([cause = c.cause](const QByteArray&) {
            if (cause)
                WriteFailure::note(*cause);
            return false;
        });
        // Three events, all on today: with perDay 3 the indexes 0 to 2 divide to day 0. Had they
        // been stored, they would show up beside "kept" in the month on screen.
        screen_->importBytes(CalendarBackupFile::encode(calendarOf("f", 3, CalendarDays::today(), 3)));
        ASSERT_TRUE(uitest::waitUntil([] { return importChoice() != nullptr; }));
        importChoice()->findChild<QPushButton*>(QStringLiteral("calendar-import-merge"))->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return !feedback().isEmpty(); }, 60s));
        EXPECT_EQ(feedback(), c.cause ? t.calImportDiskFull() : t.statsSaveFailed());
        if (c.cause)
            uitest::shoot(window_.get(), QStringLiteral("calendar-import-disk-full-") + QString::fromLatin1(c.language));
        // The hook is taken out before the checks, so that the following round can again write
        // normally.
        store->setWriteHook({});
        EXPECT_EQ(ScheduleService::loadForActiveTeam().size(), 1);
        EXPECT_TRUE(uitest::waitUntil([&] { return shownIds(screen_->calendarCards()) == QStringList { "kept" }; }));
        QFile prefsFile(path);
        ASSERT_TRUE(prefsFile.open(QIODevice::ReadOnly));
        // The bytes must be those from before the attempt, which also rules out a half-written
        // file.
        EXPECT_EQ(prefsFile.readAll(), before);
        window_.reset();
    }
}

// The stored calendar is read, joined with the file and written on a worker: the window
// keeps answering while the file is written, and shows the outcome once it is stored.
TEST_F(CalendarScreenTest, AnImportIsJoinedAndWrittenWhileTheWindowAnswers)
{
    const QString events = QStringLiteral("schedule_events_v1");
    // A store that keeps count of which thread reads the named key, so that the case can tell a
    // read on the window's thread from one on a worker.
    auto owned = std::make_unique<ThreadWatchingStore>(configDir() + QStringLiteral("/preferences.json"), QStringList { events });
    ThreadWatchingStore* store = owned.get();
    Preferences::setStore(std::move(owned));
    teamId_ = TeamsService::create(QStringLiteral("Falchi"))->id;
    QList<ScheduleEvent> file;
    for (int i = 0; i < 300; ++i) {
        // A hundred stored events under "s" ids and three hundred in the file under "f" ids. No id
        // occurs in both, so nothing is skipped and the calendar ends with 400.
        if (i < 100)
            storeEvent(QStringLiteral("s%1").arg(i), DateTime::fromParts(2025, 4, 1 + i % 28));
        ScheduleEvent e;
        e.id = QStringLiteral("f%1").arg(i);
        e.date = DateTime::fromParts(2025, 3, 1 + i % 28);
        file.append(e);
    }
    openScreen();
    const AppLocalizations& t = AppLocale::textsOf(screen_);

    // Atomic because the hook sets them on whichever thread writes while the test reads them on
    // its own.
    std::atomic_bool writing = false;
    std::atomic_bool writtenOnWindowThread = false;
    QSemaphore release;
    store->setWriteHook([&](const QByteArray&) {
        writtenOnWindowThread = QThread::currentThread() == qApp->thread();
        writing = true;
        // Bounded, so that a write made on the window's thread fails the test, not the run.
        release.tryAcquire(1, 5000);
        return true;
    });
    screen_->importBytes(CalendarBackupFile::encode(file));
    ASSERT_TRUE(uitest::waitUntil([] { return importChoice() != nullptr; }));
    // Watching starts only now, because opening the small calendar above reads it on the window's
    // thread, which is allowed and would otherwise be counted.
    store->watch(true);
    importChoice()->findChild<QPushButton*>(QStringLiteral("calendar-import-merge"))->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return writing.load(); }));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    // The write is held by the semaphore during this wait. Three ticks of the timer can come only
    // if the window's event loop runs meanwhile; a blocked window would yield none within the
    // three seconds.
    const bool answered = uitest::waitUntil([&] { return ticks >= 3; }, 3s);
    // Released before the result is asserted, so that a failure does not leave the worker waiting
    // out its five seconds.
    release.release();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(uitest::waitUntil([&] { return !feedback().isEmpty(); }, 60s));
    store->watch(false);
    // The hook refers to variables of this function, so it must be gone before they are.
    store->setWriteHook({});

    EXPECT_EQ(feedback(), t.calImported(300));
    EXPECT_FALSE(writtenOnWindowThread);
    EXPECT_EQ(store->readsOnWindowThread(), 0);
    EXPECT_EQ(ScheduleService::loadForActiveTeam().size(), 400);
    EXPECT_EQ(screen_->events().size(), 400);
}

// Counts the paint events of the widgets it watches.
struct PaintCounter : QObject {
    int count = 0;
    // Looks on without taking part: returning false lets the event go on to the widget, which
    // therefore still paints.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Shares an empty week first, then one with events, then one whose save fails. The drawing runs
// after the click returns, so the notice in between can be examined before the picture is there.
TEST_F(CalendarScreenTest, ThePlanOfTheShownWeekIsDrawnUnderANoticeAndOfferedAsAFile)
{
    const QDate wednesday(2025, 3, 12);
    storeEvent("wed", DateTime::fromDate(wednesday), EventType::training, QStringLiteral("18:00"));
    ScheduleEvent sunday = storeEvent("sun", DateTime::fromParts(2025, 3, 16, 18, 0), EventType::match, QStringLiteral("18:00"));
    sunday.opponent = QStringLiteral("Lions");
    sunday.matchGymName = QStringLiteral("PalaLions");
    ASSERT_EQ(ScheduleService::addOrUpdate(sunday), WriteResult::saved);
    openScreen(QStringLiteral("ja"));
    const AppLocalizations& ja = AppLocale::textsOf(screen_);
    // The week of the 19th comes after both events, so sharing it reports an empty period at once
    // instead of offering a file.
    screen_->selectDay(QDate(2025, 3, 19));
    screen_->chooseView(View::week);
    screen_->shareButton()->click();
    EXPECT_EQ(feedback(), ja.calNoEventsInPeriod());
    EXPECT_EQ(navigator_->depth(), 0);
    host_->clear();

    // While the plan is drawn a notice says so, with its spinner; it is gone when the
    // save dialog opens with the picture.
    screen_->previousWeek();
    // Emptied so that a name appearing in it can serve as the sign that the save dialog has been
    // reached.
    dialogs_->lastSuggestedName.clear();
    // The notice is painted on the window before the drawing holds the thread.
    PaintCounter painted;
    // Attaches the counter at the moment the notice becomes current. Attached after the click it
    // would miss a paint that took place within the click, the very one to be proved.
    const QMetaObject::Connection watch = QObject::connect(host_, &NoticeHost::currentChanged, [&] {
        if (FloatingNotice* shown = host_->current())
            shown->installEventFilter(&painted);
    });
    screen_->shareButton()->click();
    QObject::disconnect(watch);
    ASSERT_NE(host_->current(), nullptr);
    // Checked right after the click and before further events are processed, so the paint has
    // already happened by the time the drawing can start.
    EXPECT_GE(painted.count, 1);
    QWidget* generating = host_->current()->findChild<QWidget*>(QStringLiteral("calendar-plan-generating"));
    ASSERT_NE(generating, nullptr);
    EXPECT_TRUE(uitest::showsText(generating, ja.calGeneratingImage()));
    EXPECT_NE(generating->findChild<BusySpinner*>(), nullptr);
    uitest::shoot(window_.get(), QStringLiteral("calendar-plan-generating-ja"));
    ASSERT_TRUE(uitest::waitUntil([&] { return !dialogs_->lastSuggestedName.isEmpty(); }));
    EXPECT_EQ(dialogs_->lastSuggestedName, QStringLiteral("VolleyKELM_Piano.png"));
    const QImage image = QImage::fromData(dialogs_->lastBytes);
    EXPECT_EQ(image.width(), 1050);
    ASSERT_TRUE(image.save(uitest::screenshotDir() + QStringLiteral("/calendar-plan-week-ja.png")));
    EXPECT_EQ(host_->current(), nullptr);
    EXPECT_EQ(navigator_->depth(), 0);

    // A picture that cannot be written is said.
    dialogs_->nextSave.status = FileSaveOutcome::Status::failed;
    dialogs_->nextSave.error = QStringLiteral("disk full");
    screen_->shareButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return host_->current() && host_->current()->text() == ja.calGenerationError(QStringLiteral("disk full")); }));

    // The month's plan in German, looked at as well.
    AppLocale::setContextLanguage(window_.get(), QStringLiteral("de"));
    // The month's plan is made from the stored events without the screen, so it is drawn here
    // directly; the result is saved as a picture to be looked at.
    const CalendarPlan month = CalendarPlan::of(CalendarPlan::Period::month, ScheduleService::loadForActiveTeam(),
        wednesday, 2025, 3, lookupAppLocalizations(QStringLiteral("de")));
    const CalendarPlanPicture picture(month, 560, wednesday, lookupAppLocalizations(QStringLiteral("de")));
    ASSERT_TRUE(ExportRendering::render(picture, CalendarPlan::kPixelRatio)
                    .save(uitest::screenshotDir() + QStringLiteral("/calendar-plan-month-de.png")));
}

// A great calendar file added to a great calendar: the month shows the merged days
// once, the days it showed before are gone from sight at once and from the window a
// few a turn later, and the agenda follows.
TEST_F(CalendarScreenTest, AGreatImportShowsTheMergedMonthAndLetsTheOldDaysGo)
{
    const QDate today = CalendarDays::today();
    // Four events a day from 300 days ago: 6000 of them fill 1500 days, so the present month is
    // covered in full. Both calendars use the same days and times and differ only in the prefix of
    // their ids.
    const auto calendar = [&](const char* prefix, int count) { return calendarOf(prefix, count, today.addDays(-300), 4); };
    const QList<ScheduleEvent> stored = calendar("s", 6000);
    ASSERT_EQ(ScheduleService::saveAll(stored), WriteResult::saved);
    openScreen();
    ASSERT_TRUE(uitest::waitUntil([&] { return screen_->events().size() == stored.size(); }, std::chrono::seconds(60)));
    int thisMonth = 0;
    for (const ScheduleEvent& e : stored)
        thisMonth += e.date.date().year() == today.year() && e.date.date().month() == today.month() ? 1 : 0;
    ASSERT_TRUE(monthShowsAfterScrolling(thisMonth));

    screen_->importBytes(CalendarBackupFile::encode(calendar("f", 6000)));
    ASSERT_TRUE(uitest::waitUntil([] { return importChoice() != nullptr; }, std::chrono::seconds(60)));
    importChoice()->findChild<QPushButton*>(QStringLiteral("calendar-import-merge"))->click();
    // Twice the number, since no id of the file is in the store already and nothing is skipped.
    ASSERT_TRUE(uitest::waitUntil([&] { return screen_->events().size() == 2 * stored.size(); }, std::chrono::seconds(60)));
    // Each day of the month once, with both calendars' events; none of the old blocks.
    ASSERT_TRUE(monthShowsAfterScrolling(2 * thisMonth));
    const QStringList pills = screen_->calendarPillTexts();
    // A set drops repeated texts, so equal sizes mean that no day has two pills. A block of the
    // old month still in the list would repeat one.
    EXPECT_EQ(QSet<QString>(pills.begin(), pills.end()).size(), pills.size());
    // The search through the children also finds cards of discarded days that wait to be deleted.
    // Their number comes down to that of the cards in use only when the last of them is gone.
    ASSERT_TRUE(uitest::waitUntil([&] {
        return screen_->findChildren<EventCard*>().size() == screen_->calendarCards().size() + screen_->agendaCards().size();
    }));
    EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("calendar-great-import-en")).isNull());
}

// Counts the event cards polished (each once, as it is built) in each turn.
struct CardBuildCounter : QObject {
    int count = 0;
    // A widget is polished once before it is first shown, so counting these events counts new
    // cards and not repaints. It needs the cards' events from all over, hence the filter on the
    // application below.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && qobject_cast<EventCard*>(object))
            ++count;
        return false;
    }
};

// The turn that shows a great import's result, and every turn after it, builds a few
// cards of the view in sight alone: the agenda under its tab is built when it is shown.
TEST_F(CalendarScreenTest, AGreatImportBuildsAFewCardsOfTheViewInSightEachTurn)
{
    const QDate today = CalendarDays::today();
    // Starting from the first of the month, 200 days back, makes the month's total exact: the 3000
    // days of two events each cover it whole, so it holds twice its number of days.
    const QDate first(today.year(), today.month(), 1);
    const auto calendar = [&](const char* prefix, int count) { return calendarOf(prefix, count, first.addDays(-200), 2); };
    const QList<ScheduleEvent> stored = calendar("s", 6000);
    ASSERT_EQ(ScheduleService::saveAll(stored), WriteResult::saved);
    openScreen();
    ASSERT_TRUE(uitest::waitUntil([&] { return screen_->events().size() == stored.size(); }, 60s));
    const int thisMonth = 2 * first.daysInMonth();
    ASSERT_TRUE(monthShowsAfterScrolling(thisMonth));
    EXPECT_TRUE(screen_->agendaCards().isEmpty()) << "the agenda is built out of sight";

    screen_->importBytes(CalendarBackupFile::encode(calendar("f", 6000)));
    ASSERT_TRUE(uitest::waitUntil([] { return importChoice() != nullptr; }, 60s));
    // The month shown so far goes a few cards a turn too.
    int deleted = 0;
    // Taken after the file is read and before the merge is chosen, so these are the cards that the
    // merge must remove. Only the length of the list is used later, as the pointers go stale one
    // by one.
    const QList<EventCard*> old = screen_->findChildren<EventCard*>();
    for (EventCard* card : old)
        QObject::connect(card, &QObject::destroyed, [&deleted] { ++deleted; });
    CardBuildCounter built;
    qApp->installEventFilter(&built);
    importChoice()->findChild<QPushButton*>(QStringLiteral("calendar-import-merge"))->click();
    // Four events a day from both calendars: a turn stops at the day that reaches its
    // share of cards, so it builds at most that share and three more. A turn deletes
    // blocks of days until its share is reached, and a block of the old month (two
    // events a day) holds a turn's cards at most.
    const int most = EventGroupList::kCardsPerTurn + 3;
    // The worst turn stands one card short of its share and then takes a whole block. With shares
    // of 10 deleted and 8 built that would be 9 + 8 = 17.
    const int mostDeleted = EventGroupList::kCardsDeletedPerTurn - 1 + EventGroupList::kCardsPerTurn;
    QList<int> turns;
    QList<int> deletions;
    const QDeadlineTimer deadline(60s);
    // Runs until the new month is complete and the last old card is gone, as either may finish
    // first. The deadline ends a run that stalls, and the checks after the loop then show what was
    // missing.
    while ((shownIds(screen_->calendarCards()).size() < 2 * thisMonth || deleted < old.size()) && !deadline.hasExpired()) {
        built.count = 0;
        const int before = deleted;
        scrollMonthDown(screen_);
        // One call is one turn. The counts are taken around it, so work done in a later turn is
        // not added to this one.
        QCoreApplication::processEvents();
        if (built.count > 0)
            turns << built.count;
        if (deleted > before)
            deletions << deleted - before;
        // While the worker is still joining and writing, a short sleep keeps the loop from
        // spinning. Once the events have arrived it goes on without pausing.
        if (screen_->events().size() < 2 * stored.size())
            QThread::msleep(2);
    }
    qApp->removeEventFilter(&built);
    ASSERT_EQ(shownIds(screen_->calendarCards()).size(), 2 * thisMonth);
    EXPECT_EQ(deleted, old.size());
    for (int count : std::as_const(deletions))
        EXPECT_LE(count, mostDeleted) << "cards deleted per turn: " << QDebug::toString(deletions).toStdString();
    EXPECT_EQ(screen_->events().size(), 2 * stored.size());
    // More than four turns that built cards, to show that the work really was spread; the limit
    // for each turn would mean little if there were just one.
    EXPECT_GT(turns.size(), 4);
    for (int count : std::as_const(turns))
        EXPECT_LE(count, most) << "cards built per turn: " << QDebug::toString(turns).toStdString();
    EXPECT_TRUE(screen_->agendaCards().isEmpty());

    // Shown, the agenda starts with today's days, both calendars' events.
    screen_->showAgenda(true);
    ASSERT_TRUE(uitest::waitUntil([&] { return !screen_->agendaCards().isEmpty(); }));
    const QStringList agenda = shownIds(screen_->agendaCards());
    // The index of today's first event: days since the calendar began, times two. On the 15th that
    // is (14 + 200) * 2 = 428, so "s428" and "f428" both have to be listed.
    EXPECT_TRUE(agenda.contains(QStringLiteral("s%1").arg((today.toJulianDay() - first.toJulianDay() + 200) * 2)));
    EXPECT_TRUE(agenda.contains(QStringLiteral("f%1").arg((today.toJulianDay() - first.toJulianDay() + 200) * 2)));
    EXPECT_EQ(screen_->agendaPillTexts().value(0), CalendarDateTexts::dayLabel(today, today, true, AppLocale::textsOf(screen_)));
}

// A calendar closed with a busy month in it deletes its cards a few a turn, then
// itself: the window answers meanwhile.
TEST_F(CalendarScreenTest, AClosedCalendarDeletesItsCardsAFewATurn)
{
    const QDate first(CalendarDays::today().year(), CalendarDays::today().month(), 1);
    const QList<ScheduleEvent> month = calendarOf("m", 8 * first.daysInMonth(), first, 8);
    ASSERT_EQ(ScheduleService::saveAll(month), WriteResult::saved);
    // Built by hand and not with openScreen, because the calendar has to lie on top of another
    // page to be closed. screen_ stays unset here, so the helpers are given the screen.
    window_ = std::make_unique<QWidget>();
    window_->resize(760, 900);
    AppLocale::setContextLanguage(window_.get(), QStringLiteral("en"));
    auto* column = new QVBoxLayout(window_.get());
    navigator_ = new PageNavigator(window_.get());
    column->addWidget(navigator_);
    navigator_->setRoot(new QWidget(navigator_));
    window_->show();
    // Turns null by itself when the screen is deleted, which is what the loop below waits for.
    QPointer<CalendarScreen> screen = new CalendarScreen(recordingRoutines(), navigator_);
    navigator_->push(screen);
    ASSERT_TRUE(monthShowsAfterScrolling(month.size(), screen));

    int deleted = 0;
    for (EventCard* card : screen->findChildren<EventCard*>())
        QObject::connect(card, &QObject::destroyed, [&deleted] { ++deleted; });
    // Counted before the pop, while the cards are still children of the screen. Each of them must
    // be deleted once, so the two numbers have to agree at the end.
    const int cards = int(screen->findChildren<EventCard*>().size());
    navigator_->pop();
    int turns = 0;
    // The limit of a thousand turns makes a screen that never goes away fail the check after the
    // loop instead of hanging the run.
    while (screen && turns < 1000) {
        const int before = deleted;
        // Delivers deferred deletions and nothing else, so a turn holds deletions alone and can be
        // measured against the share for one turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++turns;
        EXPECT_LE(deleted - before, EventGroupList::kCardsDeletedPerTurn) << "turn " << turns;
    }
    EXPECT_TRUE(screen.isNull());
    EXPECT_EQ(deleted, cards);
    // No turn may delete more than its share, so there must be at least this many. A month of 30
    // days has 240 cards; at a share of 10 that would take 24 turns.
    EXPECT_GE(turns, cards / EventGroupList::kCardsDeletedPerTurn);
}

// Records which of the given widgets were laid out, moved or polished again.
struct RelayWatch : QObject {
    // The widgets that ought to stay untouched, set anew for each turn; the other two sets gather
    // what happened to them and by which kinds of event.
    QSet<const QObject*> watched;
    QSet<const QObject*> touched;
    QSet<int> types;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // These events stand for work on a widget that was already finished: a new size or place,
        // a request to lay out again, or a new style. Paint events are left out, since scrolling
        // causes them anyway.
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::LayoutRequest:
        case QEvent::Polish:
        case QEvent::StyleChange:
            if (watched.contains(object)) {
                touched.insert(object);
                types.insert(int(event->type()));
            }
            break;
        default: break;
        }
        return false;
    }
};

// Watches for hidden cost: if each added day laid out the days before it again, building a long
// month would grow slower with each turn.
TEST_F(CalendarScreenTest, AFullMonthIsBuiltWithoutLayingOutItsEarlierDaysAgain)
{
    // A busy club's month: eight events a day, hundreds of cards built over many turns.
    const QDate first(CalendarDays::today().year(), CalendarDays::today().month(), 1);
    QList<ScheduleEvent> month;
    for (int day = 0; day < first.daysInMonth(); ++day) {
        for (int i = 0; i < 8; ++i) {
            ScheduleEvent e;
            e.id = QStringLiteral("m%1-%2").arg(day).arg(i);
            e.type = EventType::training;
            e.date = DateTime::fromDate(first.addDays(day));
            e.startTime = QStringLiteral("%1:00").arg(8 + i, 2, 10, QLatin1Char('0'));
            e.gymName = QStringLiteral("Palestra Comunale");
            e.teamId = teamId_;
            month << e;
        }
    }
    ASSERT_EQ(ScheduleService::saveAll(month), WriteResult::saved);
    RelayWatch watch;
    qApp->installEventFilter(&watch);
    openScreen();
    // Takes the day blocks from the month's column, leaving out those already discarded but still
    // among its children, which would otherwise be watched while on their way out.
    const auto shownDays = [&] {
        QList<QWidget*> days;
        for (QWidget* day : screen_->monthColumn()->findChildren<QWidget*>(QStringLiteral("calendar-day-group")))
            if (!EventGroupList::discarded(day, screen_->monthColumn()))
                days << day;
        return days;
    };
    // Each turn, the days built three turns before (laid out and shown by now) are watched
    // with everything in them: none of them may be laid out, moved or polished again.
    QList<QList<QWidget*>> builtBefore;
    int turns = 0;
    int relaid = 0;
    QStringList relaidDays;
    // Goes on for at least four turns even if the cards are there sooner, because the watching
    // needs that much history before it has anything to compare.
    while (shownIds(screen_->calendarCards()).size() < month.size() || turns < 4) {
        ASSERT_LT(++turns, 400) << "the month never finished";
        builtBefore.append(shownDays());
        watch.watched.clear();
        watch.touched.clear();
        watch.types.clear();
        // Leads from each watched widget back to its day, so a day counts once however many of its
        // widgets were touched.
        QHash<const QObject*, QWidget*> dayOf;
        if (builtBefore.size() >= 4) {
            // The list has just been extended, so its fourth entry from the end is that of three
            // turns ago. On turn 4 that is entry 0, the days seen at the start of turn 1.
            for (QWidget* day : builtBefore.at(builtBefore.size() - 4)) {
                // The day, whatever holds it within the list, and all it holds.
                for (QWidget* outer = day; outer && outer != screen_->monthColumn(); outer = outer->parentWidget()) {
                    watch.watched.insert(outer);
                    dayOf.insert(outer, day);
                }
                for (QWidget* inside : day->findChildren<QWidget*>()) {
                    watch.watched.insert(inside);
                    dayOf.insert(inside, day);
                }
            }
        }
        scrollMonthDown(screen_);
        QCoreApplication::processEvents();
        QSet<QWidget*> days;
        for (const QObject* object : std::as_const(watch.touched))
            days.insert(dayOf.value(object));
        relaid += int(days.size());
        QStringList types;
        for (int type : std::as_const(watch.types))
            types << QString::number(type);
        // Notes the turn, the days hit and the event types, so that a failure of the check for
        // zero says where the extra layout came from.
        if (!days.isEmpty())
            relaidDays << QStringLiteral("turn %1: %2 of %3 (events %4)")
                              .arg(turns)
                              .arg(days.size())
                              .arg(watch.watched.size())
                              .arg(types.join(u','));
    }
    qApp->removeEventFilter(&watch);
    EXPECT_GT(turns, 10) << "the month is built a few days a turn";
    EXPECT_EQ(relaid, 0) << relaidDays.join(QStringLiteral("; ")).toStdString();
    // Still every day once, in order, each under its pill.
    const QStringList pills = screen_->calendarPillTexts();
    EXPECT_EQ(pills.size(), first.daysInMonth());
    QStringList ids;
    for (const ScheduleEvent& e : month)
        ids << e.id;
    // The events were made in order of day and hour, so comparing the lists shows that none is
    // missing, doubled or out of place after being built in pieces.
    EXPECT_EQ(shownIds(screen_->calendarCards()), ids);
}

} // namespace

namespace {

// A month of a thousand events builds the cards in view and a screen below them, not
// the month: opening it costs what the screen shows. Scrolling builds more, in event
// order, a busy day over several turns under its one pill.
TEST_F(CalendarScreenTest, ABusyMonthBuildsTheCardsInViewAndAScreenBelow)
{
    const QDate first(CalendarDays::today().year(), CalendarDays::today().month(), 1);
    // Forty events on each day, so a month of 30 days holds 1200 and a single day is larger than
    // what one turn builds.
    const QList<ScheduleEvent> month = calendarOf("b", 40 * first.daysInMonth(), first, 40);
    ASSERT_EQ(ScheduleService::saveAll(month), WriteResult::saved);
    QStringList order;
    for (const ScheduleEvent& e : month)
        order << e.id;
    openScreen();
    ASSERT_TRUE(uitest::waitUntil([&] { return screen_->events().size() == month.size(); }, std::chrono::seconds(60)));
    auto* scroll = screen_->findChild<QScrollArea*>(QStringLiteral("calendar-month-scroll"));
    ASSERT_NE(scroll, nullptr);
    // Gives a fixed number of rounds instead of waiting for a certain count, because the point is
    // to see where building stops by itself.
    const auto settle = [] {
        for (int i = 0; i < 30; ++i)
            uitest::processEvents();
    };
    settle();
    const int screenHeight = scroll->viewport()->height();
    // Examines the month after it has settled, once on opening and once after scrolling. An ASSERT
    // failing in here leaves this lambda alone, and the test goes on.
    const auto checkBuilt = [&](const char* when) {
        const QList<EventCard*> cards = screen_->calendarCards();
        ASSERT_GT(cards.size(), EventGroupList::kCardsPerTurn) << when;
        const QStringList ids = shownIds(cards);
        // The cards built must be the first ones of the month without a gap, however many there
        // are.
        EXPECT_EQ(ids, order.mid(0, ids.size())) << when;
        const int viewTop = scroll->verticalScrollBar()->value();
        // The card's distance from the top edge of what is in view. It is measured in the scrolled
        // content and then reduced by the scroll position, so a card above the view gives a
        // negative number.
        const auto top = [&](const QWidget* card) { return card->mapTo(scroll->widget(), QPoint(0, 0)).y() - viewTop; };
        // The view is full, and what lies beyond a screen below it is one turn's cards at most.
        EXPECT_GE(top(cards.last()) + cards.last()->height(), screenHeight) << when;
        // Looks at the card one turn's share from the end. It must begin less than one screen
        // below the view; if it began lower, a turn would have been built although enough cards
        // were there already.
        EXPECT_LT(top(cards.at(cards.size() - EventGroupList::kCardsPerTurn)), 2 * screenHeight) << when;
    };
    checkBuilt("opened");
    const qsizetype opened = screen_->calendarCards().size();
    EXPECT_LT(opened, month.size() / 10);

    // Goes down by three screens, beyond the one screen prepared below the view, so more cards
    // have to be built to fill it.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() + 3 * screenHeight);
    settle();
    checkBuilt("scrolled");
    EXPECT_GT(screen_->calendarCards().size(), opened);
    // A day of forty cards is built over several turns, under one pill.
    const QStringList pills = screen_->calendarPillTexts();
    EXPECT_EQ(QSet<QString>(pills.begin(), pills.end()).size(), pills.size());
    // Divides by forty and rounds up, as a day begun already has its pill: 40 cards give 79 / 40 =
    // 1 and 41 give 80 / 40 = 2.
    EXPECT_EQ(pills.size(), (screen_->calendarCards().size() + 39) / 40);
}

} // namespace
