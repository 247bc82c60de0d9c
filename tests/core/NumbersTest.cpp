/*
 * Checks reading decimals typed by a user and writing them with a fixed number of places, each
 * through a table of cases. Reading gives no value for bad text, and writing rounds halves away
 * from zero.
 */
#include "core/Numbers.h"

#include <gtest/gtest.h>

namespace {

TEST(Numbers, ParseDecimalAcceptsCommaOrPoint)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // One comma or one point may mark the fraction. Two marks are refused even when they differ,
    // so "1,2.3" is not read as having a thousands separator.
    const Case cases[] = {
        {"1,75", 1.75}, {" 1.75 ", 1.75}, {"-0,5", -0.5}, {"42", 42.0}, {"", std::nullopt}, {"1,2,3", std::nullopt},
        {"1.2.3", std::nullopt}, {"1,2.3", std::nullopt}, {"abc", std::nullopt}, {"1e5", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = numbers::parseDecimal(QString::fromUtf8(c.text));
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
        if (got)
            EXPECT_DOUBLE_EQ(*got, *c.value) << c.text;
    }
}

TEST(Numbers, FormatFixedRoundsTiesAwayFromZero)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00; the expected 1.01 follows the decimal digits. -0.04 rounds to zero and must lose its
    // minus sign.
    const Case cases[] = {
        {2.5, 0, "3"},        {-2.5, 0, "-3"},     {0.125, 2, "0.13"},  {-0.125, 2, "-0.13"},
        {1.005, 2, "1.01"},   {33.335, 2, "33.34"}, {0.0, 1, "0.0"},    {-0.04, 1, "0.0"},
        {66.6666, 1, "66.7"}, {100, 0, "100"},      {1.45, 1, "1.5"},   {-1.45, 1, "-1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers::formatFixed(c.value, c.decimals).toStdString(), c.text) << c.value << " " << c.decimals;
}

} // namespace
