// Accepted proposals written into the owner's local data: a real match database and
// preference store in temporary folders, checked value by value.
#include "logic/collab/ProposalApplier.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"

#include <ctime>

namespace {

// kOwn is the team under review in nearly all cases and kOther a second team of the same owner.
// kFollowed is not seeded; the ownership test adds it as a guest team.
const QString kOwn = QStringLiteral("team-own");
const QString kOther = QStringLiteral("team-other");
const QString kFollowed = QStringLiteral("team-followed");

// Each test starts from the seeded data, builds a proposal with the helpers below, passes it to
// check or apply, and reads the outcome back with local(). The seeded names, numbers and scores
// are the expected "current" values throughout, so changing one means changing the tables too.
class ProposalApplierTest : public VkTest {
protected:
    // The order matters: the base environment comes first, and the database must be open before
    // seed() writes matches. Read-only mode is reset here and again in TearDown so that no test
    // inherits it from another.
    void SetUp() override
    {
        VkTest::SetUp();
        ReadOnlyMode::resetForTests();
        ASSERT_TRUE(DatabaseManager::init());
        seed();
    }

    void TearDown() override
    {
        ReadOnlyMode::resetForTests();
        VkTest::TearDown();
    }

    // The owner's data as every case starts from.
    void seed()
    {
        // Emptying both stores first lets seed() run again in the middle of a test, as the value
        // table does before each row.
        DatabaseManager::deleteAllMatches();
        ASSERT_TRUE(prefs().clear());
        TeamPlayer setter;
        setter.id = QStringLiteral("p-7");
        setter.firstName = QStringLiteral("Anna");
        setter.lastName = QStringLiteral("Neri");
        setter.number = 7;
        setter.roles = { QStringLiteral("Palleggiatore") };
        // A copy of the first player that differs only in id and number. It occupies number 9, so
        // that proposing 9 for p-7 can be refused as taken.
        TeamPlayer middle = setter;
        middle.id = QStringLiteral("p-9");
        middle.number = 9;
        ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Own"), { setter, middle }, kOwn)), WriteResult::saved);
        // The same player id p-7 exists in both teams. A change that looked the player up by id
        // alone, ignoring the team, would show up in this second copy.
        ASSERT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Other"), { setter }, kOther)), WriteResult::saved);
        ASSERT_EQ(TeamsService::setActive(kOwn), WriteResult::saved);
        // One match for each rule: an official one, a friendly, one scouted live whose scores
        // cannot be proposed, and one that belongs to the other team.
        storeMatch(QStringLiteral("m-1"), kOwn, false, false);
        storeMatch(QStringLiteral("m-friendly"), kOwn, true, false);
        storeMatch(QStringLiteral("m-live"), kOwn, false, true);
        storeMatch(QStringLiteral("m-x"), kOther, false, false);
        ScheduleEvent training;
        training.id = QStringLiteral("e-1");
        training.date = DateTime::fromParts(2025, 3, 4);
        training.startTime = QStringLiteral("18:00");
        training.title = QStringLiteral("Tecnica");
        training.teamId = kOwn;
        ASSERT_EQ(ScheduleService::addOrUpdate(training), WriteResult::saved);
    }

    // The function returns void because ASSERT_EQ needs that. A failed assertion leaves only this
    // helper, not the calling test.
    static void storeMatch(const QString& uid, const QString& team, bool friendly, bool live)
    {
        Match m;
        m.uid = uid;
        m.teamId = team;
        m.ourTeamName = QStringLiteral("Own");
        m.opponentName = QStringLiteral("Lupi");
        m.date = DateTime::fromParts(2025, 3, 1, 18, 30);
        m.isFriendly = friendly;
        m.liveScouting = live;
        // Set 2 ends 25-23 and is the one the score cases work on, so their current value is 23
        // for the opponent and 25 for the own team.
        m.sets = { MatchSet { 1, 25, 20, std::nullopt }, MatchSet { 2, 25, 23, std::nullopt },
            MatchSet { 3, 25, 18, std::nullopt } };
        ASSERT_EQ(DatabaseManager::saveMatch(m), WriteResult::saved);
    }

    // The current value is what the sender saw when proposing. The applier compares it with the
    // local value to notice changes made in the meantime.
    static TeamProposal proposal(ProposalTarget target, Json current, Json proposed)
    {
        TeamProposal p;
        p.id = QStringLiteral("prop");
        p.target = std::move(target);
        p.currentValue = std::move(current);
        p.proposedValue = std::move(proposed);
        return p;
    }

    // The set is the number stored in the match, counted from 1, not an index: 2 means the 25-23
    // set.
    static ProposalTarget score(const char* match, int set, const char* field, const QString& team = kOwn)
    {
        return { ProposalType::setScore, team, QString::fromUtf8(match), set, QString::fromUtf8(field) };
    }
    static ProposalTarget matchField(const char* field, const QString& team = kOwn)
    {
        return { ProposalType::matchField, team, QStringLiteral("m-1"), std::nullopt, QString::fromUtf8(field) };
    }
    static ProposalTarget playerField(const char* field, const QString& team = kOwn)
    {
        return { ProposalType::playerField, team, QStringLiteral("p-7"), std::nullopt, QString::fromUtf8(field) };
    }
    static ProposalTarget eventField(const char* field)
    {
        return { ProposalType::eventField, kOwn, QStringLiteral("e-1"), std::nullopt, QString::fromUtf8(field) };
    }

    // The local value of a target, read back through the applier's own check.
    static Json local(const ProposalTarget& target)
    {
        // The outcome is ignored and only the current value is used. Null and the control
        // character match none of the seeded values, and check does not write, so reading this way
        // leaves the data as it was.
        return ProposalApplier::check(proposal(target, nullptr, "\x01"), kOwn).current;
    }
};

TEST_F(ProposalApplierTest, SameComparesNumbersByValueAndEverythingElseByText)
{
    // A whole number and a real of equal value are the same, so 7 stored as 7.0 is no change. A
    // number never equals its text, list order counts, and null differs from an empty string.
    EXPECT_TRUE(ProposalApplier::same(7, 7.0));
    EXPECT_FALSE(ProposalApplier::same(7, "7"));
    EXPECT_FALSE(ProposalApplier::same(Json::array({ "Banda", "Libero" }), Json::array({ "Libero", "Banda" })));
    EXPECT_TRUE(ProposalApplier::same(nullptr, nullptr));
    EXPECT_FALSE(ProposalApplier::same(nullptr, ""));
}

TEST_F(ProposalApplierTest, ValuesAreCheckedAgainstTheFieldsRulesBeforeAnythingIsWritten)
{
    // Its row adds two spaces, so the text is still 501 characters after trimming and is refused
    // for its own length.
    const QString notes501(501, u'n');
    // A row runs check and then apply on fresh data, and reads the target back. The "current"
    // value agrees with the seed except where a row tests a stale one.
    const struct {
        const char* name;
        ProposalTarget target;
        // A mismatch with the local value gives changedSince: "Bianchi" against the stored "Neri".
        // A local value that already equals the proposed one takes precedence, so 6 to 7 with 7
        // stored is alreadyApplied although 6 is out of date.
        Json current;
        // Text is trimmed before it is judged: "  Orsi " is stored as "Orsi", and a video link of
        // spaces equals the empty one already there. Blank text is refused for the opponent and
        // the first name, but clears an event title.
        Json proposed;
        // check looks at the target and the comparison, not at the value's rules: a score of 100
        // is still ready. A live match or an unknown field is notApplicable and a missing set is
        // notFound at this stage already.
        ApplyOutcome checked;
        // The value's rules show up here. 24 against 25 is refused on the official match but
        // accepted on the friendly, 21.0 passes as a whole number while 20.5 does not, and a
        // height of 2.6 passes while 2.61 does not.
        ApplyOutcome applied;
        Json stored; // the local value afterwards
    } cases[] = {
        { "score within the rules", score("m-1", 2, "opponentScore"), 23, 21, ApplyOutcome::ready, ApplyOutcome::applied, 21 },
        { "a real with an integral value", score("m-1", 2, "opponentScore"), 23, 21.0, ApplyOutcome::ready, ApplyOutcome::applied, 21 },
        { "half a point", score("m-1", 2, "opponentScore"), 23, 20.5, ApplyOutcome::ready, ApplyOutcome::invalid, 23 },
        { "negative", score("m-1", 2, "opponentScore"), 23, -1, ApplyOutcome::ready, ApplyOutcome::invalid, 23 },
        { "above 99", score("m-1", 2, "opponentScore"), 23, 100, ApplyOutcome::ready, ApplyOutcome::invalid, 23 },
        { "25-24 on an official match", score("m-1", 2, "opponentScore"), 23, 24, ApplyOutcome::ready, ApplyOutcome::invalid, 23 },
        { "25-24 on a friendly", score("m-friendly", 2, "opponentScore"), 23, 24, ApplyOutcome::ready, ApplyOutcome::applied, 24 },
        { "set scouted live", score("m-live", 2, "opponentScore"), 23, 21, ApplyOutcome::notApplicable, ApplyOutcome::notApplicable, nullptr },
        { "set that does not exist", score("m-1", 9, "ourScore"), 0, 25, ApplyOutcome::notFound, ApplyOutcome::notFound, nullptr },
        { "a score field nobody knows", score("m-1", 2, "aces"), 23, 21, ApplyOutcome::notApplicable, ApplyOutcome::notApplicable, nullptr },
        { "opponent trimmed", matchField("opponentName"), "Lupi", "  Orsi ", ApplyOutcome::ready, ApplyOutcome::applied, "Orsi" },
        { "opponent blank", matchField("opponentName"), "Lupi", "   ", ApplyOutcome::ready, ApplyOutcome::invalid, "Lupi" },
        { "video of the service", matchField("videoUrl"), "", "https://youtu.be/dQw4w9WgXcQ", ApplyOutcome::ready, ApplyOutcome::applied, "https://youtu.be/dQw4w9WgXcQ" },
        { "video as a local path", matchField("videoUrl"), "", "file:///home/x/youtube.com/watch?v=dQw4w9WgXcQ", ApplyOutcome::ready, ApplyOutcome::invalid, "" },
        { "video on another host", matchField("videoUrl"), "", "https://evil.example/youtube.com/watch?v=dQw4w9WgXcQ", ApplyOutcome::ready, ApplyOutcome::invalid, "" },
        { "video of spaces only", matchField("videoUrl"), "", "   ", ApplyOutcome::alreadyApplied, ApplyOutcome::alreadyApplied, "" },
        { "date unreadable", matchField("date"), "2025-03-01T18:30:00.000", "soon", ApplyOutcome::ready, ApplyOutcome::invalid, "2025-03-01T18:30:00.000" },
        { "number taken by another player", playerField("number"), 7, 9, ApplyOutcome::ready, ApplyOutcome::invalid, 7 },
        { "number 0", playerField("number"), 7, 0, ApplyOutcome::ready, ApplyOutcome::invalid, 7 },
        { "number 12", playerField("number"), 7, 12, ApplyOutcome::ready, ApplyOutcome::applied, 12 },
        { "own current number", playerField("number"), 6, 7, ApplyOutcome::alreadyApplied, ApplyOutcome::alreadyApplied, 7 },
        { "roles", playerField("roles"), Json::array({ "Palleggiatore" }), Json::array({ "Libero", "Banda" }), ApplyOutcome::ready, ApplyOutcome::applied, Json::array({ "Libero", "Banda" }) },
        { "unknown role", playerField("roles"), Json::array({ "Palleggiatore" }), Json::array({ "Libero", "Capitano" }), ApplyOutcome::ready, ApplyOutcome::invalid, Json::array({ "Palleggiatore" }) },
        { "six roles", playerField("roles"), Json::array({ "Palleggiatore" }), Json::array({ "Banda", "Banda", "Banda", "Banda", "Banda", "Banda" }), ApplyOutcome::ready, ApplyOutcome::invalid, Json::array({ "Palleggiatore" }) },
        { "no roles", playerField("roles"), Json::array({ "Palleggiatore" }), Json::array(), ApplyOutcome::ready, ApplyOutcome::applied, Json::array() },
        { "height 2.6", playerField("height"), 0, 2.6, ApplyOutcome::ready, ApplyOutcome::applied, 2.6 },
        { "height 2.61", playerField("height"), 0, 2.61, ApplyOutcome::ready, ApplyOutcome::invalid, 0 },
        { "height 2 as an integer", playerField("height"), 0, 2, ApplyOutcome::ready, ApplyOutcome::applied, 2.0 },
        { "first name blank", playerField("firstName"), "Anna", " ", ApplyOutcome::ready, ApplyOutcome::invalid, "Anna" },
        { "start 07:30", eventField("startTime"), "18:00", "07:30", ApplyOutcome::ready, ApplyOutcome::applied, "07:30" },
        { "start 7:30", eventField("startTime"), "18:00", "7:30", ApplyOutcome::ready, ApplyOutcome::invalid, "18:00" },
        { "start 24:00", eventField("startTime"), "18:00", "24:00", ApplyOutcome::ready, ApplyOutcome::invalid, "18:00" },
        { "notes of 501 characters", eventField("notes"), "", json::fromQString(notes501 + QStringLiteral("  ")), ApplyOutcome::ready, ApplyOutcome::invalid, "" },
        { "title of spaces removes it", eventField("title"), "Tecnica", "   ", ApplyOutcome::ready, ApplyOutcome::applied, "" },
        { "a value that changed since", playerField("lastName"), "Bianchi", "Rossi", ApplyOutcome::changedSince, ApplyOutcome::changedSince, "Neri" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows must not see each other's writes. Without this the first row would leave 21 in
        // place, and the second would report alreadyApplied instead of applied.
        seed();
        const TeamProposal p = proposal(c.target, c.current, c.proposed);
        EXPECT_EQ(ProposalApplier::check(p, kOwn).outcome, c.checked);
        const CollabResult<ApplyOutcome> result = ProposalApplier::apply(p, kOwn);
        // A refusal such as invalid or notFound is still a successful result that carries the
        // outcome. Only a failure to carry out the request makes the result false, and then there
        // is no value to read below.
        ASSERT_TRUE(result) << result.message().toStdString();
        EXPECT_EQ(result.value(), c.applied);
        // A null marks targets that give no value to read back, such as set 9 or the live match.
        // The comparison uses same(), so the height 2 may come back as 2.0.
        if (!c.stored.is_null())
            EXPECT_TRUE(ProposalApplier::same(local(c.target), c.stored)) << json::dump(local(c.target)).toStdString();
        if (c.applied == ApplyOutcome::applied) // a second accept finds the value in place
            EXPECT_EQ(ProposalApplier::apply(p, kOwn).value(), ApplyOutcome::alreadyApplied);
    }
}

TEST_F(ProposalApplierTest, ForceOverwritesAValueThatChangedSince)
{
    // The stored last name is "Neri", so without force this proposal ends as changedSince, as in
    // the table above.
    const TeamProposal p = proposal(playerField("lastName"), "Bianchi", "Rossi");
    EXPECT_EQ(ProposalApplier::apply(p, kOwn, true).value(), ApplyOutcome::applied);
    EXPECT_EQ(local(playerField("lastName")), Json("Rossi"));
    EXPECT_EQ(TeamsService::loadAll().at(1).players.at(0).lastName, QStringLiteral("Neri")); // the other team's twin
}

TEST_F(ProposalApplierTest, OnlyTheReviewedTeamsOwnDataCanBeChanged)
{
    // A team owned by someone else and kept here as a guest copy. Its row below names it both as
    // target and as reviewed team, so the refusal cannot come from a mismatch between the two.
    GuestTeam followed;
    followed.teamId = kFollowed;
    followed.ownerId = QStringLiteral("someone");
    followed.onlineTeamId = QStringLiteral("online-f");
    ASSERT_EQ(GuestTeamsService::add(followed), WriteResult::saved);
    const struct {
        const char* name;
        ProposalTarget target;
        // The team whose proposals are being reviewed. The target must belong to it, and an empty
        // id matches no team.
        QString reviewed;
    } cases[] = {
        // Sent to the shared team of kOwn but naming another of the owner's teams.
        { "another own team", { ProposalType::setScore, kOther, QStringLiteral("m-x"), 2, QStringLiteral("ourScore") }, kOwn },
        { "a followed copy", { ProposalType::playerField, kFollowed, QStringLiteral("p-7"), std::nullopt, QStringLiteral("number") }, kFollowed },
        { "no team under review", playerField("number"), QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 25 is the stored own score in set 2 of m-x, so in the first row the values alone would
        // allow the change and the team is the only obstacle.
        const TeamProposal p = proposal(c.target, 25, 26);
        EXPECT_EQ(ProposalApplier::check(p, c.reviewed).outcome, ApplyOutcome::notApplicable);
        // Force lifts the comparison with the current value, not the ownership rule.
        EXPECT_EQ(ProposalApplier::apply(p, c.reviewed, true).value(), ApplyOutcome::notApplicable);
    }
    // Changing 7 to 12 is accepted when the target is present, so the missing target alone causes
    // the refusal. Reading a row whose target has no field gives such a proposal.
    TeamProposal untargeted = proposal(playerField("number"), 7, 12);
    untargeted.target.reset();
    EXPECT_EQ(ProposalApplier::check(untargeted, kOwn).outcome, ApplyOutcome::notApplicable);
    // The score is still the seeded 25, not the proposed 26, even after the forced apply.
    EXPECT_EQ(DatabaseManager::getAllMatches().back().sets.at(1).ourScore, 25);
}

// The card and the accept question name what changes from this device's data.
TEST_F(ProposalApplierTest, TheSubjectNamesThePlayerMatchOrEventThatChanges)
{
    // No title is set, so the subject has to fall back to the event's day.
    ScheduleEvent untitled;
    untitled.id = QStringLiteral("e-2");
    untitled.date = DateTime::fromParts(2025, 3, 6);
    untitled.teamId = kOwn;
    ASSERT_EQ(ScheduleService::addOrUpdate(untitled), WriteResult::saved);
    // The expected "Mar 6, 2025" depends on the language, so the locale is fixed before the texts
    // are used.
    AppLocale::adopt(QStringLiteral("en"));
    const struct {
        const char* name;
        ProposalTarget target;
        // Empty when the target is not found in the local data, as for p-gone. A set and a match
        // field both give the two team names of their match.
        std::optional<QString> subject;
    } cases[] = {
        { "a player with his number", playerField("number"), QStringLiteral("#7 Anna Neri") },
        { "a set of a match", score("m-1", 2, "ourScore"), QStringLiteral("Own - Lupi") },
        { "a match field", matchField("opponentName"), QStringLiteral("Own - Lupi") },
        { "an event by its title", eventField("startTime"), QStringLiteral("Tecnica") },
        { "an untitled event by its day",
            { ProposalType::eventField, kOwn, QStringLiteral("e-2"), std::nullopt, QStringLiteral("notes") },
            QStringLiteral("Mar 6, 2025") },
        { "a player not here",
            { ProposalType::playerField, kOwn, QStringLiteral("p-gone"), std::nullopt, QStringLiteral("number") },
            std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProposalApplier::subject(c.target, AppLocale::texts()), c.subject);
    }
}

TEST_F(ProposalApplierTest, AStoreThatKeepsNothingIsReportedAndTheValueStays)
{
    // Writes fail only around the apply call. They are enabled again before the first assertion,
    // because a failing ASSERT leaves the test at once and would skip the line that restores them.
    prefs().setFailWrites(true);
    const CollabResult<ApplyOutcome> result = ProposalApplier::apply(proposal(playerField("number"), 7, 12), kOwn);
    prefs().setFailWrites(false);
    // A failed write is an unsuccessful result with a message for the user, unlike a refused
    // value, which comes back as an outcome.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.message(), AppLocale::texts().proposalErrSaveLocal());
    // The number must still be 7: a failed save may not leave the proposed 12 visible to later
    // reads.
    EXPECT_EQ(local(playerField("number")), Json(7));
}

TEST_F(ProposalApplierTest, ADateWithAZoneIsStoredAsLocalTime)
{
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing. The isNull test below relies on this to restore the exact earlier state.
    const QByteArray zoneBefore = qgetenv("TZ");
    // A fixed zone makes the expected hour independent of the machine. Rome is one hour ahead of
    // UTC on 2 March, before summer time starts.
    qputenv("TZ", "Europe/Rome");
    // The C library keeps its own zone data, which tzset rereads from TZ. It is needed after each
    // change, so it runs again once the old value is back.
    tzset();
    const TeamProposal p = proposal(matchField("date"), "2025-03-01T18:30:00.000", "2025-03-02T10:00:00Z");
    // The apply, the read-back and the second check all run while the Rome zone is active. Their
    // results are kept in variables and asserted only after the zone is restored, so a failing
    // ASSERT cannot leave it changed for other tests.
    const CollabResult<ApplyOutcome> result = ProposalApplier::apply(p, kOwn);
    const Json stored = local(matchField("date"));
    // The proposal still says 10:00Z while the stored text says 11:00 without a zone. They count
    // as equal only if the proposed date is converted before the comparison.
    const ApplyOutcome again = ProposalApplier::check(p, kOwn).outcome;
    if (zoneBefore.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zoneBefore);
    tzset();
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value(), ApplyOutcome::applied);
    // 10:00 UTC plus one hour gives 11:00 local time, stored with milliseconds and without a zone
    // suffix.
    EXPECT_EQ(stored, Json("2025-03-02T11:00:00.000"));
    EXPECT_EQ(again, ApplyOutcome::alreadyApplied);
}

} // namespace
