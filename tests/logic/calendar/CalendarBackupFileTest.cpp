/*
 * Checks how a team's calendar is written to JSON, read back and imported into the stored events.
 * Encoding and decoding must be exact opposites, and decoding throws instead of returning part of
 * a file. Import takes the stored list, the events read, the active team and a mode, and returns a
 * new list with counts of imported and skipped events. The tests look at that list as "id@team"
 * strings, so that order, ownership and ids are compared together.
 */
#include "logic/calendar/CalendarBackupFile.h"

#include "core/Clock.h"
#include "support/TestEnvironment.h"

namespace {

class CalendarBackupFileTest : public VkTest { };

// The events keep the default type, training, and fall in March 2025 unless a test changes them.
// The team is set even when the text is empty; an event without a team needs an explicit reset.
ScheduleEvent event(const QString& id, const QString& team, int day = 1)
{
    ScheduleEvent e;
    e.id = id;
    e.teamId = team;
    e.date = DateTime::fromParts(2025, 3, day);
    return e;
}

// "id@team" for each event, in list order.
QStringList owners(const QList<ScheduleEvent>& events)
{
    QStringList out;
    for (const ScheduleEvent& e : events)
        out << e.id + u'@' + e.teamId.value_or(QStringLiteral("-"));
    return out;
}

TEST_F(CalendarBackupFileTest, ExportIsTwoSpaceJsonInTheLoadedOrderAndReadsBack)
{
    // The first event has the higher id and the later date, so sorting by either while writing
    // would break the order expected below.
    ScheduleEvent first = event("2", "a", 9);
    first.startTime = QStringLiteral("18:00");
    const QList<ScheduleEvent> events { first, event("1", "a", 2) };
    const QByteArray bytes = CalendarBackupFile::encode(events);
    EXPECT_TRUE(bytes.startsWith("[\n  {\n    \"id\": \"2\",\n    \"type\": \"training\",")) << bytes.left(80).toStdString();
    EXPECT_EQ(CalendarBackupFile::decode(bytes), events);
    EXPECT_EQ(CalendarBackupFile::kFileName, QStringLiteral("VolleyKELM_Calendar.json"));
}

TEST_F(CalendarBackupFileTest, ImportsIntoTheActiveTeamByMode)
{
    // Team "a" is active; "b" is another team, "-" an event without team.
    ScheduleEvent teamless = event("x", "a");
    // An event without a team does not belong to the active team, so neither mode may move, remove
    // or adopt it.
    teamless.teamId.reset();
    const QList<ScheduleEvent> stored { event("1", "a"), event("9", "b"), teamless, event("2", "a") };
    struct Case {
        const char* name;
        CalendarBackupFile::Mode mode;
        QList<ScheduleEvent> read;
        QStringList result;
        int imported, skipped;
    };
    // The result lists put the untouched events first, then the active team's. In the first row 1
    // is already held and skipped, 3 is taken and its repeat skipped, and 4 is taken, which gives
    // 2 imported and 2 skipped. Events from teams "c" and "b" end up under "a". In the replace row
    // the team's own 1 and 2 go first, so 1 from the file counts as new, and only the second 5 is
    // skipped.
    const Case cases[] = {
        { "merge: what the team holds is skipped, the rest joins it", CalendarBackupFile::Mode::merge,
            { event("1", "a"), event("3", "c"), event("3", "c"), event("4", "b") },
            { "9@b", "x@-", "1@a", "2@a", "3@a", "4@a" }, 2, 2 },
        { "merge: the same file again adds nothing", CalendarBackupFile::Mode::merge, { event("1", "a"), event("2", "a") },
            { "9@b", "x@-", "1@a", "2@a" }, 0, 2 },
        { "replace: the file's events take the team's place", CalendarBackupFile::Mode::replace,
            { event("5", "a"), event("1", "z"), event("5", "a") }, { "9@b", "x@-", "5@a", "1@a" }, 2, 1 },
        { "replace with an empty file empties the team", CalendarBackupFile::Mode::replace, {}, { "9@b", "x@-" }, 0, 0 },
        { "merge with an empty file changes nothing", CalendarBackupFile::Mode::merge, {},
            { "9@b", "x@-", "1@a", "2@a" }, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CalendarBackupFile::Outcome outcome = CalendarBackupFile::import(stored, c.read, QStringLiteral("a"), c.mode);
        EXPECT_EQ(owners(outcome.events), c.result);
        EXPECT_EQ(outcome.imported, c.imported);
        EXPECT_EQ(outcome.skipped, c.skipped);
    }
}

TEST_F(CalendarBackupFileTest, AnIdAnotherTeamHoldsIsNeverShared)
{
    // New ids are the clock's time in milliseconds, while the clock is set in microseconds, hence
    // the factor of 1000.
    clock().setMicros(1741305600000LL * 1000); // ids made now start at 1741305600000
    ScheduleEvent teamless = event("x", "a");
    teamless.teamId.reset();
    // The id that the clock would give first is already held by team "b", so the search for a free
    // one has to move on to 1741305600001.
    const QList<ScheduleEvent> stored { event("9", "b"), event("1741305600000", "b"), teamless, event("1", "a") };
    for (const auto mode : { CalendarBackupFile::Mode::merge, CalendarBackupFile::Mode::replace }) {
        // Each of the three needs a new id for its own reason: 9 belongs to team "b", x belongs to
        // the event without a team, and the last has an empty id. They are renumbered and
        // imported, not skipped as duplicates.
        const CalendarBackupFile::Outcome outcome = CalendarBackupFile::import(
            stored, { event("9", "b"), event("x", "c"), event("", "a") }, QStringLiteral("a"), mode);
        EXPECT_EQ(outcome.imported, 3);
        QSet<QString> ids;
        for (const ScheduleEvent& e : outcome.events) {
            EXPECT_FALSE(e.id.isEmpty());
            ids.insert(e.id);
        }
        // A set keeps equal ids once, so a size smaller than the list would mean that two events
        // share an id.
        EXPECT_EQ(ids.size(), outcome.events.size()) << owners(outcome.events).join(", ").toStdString();
        // The other team's events keep theirs; the newcomers got the next free ones.
        EXPECT_EQ(owners(outcome.events).mid(0, 3), (QStringList { "9@b", "1741305600000@b", "x@-" }));
        // Counted from the end because the length depends on the mode: merging keeps the team's
        // own event 1 and gives seven events, replacing gives six.
        EXPECT_EQ(owners(outcome.events).mid(outcome.events.size() - 3),
            (QStringList { "1741305600001@a", "1741305600002@a", "1741305600003@a" }));
    }
}

TEST_F(CalendarBackupFileTest, AFileWithOneBadElementIsRefusedWhole)
{
    // In several rows a good event comes before the bad part, which shows that events already read
    // are not handed out when a later one fails. In the row marked as not UTF-8, 0xC3 opens a
    // two-byte sequence that 0x28 cannot continue.
    const char* refused[] = {
        "{\"id\":\"1\",\"date\":\"2025-03-01\"}",                               // not a list
        "[{\"id\":\"1\",\"date\":\"2025-03-01\"}, 7]",                          // an element that is not an event
        "[{\"id\":\"1\",\"date\":\"2025-03-01\"}, {\"date\":\"2025-03-02\"}]",  // no id
        "[{\"id\":\"1\",\"date\":\"yesterday\"}]",                              // unreadable date
        "[{\"id\":\"1\",\"date\":\"2025-03-01\",\"isHome\":\"yes\"}]",          // wrong type
        "[{\"id\":\"1\",\"date\":\"2025-03-01\"}",                              // cut off
        "[{\"id\":\"\xC3\x28\",\"date\":\"2025-03-01\"}]",                      // not UTF-8
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]", // nested too deep
        // nested too deep inside an event that is otherwise whole
        "[{\"id\":\"1\",\"date\":\"2025-03-01\",\"attendances\":[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]}]",
        "[{\"id\":\"1\",\"date\":\"2025-03-01\"}] []",                        // a second document after the list
        "\xEF\xBB\xBF{\"id\":\"1\",\"date\":\"2025-03-01\"}",                  // marked UTF-8, not a list
        "",
        " \n ",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(CalendarBackupFile::decode(QByteArray(text)), JsonFormatError);
    }
    EXPECT_THROW(CalendarBackupFile::decode(QByteArray(CalendarBackupFile::kMaxBytes + 1, ' ')), JsonFormatError);
    // One event more than a calendar file may hold, each too small to be read on its own.
    QByteArray tooMany = "[";
    // The loop includes kMaxEvents itself, so the list has kMaxEvents + 1 elements. No comma goes
    // before the first one, which keeps the text valid JSON.
    for (int i = 0; i <= CalendarBackupFile::kMaxEvents; ++i)
        tooMany += i == 0 ? "{}" : ",{}";
    EXPECT_THROW(CalendarBackupFile::decode(tooMany + "]"), JsonFormatError);
    // An empty list is a valid file, unlike the empty text above; importing it in replace mode
    // clears the team.
    EXPECT_TRUE(CalendarBackupFile::decode("[]").isEmpty());
}

TEST_F(CalendarBackupFileTest, EventsAreReadOneByOneInFileOrderWhateverTheLayout)
{
    // Commas, brackets, braces, quotes and a line break inside the texts must not be taken for the
    // borders between events, and the attendance list adds real nesting within one event.
    ScheduleEvent match = event(QStringLiteral("m, [1]"), QStringLiteral("a"));
    match.type = EventType::match;
    match.opponent = QStringLiteral("Virtus \"Blu\" [A], {B}");
    match.notes = QStringLiteral("line\nbreak \u00e8\u65e5");
    match.attendances = { PlayerAttendance { QStringLiteral("p1"), AttendanceStatus::assente } };
    // The last event has an empty id and an empty team. A missing id is refused, but an empty one
    // is read back as it is, and import later gives it a new id.
    const QList<ScheduleEvent> events { match, event(QStringLiteral("2"), QStringLiteral("b")), event(QString(), {}) };
    const QByteArray indented = CalendarBackupFile::encode(events);
    // The same list written on one line, and behind a byte order mark with blank lines around.
    const QByteArray compact = json::dump(Json::parse(indented.toStdString())).toUtf8();
    for (const QByteArray& bytes : { indented, compact, QByteArray("\xEF\xBB\xBF\n") + indented + "\n\n" }) {
        SCOPED_TRACE(bytes.left(40).toStdString());
        EXPECT_EQ(CalendarBackupFile::decode(bytes), events);
    }
}

} // namespace
