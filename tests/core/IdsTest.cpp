/*
 * Covers the generated identifiers and the SHA-1 helper. Random ids are checked for form and for
 * repeats, while clock-based ids are compared with exact texts. Those texts rely on the fixture's
 * clock standing at kTestNowMicros and on the calls being made in the order shown.
 */
#include "core/Ids.h"

#include "support/TestEnvironment.h"

#include <QSet>

namespace {

class IdsTest : public VkTest {};

TEST_F(IdsTest, UuidHasVersion4Form)
{
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = Ids::newUuidV4();
        // 32 hex digits and four hyphens.
        ASSERT_EQ(id.size(), 36);
        EXPECT_TRUE(Ids::isUuidV4(id)) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);
    EXPECT_FALSE(Ids::isUuidV4(QStringLiteral("0b7e3c1a-5d2f-3e6b-9a8c-7f1e2d3c4b5a")));  // version 3
    EXPECT_FALSE(Ids::isUuidV4(QStringLiteral("0B7E3C1A-5D2F-4E6B-9A8C-7F1E2D3C4B5A")));  // upper case
}

TEST_F(IdsTest, ClockIdsStayUniqueWithinOneMicrosecond)
{
    // With the clock standing still only the final counter tells ids apart. It runs separately for
    // each prefix: after t...0 and t...1, the first p id ends in 0 again, and so does the first
    // trash id.
    const QString a = Ids::withLetter(u't');
    const QString b = Ids::withLetter(u't');
    EXPECT_EQ(a, QStringLiteral("t") + QString::number(kTestNowMicros) + QStringLiteral("0"));
    EXPECT_EQ(b, QStringLiteral("t") + QString::number(kTestNowMicros) + QStringLiteral("1"));
    EXPECT_EQ(Ids::withLetter(u'p'), QStringLiteral("p") + QString::number(kTestNowMicros) + QStringLiteral("0"));
    EXPECT_EQ(Ids::trashId(), QString::number(kTestNowMicros) + QStringLiteral("_0"));
    EXPECT_EQ(Ids::trashId(), QString::number(kTestNowMicros) + QStringLiteral("_1"));
    // Integer division drops the last three digits, turning microseconds into whole milliseconds.
    EXPECT_EQ(Ids::millisText(), QString::number(kTestNowMicros / 1000));
}

TEST(Sha1, HexOfUtf8)
{
    EXPECT_EQ(sha1Hex(QString()), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_EQ(sha1Hex(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    // "é" is hashed as its two UTF-8 bytes, not as one Latin-1 byte.
    EXPECT_EQ(sha1Hex(QString::fromUtf8("\xC3\xA9")), QStringLiteral("bf15be717ac1b080b4f1c456692825891ff5073d"));
}

} // namespace
