/*
 * Pins the stored JSON form of a trash entry and its expiry arithmetic. Entries are either built
 * in code and dumped to exact text, or parsed from literals and read through fromJson, which falls
 * back to a default for some bad values and throws JsonFormatError for the rest. No state passes
 * from one test to the next.
 */
#include "models/TrashEntry.h"

#include <gtest/gtest.h>

namespace {

Json parsed(const char* text)
{
    // The parse result is dereferenced unchecked, so the text must be valid JSON; only its content
    // may be wrong for an entry.
    return *json::parse(QByteArray(text));
}

TEST(TrashEntryTest, WritesItsKeysInOrderAndOnlyTheSetOnes)
{
    TrashEntry e;
    e.id = QStringLiteral("1763152265123456_0");
    e.kind = TrashKind::team;
    e.title = QStringLiteral("Bears");
    // A whole number of milliseconds: 1763152265123000 / 1000 is the stored 1763152265123, so the
    // round trip below loses nothing.
    e.deletedAt = DateTime::fromMicrosSinceEpoch(1763152265123000LL, true);
    e.sheets = 1;
    EXPECT_EQ(json::dump(e.toJson()),
        R"({"id":"1763152265123456_0","kind":"team","title":"Bears","deletedAt":1763152265123,"sheets":1})");

    e.kind = TrashKind::match;
    // A count of zero is left out of the output, not written as 0.
    e.sheets = 0;
    e.itemDate = DateTime::fromParts(2025, 11, 3, 20, 30);
    e.synced = true;
    EXPECT_EQ(json::dump(e.toJson()),
        R"({"id":"1763152265123456_0","kind":"match","title":"Bears",)"
        R"("deletedAt":1763152265123,"itemDate":"2025-11-03T20:30:00.000","synced":true})");
    EXPECT_EQ(TrashEntry::fromJson(e.toJson()), e);
}

TEST(TrashEntryTest, ReadsLenientlyWhereAllowedAndRefusesTheRest)
{
    const TrashEntry lenient = TrashEntry::fromJson(parsed(
        R"({"id":"1_0","kind":"sheet","title":null,"deletedAt":5,"itemDate":"soon","matches":null,"synced":"true"})"));
    EXPECT_EQ(lenient.kind, TrashKind::sheet);
    EXPECT_EQ(lenient.title, QString());
    EXPECT_EQ(lenient.deletedAt.toMillisSinceEpoch(), 5);
    EXPECT_FALSE(lenient.itemDate.has_value());
    EXPECT_EQ(lenient.matches, 0);
    EXPECT_FALSE(lenient.synced);

    const char* unreadable[] = {
        R"({"kind":"match","deletedAt":5})", // no id
        R"({"id":"1_0","kind":"boat","deletedAt":5})", // unknown kind
        R"({"id":"1_0","deletedAt":5})", // no kind
        R"({"id":"1_0","kind":"match"})", // no deletion time
        R"({"id":"1_0","kind":"match","deletedAt":5.0})", // not an integer
        R"({"id":"1_0","kind":"match","deletedAt":5,"itemDate":7})", // a date that is not text
        R"({"id":"1_0","kind":"match","deletedAt":5,"events":"2"})",
        R"({"id":"1_0","kind":"match","deletedAt":99999999999999999})",
        R"([1])",
    };
    for (const char* text : unreadable)
        EXPECT_THROW(TrashEntry::fromJson(parsed(text)), JsonFormatError) << text;
}

TEST(TrashEntryTest, ExpiresAfterWholeDaysOfTwentyFourHours)
{
    TrashEntry e;
    e.deletedAt = DateTime::fromMicrosSinceEpoch(1000000, true);
    // The LL matters: 15 * 86400 * 1000000 is 1296000000000, beyond a 32-bit int.
    EXPECT_EQ(e.expiresAt(15).toMicrosSinceEpoch(), 1000000 + 15LL * 86400 * 1000000);
    EXPECT_TRUE(e.copyWith(true).synced);
    // An explicit false must clear the flag, not count as "unchanged".
    EXPECT_FALSE(e.copyWith(true).copyWith(false).synced);
    EXPECT_EQ(trashKindFromName(QStringLiteral("catalog")), TrashKind::catalog);
    EXPECT_FALSE(trashKindFromName(QStringLiteral("Match")).has_value());
}

} // namespace
