/*
 * Follows the event form from its constructor to the ScheduleEvent that build() returns. The
 * constructor takes a stored event, a day given by the opener, a flag for duplicating, and today's
 * date; the tests then change type, texts and attendance and compare what is saved. The form holds
 * on to what was entered for other types, and the choice of what belongs to the current type is
 * made at build(). Time parsing, the order check and the drag handle for the notes are tested
 * alongside.
 */
#include "logic/calendar/EventForm.h"

#include "core/Clock.h"
#include "support/TestEnvironment.h"

namespace {

using Field = EventForm::Field;
using Problem = EventForm::Problem;

// Handed to the form as today, so the default date does not depend on the day the tests run.
const QDate kToday(2025, 11, 14);

// Fills the fields a training saves, so that one lost between loading and building makes the
// whole-event comparisons below fail.
ScheduleEvent storedTraining()
{
    ScheduleEvent e;
    e.id = QStringLiteral("1700000000000");
    e.teamId = QStringLiteral("t-team");
    e.type = EventType::training;
    e.date = DateTime::fromParts(2025, 3, 7);
    e.startTime = QStringLiteral("18:00");
    e.endTime = QStringLiteral("20:00");
    e.gymName = QStringLiteral("PalaBorsani");
    e.gymAddress = QStringLiteral("Via Roma, 1 – Lecco");
    e.meetingTime = QStringLiteral("17:30");
    e.notes = QStringLiteral("Bring the balls");
    // The opposite of what a new form starts with, so falling back to the default would be
    // noticed.
    e.isHome = false;
    e.attendances = { { QStringLiteral("p1"), AttendanceStatus::assente } };
    return e;
}

using EventFormTest = VkTest;

TEST_F(EventFormTest, ANewEventIsATrainingAtHomeTodayAndSavesWithOnlyTheDate)
{
    const EventForm form(std::nullopt, std::nullopt, false, kToday);
    EXPECT_EQ(form.type(), EventType::training);
    EXPECT_EQ(form.date(), kToday);
    EXPECT_TRUE(form.isHome());
    EXPECT_FALSE(form.editing());
    EXPECT_EQ(form.problem(), Problem::none);
    const ScheduleEvent saved = form.build({});
    // The new id is the current time in milliseconds. The comparison holds only while Clock gives
    // the same value to build() and to this line.
    EXPECT_EQ(saved.id, QString::number(Clock::nowMillis()));
    EXPECT_EQ(saved.date, DateTime::fromParts(2025, 11, 14));
    EXPECT_FALSE(saved.teamId.has_value());
    EXPECT_FALSE(saved.startTime.has_value());
    EXPECT_TRUE(saved.attendances.isEmpty());

    // A calendar day given by the opener wins over today; a taken id is passed over.
    const EventForm onDay(std::nullopt, DateTime::fromParts(2026, 2, 3), false, kToday);
    EXPECT_EQ(onDay.date(), QDate(2026, 2, 3));
    // The argument of build() lists the ids already in use. Here it contains the very value the
    // form would pick first.
    EXPECT_NE(onDay.build({ QString::number(Clock::nowMillis()) }).id, QString::number(Clock::nowMillis()));
}

TEST_F(EventFormTest, RequiredFieldsAndTheOrderOfTheTimes)
{
    // Required texts count as missing when they hold only spaces. The order check compares
    // minutes: 17:59 is 1079 against 1080 for 18:00 and is refused, while equal times pass. If
    // either time is empty or unreadable there is nothing to compare, so "18.00" with a dot lets
    // an end of 17:00 through.
    struct Case {
        const char* name;
        EventType type;
        QString opponent, title, start, end;
        Problem expected;
    } const cases[] = {
        { "match without opponent", EventType::match, "", "", "", "", Problem::fillRequired },
        { "match with spaces only", EventType::match, "   ", "", "", "", Problem::fillRequired },
        { "match with opponent", EventType::match, "Lupi", "", "", "", Problem::none },
        { "other without title", EventType::other, "", " ", "", "", Problem::fillRequired },
        { "weights needs nothing", EventType::weights, "", "", "", "", Problem::none },
        { "end a minute early", EventType::training, "", "", "18:00", "17:59", Problem::endBeforeStart },
        { "equal times", EventType::training, "", "", "18:00", "18:00", Problem::none },
        { "no end", EventType::training, "", "", "18:00", "", Problem::none },
        { "unreadable start", EventType::training, "", "", "18.00", "17:00", Problem::none },
        // An end text the type does not show still takes part in the check.
        { "other with hidden end", EventType::other, "", "Party", "18:00", "08:00", Problem::endBeforeStart },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case, since texts entered for one type would otherwise still be
        // there for the next.
        EventForm form(std::nullopt, std::nullopt, false, kToday);
        form.setType(c.type);
        form.setText(Field::opponent, c.opponent);
        form.setText(Field::title, c.title);
        form.setText(Field::startTime, c.start);
        form.setText(Field::endTime, c.end);
        EXPECT_EQ(form.problem(), c.expected);
    }
}

TEST_F(EventFormTest, EditingKeepsTheIdAndDuplicatingMakesANewOneWithoutAttendance)
{
    const ScheduleEvent original = storedTraining();
    // The event's own id is in the list of taken ids and is kept all the same; only a new or
    // duplicated event has to avoid that list.
    const ScheduleEvent edited = EventForm(original, std::nullopt, false, kToday).build({ original.id });
    EXPECT_EQ(edited, original);

    const EventForm copyForm(original, std::nullopt, true, kToday);
    EXPECT_TRUE(copyForm.duplicating());
    const ScheduleEvent copy = copyForm.build({ original.id });
    EXPECT_NE(copy.id, original.id);
    EXPECT_EQ(copy.teamId, original.teamId);
    EXPECT_TRUE(copy.attendances.isEmpty());
    // Comparing whole events, with just the id and the attendance adjusted, also proves that the
    // remaining fields were copied.
    ScheduleEvent expected = original;
    expected.id = copy.id;
    expected.attendances.clear();
    EXPECT_EQ(copy, expected);
}

TEST_F(EventFormTest, ATypeKeepsOnlyItsOwnFieldsWhenSaved)
{
    // Loaded as a training with end time and gym, then switched to other. Start, meeting time and
    // notes are common to both types and are saved, with the notes trimmed; end time and gym stay
    // in the form but are left out of the result.
    EventForm form(storedTraining(), std::nullopt, false, kToday);
    form.setText(Field::notes, QStringLiteral("  Bring the balls  "));
    form.setType(EventType::other);
    form.setText(Field::title, QStringLiteral("Dinner"));
    const ScheduleEvent other = form.build({});
    EXPECT_EQ(other.startTime, QStringLiteral("18:00"));
    EXPECT_EQ(other.meetingTime, QStringLiteral("17:30"));
    EXPECT_EQ(other.notes, QStringLiteral("Bring the balls"));
    EXPECT_EQ(other.title, QStringLiteral("Dinner"));
    EXPECT_FALSE(other.endTime.has_value());
    EXPECT_FALSE(other.gymName.has_value());
    EXPECT_FALSE(other.gymAddress.has_value());
    EXPECT_FALSE(other.isHome);

    // Nothing typed is lost by switching back.
    form.setType(EventType::training);
    const ScheduleEvent training = form.build({});
    EXPECT_EQ(training.endTime, QStringLiteral("20:00"));
    EXPECT_EQ(training.gymAddress, QStringLiteral("Via Roma, 1 – Lecco"));
    // The title typed while the type was other is likewise not written for a training.
    EXPECT_FALSE(training.title.has_value());

    // A cleared time is saved as absent.
    form.setText(Field::startTime, QString());
    EXPECT_FALSE(form.build({}).startTime.has_value());
}

TEST_F(EventFormTest, TimeTextsAndWhereThePickerOpens)
{
    EXPECT_EQ(EventForm::timeText(QTime(7, 5)), QStringLiteral("07:05"));
    EXPECT_EQ(EventForm::timeText(QTime(23, 59)), QStringLiteral("23:59"));
    const QTime now(10, 42);
    // The two functions differ in strictness. minutesOf wants exactly hour and minute within a
    // day, though spaces around them are fine: " 7:05 " gives 425. pickerStart is more lenient, so
    // "18:30:00" has no minutes but still opens the picker at 18:30. When no time of day can be
    // read, the picker opens at the current time.
    struct Case {
        const char* text;
        std::optional<int> minutes;
        QTime picker;
    } const cases[] = {
        { "18:30", 18 * 60 + 30, QTime(18, 30) },
        { " 7:05 ", 7 * 60 + 5, QTime(7, 5) },
        { "0:00", 0, QTime(0, 0) },
        { "18:30:00", std::nullopt, QTime(18, 30) },
        { "24:00", std::nullopt, now },
        { "12:60", std::nullopt, now },
        { "+1:30", std::nullopt, now },
        { "ab:cd", std::nullopt, now },
        { "", std::nullopt, now },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EventForm::minutesOf(QString::fromUtf8(c.text)), c.minutes);
        EXPECT_EQ(EventForm::pickerStart(QString::fromUtf8(c.text), now), c.picker);
    }
}

TEST_F(EventFormTest, DraggingTheHandleChangesTheNotesByWholeLines)
{
    EventForm form(std::nullopt, std::nullopt, false, kToday);
    // The return value tells whether the number of lines changed. Of the 50 dragged here, 6 are
    // left over, so 44 went into whole lines.
    EXPECT_TRUE(form.drag(50));
    EXPECT_EQ(form.noteLines(), 5);
    EXPECT_DOUBLE_EQ(form.dragRemainder(), 6);
    form.endDrag();
    EXPECT_TRUE(form.drag(-100));
    EXPECT_EQ(form.noteLines(), 3);
    // The drag hit the lower limit, and what went beyond it is dropped. If it were kept, dragging
    // back would first have to make up for it before a line was added.
    EXPECT_DOUBLE_EQ(form.dragRemainder(), 0);
    // Already at three lines, so nothing changes and the answer is false.
    EXPECT_FALSE(form.drag(-30));
    EXPECT_EQ(form.noteLines(), 3);
    form.drag(2000);
    EXPECT_EQ(form.noteLines(), EventForm::kMaxNoteLines);
    form.resetNoteLines();
    EXPECT_EQ(form.noteLines(), EventForm::kMinNoteLines);
}

TEST_F(EventFormTest, AttendanceMarksKeepTheirOrderAcrossTypes)
{
    EventForm form(std::nullopt, std::nullopt, false, kToday);
    // A reference into the form, not a copy: the taps below show up in build(), and it stays
    // usable across the setType calls. It must not outlive the form.
    EventAttendance& marks = form.attendance();
    // The ids are tapped in an order that is neither alphabetical nor numeric, so sorting the
    // marks anywhere would break the comparison.
    marks.tapStatus(QStringLiteral("p7"), AttendanceStatus::presente);
    marks.tapStatus(QStringLiteral("p3"), AttendanceStatus::presente);
    marks.tapStatus(QStringLiteral("p12"), AttendanceStatus::presente);
    marks.tapStatus(QStringLiteral("p5"), AttendanceStatus::infortunio);
    // The absent button tapped twice leaves no mark.
    marks.tapStatus(QStringLiteral("p9"), AttendanceStatus::assente);
    marks.tapStatus(QStringLiteral("p9"), AttendanceStatus::assente);
    const QList<PlayerAttendance> training = form.build({}).attendances;
    const QList<PlayerAttendance> expected = { { QStringLiteral("p7"), AttendanceStatus::presente },
        { QStringLiteral("p3"), AttendanceStatus::presente }, { QStringLiteral("p12"), AttendanceStatus::presente },
        { QStringLiteral("p5"), AttendanceStatus::infortunio } };
    EXPECT_EQ(training, expected);

    // A match keeps the called-up players only; back to training, the injury is there.
    form.setType(EventType::match);
    form.setText(Field::opponent, QStringLiteral("Lupi"));
    // The first three expected marks are the ones with presente. The injured p5 is skipped in the
    // saved match but remains in the form.
    EXPECT_EQ(form.build({}).attendances, expected.mid(0, 3));
    form.setType(EventType::training);
    EXPECT_EQ(form.build({}).attendances, expected);

    // A call-up replaces another status in its place; calling up again takes it off.
    marks.tapCallUp(QStringLiteral("p5"));
    EXPECT_EQ(marks.statusOf(QStringLiteral("p5")), AttendanceStatus::presente);
    EXPECT_EQ(marks.entries().at(3).playerId, QStringLiteral("p5"));
    marks.tapCallUp(QStringLiteral("p7"));
    EXPECT_FALSE(marks.statusOf(QStringLiteral("p7")).has_value());
    marks.tapCallUp(QStringLiteral("p7"));
    EXPECT_EQ(marks.entries().last().playerId, QStringLiteral("p7"));
}

TEST_F(EventFormTest, StoredMarksArePresetOncePerPlayerAndKeptForPlayersNotListed)
{
    // p1 appears twice with different marks. The later status wins while the first position is
    // kept, giving p1 presente and then gone. The id gone belongs to no player in the rows below
    // and must survive the save.
    ScheduleEvent event = storedTraining();
    event.attendances = { { QStringLiteral("p1"), AttendanceStatus::assente }, { QStringLiteral("gone"), AttendanceStatus::malattia },
        { QStringLiteral("p1"), AttendanceStatus::presente } };
    EventForm form(event, std::nullopt, false, kToday);
    const QList<PlayerAttendance> preset = { { QStringLiteral("p1"), AttendanceStatus::presente },
        { QStringLiteral("gone"), AttendanceStatus::malattia } };
    EXPECT_EQ(form.attendance().entries(), preset);
    EXPECT_EQ(form.build({}).attendances, preset);

    TeamPlayer a;
    a.id = QStringLiteral("p1");
    a.number = 4;
    // Copies of the first player with their own ids. Players a and c share number 4 and b has 1,
    // so b has to come first after sorting.
    TeamPlayer b = a;
    b.id = QStringLiteral("p2");
    b.number = 1;
    TeamPlayer c = a;
    c.id = QStringLiteral("p3");
    const QList<TeamPlayer> rows = EventAttendance::rows({ a, b, c });
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].id, QStringLiteral("p2"));
    // p1 is the only listed player with a mark, and that mark is presente; p2 and p3 have none.
    EXPECT_EQ(form.attendance().presentCount(rows), 1);
}

} // namespace
