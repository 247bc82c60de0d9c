/*
 * Checks the numbers and roster changes of the data hub: a summary built from matches, a team and
 * an event count, the body mass index and its classes, and the adding of a player to the active
 * team. The helpers at the top build small matches and roster players that go straight into the
 * pure calculations. The roster and loading tests go through the preference store instead and read
 * the teams back to see what was kept. The last test runs the hub's load on a worker against a
 * store that answers with an outdated list, to show that a team saved meanwhile is not lost.
 */
#include "../persistence/StoreTestFixture.h"
#include "logic/datahub/BodyMassIndex.h"
#include "logic/datahub/DataHubLoad.h"
#include "logic/datahub/DataHubSummary.h"
#include "logic/datahub/RosterAddition.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/TeamsService.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// One action reduced to what the summary counts by; match() supplies the player, the set and the
// time.
struct Touch {
    Skill skill;
    Evaluation evaluation;
};

Player player(qint64 id, const char* name, int number)
{
    Player p;
    p.id = id;
    p.name = QString::fromUtf8(name);
    p.number = number;
    return p;
}

// A match of one day with the given players, each given its touches.
Match match(const QDate& day, const std::vector<std::pair<Player, std::vector<Touch>>>& players,
    std::optional<QString> teamId = std::nullopt)
{
    // Everything not set here keeps its default. The team id stays empty unless given, which is
    // how a test marks a match as another team's.
    Match m;
    m.ourTeamName = QStringLiteral("Us");
    m.opponentName = QStringLiteral("Them");
    m.date = DateTime::fromDate(day).addSecs(20 * 3600);
    m.teamId = std::move(teamId);
    // All players are added before the first action, so each playerId used below already belongs
    // to the match.
    for (const auto& [p, touches] : players)
        m.players.push_back(p);
    for (const auto& [p, touches] : players) {
        // The seconds start again at 0 for each player, so the touches of one player are in order,
        // but touches of different players can share a timestamp.
        int second = 0;
        for (const Touch& touch : touches) {
            VolleyballAction a;
            a.skill = touch.skill;
            a.evaluation = touch.evaluation;
            a.timestamp = m.date.addSecs(second++);
            a.playerId = p.id;
            a.setId = 1;
            // EXPECT rather than ASSERT: the fatal kind returns without a value and cannot be used
            // in a function that returns a Match.
            EXPECT_TRUE(m.addAction(a));
        }
    }
    return m;
}

// The id doubles as the first name. Weight and height stay absent unless given, which is not the
// same as zero. The values used with it are in kilograms and metres.
TeamPlayer rosterPlayer(const char* id, int number, std::optional<double> weight = {},
    std::optional<double> height = {})
{
    TeamPlayer p;
    p.id = QString::fromLatin1(id);
    p.firstName = QString::fromLatin1(id);
    p.number = number;
    p.weight = weight;
    p.height = height;
    return p;
}

class DataHubTest : public StoreTest { };

TEST_F(DataHubTest, PlayersAreOneKeyPerTrimmedLowerCaseNameAndNumberAcrossEveryTeam)
{
    const std::vector<Touch> serve { { Skill::serve, Evaluation::plus } };
    // Newest first, as the match store gives them; the last match is another team's.
    const std::vector<Match> matches {
        match(QDate(2025, 2, 1), { { player(1, "Anna", 5), serve }, { player(2, "Anna", 6), {} } }),
        match(QDate(2024, 9, 1), { { player(1, "Anna", 5), serve } }),
        match(QDate(2024, 3, 3), { { player(1, "anna ", 5), serve }, { player(2, "Bea", 4), serve } },
            QStringLiteral("other-team")),
    };
    // Two players share shirt number 4 on purpose, to settle which of them a match player with
    // that number is linked to.
    TeamProfile team = TeamProfile::make(QStringLiteral("Tigers"), { rosterPlayer("first4", 4), rosterPlayer("later4", 4) });

    const DataHubSummary summary = DataHubSummary::fromMatches(matches, team, 7);
    EXPECT_EQ(summary.matchCount, 3);
    // Anna's serves in three matches and Bea's single one make 4. There are three distinct
    // players: Anna 5, Anna 6 and Bea 4. "anna " with a trailing space falls together with "Anna",
    // while a different number keeps two Annas apart.
    EXPECT_EQ(summary.actionCount, 4);
    EXPECT_EQ(summary.playerCount, 3);
    // The event count is the 7 passed in, not something derived from the matches.
    EXPECT_EQ(summary.eventCount, 7);
    EXPECT_EQ(summary.firstDate->date(), QDate(2024, 3, 3));
    EXPECT_EQ(summary.lastDate->date(), QDate(2025, 2, 1));
    ASSERT_EQ(summary.players.size(), 3);
    // Ascending shirt number; a number the roster gives twice links to the later player.
    EXPECT_EQ(summary.players[0].name, QStringLiteral("Bea"));
    ASSERT_TRUE(summary.players[0].rosterPlayer.has_value());
    EXPECT_EQ(summary.players[0].rosterPlayer->id, QStringLiteral("later4"));
    // The name as stored in the newest match it was met in.
    EXPECT_EQ(summary.players[1].name, QStringLiteral("Anna"));
    EXPECT_EQ(summary.players[1].number, 5);
    EXPECT_EQ(summary.players[1].matches, 3);
    EXPECT_EQ(summary.players[1].actions, 3);
    // The roster has no number 5, so there is nobody to link to.
    EXPECT_FALSE(summary.players[1].rosterPlayer.has_value());
    EXPECT_EQ(summary.players[2].number, 6);
    // Anna 6 has no touches, yet being listed in a match is enough for it to count.
    EXPECT_EQ(summary.players[2].matches, 1);

    // Without matches the dates must be absent rather than some default day, so a caller has to
    // test them before use.
    const DataHubSummary empty = DataHubSummary::fromMatches({}, std::nullopt, 0);
    EXPECT_EQ(empty.matchCount, 0);
    EXPECT_EQ(empty.playerCount, 0);
    EXPECT_FALSE(empty.firstDate.has_value());
    EXPECT_FALSE(empty.lastDate.has_value());
    EXPECT_FALSE(empty.team.has_value());
}

TEST_F(DataHubTest, PointsArePerfectServesAttacksAndBlocksAndErrorsAreErrorsOfAnySkill)
{
    // Points are the two perfect serves and the perfect block, 3 in all; the perfect reception
    // adds none. Errors are those of the serve, the reception and the attack, also 3. The
    // remaining plus, minus and slash count as actions and nothing more, which brings the total to
    // 10.
    const std::vector<Touch> touches {
        { Skill::serve, Evaluation::perfect }, { Skill::serve, Evaluation::perfect },
        { Skill::reception, Evaluation::perfect }, { Skill::block, Evaluation::perfect },
        { Skill::serve, Evaluation::error }, { Skill::reception, Evaluation::error },
        { Skill::attack, Evaluation::error }, { Skill::attack, Evaluation::plus },
        { Skill::reception, Evaluation::minus }, { Skill::attack, Evaluation::slash },
    };
    const DataHubSummary summary
        = DataHubSummary::fromMatches({ match(QDate(2025, 1, 1), { { player(1, "Rossi", 8), touches } }) }, std::nullopt, 0);
    ASSERT_EQ(summary.players.size(), 1);
    EXPECT_EQ(summary.players[0].actions, 10);
    EXPECT_EQ(summary.players[0].points, 3);
    EXPECT_EQ(summary.players[0].errors, 3);
}

TEST_F(DataHubTest, BodyMassIndexCategoriesTakeEachBoundIntoTheClassAbove)
{
    // The index is weight over height squared: 80 / 3.24 is about 24.69, still normal, while 90 /
    // 3.24 is about 27.78 and overweight.
    EXPECT_NEAR(*BodyMassIndex::of(rosterPlayer("a", 1, 80, 1.80)), 24.69, 0.01);
    EXPECT_EQ(BodyMassIndex::categoryOf(*BodyMassIndex::of(rosterPlayer("a", 1, 80, 1.80))),
        BodyMassIndex::Category::normal);
    EXPECT_EQ(BodyMassIndex::categoryOf(*BodyMassIndex::of(rosterPlayer("a", 1, 90, 1.80))),
        BodyMassIndex::Category::overweight);
    // Each limit is tested at its exact value, where the higher class must win. 18.49 and 39.99
    // sit just below a limit and must stay in the lower class.
    const struct {
        double index;
        BodyMassIndex::Category category;
    } bounds[] = {
        { 18.49, BodyMassIndex::Category::underweight },
        { 18.5, BodyMassIndex::Category::normal },
        { 25, BodyMassIndex::Category::overweight },
        { 30, BodyMassIndex::Category::obesity1 },
        { 35, BodyMassIndex::Category::obesity2 },
        { 39.99, BodyMassIndex::Category::obesity2 },
        { 40, BodyMassIndex::Category::obesity3 },
    };
    for (const auto& bound : bounds)
        EXPECT_EQ(BodyMassIndex::categoryOf(bound.index), bound.category) << bound.index;
    // A height of 0 would divide by zero, so it is treated like a missing measure and gives no
    // index.
    for (const TeamPlayer& without :
        { rosterPlayer("h0", 1, 80, 0.0), rosterPlayer("nw", 1, std::nullopt, 1.8), rosterPlayer("nh", 1, 80) })
        EXPECT_FALSE(BodyMassIndex::of(without).has_value()) << without.id.toStdString();
}

TEST_F(DataHubTest, TheFormSplitsTheMatchNameAndReadsMeasuresWithACommaOrAPoint)
{
    // The outer spaces go first, then the name splits at the first space left, so everything after
    // "Anna" stays together. A single word becomes the first name and the last name is empty.
    EXPECT_EQ(RosterAddition::splitName(QStringLiteral(" Anna Maria Rossi ")),
        std::make_pair(QStringLiteral("Anna"), QStringLiteral("Maria Rossi")));
    EXPECT_EQ(RosterAddition::splitName(QStringLiteral("Rossi")), std::make_pair(QStringLiteral("Rossi"), QString()));
    // Empty and unreadable text both give no value rather than 0, so a blank field cannot turn
    // into a weight or height of zero.
    const struct {
        const char* typed;
        std::optional<double> value;
    } measures[] = { { "72,5", 72.5 }, { "72.5", 72.5 }, { "", std::nullopt }, { "abc", std::nullopt },
        { "250", 250.0 } };
    for (const auto& measure : measures)
        EXPECT_EQ(RosterAddition::parseMeasure(QString::fromLatin1(measure.typed)), measure.value) << measure.typed;
}

TEST_F(DataHubTest, AddingToTheRosterKeepsNumbersUniqueAndInRangeAndSaysWhenTheStoreRefused)
{
    RosterAddition::Request request;
    request.firstName = QStringLiteral("Anna");
    request.number = 8;
    request.roles = { QStringLiteral("Libero"), QStringLiteral("Banda") };
    request.weight = 72.5;

    // No team yet: a team without a name is made for the player and becomes active.
    ASSERT_EQ(RosterAddition::add(request), RosterAddition::Outcome::added);
    std::optional<TeamProfile> active = TeamsService::loadActive();
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->teamName, QString());
    ASSERT_EQ(active->players.size(), 1);
    EXPECT_EQ(active->players[0].roles, (QStringList { "Libero", "Banda" }));
    EXPECT_EQ(active->players[0].weight, 72.5);
    EXPECT_FALSE(active->players[0].height.has_value());
    // The new id is the clock's milliseconds as text. The comparison holds because the clock gives
    // the same value at the add and at this later read.
    EXPECT_EQ(active->players[0].id, QString::number(Clock::nowMillis()));

    // The request is unchanged, so number 8 now collides with the player just added.
    EXPECT_EQ(RosterAddition::add(request), RosterAddition::Outcome::numberTaken);
    // These are the nearest values outside the allowed range at either end.
    for (const int number : { 0, 100 }) {
        request.number = number;
        EXPECT_EQ(RosterAddition::add(request), RosterAddition::Outcome::numberOutOfRange) << number;
    }
    EXPECT_EQ(TeamsService::loadActive()->players.size(), 1);

    // A followed copy as the active team and the demo data take nothing.
    request.number = 9;
    // The copy carries the id of the active team, which is what turns read-only mode on. Number 9
    // is free, so the refusal cannot come from a number clash.
    ASSERT_EQ(GuestTeamsService::add(follower(active->id.toLatin1().constData())), WriteResult::saved);
    ASSERT_TRUE(ReadOnlyMode::active());
    EXPECT_EQ(RosterAddition::add(request), RosterAddition::Outcome::refused);
    // The copy is removed and the mode refreshed before the demo block, so that the next refusal
    // is owed to the demo session alone.
    ASSERT_EQ(GuestTeamsService::remove(active->id), WriteResult::saved);
    ReadOnlyMode::refresh();
    {
        DemoMode::Session demo;
        request.number = 98; // free on the demo roster too
        EXPECT_EQ(RosterAddition::add(request), RosterAddition::Outcome::refused);
    }
    // The session ended with its block, so this reads the real team again: still the one player
    // added at the start.
    EXPECT_EQ(TeamsService::loadActive()->players.size(), 1);
}

// The preference store, answering the first read of the team list made on a worker with
// the list as it was before: as if the worker had read it just before the window saved.
class EarlyReadStore : public MemoryPreferenceStore {
public:
    // Must be set before the hub's load starts, since the worker reads it from another thread.
    std::optional<Json> teamsBefore;

protected:
    // The order of the conditions matters: the flag is touched last, so a read by the window's
    // thread or of another key does not use up the one early answer. The exchange sets the flag
    // and returns its old value in one step, so two workers cannot both get the old list.
    std::optional<Json> stored(const QString& key) const override
    {
        if (key == QLatin1String("teams_v1") && QThread::currentThread() != QCoreApplication::instance()->thread()
            && !served_.exchange(true))
            return teamsBefore;
        return MemoryPreferenceStore::stored(key);
    }

private:
    // Mutable because the overridden read is const, atomic because reads can come from several
    // threads.
    mutable std::atomic_bool served_ = false;
};

// A team stored without an id gets one at its first read, and the read stores it. When
// that read is the data hub's, on a worker, a team saved in the window meanwhile keeps
// its save: the worker stores ids only over the list it read.
TEST_F(DataHubTest, IdsGivenOnTheHubsWorkerNeverWriteOverATeamSavedMeanwhile)
{
    auto owned = std::make_unique<EarlyReadStore>();
    // Ownership moves to Preferences on the next line. This plain pointer is kept to fill the
    // store and is valid for as long as Preferences holds it.
    EarlyReadStore* store = owned.get();
    Preferences::setStore(std::move(owned));
    ASSERT_TRUE(store->setBool(QStringLiteral("teams_migrated_v1"), true));
    // The team has no id, which is what makes a first read want to store one. The same list goes
    // into the real store and into the early answer.
    store->teamsBefore = Json::array({ Json { { "teamName", "Old" } } });
    ASSERT_TRUE(store->setRaw(QStringLiteral("teams_v1"), *store->teamsBefore));
    ASSERT_TRUE(DatabaseManager::init());
    // Saved on the window's thread, so it works on the real list. From here the store holds Old
    // and Fresh, while the worker's first read will still see Old alone.
    EXPECT_EQ(TeamsService::save(TeamProfile::make(QStringLiteral("Fresh"))), WriteResult::saved);

    QObject context;
    std::optional<DataHubLoad> load;
    // The callback writes to a local by reference, so the wait below has to see the answer before
    // the test goes on.
    DataHubLoad::start(&context, [&load](DataHubLoad answer) { load = std::move(answer); });
    ASSERT_TRUE(uitest::waitUntil([&load] { return load.has_value(); }, std::chrono::seconds(20)));

    const QList<TeamProfile> teams = TeamsService::loadAll();
    QStringList names;
    for (const TeamProfile& team : teams)
        names << team.teamName;
    // Had the worker written its own list back with the new id, that list would hold Old alone and
    // Fresh would be gone.
    EXPECT_EQ(names, (QStringList { QStringLiteral("Old"), QStringLiteral("Fresh") }));
    // The ids are stored: every read sees the same ones.
    const QList<TeamProfile> again = TeamsService::loadAll();
    ASSERT_EQ(again.size(), teams.size());
    for (qsizetype i = 0; i < teams.size(); ++i) {
        EXPECT_FALSE(teams[i].id.isEmpty());
        EXPECT_EQ(again[i].id, teams[i].id);
    }
    DatabaseManager::close();
}

} // namespace

