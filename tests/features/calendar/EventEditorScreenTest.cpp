/*
 * Drives the event editor through its real widgets and checks the event it hands back, the texts
 * it shows and the address requests it sends. One test goes through the whole app, from the
 * calendar's add button to the stored event and the archive, while the others open the editor
 * alone with open() and read its result from answers_. The fixture points the address lookup at a
 * loopback server and moves a test clock by hand, so the typing delay is exact. Database, settings
 * and the demo, read-only and tour states outlive a single test, which is why SetUp and TearDown
 * both reset them.
 */
#include "features/calendar/EventEditorScreen.h"

#include "app/MainAppFlow.h"
#include "app/MainFlowScreens.h"
#include "app/MainFlowServices.h"
#include "app/VolleyKelmApp.h"
#include "core/Clock.h"
#include "core/ClockTimer.h"
#include "features/calendar/CalendarScreen.h"
#include "features/calendar/EventAddressField.h"
#include "features/calendar/EventAttendanceCard.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/calendar/AddressLookup.h"
#include "logic/calendar/AddressLookupSettings.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/tours/ScreenTours.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "support/WindowKeys.h"
#include "widgets/BusySpinner.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"
#include "widgets/PageNavigator.h"
#include "widgets/TopBar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;
using Field = EventForm::Field;

namespace {

// One place, with both a full display name and separate address parts. The suggestion row shows
// the display name, while choosing it writes a shorter text made from the parts.
const QByteArray kResults = R"([
  {"display_name": "Via Roma, 1, Lecco, Lombardia, Italia",
   "address": {"road": "Via Roma", "house_number": "1", "town": "Lecco"}}
])";

// The id ties a player to attendance marks, and the number decides the order of the rows in the
// attendance card. The first name is the same for all because no test depends on it.
TeamPlayer player(const QString& id, int number, const QString& last)
{
    TeamPlayer p;
    p.id = id;
    p.firstName = QStringLiteral("Giulia");
    p.lastName = last;
    p.number = number;
    return p;
}

// A test uses either window_, filled by open(), or app_, the complete application. Both are
// destroyed in TearDown while the database is still open.
class EventEditorScreenTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        ScreenTours::resetForTests();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(DatabaseManager::init());
        ASSERT_TRUE(server_.listening());
        // The lookup settings are shared by the process, so the present ones are kept before they
        // are replaced, and TearDown puts them back.
        saved_ = AddressLookupSettings::current();
        AddressLookupSettings settings;
        // Lookups go to the loopback server, where they can be counted and are answered with
        // kResults.
        settings.service = server_.url(QString());
        settings.site = QStringLiteral("https://volleykelm.app");
        AddressLookupSettings::setCurrent(settings);
        server_.answer(200, kResults);
    }

    void TearDown() override
    {
        // The widgets go first and the events they leave behind are processed next, so nothing of
        // the interface still runs when the settings change back and the database closes.
        window_.reset();
        app_.reset();
        uitest::processEvents();
        AddressLookupSettings::setCurrent(saved_);
        DatabaseManager::close();
        DemoMode::resetForTests();
        ReadOnlyMode::resetForTests();
        ScreenTours::resetForTests();
        VkTest::TearDown();
    }

    // Creates a team under a placeholder name and then saves the wanted name and players over it.
    // This lets a test store a blank name. Nothing here activates the team explicitly, so the
    // callers count on the newly created one being active.
    void activeTeam(const QString& name, const QList<TeamPlayer>& players)
    {
        std::optional<TeamProfile> team = TeamsService::create(QStringLiteral("x"));
        // An ASSERT in a helper leaves only the helper. The calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE(team.has_value());
        team->teamName = name;
        team->players = players;
        ASSERT_EQ(TeamsService::save(*team), WriteResult::saved);
    }

    // Builds a new window with a notice host and a navigator, and opens the editor above an empty
    // root page. Without an event the editor starts a new one, and duplicate makes a copy of the
    // given event. Each call destroys the window of the call before, so an editor, navigator or
    // host pointer from an earlier call must not be used again.
    EventEditorScreen* open(const std::optional<ScheduleEvent>& event = std::nullopt, bool duplicate = false,
        const QString& language = QStringLiteral("en"))
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(1024, 700);
        // The language is set on the window before any page exists, so the editor is already built
        // with the right texts.
        AppLocale::setContextLanguage(window_.get(), language);
        host_ = NoticeHost::install(window_.get());
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator_ = new PageNavigator(window_.get());
        column->addWidget(navigator_);
        auto* root = new QWidget(navigator_);
        navigator_->setRoot(root);
        window_->show();
        // Clearing the list lets a test open several editors in turn and still expect exactly one
        // answer from each.
        answers_.clear();
        // The callback appends instead of overwriting, so an editor that answered twice would show
        // up as a second entry.
        EventEditorScreen* editor = EventEditorScreen::open(root, event, DateTime::fromParts(2025, 12, 3), duplicate,
            window_.get(), [this](const std::optional<ScheduleEvent>& answer) { answers_.append(answer); });
        uitest::processEvents();
        return editor;
    }

    // Gives the message of the notice now shown, or an empty string when there is no host, no
    // current notice or no feedback card inside it.
    QString feedback() const
    {
        FeedbackCard* card = host_ && host_->current() ? host_->current()->findChild<FeedbackCard*>() : nullptr;
        return card ? card->message() : QString();
    }

    // The single answer the editor gave, which must be an event.
    ScheduleEvent savedEvent()
    {
        // These are EXPECTs because ASSERT cannot be used in a function that returns a value. The
        // last line therefore checks again and gives a default event instead of reading an absent
        // one.
        EXPECT_EQ(answers_.size(), 1);
        EXPECT_TRUE(!answers_.isEmpty() && answers_.first().has_value());
        return !answers_.isEmpty() && answers_.first() ? *answers_.first() : ScheduleEvent {};
    }

    // Moves the test clock and then really waits for three recheck periods, so that timers
    // following that clock notice the jump. A step of 100 ms moves it by 100 * 1000 = 100000
    // microseconds, however long the real wait takes.
    void advance(std::chrono::milliseconds step)
    {
        clock().advanceMicros(qint64(step.count()) * 1000);
        QTest::qWait(3 * int(ClockTimer::kRecheck.count()));
    }

    LoopbackHttpServer server_;
    AddressLookupSettings saved_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<VolleyKelmApp> app_;
    // Both raw pointers belong to the widget tree of window_ and are valid only until the next
    // open() or TearDown.
    NoticeHost* host_ = nullptr;
    PageNavigator* navigator_ = nullptr;
    // One entry per answer: an event when the user saved, nullopt when the editor was left without
    // saving.
    QList<std::optional<ScheduleEvent>> answers_;
};

// The team and the stored events stay in the database across the three languages, while the app is
// built anew for each.
TEST_F(EventEditorScreenTest, TheCalendarOpensTheEditorAndStoresAndArchivesWhatItSaves)
{
    activeTeam(QStringLiteral("Falchi"), { player("p7", 7, "Rossi"), player("p3", 3, "Bianchi") });
    for (const char* language : { "de", "ja", "en" }) {
        SCOPED_TRACE(language);
        // The language is chosen before the app is constructed, so all its screens start in it.
        AppLocale::select(QString::fromLatin1(language));
        app_ = std::make_unique<VolleyKelmApp>(MainFlowServices::standard(), MainFlowScreens::standard());
        app_->resize(1024, 700);
        app_->show();
        uitest::processEvents();
        ASSERT_TRUE(app_->flow()->openArea(QStringLiteral("calendar"), {}));
        auto* calendar = qobject_cast<CalendarScreen*>(app_->navigator()->top());
        ASSERT_NE(calendar, nullptr);
        ASSERT_TRUE(calendar->addButton()->isVisibleTo(calendar));
        calendar->addButton()->click();
        uitest::processEvents();
        auto* editor = qobject_cast<EventEditorScreen*>(app_->navigator()->top());
        ASSERT_NE(editor, nullptr);
        const AppLocalizations& t = AppLocale::textsOf(editor);
        EXPECT_EQ(t.localeName(), QString::fromLatin1(language));
        EXPECT_EQ(editor->title(), t.calNewEventTitle());
        // A new event takes the day selected in the calendar, not simply today.
        EXPECT_EQ(editor->form().date(), calendar->selectedDay());
        EXPECT_TRUE(ScreenTours::has(QStringLiteral("calendar:editor")));
        ASSERT_NE(editor->attendanceCard(), nullptr);
        EXPECT_TRUE(uitest::clippedTexts(editor).isEmpty()) << uitest::clippedTexts(editor).join("\n").toStdString();
        uitest::shoot(app_.get(), QStringLiteral("event-editor-training-%1-1024x700").arg(language));
        // A match needs an opponent and shows call-up rows instead of attendance buttons, so its
        // layout is checked for clipped texts separately.
        editor->chooseType(EventType::match);
        uitest::processEvents();
        EXPECT_TRUE(uitest::clippedTexts(editor).isEmpty()) << uitest::clippedTexts(editor).join("\n").toStdString();
        uitest::shoot(app_.get(), QStringLiteral("event-editor-match-%1-1024x700").arg(language));
        if (QString::fromLatin1(language) == QLatin1String("de")) {
            app_->resize(1600, 1000);
            uitest::processEvents();
            uitest::shoot(app_.get(), QStringLiteral("event-editor-match-de-1600x1000"));
        }
        // The language is part of the name, so that the search below finds this round's event
        // among those stored in earlier rounds.
        editor->lineEdit(Field::opponent)->setText(QStringLiteral("Lupi %1").arg(QString::fromLatin1(language)));
        // Tapping a call-up row stores the player as present. The other player, p3, is not tapped
        // and must get no entry at all.
        editor->attendanceCard()->callUpRow(QStringLiteral("p7"))->click();
        editor->saveButton()->click();
        uitest::processEvents();
        EXPECT_EQ(app_->navigator()->top(), calendar);
        const QList<ScheduleEvent> stored = ScheduleService::loadForActiveTeam();
        const auto found = std::find_if(stored.begin(), stored.end(),
            [&](const ScheduleEvent& e) { return e.opponent == QStringLiteral("Lupi %1").arg(QString::fromLatin1(language)); });
        ASSERT_NE(found, stored.end());
        EXPECT_EQ(found->attendances, (QList<PlayerAttendance> { { QStringLiteral("p7"), AttendanceStatus::presente } }));
        EXPECT_TRUE(calendar->events().contains(*found));

        // The stored match event becomes a planned match of the archive, once.
        ASSERT_TRUE(calendar->menuKeys(*found).contains(QStringLiteral("archive")));
        // The action runs twice on purpose: the second run must find the match already linked to
        // the event and add no other. The loop below counts the matches carrying this event's id.
        calendar->runMenuAction(QStringLiteral("archive"), *found);
        calendar->runMenuAction(QStringLiteral("archive"), *found);
        int linked = 0;
        for (const Match& m : DatabaseManager::getMatchesOfActiveTeam())
            linked += m.eventId == found->id ? 1 : 0;
        EXPECT_EQ(linked, 1);
        app_.reset();
        uitest::processEvents();
        // The editor's tour is registered only while the editor exists, so it must be gone once
        // the app is destroyed.
        EXPECT_FALSE(ScreenTours::has(QStringLiteral("calendar:editor")));
    }
}

// A refused save must show the right notice, leave the editor on top and give no answer to the
// caller.
TEST_F(EventEditorScreenTest, MissingFieldsAndAnEarlyEndKeepTheFormOpenWithANotice)
{
    struct Case {
        const char* name;
        EventType type;
        // An empty start or end leaves the event's time unset. The opponent of two spaces shows
        // that blank text counts as missing, and 17:59 after 18:00 is the smallest possible early
        // end.
        QString text, start, end;
        bool endBeforeStart;
    } const cases[] = {
        { "match without opponent", EventType::match, "  ", "", "", false },
        { "other without title", EventType::other, "", "", "", false },
        { "training ending early", EventType::training, "", "18:00", "17:59", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScheduleEvent event;
        event.id = QStringLiteral("e1");
        event.type = c.type;
        event.date = DateTime::fromParts(2025, 12, 3);
        if (!c.start.isEmpty())
            event.startTime = c.start;
        if (!c.end.isEmpty())
            event.endTime = c.end;
        EventEditorScreen* editor = open(event);
        // The lookup may give null when the event type has no such row, and then there is nothing
        // to fill in.
        if (QLineEdit* edit = editor->lineEdit(c.type == EventType::match ? Field::opponent : Field::title))
            edit->setText(c.text);
        editor->saveButton()->click();
        uitest::processEvents();
        const AppLocalizations& t = AppLocale::textsOf(editor);
        EXPECT_EQ(feedback(), c.endBeforeStart ? t.calEndBeforeStart() : t.calFillRequired());
        EXPECT_EQ(navigator_->top(), editor);
        EXPECT_TRUE(answers_.isEmpty());
    }
}

// Leaving must still call back exactly once, with no event, so the caller can tell it from a save.
TEST_F(EventEditorScreenTest, TheTitleSaysWhatIsEditedAndLeavingAnswersNothing)
{
    ScheduleEvent event;
    event.id = QStringLiteral("e1");
    event.teamId = QStringLiteral("t1");
    event.date = DateTime::fromParts(2025, 12, 3);
    event.attendances = { { QStringLiteral("p1"), AttendanceStatus::assente } };
    const struct {
        std::optional<ScheduleEvent> event;
        bool duplicate;
        // A pointer to the text method, not the text itself, because the title has to come from
        // the language of the editor that is open.
        QString (AppLocalizations::*title)() const;
    } cases[] = { { std::nullopt, false, &AppLocalizations::calNewEventTitle },
        { event, false, &AppLocalizations::calEditEventTitle }, { event, true, &AppLocalizations::calDuplicateEventTitle } };
    for (const auto& c : cases) {
        EventEditorScreen* editor = open(c.event, c.duplicate);
        EXPECT_EQ(editor->topBar()->titleLabel()->text(), (AppLocale::textsOf(editor).*c.title)());
        EXPECT_TRUE(editor->handleBack());
        uitest::processEvents();
        ASSERT_EQ(answers_.size(), 1);
        EXPECT_FALSE(answers_.first().has_value());
        // Depth 0 means that only the root page is left.
        EXPECT_EQ(navigator_->depth(), 0);
    }
    // The copy gets a new id, the same team, and none of the marks.
    EventEditorScreen* copy = open(event, true);
    // The answer arrives during the click itself, so savedEvent() can be called without processing
    // events first.
    copy->saveButton()->click();
    const ScheduleEvent saved = savedEvent();
    EXPECT_NE(saved.id, event.id);
    EXPECT_EQ(saved.teamId, event.teamId);
    EXPECT_TRUE(saved.attendances.isEmpty());
}

TEST_F(EventEditorScreenTest, TimeRowsTakeThePickedTimeAndCanBeCleared)
{
    EventEditorScreen* editor = open();
    QDialog* picker = editor->openTimePicker(Field::startTime);
    auto* edit = picker->findChild<QLineEdit*>(QStringLiteral("event-time-edit"));
    ASSERT_NE(edit, nullptr);
    // With no time set, the picker offers the current hour of the app's clock. Only the hour is
    // compared here.
    EXPECT_EQ(EventForm::typedTime(edit->text())->hour(), Clock::now().hour());
    edit->setText(QStringLiteral("7:05"));
    picker->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    uitest::processEvents();
    auto value = [editor](Field field) {
        return editor->timeRow(field)->findChild<QLabel*>(QStringLiteral("event-time-value"))->text();
    };
    EXPECT_EQ(value(Field::startTime), QStringLiteral("07:05"));
    EXPECT_TRUE(editor->timeClear(Field::startTime)->isVisibleTo(editor));
    // The clear button appears only on rows that hold a time.
    EXPECT_FALSE(editor->timeClear(Field::endTime)->isVisibleTo(editor));

    // A cancelled picker changes nothing; it opens at the written time.
    picker = editor->openTimePicker(Field::startTime);
    edit = picker->findChild<QLineEdit*>(QStringLiteral("event-time-edit"));
    EXPECT_EQ(edit->text(), QStringLiteral("07:05"));
    edit->setText(QStringLiteral("09:00"));
    picker->reject();
    uitest::processEvents();
    EXPECT_EQ(value(Field::startTime), QStringLiteral("07:05"));

    // A second time is set so that clearing the start time can be seen to leave the meeting time
    // alone.
    picker = editor->openTimePicker(Field::meetingTime);
    picker->findChild<QLineEdit*>(QStringLiteral("event-time-edit"))->setText(QStringLiteral("06:45"));
    picker->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    uitest::processEvents();
    editor->timeClear(Field::startTime)->click();
    uitest::processEvents();
    EXPECT_EQ(value(Field::startTime), QStringLiteral("--:--"));

    // The day picker offers 2020 to 2035 only.
    QDialog* days = editor->openDatePicker();
    auto* calendar = days->findChild<QCalendarWidget*>(QStringLiteral("event-date-calendar"));
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    // The upper limit is the first day of 2035, so the rest of that year cannot be picked.
    EXPECT_EQ(calendar->maximumDate(), QDate(2035, 1, 1));
    calendar->setSelectedDate(QDate(2026, 1, 20));
    days->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    uitest::processEvents();

    editor->saveButton()->click();
    const ScheduleEvent saved = savedEvent();
    // A cleared time is stored as absent. The dashes exist only in the row's label.
    EXPECT_FALSE(saved.startTime.has_value());
    EXPECT_EQ(saved.meetingTime, QStringLiteral("06:45"));
    EXPECT_EQ(saved.date, DateTime::fromParts(2026, 1, 20));
}

// Marks set in attendance mode must survive the change to a match, where the same list is shown as
// call-ups.
TEST_F(EventEditorScreenTest, AttendanceRowsAndTheCallUpCount)
{
    activeTeam(QStringLiteral("Falchi"),
        { player("p12", 12, "Dodici"), player("p7", 7, "Sette"), player("p3", 3, "Tre"), player("p3b", 3, "Trebis") });
    EventEditorScreen* editor = open();
    EventAttendanceCard* card = editor->attendanceCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->mode(), EventAttendanceCard::Mode::attendance);
    const QStringList ids = card->rowIds();
    ASSERT_EQ(ids.size(), 4);
    // Rows are sorted by number, so 12, 7, 3, 3 becomes 3, 3, 7, 12. The order of the two players
    // with number 3 is left open, which is why the first two ids are compared as a set.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.begin() + 2), (QSet<QString> { QStringLiteral("p3"), QStringLiteral("p3b") }));
    EXPECT_EQ(ids.mid(2), (QStringList { QStringLiteral("p7"), QStringLiteral("p12") }));

    // The absent button twice leaves the player without a mark.
    card->statusButton(QStringLiteral("p7"), AttendanceStatus::assente)->click();
    EXPECT_TRUE(card->statusButton(QStringLiteral("p7"), AttendanceStatus::assente)->property("on").toBool());
    card->statusButton(QStringLiteral("p7"), AttendanceStatus::assente)->click();
    EXPECT_FALSE(card->statusButton(QStringLiteral("p7"), AttendanceStatus::assente)->property("on").toBool());
    // This mark is set before the type changes, and it decides the order of the saved list checked
    // at the end.
    card->statusButton(QStringLiteral("p12"), AttendanceStatus::infortunio)->click();
    uitest::shoot(window_.get(), QStringLiteral("event-editor-attendance-en"));

    editor->chooseType(EventType::match);
    uitest::processEvents();
    // The card is fetched again after the type change instead of relying on the earlier pointer.
    card = editor->attendanceCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->mode(), EventAttendanceCard::Mode::callUp);
    const AppLocalizations& t = AppLocale::textsOf(editor);
    // The count starts at 0 although p12 already has a mark: an injured player is not called up.
    EXPECT_EQ(card->countLabel()->text(), t.calConvokedCount(0));
    const struct {
        const char* id;
        int count;
    } taps[] = { { "p7", 1 }, { "p3", 2 }, { "p12", 3 } };
    for (const auto& tap : taps) {
        card->callUpRow(QString::fromLatin1(tap.id))->click();
        EXPECT_EQ(card->countLabel()->text(), t.calConvokedCount(tap.count)) << tap.id;
    }
    // Fixes the English wording for one and for several players, which the comparisons above
    // cannot do because both sides use the same method.
    EXPECT_EQ(t.calConvokedCount(1), QStringLiteral("1 player called up"));
    EXPECT_EQ(t.calConvokedCount(3), QStringLiteral("3 players called up"));
    uitest::shoot(window_.get(), QStringLiteral("event-editor-callup-en"));
    editor->lineEdit(Field::opponent)->setText(QStringLiteral("Lupi"));
    editor->saveButton()->click();
    // The injured mark of #12 came first; calling the player up changed it in its place.
    const QList<PlayerAttendance> expected = { { QStringLiteral("p12"), AttendanceStatus::presente },
        { QStringLiteral("p7"), AttendanceStatus::presente }, { QStringLiteral("p3"), AttendanceStatus::presente } };
    EXPECT_EQ(savedEvent().attendances, expected);
}

// The two teams cover the two reasons for having no card: a name of spaces only, and an empty
// player list. In the second case p1 is not even in the team, yet the mark must come back
// unchanged, since saving without a card must not drop stored attendances.
TEST_F(EventEditorScreenTest, ATeamWithoutNameOrPlayersShowsNoCardAndKeepsTheStoredMarks)
{
    ScheduleEvent event;
    event.id = QStringLiteral("e1");
    event.date = DateTime::fromParts(2025, 12, 3);
    event.attendances = { { QStringLiteral("p1"), AttendanceStatus::malattia } };
    const struct {
        const char* name;
        QList<TeamPlayer> players;
    } teams[] = { { "  ", { player("p1", 1, "Uno") } }, { "Falchi", {} } };
    for (const auto& team : teams) {
        SCOPED_TRACE(team.name);
        activeTeam(QString::fromUtf8(team.name), team.players);
        EventEditorScreen* editor = open(event);
        EXPECT_EQ(editor->attendanceCard(), nullptr);
        editor->saveButton()->click();
        EXPECT_EQ(savedEvent().attendances, event.attendances);
    }
}

// Checks that typing is gathered into a single request, and that choosing a row starts no new one.
TEST_F(EventEditorScreenTest, TheAddressFieldOffersWhatTheServiceFoundAndChoosingAsksNoMore)
{
    EventEditorScreen* editor = open();
    EventAddressField* field = editor->addressField(Field::gymAddress);
    ASSERT_NE(field, nullptr);
    field->edit()->setFocus();
    // Eight keys, each followed by 100 ms, make 800 ms on the test clock. No request may have gone
    // out by then, because every key starts the delay anew.
    for (const QChar c : QStringLiteral("Via Roma")) {
        QTest::keyClick(field->edit(), c.toLatin1());
        advance(100ms);
    }
    EXPECT_EQ(server_.requests(), 0);
    // The spinner already shows during the delay, before anything is sent.
    EXPECT_TRUE(field->spinner()->isVisibleTo(field));
    // Now 100 + 600 = 700 ms have passed since the last key, which is enough for the delay to end.
    advance(600ms);
    // The rows come with the answer; they are shown, laid out and their texts fitted
    // by events posted after it.
    ASSERT_TRUE(uitest::waitUntil([field] {
        return field->suggestionRows().size() == 1
            && uitest::showsText(field, QStringLiteral("Via Roma, 1, Lecco, Lombardia, Italia"));
    }));
    EXPECT_EQ(server_.requests(), 1);
    EXPECT_FALSE(field->spinner()->isVisibleTo(field));
    uitest::shoot(window_.get(), QStringLiteral("event-editor-address-en"));

    field->suggestionRows().first()->click();
    uitest::processEvents();
    // The chosen text is built from road, house number and town. It leaves out the region and
    // country that the row displayed.
    EXPECT_EQ(field->text(), QStringLiteral("Via Roma, 1 – Lecco"));
    EXPECT_EQ(field->edit()->cursorPosition(), field->text().size());
    EXPECT_TRUE(field->suggestionRows().isEmpty());
    // Choosing changes the field's text, which must not count as typing. Another second passes and
    // the server has still seen one request.
    advance(1000ms);
    EXPECT_EQ(server_.requests(), 1);

    editor->saveButton()->click();
    EXPECT_EQ(savedEvent().gymAddress, QStringLiteral("Via Roma, 1 – Lecco"));
}

TEST_F(EventEditorScreenTest, TheNotesGrowByDraggingAndShrinkOnADoubleTap)
{
    EventEditorScreen* editor = open();
    const int before = editor->notesEdit()->height();
    EXPECT_EQ(editor->notesHandle()->toolTip(), AppLocale::textsOf(editor).calNotesHandleTooltip());
    QTest::mousePress(editor->notesHandle(), Qt::LeftButton, {}, QPoint(20, 10));
    // The move event is built by hand because QTest::mouseMove cannot say that the left button is
    // held down, and a drag needs that.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 60), editor->notesHandle()->mapToGlobal(QPointF(20, 60)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor->notesHandle(), &move);
    QTest::mouseRelease(editor->notesHandle(), Qt::LeftButton, {}, QPoint(20, 60));
    // The pointer moved from y = 10 to y = 60, and those 50 pixels add two lines to the usual
    // three, 25 pixels a line. Nothing is left over, so the drag remainder is 0.
    EXPECT_EQ(editor->form().noteLines(), 5);
    EXPECT_EQ(editor->form().dragRemainder(), 0);
    EXPECT_GT(editor->notesEdit()->height(), before);
    QTest::mouseDClick(editor->notesHandle(), Qt::LeftButton);
    // A double click returns to three lines whatever was dragged before, and the height matches
    // the one at the start.
    EXPECT_EQ(editor->form().noteLines(), 3);
    EXPECT_EQ(editor->notesEdit()->height(), before);
}

} // namespace

// The time picker as a keyboard user meets it: the time shown is selected, what is
// typed over it is stored as typed, and what is no time of day is refused in the
// picker, in the user's language, with the row left as it was.
TEST_F(EventEditorScreenTest, ATypedTimeIsStoredAsTypedOrRefusedWithAMessage)
{
    // Accepted are an hour alone, four digits without a colon, surrounding spaces and full-width
    // characters, all stored as hh:mm. Minutes need two digits, so "1:5" is refused, as are values
    // past 23:59 and an empty field.
    const struct {
        const char* typed;
        const char* stored;  // nullptr: refused
    } cases[] = {
        { "20:30", "20:30" }, { "18:00", "18:00" }, { "7:05", "07:05" }, { "0705", "07:05" }, { "2030", "20:30" },
        { "9", "09:00" }, { "00:00", "00:00" }, { "23:59", "23:59" }, { " 6:45 ", "06:45" },
        { "\uFF12\uFF10\uFF1A\uFF13\uFF10", "20:30" },  // full-width, as a Japanese input method types
        { "24:00", nullptr }, { "18:60", nullptr }, { "8 pm", nullptr }, { "1:5", nullptr }, { "", nullptr },
        { "12345", nullptr },
    };
    for (const QString language : { QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja") }) {
        SCOPED_TRACE(language.toStdString());
        EventEditorScreen* editor = open(std::nullopt, false, language);
        window_->activateWindow();
        // Key presses reach the focused widget of the active window, so the test waits for
        // activation here and again for each picker.
        ASSERT_TRUE(uitest::waitUntil([&] { return QApplication::activeWindow() == window_.get(); }));
        const AppLocalizations& t = AppLocale::textsOf(editor);
        auto value = [editor] {
            return editor->timeRow(Field::startTime)->findChild<QLabel*>(QStringLiteral("event-time-value"))->text();
        };
        // The row's time before each case: an event at 18:00, as in the calendar.
        QString before = QStringLiteral("--:--");
        // The row starts without a time, and before then follows each accepted case. The accepted
        // cases come first and end with 20:30, so each refused one must leave 20:30 in place.
        for (const auto& c : cases) {
            const QString typed = QString::fromUtf8(c.typed);
            SCOPED_TRACE(c.typed);
            // A QPointer turns null if the dialog is deleted after it is accepted, so the checks
            // below can test it without touching a dead object.
            QPointer<QDialog> picker = editor->openTimePicker(Field::startTime);
            ASSERT_TRUE(uitest::waitUntil([&] { return QApplication::activeWindow() == picker; }));
            auto* edit = picker->findChild<QLineEdit*>(QStringLiteral("event-time-edit"));
            ASSERT_TRUE(uitest::waitUntil([&] { return edit->hasFocus(); }));
            // Select all, then type over it, key by key; Enter confirms.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            windowkeys::Keyboard keys;
            // There is nothing to type for the empty case, so Backspace removes the selected time
            // instead.
            if (typed.isEmpty())
                keys.tap(Qt::Key_Backspace, QStringLiteral("\b"));
            for (QChar ch : typed) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                // isDigit() is also true for full-width digits, so the limit of 128 is needed to
                // keep them off the simulated keyboard. Colons, spaces and letters go directly to
                // the field as well.
                if (ch.isDigit() && ch.unicode() < 128)
                    keys.type(QString(ch));
                else
                    QApplication::sendEvent(edit, &press);  // a character no key of a US layout gives
            }
            keys.type(QStringLiteral("\r"));
            uitest::processEvents();
            if (c.stored) {
                ASSERT_TRUE(uitest::waitUntil([&] { return !picker || !picker->isVisible(); }));
                EXPECT_EQ(value(), QString::fromLatin1(c.stored));
                before = value();
                continue;
            }
            // A refused time keeps the picker open with its message, and the row behind it must
            // not change.
            ASSERT_TRUE(picker && picker->isVisible());
            auto* message = picker->findChild<QLabel*>(QStringLiteral("event-time-message"));
            ASSERT_TRUE(message);
            EXPECT_TRUE(message->isVisible());
            EXPECT_EQ(message->text(), t.calTimeInvalid());
            EXPECT_EQ(value(), before);
            if (QString::fromUtf8(c.typed) == QStringLiteral("24:00"))
                uitest::shoot(picker, QStringLiteral("event-time-refused-") + language);
            // The picker is closed by hand so that the next case starts with a new one.
            picker->reject();
            uitest::processEvents();
            EXPECT_EQ(value(), before);
        }
        editor->saveButton()->click();
        // The saved event must hold the last accepted time, which shows that no refused text
        // reached the form.
        EXPECT_EQ(savedEvent().startTime, before);
    }
}
