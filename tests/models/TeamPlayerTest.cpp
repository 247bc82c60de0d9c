/*
 * Covers a team player's JSON form, generated ids, medical certificate status and copying with
 * changes. Most tests feed text through parsed() into TeamPlayer::fromJson() and compare either
 * fields or the dumped output. Wrong JSON types make the whole player fail, whereas date text that
 * cannot be read only leaves that date empty. Certificate status is derived from calendar days
 * relative to Clock::now().
 */
#include "models/TeamPlayer.h"

#include "core/Clock.h"
#include "support/TestEnvironment.h"

namespace {

class TeamPlayerTest : public VkTest {};

// Needs valid JSON, as the parse result is dereferenced without a check.
Json parsed(const char* text) { return *json::parse(QByteArray(text)); }

TEST_F(TeamPlayerTest, PlayerWithoutOptionalDataWritesNullsButLeavesOutTheRest)
{
    const TeamPlayer p = TeamPlayer::fromJson(parsed(R"({"id":"p1","firstName":"Ana"})"));
    // Two kinds of absent values: weight, height, jump, email, phone and birthDate are written as
    // null, while size, certificate data and note are left out entirely.
    EXPECT_EQ(json::dump(p.toJson()),
              R"({"id":"p1","firstName":"Ana","lastName":"","number":0,"roles":[],"weight":null,"height":null,)"
              R"("jump":null,"email":null,"phone":null,"birthDate":null})");
}

TEST_F(TeamPlayerTest, FullPlayerRoundTripsInKeyOrder)
{
    // The numbers are chosen so that 52.0 must keep its decimal point when written.
    const char* text = R"({"id":"p9","firstName":"Ana","lastName":"Rossi","number":7,"roles":["Banda","Libero"],)"
                       R"("size":"M","weight":61.5,"height":1.78,"jump":52.0,"email":"a@b.c","phone":"+39 1",)"
                       R"("birthDate":"2005-03-14T00:00:00.000","medCertB64":"JVBERg==",)"
                       R"("medCertExpiry":"2026-01-31T00:00:00.000","note":"left-handed"})";
    const TeamPlayer p = TeamPlayer::fromJson(parsed(text));
    EXPECT_EQ(json::dump(p.toJson()), QString::fromUtf8(text));
    EXPECT_EQ(p.fullName(), QStringLiteral("Ana Rossi"));
    EXPECT_EQ(TeamPlayer::fromJson(p.toJson()), p);
}

TEST_F(TeamPlayerTest, WrongTypesMakeThePlayerUnreadable)
{
    // The number must be a JSON integer, so even 7.0 is refused, and 4294967296 (2 to the power
    // 32) does not fit a 32-bit int. One bad element in roles also fails the player.
    const char* cases[] = {
        R"({"id":"p1","number":7.0})",       R"({"id":"p1","number":"7"})",   R"({"id":"p1","number":7.5})",
        R"({"id":"p1","birthDate":5})",      R"({"id":"p1","weight":"80"})",  R"({"id":"p1","roles":"Banda"})",
        R"({"id":"p1","roles":["Banda",3]})", R"({"id":5})",                  R"({"id":"p1","firstName":true})",
        R"({"id":"p1","number":4294967296})", R"([1,2])",
    };
    for (const char* c : cases)
        EXPECT_THROW(TeamPlayer::fromJson(parsed(c)), JsonFormatError) << c;
}

TEST_F(TeamPlayerTest, LenientFieldsAndDefaults)
{
    // Only the format of the dates is wrong here, not their type, so both end up empty. Null roles
    // read as an empty list.
    const TeamPlayer p = TeamPlayer::fromJson(
        parsed(R"({"id":"p1","birthDate":"not a date","medCertExpiry":"31/01/2026","weight":78,"roles":null})"));
    EXPECT_FALSE(p.birthDate.has_value());
    EXPECT_FALSE(p.medCertExpiry.has_value());
    EXPECT_EQ(p.number, 0);
    EXPECT_EQ(p.weight, 78.0);
    EXPECT_TRUE(p.roles.isEmpty());
    // Weight accepts an integer but is held as a double, so 78 is written back as 78.0.
    EXPECT_EQ(json::dump(p.toJson()["weight"]), QStringLiteral("78.0"));
}

TEST_F(TeamPlayerTest, MissingOrEmptyIdGetsANewDistinctIdAndIsReported)
{
    bool made = false;
    // The flag tells the caller that an id was made up, and thus that the data differs from what
    // was read.
    const TeamPlayer a = TeamPlayer::fromJson(parsed(R"({"firstName":"A"})"), &made);
    EXPECT_TRUE(made);
    // An empty id is treated like a missing one; the flag pointer may be omitted.
    const TeamPlayer b = TeamPlayer::fromJson(parsed(R"({"id":""})"));
    EXPECT_TRUE(a.id.startsWith(u'p'));
    EXPECT_TRUE(b.id.startsWith(u'p'));
    EXPECT_NE(a.id, b.id);  // same microsecond on the test clock, still different

    bool madeForKept = false;
    TeamPlayer::fromJson(parsed(R"({"id":"p1"})"), &madeForKept);
    EXPECT_FALSE(madeForKept);
}

TEST_F(TeamPlayerTest, MedicalCertificateThresholds)
{
    // Start of the day on the test clock, so the offsets below are whole calendar days.
    const DateTime today = Clock::now().startOfDay();
    // The rows sit on both sides of each limit: below 0 is expired, 0 to 30 critical, 31 to 90
    // expiring, 91 and more valid.
    struct Case {
        int days;
        MedCertStatus status;
    } cases[] = {
        {-30, MedCertStatus::expired}, {-1, MedCertStatus::expired},   {0, MedCertStatus::critical},
        {1, MedCertStatus::critical},  {30, MedCertStatus::critical},  {31, MedCertStatus::expiring},
        {90, MedCertStatus::expiring}, {91, MedCertStatus::valid},     {400, MedCertStatus::valid},
    };
    for (const Case& c : cases) {
        TeamPlayer p;
        // Late in the expiry day: only the calendar day counts, not the hour.
        p.medCertExpiry = today.addDays(c.days).addSecs(23 * 3600);
        // For -1 the expiry is 23:00 yesterday, just one hour before today starts, and must still
        // count as -1 rather than round to 0.
        EXPECT_EQ(p.medCertDaysLeft(), c.days);
        EXPECT_EQ(p.medCertStatus(), c.status) << c.days;
    }
    TeamPlayer none;
    // Without an expiry date there is no status at all, which differs from expired.
    EXPECT_FALSE(none.medCertStatus().has_value());
    EXPECT_FALSE(none.medCertDaysLeft().has_value());
}

TEST_F(TeamPlayerTest, CopyWithReplacesOrClearsOnlyWhatIsGiven)
{
    TeamPlayer p = TeamPlayer::fromJson(parsed(R"({"id":"p1","number":4,"height":1.9,"note":"n","email":"e"})"));
    // A field not named here keeps its value. Naming height with an empty optional clears it, so
    // "not given" and "given as empty" are distinct.
    const TeamPlayer changed = p.copyWith({.number = 12, .height = std::optional<double>{}});
    EXPECT_EQ(changed.number, 12);
    EXPECT_FALSE(changed.height.has_value());
    EXPECT_EQ(changed.note, QStringLiteral("n"));
    EXPECT_EQ(changed.email, QStringLiteral("e"));
    EXPECT_EQ(changed.id, QStringLiteral("p1"));
    // An empty id is never kept in the copy; a non-empty one takes its place.
    EXPECT_FALSE(p.copyWith({.id = QString()}).id.isEmpty());
}

} // namespace
