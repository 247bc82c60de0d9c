/*
 * Checks which day the birth date calendar opens on, and that clearing and picking report a
 * change. The first test asks the static rule directly; the second drives a shown field through
 * its clear button and then its calendar.
 */
#include "widgets/BirthDateField.h"

#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QSignalSpy>
#include <QToolButton>

using BirthDateFieldTest = VkTest;

TEST_F(BirthDateFieldTest, CalendarOpensInsideItsRangeWhateverDateIsStored)
{
    // Passed in rather than read from the system, so the results don't depend on the day the tests
    // run.
    const QDate today(2025, 11, 14);
    struct Case {
        std::optional<DateTime> stored;
        QDate opensOn;
    };
    const Case cases[] = {
        { std::nullopt, QDate(2000, 1, 1) },
        { DateTime::fromParts(1994, 5, 3), QDate(1994, 5, 3) },
        { DateTime::fromParts(1940, 2, 29), QDate(1950, 1, 1) }, // imported data older than the range
        { DateTime::fromParts(2030, 1, 1), today },             // or in the future
    };
    for (const Case& c : cases)
        EXPECT_EQ(BirthDateField::initialDay(c.stored, today), c.opensOn);
}

TEST_F(BirthDateFieldTest, PickingAndClearingReportTheDate)
{
    BirthDateField field(DateTime::fromParts(1994, 5, 3));
    field.show();
    QSignalSpy changed(&field, &BirthDateField::changed);
    ASSERT_TRUE(field.clearButton()->isVisible());
    field.clearButton()->click();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_FALSE(field.date());
    EXPECT_FALSE(field.clearButton()->isVisible());

    field.openPicker();
    auto* calendar = field.findChild<QCalendarWidget*>(QStringLiteral("birthDateCalendar"));
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2000, 1, 1));
    // Clearing was the first report, so the pick makes two. The day differs from the 1 January
    // 2000 the calendar opened on, so a field that kept the opening day would fail.
    Q_EMIT calendar->clicked(QDate(1999, 12, 31));
    uitest::processEvents();
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(field.date()->date(), QDate(1999, 12, 31));
}
