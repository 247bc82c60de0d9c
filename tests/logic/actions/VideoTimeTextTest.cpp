#include "logic/actions/VideoTimeText.h"

#include <gtest/gtest.h>

namespace {

struct TypedCase {
    const char* typed;
    const char* shown;
};

struct ParseCase {
    const char* text;
    std::optional<int> seconds;
};

} // namespace

TEST(VideoTimeTextTest, FormatsTheDigitsAsTheyAreTyped)
{
    const TypedCase cases[] = {
        { "", "" },
        { "5", "5" },
        { "53", "53" },
        { "123", "1:23" },
        { "1230", "12:30" },
        { "12345", "1:23:45" },
        { "123456", "12:34:56" },
        // A seventh digit pushes the first one out.
        { "1234567", "23:45:67" },
        // Colons, letters and blanks the user types are dropped; the field puts its own.
        { "12:3", "1:23" },
        { "1:2:3:4", "12:34" },
        { "a1b2 c3", "1:23" },
        { "12:30:", "12:30" },
        // Digits of other scripts are not time digits.
        { "١٢", "" },
        { "007", "0:07" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoTimeText::formatTyped(QString::fromUtf8(c.typed)), QString::fromUtf8(c.shown)) << c.typed;
}

TEST(VideoTimeTextTest, ReadsSecondsMinutesAndHours)
{
    const ParseCase cases[] = {
        { "53", 53 },
        { "90", 90 },
        { "0", 0 },
        { "12:30", 750 },
        { "1:23:45", 5025 },
        { "23:45:67", 85567 },
        { "1:75", 135 },
        { "  12:30  ", 750 },
        { "1 : 05", 65 },
        { "0:00:07", 7 },
        { "007", 7 },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "1:2:3:4", std::nullopt },
        { "12:", std::nullopt },
        { ":30", std::nullopt },
        { "1::30", std::nullopt },
        { "1a:30", std::nullopt },
        { "-5", std::nullopt },
        { "+5", std::nullopt },
        { "1.5", std::nullopt },
        { "١٢", std::nullopt },
        // Beyond what a video second can hold: refused rather than wrapped around.
        { "99999999999", std::nullopt },
        { "2147483647", 2147483647 },
        { "596523:14:08", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoTimeText::parse(QString::fromUtf8(c.text)), c.seconds) << c.text;
}

TEST(VideoTimeTextTest, WhatTheFieldShowsReadsBackAsTyped)
{
    // The dialog stores what the formatter showed: 1230 typed is 12:30, 750 seconds.
    EXPECT_EQ(VideoTimeText::parse(VideoTimeText::formatTyped(QStringLiteral("1230"))), 750);
    EXPECT_EQ(VideoTimeText::parse(VideoTimeText::formatTyped(QStringLiteral("1234567"))), 85567);
    EXPECT_EQ(VideoTimeText::parse(VideoTimeText::formatTyped(QStringLiteral("x"))), std::nullopt);
}
