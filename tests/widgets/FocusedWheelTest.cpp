/*
 * Checks that a wheel turn over an unfocused dropdown, stepper or date field scrolls the page and
 * leaves the field alone, while a focused dropdown or date field takes the turn itself. Both tests
 * build a Page, scroll a field into view and send one wheel step to its centre, then look at the
 * scroll bar and the values. The focus starts on the title at the top, so a field meant to react
 * must be focused first.
 */
#include "support/UiTestHelper.h"
#include "widgets/AppDropdown.h"
#include "widgets/FocusedWheel.h"
#include "widgets/NumericStepper.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>

namespace {

// A page taller than its window, fields spread down it, as a form or an editor is.
struct Page {
    QScrollArea area;
    AppDropdown* dropdown = nullptr;
    NumericStepper* stepper = nullptr;
    QDateTimeEdit* when = nullptr;
    QLineEdit* title = nullptr;

    Page()
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        // The form's first field holds the focus, as when the page opened.
        title = new QLineEdit(content);
        column->addWidget(title);
        dropdown = new AppDropdown(QStringLiteral("Phase"), content);
        dropdown->setEntries({{QString(), QStringLiteral("None"), QIcon(), true},
                              {QStringLiteral("warm"), QStringLiteral("Warm-up"), QIcon(), false},
                              {QStringLiteral("stretch"), QStringLiteral("Stretching"), QIcon(), false}});
        dropdown->setValue(QStringLiteral("warm"));
        stepper = new NumericStepper({QStringLiteral("Minutes"), 1, 0, 120, 0, 10}, content);
        stepper->setText(QStringLiteral("15"));
        when = new QDateTimeEdit(QDateTime(QDate(2015, 5, 9), QTime(19, 0)), content);
        // The date field is a plain Qt widget, which would step on a wheel turn even without the
        // focus, so the rule is installed on it here.
        FocusedWheel::install(when);
        for (QWidget* field : {static_cast<QWidget*>(dropdown), static_cast<QWidget*>(stepper),
                               static_cast<QWidget*>(when)}) {
            // Three gaps of 260 and the 900 below come to 1680 pixels against a window height of
            // 420, so the page can still scroll down at its last field.
            column->addSpacing(260);
            column->addWidget(field);
        }
        column->addSpacing(900);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(400, 420);
        area.show();
        title->setFocus();
        uitest::processEvents();
    }

    // One text for the whole state: a fresh page reads warm|15|2015-05-09T19:00:00, so a change in
    // any of the three fields shows up in a single comparison.
    QString values() const
    {
        return dropdown->value().value_or(QString()) + u'|' + stepper->text() + u'|'
               + when->dateTime().toString(Qt::ISODate);
    }
};

// The page scrolls down under a still pointer: each field that passes beneath it
// keeps its value, and the page goes on scrolling.
TEST(FocusedWheelTest, APassingWheelScrollsThePageAndChangesNoField)
{
    struct Case {
        const char* name;
        std::function<QWidget*(Page&)> field;
    };
    const Case cases[] = {
        {"dropdown", [](Page& p) -> QWidget* { return p.dropdown->comboBox(); }},
        {"stepper", [](Page& p) -> QWidget* { return p.stepper->field(); }},
        {"date", [](Page& p) -> QWidget* { return p.when; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        const QString before = page.values();
        QWidget* field = c.field(page);
        page.area.ensureWidgetVisible(field, 0, 150);
        uitest::processEvents();
        QScrollBar* bar = page.area.verticalScrollBar();
        const int start = bar->value();
        // With the bar already at its end the wheel could not move the page, and the check below
        // would fail for the wrong reason.
        ASSERT_LT(start, bar->maximum());
        uitest::wheel(field, field->rect().center(), -1);
        EXPECT_GT(bar->value(), start);
        EXPECT_EQ(page.values(), before);
        // Qt's combo and spin boxes accept the focus from a wheel turn by default, so that has to
        // be ruled out too.
        EXPECT_FALSE(field->hasFocus());
    }
}

// A field the user clicked or tabbed into is theirs: the wheel steps it and the page
// stays where it is.
TEST(FocusedWheelTest, AFocusedDropdownOrDateTakesTheWheel)
{
    Page page;
    QComboBox* combo = page.dropdown->comboBox();
    page.area.ensureWidgetVisible(combo, 0, 150);
    uitest::processEvents();
    combo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(combo->hasFocus());
    const int start = page.area.verticalScrollBar()->value();
    uitest::wheel(combo, combo->rect().center(), -1);
    // The page starts on the second of three entries, so one step down lands on the third.
    EXPECT_EQ(page.dropdown->selectedEntry()->label, QStringLiteral("Stretching"));
    EXPECT_EQ(page.area.verticalScrollBar()->value(), start);

    page.area.ensureWidgetVisible(page.when, 0, 150);
    uitest::processEvents();
    page.when->setFocus(Qt::TabFocusReason);
    uitest::wheel(page.when, page.when->rect().center(), 1);
    EXPECT_NE(page.when->dateTime(), QDateTime(QDate(2015, 5, 9), QTime(19, 0)));
}

} // namespace
