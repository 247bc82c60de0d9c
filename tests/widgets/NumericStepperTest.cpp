/*
 * Checks a number field with plus and minus buttons on three levels. The arithmetic of a press is
 * tested as a plain function of text, configuration and direction. The widget is then driven with
 * clicks and keys, while a signal spy counts the changes it reports. Last come the typing filter
 * and the decimal parser on their own. The line drawn throughout is that typing is only filtered,
 * while a press also clamps and rounds.
 */
#include "core/Numbers.h"
#include "support/UiTestHelper.h"
#include "widgets/DecimalInputFormatter.h"
#include "widgets/NumericStepper.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The configurations the roster forms use.
const NumericStepper::Config kWeight{QStringLiteral("Weight (kg)"), 0.5, 40, 200, 1, 70};
// After the label come step, lowest, highest, decimals and fallback: here steps of 0.01 between
// 1.4 and 2.5, shown with two decimals, and 1.80 for an empty field.
const NumericStepper::Config kHeight{QStringLiteral("Height (m)"), 0.01, 1.4, 2.5, 2, 1.8};
const NumericStepper::Config kJump{QStringLiteral("Jump (cm)"), 1, 20, 120, 0, 50};

TEST(NumericStepperTest, PressesParseClampRoundAndFallBack)
{
    struct Case {
        const NumericStepper::Config* config;
        QString text;
        int direction;
        QString expected;
    };
    // A press adds the step, clamps, then rounds to the decimals: 72.33 + 0.5 = 72.83 shows 72.8,
    // and 33.6 + 1 = 34.6 shows 35. A value far outside lands on the nearer limit whichever way it
    // is stepped: 500 - 0.5 gives 200.0.
    const Case cases[] = {
        // An empty field lands on the fallback whichever button is pressed.
        {&kWeight, QString(), +1, QStringLiteral("70.0")},
        {&kWeight, QString(), -1, QStringLiteral("70.0")},
        {&kHeight, QString(), +1, QStringLiteral("1.80")},
        {&kJump, QString(), -1, QStringLiteral("50")},
        // A lone separator is not a number either.
        {&kWeight, QStringLiteral(","), +1, QStringLiteral("70.0")},
        // Comma or point.
        {&kHeight, QStringLiteral("1,75"), +1, QStringLiteral("1.76")},
        {&kHeight, QStringLiteral("1.75"), -1, QStringLiteral("1.74")},
        // Clamped at both ends.
        {&kHeight, QStringLiteral("2.49"), +1, QStringLiteral("2.50")},
        {&kHeight, QStringLiteral("2.50"), +1, QStringLiteral("2.50")},
        {&kJump, QStringLiteral("20"), -1, QStringLiteral("20")},
        {&kWeight, QStringLiteral("199.8"), +1, QStringLiteral("200.0")},
        {&kWeight, QStringLiteral("500"), -1, QStringLiteral("200.0")},
        {&kWeight, QStringLiteral("3"), +1, QStringLiteral("40.0")},
        // Typed values off the step grid are stepped from where they are, then rounded.
        {&kWeight, QStringLiteral("72.33"), +1, QStringLiteral("72.8")},
        {&kJump, QStringLiteral("33.6"), +1, QStringLiteral("35")},
        // Binary leftovers never show: 0.1 + 0.2 style sums are rounded to the decimals.
        {&kHeight, QStringLiteral("1.83"), +1, QStringLiteral("1.84")},
    };
    for (const Case& c : cases) {
        // The label, text and direction are printed because a failed row does not end the loop,
        // and the expected text alone would not tell which row it was.
        EXPECT_EQ(NumericStepper::adjustedText(c.text, *c.config, c.direction), c.expected)
            << c.config->label.toStdString() << " '" << c.text.toStdString() << "' " << c.direction;
    }
}

TEST(NumericStepperTest, ButtonsWriteTheFieldAndReportTheChange)
{
    NumericStepper stepper(kHeight);
    stepper.resize(260, 80);
    stepper.show();
    // The spy listens before setText, so the count of 3 below also shows that a text set from code
    // is not reported as a change.
    QSignalSpy changed(&stepper, &NumericStepper::changed);
    stepper.setText(QStringLiteral("2.49"));
    auto* plus = stepper.findChild<QAbstractButton*>(QStringLiteral("stepper-plus"));
    auto* minus = stepper.findChild<QAbstractButton*>(QStringLiteral("stepper-minus"));
    // The clicks below need real buttons, so a renamed one ends the test here.
    ASSERT_NE(plus, nullptr);
    ASSERT_NE(minus, nullptr);

    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(stepper.text(), QStringLiteral("2.50"));
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(stepper.text(), QStringLiteral("2.50"));
    QTest::mouseClick(minus, Qt::LeftButton);
    EXPECT_EQ(stepper.text(), QStringLiteral("2.49"));
    EXPECT_EQ(changed.count(), 3);  // a press reports even when clamped
    EXPECT_TRUE(uitest::renderToPng(&stepper, uitest::screenshotDir() + QStringLiteral("/numeric-stepper.png"), 2));
}

TEST(NumericStepperTest, TypingIsFilteredButNeitherClampedNorRounded)
{
    NumericStepper stepper(kWeight);
    stepper.show();
    QSignalSpy changed(&stepper, &NumericStepper::changed);
    QLineEdit* field = stepper.field();
    field->setFocus();

    QTest::keyClicks(field, QStringLiteral("12,5"));
    EXPECT_EQ(field->text(), QStringLiteral("12,5"));
    // One change for each accepted key: 1, 2, the comma and 5.
    EXPECT_EQ(changed.count(), 4);

    // A second separator, a sign, a letter or a blank are refused; the field keeps its text.
    for (const char* refused : {",", ".", "-", "+", "e", " "}) {
        QTest::keyClicks(field, QString::fromLatin1(refused));
        EXPECT_EQ(field->text(), QStringLiteral("12,5")) << refused;
    }
    // Still 4: a refused key must not be reported, or a form would take it for an edit.
    EXPECT_EQ(changed.count(), 4);

    // Beyond the maximum is kept as typed; only a press clamps.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("999"));
    EXPECT_EQ(field->text(), QStringLiteral("999"));
    // Deleting everything has to work too, so the filter must let the empty text through.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QString());
}

TEST(NumericStepperTest, TheFilterAcceptsDigitsWithOneSeparatorOnly)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // Unfinished texts such as "12." or "." are accepted, since typing "12.5" passes through "12."
    // on the way. Separators are counted together, so "1,2.3" is refused like "1,2,3". Digits of
    // other scripts are refused as well.
    for (const Case& c : {Case{"", true}, Case{"0", true}, Case{"12,5", true}, Case{"12.", true}, Case{",5", true},
                          Case{".", true}, Case{"1,2,3", false}, Case{"1.2.3", false}, Case{"1,2.3", false},
                          Case{"-1", false}, Case{"+1", false}, Case{"1e3", false}, Case{" 1", false},
                          Case{"١٢", false}}) {
        EXPECT_EQ(DecimalInputFormatter::accepts(QString::fromUtf8(c.text)), c.accepted) << c.text;
    }
}

TEST(NumericStepperTest, FormsReadTypedDecimalsWithCommaOrPoint)
{
    // Blanks around the number are dropped. Comparing with == is exact here because 1.75 has an
    // exact binary form.
    EXPECT_EQ(numbers::parseDecimal(QStringLiteral("  1,75 ")), 1.75);
    EXPECT_EQ(numbers::parseDecimal(QStringLiteral("1.75")), 1.75);
    // Text that is no number gives nullopt and not 0, so a form can tell it from a typed zero.
    EXPECT_EQ(numbers::parseDecimal(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(numbers::parseDecimal(QString()), std::nullopt);
}

} // namespace
