/*
 * Checks the fixed list of staff roles, the sort rank taken from it, and the JSON form of a staff
 * member. A role's rank is its position in the list, and text outside the list ranks behind all of
 * them.
 */
#include "models/StaffMember.h"

#include "support/TestEnvironment.h"

#include <algorithm>

namespace {

class StaffMemberTest : public VkTest { };

TEST_F(StaffMemberTest, RoleWordsRankInDisplayOrderAndFreeTextLast)
{
    const QStringList expected {
        "Presidente",
        "Vicepresidente",
        "Dirigente",
        "Team manager",
        "Allenatore",
        "Secondo allenatore",
        "Terzo allenatore",
        "Assistente allenatore",
        "Preparatore atletico",
        "Personal trainer",
        "Fisioterapista",
        "Medico sociale",
        "Scoutman",
        "Segnapunti",
    };
    // Fatal on mismatch, because the ranks below are compared with positions in this list.
    ASSERT_EQ(StaffMember::roleWords(), expected);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(StaffMember::rankOf(expected[i]), i);
    // The 14 words take ranks 0 to 13, so 14 stands for other text: a different case, an unlisted
    // role or an empty one.
    EXPECT_EQ(StaffMember::rankOf(QStringLiteral("allenatore")), 14);
    EXPECT_EQ(StaffMember::rankOf(QStringLiteral("Massaggiatore")), 14);
    EXPECT_EQ(StaffMember::rankOf(QString()), 14);

    QList<StaffMember> staff(3);
    staff[0].role = QStringLiteral("Kit manager");
    staff[1].role = QStringLiteral("Segnapunti");
    staff[2].role = QStringLiteral("Presidente");
    // The ranks before sorting are 14, 13 and 0, so the order is fully reversed.
    std::stable_sort(staff.begin(), staff.end(),
        [](const StaffMember& a, const StaffMember& b) { return a.roleRank() < b.roleRank(); });
    EXPECT_EQ(staff[0].role, QStringLiteral("Presidente"));
    EXPECT_EQ(staff[2].role, QStringLiteral("Kit manager"));
}

TEST_F(StaffMemberTest, JsonKeepsOptionalKeysOutAndReadsLeniently)
{
    // A birth date that is text but no date is dropped without failing; names and role are written
    // even when empty.
    const StaffMember s = StaffMember::fromJson(*json::parse(QByteArray(R"({"id":"s1","birthDate":"x","size":"L"})")));
    EXPECT_EQ(json::dump(s.toJson()), R"({"id":"s1","firstName":"","lastName":"","role":"","size":"L"})");
    // Leniency covers the text only: a value of another JSON type throws.
    EXPECT_THROW(StaffMember::fromJson(*json::parse(QByteArray(R"({"id":"s1","birthDate":1})"))), JsonFormatError);
    EXPECT_THROW(StaffMember::fromJson(*json::parse(QByteArray(R"({"id":"s1","email":false})"))), JsonFormatError);
}

} // namespace
