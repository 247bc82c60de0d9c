/*
 * Checks the exported plan pictures in two stages. A plan first picks and sorts the events of a
 * day, week or month and forms the title and label; a picture then lays that plan out at a width
 * derived from the screen. The tests read the picture's text runs and shown days directly, so
 * wording and layout are checked without comparing pixels. Rendering to an image serves to check
 * its size.
 */
#include "logic/calendar/CalendarPlanPicture.h"

#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"

#include <QImage>

namespace {

class CalendarPlanPictureTest : public VkTest {
protected:
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
};

ScheduleEvent event(const QString& id, const DateTime& date, EventType type = EventType::training,
    std::optional<QString> start = std::nullopt)
{
    ScheduleEvent e;
    e.id = id;
    e.type = type;
    e.date = date;
    e.startTime = std::move(start);
    return e;
}

QStringList idsOf(const QList<ScheduleEvent>& events)
{
    QStringList ids;
    for (const ScheduleEvent& e : events)
        ids << e.id;
    return ids;
}

// Looks for the text inside single runs, so a longer run counts as a match, but a text that the
// layout splits over two runs is not found.
bool drawsText(const CalendarPlanPicture& picture, const QString& text)
{
    for (const ExportPicture::TextRun& run : picture.textRuns())
        if (run.text.contains(text))
            return true;
    return false;
}

TEST_F(CalendarPlanPictureTest, AWeekPlanHoldsItsSundayEveningAndIsTitledMondayToSunday)
{
    // The date carries 18:00 itself, so a week that ended at Sunday's midnight would lose this
    // event. It is also listed first, yet has to come out after Wednesday.
    ScheduleEvent sunday = event("sun", DateTime::fromParts(2025, 3, 16, 18, 0), EventType::match, QStringLiteral("18:00"));
    sunday.opponent = QStringLiteral("Lions");
    sunday.endTime = QStringLiteral("20:00");
    const QList<ScheduleEvent> events {
        sunday,
        event("wed", DateTime::fromParts(2025, 3, 12), EventType::training, QStringLiteral("18:00")),
        event("before", DateTime::fromParts(2025, 3, 9, 23, 0)),
        event("after", DateTime::fromParts(2025, 3, 17)),
    };
    // A week is chosen by the date; the year and month that follow matter for the month plan.
    const CalendarPlan plan = CalendarPlan::of(CalendarPlan::Period::week, events, QDate(2025, 3, 12), 2025, 3, en);
    EXPECT_EQ(plan.title, QStringLiteral("Mar 10 \u2013 Mar 16, 2025"));
    EXPECT_EQ(plan.label, QStringLiteral("Weekly plan"));
    EXPECT_EQ(idsOf(plan.events), (QStringList { "wed", "sun" }));

    const int width = CalendarPlan::widthFor(plan.period, 1200);
    EXPECT_EQ(width, 420);
    const CalendarPlanPicture picture(plan, width, QDate(2025, 3, 12), en);
    // A week plan shows days that have events, here two of the seven.
    EXPECT_EQ(picture.shownDays(), (QList<QDate> { QDate(2025, 3, 12), QDate(2025, 3, 16) }));
    EXPECT_TRUE(drawsText(picture, QStringLiteral("vs Lions")));
    EXPECT_TRUE(drawsText(picture, QStringLiteral("18:00 \u2013 20:00")));
    EXPECT_TRUE(drawsText(picture, QStringLiteral("Today \u00B7 March 12")));
    EXPECT_TRUE(drawsText(picture, QStringLiteral("2 events")));
    const QImage image = ExportRendering::render(picture, CalendarPlan::kPixelRatio);
    // The width is 420 times a pixel ratio of 2.5; the month picture below gives 560 × 2.5 = 1400
    // in the same way.
    EXPECT_EQ(image.width(), 1050);
    EXPECT_GT(image.height(), 400);
}

TEST_F(CalendarPlanPictureTest, WidthsAndPeriods)
{
    // The screen width is held between two bounds that depend on the period: 320 and 420 for a
    // week, 480 and 560 for a month. A screen of 300 is thus raised to 320 or 480, and 400 passes
    // unchanged for a day.
    struct Case {
        CalendarPlan::Period period;
        int screen, width;
    } const cases[] = {
        { CalendarPlan::Period::week, 300, 320 },
        { CalendarPlan::Period::day, 400, 400 },
        { CalendarPlan::Period::day, 1200, 420 },
        { CalendarPlan::Period::month, 300, 480 },
        { CalendarPlan::Period::month, 1200, 560 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalendarPlan::widthFor(c.period, c.screen), c.width);

    const QList<ScheduleEvent> events {
        event("late", DateTime::fromParts(2025, 3, 12), EventType::training, QStringLiteral("20:00")),
        event("early", DateTime::fromParts(2025, 3, 12), EventType::other),
    };
    const CalendarPlan day = CalendarPlan::of(CalendarPlan::Period::day, events, QDate(2025, 3, 12), 2025, 3, en);
    EXPECT_EQ(day.title, QStringLiteral("Wednesday, March 12, 2025"));
    EXPECT_EQ(idsOf(day.events), (QStringList { "early", "late" }));
    // The date lies in January on purpose: a month plan goes by the year and month given after it,
    // so the title must say March.
    const CalendarPlan month = CalendarPlan::of(CalendarPlan::Period::month, events, QDate(2025, 1, 1), 2025, 3, en);
    EXPECT_EQ(month.title, QStringLiteral("March 2025"));
    EXPECT_EQ(month.label, QStringLiteral("Monthly plan"));
}

TEST_F(CalendarPlanPictureTest, AMonthPlanHasOneRowOfSevenDaysPerWeekWithEvents)
{
    ScheduleEvent match = event("m", DateTime::fromParts(2025, 3, 1), EventType::match, QStringLiteral("20:30"));
    match.endTime = QStringLiteral("22:30");
    const QList<ScheduleEvent> events {
        match, // a Saturday: its row starts on Monday 24 February
        event("t", DateTime::fromParts(2025, 3, 12), EventType::training, QStringLiteral("18:00")),
        event("w", DateTime::fromParts(2025, 3, 30, 10, 0), EventType::weights),
        event("t2", DateTime::fromParts(2025, 3, 13)),
    };
    const CalendarPlan plan = CalendarPlan::of(CalendarPlan::Period::month, events, QDate(2025, 3, 12), 2025, 3, en);
    const CalendarPlanPicture picture(plan, 560, QDate(2025, 3, 12), en);
    // The 12th and 13th share the row of 10 March, and the 30th is a Sunday, so its row starts on
    // the 24th. The weeks of 3 and 17 March have no events and get no row.
    EXPECT_EQ(picture.weekRows(), (QList<QDate> { QDate(2025, 2, 24), QDate(2025, 3, 10), QDate(2025, 3, 24) }));
    // Three rows of seven days. Unlike the week plan, a row keeps its empty days and may reach
    // into the neighbouring month, as 24 February does.
    EXPECT_EQ(picture.shownDays().size(), 21);
    EXPECT_EQ(picture.shownDays().first(), QDate(2025, 2, 24));
    // Compact headers: today with its short date, other days by weekday and date.
    EXPECT_TRUE(drawsText(picture, QStringLiteral("Today \u00B7 3/12")));
    EXPECT_TRUE(drawsText(picture, QStringLiteral("Mon, Feb 24")));
    // A compact tile puts the times on a line of their own, without spaces.
    EXPECT_TRUE(drawsText(picture, QStringLiteral("20:30\u201322:30")));
    // The width passed in is the upper bound for a month, so this is the widest month image.
    EXPECT_EQ(ExportRendering::render(picture, CalendarPlan::kPixelRatio).width(), 1400);
}

} // namespace
