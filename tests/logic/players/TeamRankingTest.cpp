/*
 * Checks how a team's season aggregates turn into a ranking: who is ranked, who has too few
 * actions, who has no data, how ties share a rank and how each metric prints its value. The
 * ranking tests build aggregates by hand with agg() and ratings(), pass them to TeamRanking::of
 * with one metric and compare the result as the short string made by shape(). The last test
 * instead builds matches and events and lets PlayerAggregate::buildAll do the counting. The
 * fixture's metric list is indexed by the Metric enum, so the two must keep the same order.
 */
#include "logic/players/TeamRanking.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "l10n/DomainLabels.h"
#include "models/Match.h"
#include "models/ScheduleEvent.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using S = Skill;
using E = Evaluation;

// Positions in the list from RankingMetric::all, from 0 to 10. A metric inserted or moved there
// shifts the cases below onto the wrong metric, so this enum must change with it.
enum Metric { kActions = 0, kPoints, kBlockPoints, kErrors, kAttackEff, kAttackEfc, kServeEff, kServeEfc,
    kReceptionEff, kReceptionEfc, kAttendance };

TeamPlayer rosterPlayer(const char* id, int number, QStringList roles = {})
{
    TeamPlayer p;
    p.id = QString::fromUtf8(id);
    p.firstName = QStringLiteral("N%1").arg(number);
    p.lastName = QStringLiteral("Player");
    p.number = number;
    p.roles = std::move(roles);
    return p;
}

// Tallies the given ratings per skill and derives the totals from them, without going through a
// match. Receptions ratings(2, 0, 0) with attacks ratings(3, 0, 0) give 5 actions and 3 points.
// The matches count is not filled in, so cases must not depend on it.
PlayerAggregate agg(const char* id, int number, std::initializer_list<std::pair<S, std::vector<E>>> actions = {},
    int present = 0, int records = 0)
{
    PlayerAggregate a { rosterPlayer(id, number) };
    for (const auto& [skill, ratings] : actions)
        for (E r : ratings) {
            ++a.skillCounts[size_t(skillIndex(skill))][size_t(evaluationIndex(r))];
            ++a.actions;
            // The comparison adds 0 or 1: a perfect rating is a point except in reception, which
            // cannot score.
            a.points += r == E::perfect && skill != S::reception;
            a.errors += r == E::error;
        }
    a.present = present;
    a.records = records;
    return a;
}

// The slash ratings are neutral filler: they are neither points nor errors and only enlarge the
// sample that percentages are divided by.
std::vector<E> ratings(int perfect, int error, int other)
{
    std::vector<E> out(size_t(perfect), E::perfect);
    out.insert(out.end(), size_t(error), E::error);
    out.insert(out.end(), size_t(other), E::slash);
    return out;
}

// "number:rank" per ranked row, "number" for the others, groups split by "|".
std::string shape(const TeamRanking& r)
{
    std::string out;
    for (const auto& row : r.ranked)
        out += std::to_string(row.agg.player.number) + ":" + std::to_string(*row.rank) + " ";
    out += "|";
    // Here the space goes before the number, so an empty group leaves just its bar: one ranked
    // player and nobody else gives "5:1 | |".
    for (const auto& row : r.few)
        out += " " + std::to_string(row.agg.player.number);
    out += " |";
    for (const auto& row : r.noData)
        out += " " + std::to_string(row.agg.player.number);
    return out;
}

// The metrics take their labels from t, and members are initialised in declaration order, so t
// must stay above metrics.
class TeamRankingTest : public VkTest {
protected:
    const AppLocalizations& t = AppLocale::texts();
    const std::vector<RankingMetric> metrics = RankingMetric::all(t);
};

TEST_F(TeamRankingTest, GroupsAndDenseRanks)
{
    struct Case {
        const char* what;
        Metric metric;
        std::vector<PlayerAggregate> aggs;
        std::string expected;
    };
    // Ranks are dense: after two players on rank 1 the next value gets 2, not 3. Tied players come
    // out in input order (9 before 2), while the no-data group comes out by number (3 and 1 are
    // given, "1 3" is expected). In the efficacy case 2 plus and 2 perfect of 8 make 50%, the same
    // as 5 of 10, so samples of different size still tie. Attendance ranks 3 of 3, then 1 of 2,
    // then 0 of 1; a player with 0 records has no data.
    const std::vector<Case> cases = {
        { "30, 30, 25, 20 rank 1, 1, 2, 3", kActions,
            { agg("a", 4, { { S::serve, ratings(0, 0, 20) } }), agg("b", 5, { { S::serve, ratings(0, 0, 30) } }),
                agg("c", 6, { { S::serve, ratings(0, 0, 25) } }), agg("d", 7, { { S::serve, ratings(0, 0, 30) } }) },
            "5:1 7:1 6:2 4:3 | |" },
        { "fewer errors first; players without actions share rank 1 with 0", kErrors,
            { agg("a", 4, { { S::serve, ratings(0, 2, 1) } }), agg("b", 9), agg("c", 2),
                agg("d", 5, { { S::attack, ratings(1, 1, 0) } }) },
            "9:1 2:1 5:2 4:3 | |" },
        { "7 attacks are few, 8 are ranked, none is no data", kAttackEff,
            { agg("a", 4, { { S::attack, ratings(7, 0, 0) } }), agg("b", 11, { { S::attack, ratings(1, 0, 7) } }),
                agg("c", 3), agg("d", 1, { { S::serve, ratings(3, 0, 0) } }) },
            "11:1 | 4 | 1 3" },
        { "4 of 8 and 5 of 10 are the same value", kReceptionEfc,
            { agg("a", 4, { { S::reception, { E::plus, E::plus, E::perfect, E::perfect, E::slash, E::slash,
                                                 E::slash, E::slash } } }),
                agg("b", 5, { { S::reception, ratings(5, 0, 5) } }),
                agg("c", 6, { { S::reception, ratings(1, 0, 9) } }) },
            "4:1 5:1 6:2 | |" },
        { "attendance ranks every player with a record and has no few group", kAttendance,
            { agg("a", 4, {}, 1, 2), agg("b", 5, {}, 0, 1), agg("c", 3, {}, 0, 0), agg("d", 8, {}, 3, 3) },
            "8:1 4:2 5:3 | | 3" },
    };
    for (const Case& c : cases) {
        const TeamRanking r = TeamRanking::of(c.aggs, metrics[size_t(c.metric)]);
        EXPECT_EQ(shape(r), c.expected) << c.what;
    }
}

TEST_F(TeamRankingTest, MetricListOrderLabelsAndFormats)
{
    // An assertion rather than an expectation, because the lines below index the list up to
    // kAttendance.
    ASSERT_EQ(metrics.size(), 11u);
    EXPECT_EQ(metrics[kActions].label, t.playerMetricTotalActions());
    EXPECT_EQ(metrics[kServeEff].label, t.playerMetricEfficiency(DomainLabels::skill(t, S::serve)));
    EXPECT_FALSE(metrics[kErrors].higherIsBetter);
    // The limit behind the case above where 7 attacks are few and 8 are ranked.
    EXPECT_EQ(metrics[kAttackEff].minimumSample, 8);
    EXPECT_EQ(metrics[kAttackEff].unit, t.playerUnitActions());
    EXPECT_EQ(metrics[kAttendance].unit, t.playerUnitSessions());
    EXPECT_FALSE(metrics[kBlockPoints].hasSample());

    struct Case {
        Metric metric;
        PlayerAggregate agg;
        const char* text;
    };
    // Efficiency is perfect minus errors over all ratings, with its sign: (2 - 3) / 10 is -10.0%,
    // and an exact zero prints as "+0.0%". Efficacy counts perfect and plus and has no sign: 2 of
    // 3 is 66.7%. Attendance with no records prints 0.0% instead of dividing by zero. Block points
    // ignore the three attack points.
    const std::vector<Case> cases = {
        { kReceptionEff, agg("a", 1, { { S::reception, ratings(2, 3, 5) } }), "-10.0%" },
        { kReceptionEff, agg("a", 1, { { S::reception, ratings(2, 2, 4) } }), "+0.0%" },
        { kAttackEff, agg("a", 1, { { S::attack, ratings(3, 0, 5) } }), "+37.5%" },
        { kAttackEfc, agg("a", 1, { { S::attack, { E::perfect, E::plus, E::minus } } }), "66.7%" },
        { kAttendance, agg("a", 1, {}, 2, 3), "66.7%" },
        { kAttendance, agg("a", 1, {}, 0, 0), "0.0%" },
        { kBlockPoints, agg("a", 1, { { S::block, ratings(2, 0, 0) }, { S::attack, ratings(3, 0, 0) } }), "2" },
        { kPoints, agg("a", 1, { { S::reception, ratings(2, 0, 0) }, { S::attack, ratings(3, 0, 0) } }), "3" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(metrics[size_t(c.metric)].format(c.agg).toStdString(), c.text) << c.metric;
}

TEST_F(TeamRankingTest, RoleFilterKeepsListOrder)
{
    std::vector<PlayerAggregate> aggs { agg("a", 4), agg("b", 5), agg("c", 6) };
    aggs[0].player.roles = { QStringLiteral("Libero") };
    aggs[1].player.roles = { QStringLiteral("Banda"), QStringLiteral("Opposto") };
    aggs[2].player.roles = { QStringLiteral("Opposto") };
    const auto numbers = [](const std::vector<PlayerAggregate>& list) {
        std::vector<int> out;
        for (const auto& a : list)
            out.push_back(a.player.number);
        return out;
    };
    EXPECT_EQ(numbers(TeamRanking::filteredByRole(aggs, TeamRanking::kAllRoles)), (std::vector<int> { 4, 5, 6 }));
    // A player with several roles matches on any of them, not just the first, so 5 is kept beside
    // 6.
    EXPECT_EQ(numbers(TeamRanking::filteredByRole(aggs, QStringLiteral("Opposto"))), (std::vector<int> { 5, 6 }));
    EXPECT_TRUE(TeamRanking::filteredByRole(aggs, QStringLiteral("Centrale")).empty());
}

// Player ids are places in the given list, starting at 1, and actions refer to those ids, not to
// shirt numbers. The same number can therefore be listed twice as two players, each with actions
// of its own.
Match matchWith(std::vector<std::pair<int, std::vector<std::pair<S, E>>>> players)
{
    Match m;
    m.ourTeamName = QStringLiteral("Volley KELM");
    m.opponentName = QStringLiteral("Olimpia");
    m.date = DateTime::fromParts(2025, 10, 1, 20, 0);
    qint64 id = 0;
    int second = 0;
    for (const auto& [number, actions] : players) {
        ++id;
        m.players.emplace_back(id, QStringLiteral("P%1").arg(id), number);
        for (const auto& [skill, rating] : actions) {
            VolleyballAction a;
            a.skill = skill;
            a.evaluation = rating;
            a.playerId = id;
            // The counter runs through the whole match, so no two actions share a timestamp.
            a.timestamp = m.date.addSecs(++second);
            m.addAction(a);
        }
    }
    return m;
}

// One match is counted once per roster player even when the match roster lists
// the number twice, and one event once even when it records the player twice.
TEST_F(TeamRankingTest, AggregatesCountEachMatchAndEachEventOnce)
{
    const QList<TeamPlayer> roster { rosterPlayer("r7", 7), rosterPlayer("r3", 3), rosterPlayer("r9", 9) };
    // The first match lists #7 twice, has #12, who is not on the roster, and lists #3 without any
    // action.
    const std::vector<Match> matches {
        matchWith({ { 7, { { S::attack, E::perfect }, { S::reception, E::perfect } } },
            { 7, { { S::serve, E::error } } }, { 12, { { S::block, E::perfect } } }, { 3, {} } }),
        matchWith({ { 7, { { S::block, E::perfect }, { S::serve, E::error } } }, { 3, { { S::serve, E::minus } } } }),
    };
    ScheduleEvent training;
    training.id = QStringLiteral("t");
    training.type = EventType::training;
    // The player r7 is recorded present and then absent, and "x" is nobody on the roster. The
    // other events are copies of this one, so they differ in id and type alone.
    training.attendances = { { QStringLiteral("r7"), AttendanceStatus::presente },
        { QStringLiteral("r7"), AttendanceStatus::assente }, { QStringLiteral("r3"), AttendanceStatus::assente },
        { QStringLiteral("x"), AttendanceStatus::presente } };
    ScheduleEvent weights = training;
    weights.id = QStringLiteral("w");
    weights.type = EventType::weights;
    ScheduleEvent match = training;
    match.id = QStringLiteral("m");
    match.type = EventType::match;
    ScheduleEvent other = training;
    other.id = QStringLiteral("o");
    other.type = EventType::other;

    const auto aggs = PlayerAggregate::buildAll(matches, { training, weights, match, other }, roster);
    ASSERT_EQ(aggs.size(), 3u);
    const PlayerAggregate& seven = aggs[0];
    // From the first match come the attack and the reception of the first #7 entry, and its second
    // entry's serve error is left out; the second match adds a block and a serve error. That makes
    // 4 actions, 2 points (attack and block) and 1 error.
    EXPECT_EQ(seven.matches, 2);
    EXPECT_EQ(seven.actions, 4);
    EXPECT_EQ(seven.points, 2);
    EXPECT_EQ(seven.errors, 1);
    EXPECT_EQ(seven.blockPoints(), 1);
    // Of the four events just training and weights count, and the double entry is one record each,
    // taken as present.
    EXPECT_EQ(seven.records, 2);
    EXPECT_EQ(seven.present, 2);
    const PlayerAggregate& three = aggs[1];
    // Being listed without an action, as in the first match, does not count as a match.
    EXPECT_EQ(three.matches, 1);
    EXPECT_EQ(three.actions, 1);
    EXPECT_EQ(three.records, 2);
    EXPECT_EQ(three.present, 0);
    EXPECT_FALSE(aggs[2].hasData());
}

} // namespace
