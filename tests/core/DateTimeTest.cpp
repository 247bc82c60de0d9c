/*
 * Pins down how dates are read, written, compared and shifted. A table of texts goes through
 * parsing and writing, and each accepted one is read again to show that the written form loses
 * nothing. The other tests cover the comparison of local and UTC values, the epoch count in
 * microseconds, and sums that cross a day or year.
 */
#include "core/DateTime.h"

#include <gtest/gtest.h>

namespace {

struct IsoCase {
    const char* input;
    const char* written;  // nullptr: not readable
};

// GoogleTest finds this by argument-dependent lookup and prints the input text in place of the
// struct's raw bytes.
void PrintTo(const IsoCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class DateTimeIso : public ::testing::TestWithParam<IsoCase> {};

TEST_P(DateTimeIso, ReadsLenientlyAndWritesCanonically)
{
    const auto& c = GetParam();
    const auto parsed = DateTime::parse(QString::fromUtf8(c.input));
    // Refused inputs end here; the code below may dereference only a parsed value.
    if (!c.written) {
        EXPECT_FALSE(parsed.has_value()) << c.input;
        return;
    }
    ASSERT_TRUE(parsed.has_value()) << c.input;
    EXPECT_EQ(parsed->toIso().toStdString(), c.written);
    // What we write reads back to the same value.
    const auto again = DateTime::parse(parsed->toIso());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *parsed);
}

// An offset is subtracted to reach UTC: 20:31:05+02:00 becomes 18:31:05Z, and 00:30-01:30 becomes
// 02:00Z. A seventh fraction digit is cut, not rounded (.1234567 gives .123456). The fraction is
// written with three digits unless the last three of six are needed. At the upper limit,
// 20:00-15:31 means 11:31 on the next day, so it is refused on the last day and accepted one day
// earlier.
INSTANTIATE_TEST_SUITE_P(Forms, DateTimeIso,
    ::testing::Values(
        IsoCase{"2025-11-14T20:31:05.123", "2025-11-14T20:31:05.123"},
        IsoCase{"2025-11-14T20:31:05.123456", "2025-11-14T20:31:05.123456"},
        IsoCase{"2025-11-14T20:31:05.123000", "2025-11-14T20:31:05.123"},
        IsoCase{"2025-11-14T20:31:05.123Z", "2025-11-14T20:31:05.123Z"},
        IsoCase{"2025-11-14", "2025-11-14T00:00:00.000"},
        IsoCase{"2025-11-14 20:31:05", "2025-11-14T20:31:05.000"},
        IsoCase{"2025-11-14T20:31", "2025-11-14T20:31:00.000"},
        IsoCase{"2025-11-14T20:31:05.5", "2025-11-14T20:31:05.500"},
        IsoCase{"2025-11-14T20:31:05.1234567", "2025-11-14T20:31:05.123456"},
        IsoCase{"2025-11-14T20:31:05+02:00", "2025-11-14T18:31:05.000Z"},
        IsoCase{"2025-11-14T00:30:00-0130", "2025-11-14T02:00:00.000Z"},
        IsoCase{"20251114T203105", "2025-11-14T20:31:05.000"},
        IsoCase{"2025-11-14T24:00", "2025-11-15T00:00:00.000"},
        IsoCase{"2025-12-31T24:00:00Z", "2026-01-01T00:00:00.000Z"},
        IsoCase{"2025-02-30", nullptr},
        IsoCase{"2025-11-14T25:00", nullptr},
        IsoCase{"not a date", nullptr},
        IsoCase{"", nullptr},
        IsoCase{"2025-11-14T20:31:05.", nullptr},
        IsoCase{"2025-11-14T20:31:05Zjunk", nullptr},
        // Years whose instant no longer fits in 64-bit microseconds are refused.
        IsoCase{"+290000-12-31T23:59:59Z", "+290000-12-31T23:59:59.000Z"},
        IsoCase{"-290000-01-01T00:00:00Z", "-290000-01-01T00:00:00.000Z"},
        IsoCase{"+290001-01-01T00:00:00Z", nullptr},
        // An offset or 24:00 that carries the last readable day past it.
        IsoCase{"+290000-12-31T20:00-15:31", nullptr},
        IsoCase{"+290000-12-31T24:00", nullptr},
        IsoCase{"-290000-01-01T00:00+01:00", nullptr},
        IsoCase{"+290000-12-30T20:00-15:31", "+290000-12-31T11:31:00.000Z"},
        IsoCase{"-999999-01-01", nullptr},
        IsoCase{"+999999-12-31T23:59:59", nullptr}));

TEST(DateTime, ExtremeReadableYearsCompareAcrossLocalAndUtc)
{
    // The optional is dereferenced unchecked, so these inputs must stay within the range the table
    // above accepts.
    const auto latest = *DateTime::parse(QStringLiteral("+290000-12-31T23:59:59Z"));
    const auto earliest = *DateTime::parse(QStringLiteral("-290000-01-01"));
    EXPECT_EQ(earliest <=> latest, std::strong_ordering::less);
    EXPECT_EQ(latest <=> earliest, std::strong_ordering::greater);
}

// The two comparisons differ on purpose: <=> orders by instant, while == also needs the same form.
// Code asking whether two values are the same moment must not use ==.
TEST(DateTime, UtcAndLocalCompareByInstant)
{
    const auto utc = *DateTime::parse(QStringLiteral("2025-06-01T10:00:00Z"));
    const auto local = utc.toLocal();
    EXPECT_FALSE(local.isUtc());
    EXPECT_EQ(local.toMicrosSinceEpoch(), utc.toMicrosSinceEpoch());
    EXPECT_EQ(local <=> utc, std::strong_ordering::equal);
    EXPECT_FALSE(local == utc);  // same instant, different form
    EXPECT_EQ(local.toUtc(), utc);
}

TEST(DateTime, MicrosecondsSurviveEpochRoundTrip)
{
    const auto dt = DateTime::fromParts(2024, 3, 9, 18, 42, 7, 123456);
    // The false asks for a local value, matching fromParts without its last argument; a UTC result
    // would fail the == below despite the same instant.
    const auto back = DateTime::fromMicrosSinceEpoch(dt.toMicrosSinceEpoch(), false);
    EXPECT_EQ(back, dt);
    EXPECT_EQ(back.toIso(), QStringLiteral("2024-03-09T18:42:07.123456"));
    // Negative counts must round down: -1 is the last microsecond of 1969, not a negative fraction
    // of 1970.
    const auto before1970 = DateTime::fromMicrosSinceEpoch(-1, true);
    EXPECT_EQ(before1970.toIso(), QStringLiteral("1969-12-31T23:59:59.999999Z"));
}

TEST(DateTime, ArithmeticCrossesDays)
{
    const auto late = DateTime::fromParts(2025, 12, 31, 23, 59, 59, 999999, true);
    // One microsecond carries through every field up to the year, and the zero fraction is then
    // written as .000.
    EXPECT_EQ(late.addMicros(1).toIso(), QStringLiteral("2026-01-01T00:00:00.000Z"));
    EXPECT_EQ(late.addDays(1).date(), QDate(2026, 1, 1));
}

} // namespace
