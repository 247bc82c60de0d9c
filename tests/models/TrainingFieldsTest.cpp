/*
 * Checks the stateless helpers that clean up training data: video links, muscle lists, phase names
 * and photo bytes. Links and photos that fail the checks come back as an empty optional, muscle
 * input of the wrong shape as an empty list, and unknown phase names pass through unchanged.
 */
#include "models/TrainingFields.h"

#include "support/TestEnvironment.h"

namespace {

class TrainingFieldsTest : public VkTest { };

TEST_F(TrainingFieldsTest, VideoLinks)
{
    // The prefix has 20 characters, and 20 + 281 = 301, one more than the longest link accepted.
    const QString longLink = QStringLiteral("https://example.org/") + QString(281, u'a'); // 301 characters
    ASSERT_EQ(longLink.size(), 301);
    // An empty out means the link is refused. Accepted links need http or https in any case, a
    // host and no inner spaces; outer spaces are trimmed, and the case of the text is kept.
    // Exactly 300 characters still pass.
    struct Case {
        QString in;
        std::optional<QString> out;
    } cases[] = {
        { QStringLiteral("  https://example.org/v?x=1  "), QStringLiteral("https://example.org/v?x=1") },
        { QStringLiteral("HTTP://Example.org"), QStringLiteral("HTTP://Example.org") },
        { QStringLiteral("ftp://example.org/v"), std::nullopt },
        { QStringLiteral("https://"), std::nullopt },
        { QStringLiteral("https:/path"), std::nullopt },
        { QStringLiteral("www.example.org/v"), std::nullopt },
        { QStringLiteral("https://example.org/a b"), std::nullopt },
        { QStringLiteral("javascript:alert(1)"), std::nullopt },
        { QStringLiteral("file:///etc/passwd"), std::nullopt },
        { QString(), std::nullopt },
        { longLink, std::nullopt },
        { longLink.left(300), longLink.left(300) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrainingFields::normalizeVideoUrl(c.in), c.out) << c.in.toStdString();
    EXPECT_FALSE(TrainingFields::normalizeVideoUrl(std::nullopt).has_value());
}

TEST_F(TrainingFieldsTest, MusclesAndPhases)
{
    // Trimming comes before the duplicate check, so " chest" and "chest" become one entry. The
    // number and the empty string are dropped, and the order of first appearance stays.
    EXPECT_EQ(TrainingFields::normalizeMuscles(*json::parse(QByteArray(R"([" chest","chest",7,"","abs"," abs "])"))),
        (QStringList { "chest", "abs" }));
    // A bare string is not taken as a list of one.
    EXPECT_TRUE(TrainingFields::normalizeMuscles(Json("chest")).isEmpty());
    EXPECT_TRUE(TrainingFields::normalizeMuscles(Json(nullptr)).isEmpty());
    EXPECT_EQ(TrainingFields::muscleIds().size(), 14);
    EXPECT_EQ(TrainingFields::muscleIds().first(), QStringLiteral("chest"));
    EXPECT_EQ(TrainingFields::muscleIds().last(), QStringLiteral("calves"));

    // This one word is translated to its Italian form, with exact case; the lower-case spelling is
    // left as it is.
    EXPECT_EQ(TrainingFields::normalizePhase(QStringLiteral("Stretching")), QStringLiteral("Allungamento"));
    EXPECT_EQ(TrainingFields::normalizePhase(QStringLiteral("stretching")), QStringLiteral("stretching"));
    EXPECT_FALSE(TrainingFields::normalizePhase(std::nullopt).has_value());
    EXPECT_EQ(TrainingFields::phaseWords().size(), 7);
}

TEST_F(TrainingFieldsTest, PhotoDecoding)
{
    EXPECT_EQ(TrainingFields::safeDecodePhoto(QStringLiteral("R0lGODlh")),
        QByteArray("GIF8"
                   "9a"));
    // Characters outside the base64 alphabet fail the decoding instead of being skipped.
    EXPECT_FALSE(TrainingFields::safeDecodePhoto(QStringLiteral("not base64!")).has_value());
    EXPECT_FALSE(TrainingFields::safeDecodePhoto(QStringLiteral("R0lGODlhé")).has_value());
    // The six signature bytes alone are not enough; at least one more byte must follow.
    EXPECT_FALSE(TrainingFields::isGifBytes(QByteArray("GIF89a")));
    EXPECT_TRUE(TrainingFields::isGifBytes(QByteArray("GIF89a\x01", 7)));
    // The length is passed explicitly because the data contains a zero byte, which would otherwise
    // end the string early.
    EXPECT_FALSE(TrainingFields::isGifBytes(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)));
}

} // namespace
