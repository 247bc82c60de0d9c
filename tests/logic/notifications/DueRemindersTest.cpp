/*
 * Checks which reminders are due for birthdays, medical certificates and calendar events at a
 * fixed moment, down to their ids, times and texts. Players, events, the ids of matches that
 * already have data and the notification switches pass through the fixture's collect into
 * DueReminders::collect, which returns one list, family after family. Reminders whose time has
 * passed or lies more than 366 days ahead are left out. Texts depend on the language held by
 * AppLocale, so each test starts by adopting English.
 */
#include "l10n/AppLocale.h"
#include "logic/notifications/DueReminders.h"
#include "support/TestEnvironment.h"

namespace {

DateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return DateTime::fromParts(y, mo, d, h, mi);
}

// The name is the same for every player because the expected texts quote it.
TeamPlayer player(const QString& id, std::optional<DateTime> born, std::optional<DateTime> certExpiry = std::nullopt)
{
    TeamPlayer p;
    p.id = id;
    p.firstName = QStringLiteral("Anna");
    p.lastName = QStringLiteral("Rossi");
    p.birthDate = born;
    p.medCertExpiry = certExpiry;
    return p;
}

// Start and end are plain text, as in ScheduleEvent, so a test can hand in a time that does not
// parse, such as 6pm, or leave it out.
ScheduleEvent event(const QString& id, EventType type, const DateTime& day, std::optional<QString> start = std::nullopt,
                    std::optional<QString> end = std::nullopt)
{
    ScheduleEvent e;
    e.id = id;
    e.type = type;
    e.date = day;
    e.startTime = std::move(start);
    e.endTime = std::move(end);
    return e;
}

// Switches on the single family the member pointer names, so that reminders of other families
// cannot mix into the expected list.
NotificationSettings only(bool NotificationSettings::*which)
{
    // The flags are filled by position. Tests below write the braces themselves and rely on the
    // last two being attendance and scores, so reordering the fields would change what they check.
    NotificationSettings s{false, false, false, false, false};
    s.*which = true;
    return s;
}

// Keeps the order of the list, so comparing ids also checks sorting and the order of the families.
QStringList ids(const QList<Reminder>& list)
{
    QStringList out;
    for (const Reminder& r : list)
        out << r.id;
    return out;
}

class DueRemindersTest : public VkTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, then the language is set again for each test, since the
        // certificate test leaves Italian behind.
        VkTest::SetUp();
        AppLocale::adopt(QStringLiteral("en"));
    }

    // The same events serve for both event arguments of DueReminders::collect. Default settings
    // have all families switched on, as the test of the fixed order shows.
    QList<Reminder> collect(const DateTime& now, const QList<TeamPlayer>& players,
                            const QList<ScheduleEvent>& events = {}, const QSet<QString>& withData = {},
                            NotificationSettings on = {})
    {
        return DueReminders::collect(events, events, now, players, withData, on);
    }
};

TEST_F(DueRemindersTest, ParseTimeReadsHourAndMinuteOnly)
{
    const DateTime day = at(2025, 3, 7);
    // One digit is enough for either part, so 8:5 means 08:05. Signs, blanks, seconds and a dot
    // are refused, and 24:00 is no time rather than midnight of the next day.
    const struct {
        std::optional<QString> text;
        std::optional<QTime> expected;
    } cases[] = {
        {QStringLiteral("18:30"), QTime(18, 30)}, {QStringLiteral("8:5"), QTime(8, 5)},
        {QStringLiteral("0:00"), QTime(0, 0)},    {QStringLiteral("23:59"), QTime(23, 59)},
        {QStringLiteral("8.30"), {}},             {QStringLiteral("25:00"), {}},
        {QStringLiteral("24:00"), {}},            {QStringLiteral("12:60"), {}},
        {QStringLiteral("18:00:00"), {}},         {QStringLiteral(""), {}},
        {QStringLiteral(":"), {}},                {QStringLiteral("-1:30"), {}},
        {QStringLiteral("+8:30"), {}},            {QStringLiteral(" 8:30"), {}},
        {std::nullopt, {}},
    };
    for (const auto& c : cases) {
        const auto parsed = DueReminders::parseTime(day, c.text);
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<none>")).toStdString());
        // Once both sides agree on having a value, the expected time can be read below whenever
        // parsed holds one.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed)
            EXPECT_EQ(*parsed, at(2025, 3, 7, c.expected->hour(), c.expected->minute()));
    }
}

TEST_F(DueRemindersTest, BirthdaysFallOnThisOrNextYearAt9)
{
    // In the first row the 2025 birthday falls on 28 February and has passed by 1 March, so the
    // next is 28 February 2026, and 2026 - 2008 gives 18. The other two rows differ only in the
    // clock: at 08:00 today's reminder is still ahead, at 09:30 it moves to next year and the age
    // rises to 26.
    const struct {
        const char* name;
        DateTime born;
        DateTime now;
        DateTime expected;
        int age;
    } cases[] = {
        {"leap-day birthday in a common year", at(2008, 2, 29), at(2025, 3, 1, 10), at(2026, 2, 28, 9), 18},
        {"birthday today before 09:00", at(2000, 6, 10), at(2025, 6, 10, 8), at(2025, 6, 10, 9), 25},
        {"birthday today after 09:00", at(2000, 6, 10), at(2025, 6, 10, 9, 30), at(2026, 6, 10, 9), 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Reminder> got = collect(c.now, {player(QStringLiteral("p1"), c.born)});
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].when, c.expected);
        // The id carries the year of the reminder, not of birth, so next year's birthday gets an
        // id of its own.
        EXPECT_EQ(got[0].id, QStringLiteral("bday:p1:%1").arg(c.expected.year()));
        EXPECT_EQ(got[0].title, QStringLiteral("Anna Rossi's birthday 🎂"));
        EXPECT_EQ(got[0].body, QStringLiteral("Turns %1 today").arg(c.age));
    }
}

TEST_F(DueRemindersTest, CertificatesRemindThirtySevenAndZeroDaysBeforeWhatIsStillAhead)
{
    const QString p = QStringLiteral("p1");
    // The last part of an id is the number of days before expiry. For 11 March the 30-day reminder
    // would have been on 9 February and drops out, while 7 days before is 4 March and stays. On
    // the day itself the last reminder holds until 09:00.
    const struct {
        const char* name;
        DateTime expiry;
        DateTime now;
        QStringList expected;
    } cases[] = {
        {"expires in 40 days", at(2025, 4, 10), at(2025, 3, 1, 10),
         {"cert:p1:2025-04-10:30", "cert:p1:2025-04-10:7", "cert:p1:2025-04-10:0"}},
        {"expires in 10 days", at(2025, 3, 11), at(2025, 3, 1, 10), {"cert:p1:2025-03-11:7", "cert:p1:2025-03-11:0"}},
        {"expires today, before 09:00", at(2025, 3, 1), at(2025, 3, 1, 8), {"cert:p1:2025-03-01:0"}},
        {"expires today, after 09:00", at(2025, 3, 1), at(2025, 3, 1, 10), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(collect(c.now, {player(p, std::nullopt, c.expiry)})), c.expected);
    }
    // Calendar days, across a month end, at 09:00; texts with the short date of the language.
    const QList<Reminder> got = collect(at(2025, 3, 1, 10), {player(p, std::nullopt, at(2025, 4, 3))});
    ASSERT_EQ(got.size(), 3);
    // From 3 April, three days back is 31 March and 27 more is 4 March.
    EXPECT_EQ(got[0].when, at(2025, 3, 4, 9));
    EXPECT_EQ(got[1].when, at(2025, 3, 27, 9));
    EXPECT_EQ(got[2].when, at(2025, 4, 3, 9));
    EXPECT_EQ(got[1].title, QStringLiteral("Medical certificate expiring soon"));
    EXPECT_EQ(got[1].body, QStringLiteral("Anna Rossi: expires on 4/3/2025 (in 7 days)"));
    EXPECT_EQ(got[2].title, QStringLiteral("Medical certificate expires today"));
    EXPECT_EQ(got[2].body, QStringLiteral("Anna Rossi: certificate expires today (4/3/2025)"));

    // The same expiry reads 4/3/2025 in English and 3/4/2025 in Italian, so the order of day and
    // month has to follow the language as well as the words.
    AppLocale::adopt(QStringLiteral("it"));
    const QList<Reminder> italian = collect(at(2025, 3, 1, 10), {player(p, std::nullopt, at(2025, 4, 3))});
    ASSERT_EQ(italian.size(), 3);
    EXPECT_EQ(italian[1].body, QStringLiteral("Anna Rossi: scade il 3/4/2025 (tra 7 giorni)"));
}

TEST_F(DueRemindersTest, EventsRemindAnHourBeforeTheStartOrAt8)
{
    const DateTime now = at(2025, 3, 1, 10);
    const DateTime today = at(2025, 3, 1);
    const DateTime tomorrow = at(2025, 3, 2);
    // With a start the reminder comes one hour earlier, so 18:30 gives 17:30; without one it comes
    // at 08:00 on the day. Now is 10:00, which leaves e1 today and e5 tomorrow.
    const QList<ScheduleEvent> events = {
        event(QStringLiteral("e1"), EventType::training, today, QStringLiteral("18:30")),
        event(QStringLiteral("e2"), EventType::training, today),                           // 08:00 has passed
        event(QStringLiteral("e3"), EventType::training, today, QStringLiteral("10:30")),  // 09:30 has passed
        event(QStringLiteral("e4"), EventType::training, at(2025, 2, 28), QStringLiteral("18:00")),
        event(QStringLiteral("e5"), EventType::other, tomorrow),
    };
    const QList<Reminder> got = collect(now, {}, events, {}, only(&NotificationSettings::events));
    // An id ends with the start time, or with a dash when there is none, so moving an event to
    // another hour changes its id.
    EXPECT_EQ(ids(got), (QStringList{"event:e1:2025-03-01:18:30", "event:e5:2025-03-02:-"}));
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].when, at(2025, 3, 1, 17, 30));
    EXPECT_EQ(got[1].when, at(2025, 3, 2, 8));
}

TEST_F(DueRemindersTest, EventFamilyStopsAtOneHundredCountingRemindersAlreadyPassed)
{
    const DateTime now = at(2025, 3, 1, 10);
    QList<ScheduleEvent> events;
    // Stored latest first: the cap must keep the earliest days, not the stored order.
    for (int i = 150; i >= 1; --i)
        events << event(QStringLiteral("e%1").arg(i), EventType::match, at(2025, 3, 1).addDays(i), QStringLiteral("20:00"));
    QList<Reminder> got = collect(now, {}, events, {}, only(&NotificationSettings::events));
    ASSERT_EQ(got.size(), 100);
    EXPECT_EQ(got.first().id, QStringLiteral("event:e1:2025-03-02:20:00"));
    // 100 days after 1 March is 9 June, so events e101 to e150 are cut.
    EXPECT_EQ(got.last().id, QStringLiteral("event:e100:2025-06-09:20:00"));

    // An event starting within the hour takes a place among the 100 without a reminder.
    events << event(QStringLiteral("soon"), EventType::match, at(2025, 3, 1), QStringLiteral("10:30"));
    got = collect(now, {}, events, {}, only(&NotificationSettings::events));
    // The event at 10:30 is the earliest and takes the first place, but its reminder at 09:30 has
    // passed. The cap is therefore applied before passed reminders are dropped: e1 to e99 fill the
    // other places and e100 falls out.
    ASSERT_EQ(got.size(), 99);
    EXPECT_EQ(got.last().id, QStringLiteral("event:e99:2025-06-08:20:00"));
}

TEST_F(DueRemindersTest, AttendanceAndScoresFollowTheEndOrTheStart)
{
    const DateTime now = at(2025, 3, 1, 10);
    const DateTime today = at(2025, 3, 1);
    ScheduleEvent recorded = event(QStringLiteral("t3"), EventType::training, today, QStringLiteral("17:00"));
    // A single recorded attendance is enough to silence the reminder for t3, although the training
    // is still to come.
    recorded.attendances << PlayerAttendance{QStringLiteral("p1"), AttendanceStatus::presente};
    // Four entries must stay silent: t3 has its attendance, m2 is passed in as a match with data,
    // and t4 and m3 have no time to count from.
    const QList<ScheduleEvent> events = {
        event(QStringLiteral("t1"), EventType::training, today, QStringLiteral("19:00")),
        event(QStringLiteral("w1"), EventType::weights, today, QStringLiteral("18:00")),
        event(QStringLiteral("t2"), EventType::training, today, QStringLiteral("12:00"), QStringLiteral("13:00")),
        event(QStringLiteral("t4"), EventType::training, today),
        recorded,
        event(QStringLiteral("m1"), EventType::match, today, QStringLiteral("20:30")),
        event(QStringLiteral("m2"), EventType::match, today, QStringLiteral("20:30")),
        event(QStringLiteral("m3"), EventType::match, today),
    };
    NotificationSettings on{false, false, false, true, true};
    const QList<Reminder> got = collect(now, {}, events, {QStringLiteral("m2")}, on);
    // Attendance reminders come in order of time, not as stored. Their ids end with the end time
    // or a dash, while a scores id ends with the start time.
    EXPECT_EQ(ids(got), (QStringList{"attend:t2:2025-03-01:13:00", "attend:w1:2025-03-01:-", "attend:t1:2025-03-01:-",
                                     "scores:m1:2025-03-01:20:30"}));
    ASSERT_EQ(got.size(), 4);
    // With an end the reminder follows 15 minutes later. Without one it counts from the start: 1 h
    // 45 min for weights (18:00 to 19:45), 2 h 15 min for training (19:00 to 21:15) and 2 h 30 min
    // for a match (20:30 to 23:00).
    EXPECT_EQ(got[0].when, at(2025, 3, 1, 13, 15));
    EXPECT_EQ(got[1].when, at(2025, 3, 1, 19, 45));
    EXPECT_EQ(got[2].when, at(2025, 3, 1, 21, 15));
    EXPECT_EQ(got[3].when, at(2025, 3, 1, 23, 0));
    EXPECT_EQ(got[2].title, QStringLiteral("Final whistle! 🏐"));
    EXPECT_EQ(got[2].body,
              QStringLiteral("Training at 19:00 is over. Record who showed up before the excuses start piling up."));
    EXPECT_EQ(got[3].title, QStringLiteral("Match over! 🏐"));
    EXPECT_EQ(got[3].body, QStringLiteral("Match at 20:30: the stat sheet will not fill itself in. Did you do the "
                                          "scouting, or do we make it up?"));
}

TEST_F(DueRemindersTest, AttendanceAndScoresKeepTheFortyEarliest)
{
    QList<ScheduleEvent> events;
    // Stored latest first, so keeping the first 40 as they stand would give the wrong days.
    for (int i = 60; i >= 1; --i) {
        events << event(QStringLiteral("t%1").arg(i), EventType::training, at(2025, 3, 1).addDays(i), QStringLiteral("18:00"));
        events << event(QStringLiteral("m%1").arg(i), EventType::match, at(2025, 3, 1).addDays(i), QStringLiteral("18:00"));
    }
    const QList<Reminder> got =
        collect(at(2025, 3, 1, 10), {}, events, {}, NotificationSettings{false, false, false, true, true});
    // Each of the two families has its own limit of 40. If they shared one, the 60 trainings would
    // leave no room for matches.
    ASSERT_EQ(got.size(), 80);
    EXPECT_EQ(got[0].id, QStringLiteral("attend:t1:2025-03-02:-"));
    EXPECT_EQ(got[39].id, QStringLiteral("attend:t40:2025-04-10:-"));
    EXPECT_EQ(got[40].id, QStringLiteral("scores:m1:2025-03-02:18:00"));
    EXPECT_EQ(got[79].id, QStringLiteral("scores:m40:2025-04-10:18:00"));
}

TEST_F(DueRemindersTest, FamiliesComeInFixedOrderEachOnlyWhenSwitchedOn)
{
    const DateTime now = at(2025, 3, 1, 10);
    // The certificate expires in four days, so its 30-day and 7-day reminders have passed and only
    // the one for the day itself remains.
    const QList<TeamPlayer> players = {player(QStringLiteral("p1"), at(2000, 5, 1), at(2025, 3, 5))};
    const QList<ScheduleEvent> events = {
        event(QStringLiteral("m1"), EventType::match, at(2025, 3, 2), QStringLiteral("18:00")),
        event(QStringLiteral("t1"), EventType::training, at(2025, 3, 2), QStringLiteral("18:00")),
    };
    // The order is by family, not by time: the birthday in May stands before everything due in
    // March.
    EXPECT_EQ(ids(collect(now, players, events)),
              (QStringList{"bday:p1:2025", "cert:p1:2025-03-05:0", "event:m1:2025-03-02:18:00",
                           "event:t1:2025-03-02:18:00", "attend:t1:2025-03-02:-", "scores:m1:2025-03-02:18:00"}));
    EXPECT_TRUE(collect(now, players, events, {}, NotificationSettings{false, false, false, false, false}).isEmpty());
    EXPECT_EQ(ids(collect(now, players, events, {}, only(&NotificationSettings::scores))),
              QStringList{"scores:m1:2025-03-02:18:00"});
}

TEST_F(DueRemindersTest, NothingBeyond366Days)
{
    const DateTime now = at(2025, 3, 1, 10);
    // The limit applies to the reminder, not to the event. 366 days after now is 2 March 2026 at
    // 10:00, exactly one hour before the start of the first event, so it still counts; the second
    // is two minutes too late.
    const QList<ScheduleEvent> events = {
        event(QStringLiteral("near"), EventType::other, at(2026, 3, 2), QStringLiteral("11:00")),  // now + 366 d
        event(QStringLiteral("far"), EventType::other, at(2026, 3, 2), QStringLiteral("11:02")),
    };
    EXPECT_EQ(ids(collect(now, {}, events, {}, only(&NotificationSettings::events))),
              QStringList{"event:near:2026-03-02:11:00"});
}

TEST_F(DueRemindersTest, EventTextsByType)
{
    // Builds an event and applies the given setters to it from left to right, so a row of the
    // table names only the fields that matter to it.
    auto make = [](EventType type, std::optional<QString> start, auto&&... setters) {
        ScheduleEvent e = event(QStringLiteral("x"), type, at(2025, 3, 2), std::move(start));
        (setters(e), ...);
        return e;
    };
    auto gym = [](ScheduleEvent& e) { e.gymName = QStringLiteral("PalaVerde"); };
    auto meet = [](ScheduleEvent& e) { e.meetingTime = QStringLiteral("17:30"); };
    auto opponent = [](ScheduleEvent& e) { e.opponent = QStringLiteral("Lupi"); };
    auto matchGym = [](ScheduleEvent& e) { e.matchGymName = QStringLiteral("PalaLupi"); };
    auto titled = [](ScheduleEvent& e) { e.title = QStringLiteral("Dinner"); };
    // An empty gym name that is present must count the same as none, or the body would be blank
    // instead of the fallback sentence.
    auto emptyGym = [](ScheduleEvent& e) { e.gymName = QString(); };
    const QString t18 = QStringLiteral("18:00");
    // The title takes the start as it was written, even 6pm, which cannot be parsed, and an empty
    // start counts as none. The body joins gym and meet-up time with a dot and falls back to a
    // sentence for the type when both are absent. An event of type other uses its own title, or
    // Event without one.
    const struct {
        ScheduleEvent e;
        const char* title;
        const char* body;
    } cases[] = {
        {make(EventType::training, t18, gym, meet), "Training at 18:00", "PalaVerde · Meet-up: 17:30"},
        {make(EventType::training, std::nullopt), "Training", "Training reminder"},
        {make(EventType::training, QStringLiteral("6pm"), meet), "Training at 6pm", "Meet-up: 17:30"},
        {make(EventType::match, t18, opponent, matchGym), "Match vs Lupi at 18:00", "PalaLupi"},
        {make(EventType::match, std::nullopt, opponent), "Match vs Lupi", "Match reminder"},
        {make(EventType::match, t18), "Match at 18:00", "Match reminder"},
        {make(EventType::match, std::nullopt), "Match", "Match reminder"},
        {make(EventType::other, t18, titled), "Dinner at 18:00", "Reminder from the calendar"},
        {make(EventType::other, std::nullopt, titled), "Dinner", "Reminder from the calendar"},
        {make(EventType::other, t18), "Event at 18:00", "Reminder from the calendar"},
        {make(EventType::other, std::nullopt), "Event", "Reminder from the calendar"},
        {make(EventType::weights, t18, gym), "Weights at 18:00", "PalaVerde"},
        {make(EventType::weights, std::nullopt, emptyGym), "Weights", "Weights session reminder"},
        {make(EventType::training, QString(), emptyGym), "Training", "Training reminder"},
    };
    for (const auto& c : cases) {
        const auto [title, body] = DueReminders::eventText(c.e);
        // The table holds UTF-8 text with a character outside ASCII, the middle dot, so it is
        // converted explicitly.
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(body, QString::fromUtf8(c.body)) << c.title;
    }
}

TEST_F(DueRemindersTest, WallClockTimesHoldAcrossTheChangeToSummerTime)
{
    // Europe/Rome moves to summer time on 30 March 2025: the reminder still fires at
    // 17:00 on the clock, one real hour before an 18:00 start.
    const QList<Reminder> got =
        collect(at(2025, 3, 29, 12), {},
                {event(QStringLiteral("e"), EventType::match, at(2025, 3, 30), QStringLiteral("18:00"))}, {},
                only(&NotificationSettings::events));
    ASSERT_EQ(got.size(), 1);
    // Now lies before the change and the event after it. Applying the offset of now to the day of
    // the event would move the reminder by an hour.
    EXPECT_EQ(got[0].when, at(2025, 3, 30, 17));
    EXPECT_EQ(got[0].toString(), QStringLiteral("Reminder(event:e:2025-03-30:18:00, 2025-03-30T17:00:00.000)"));
}

} // namespace
