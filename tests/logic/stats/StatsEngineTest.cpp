/*
 * Checks the statistics from raw actions up to the text of the table cells, using the fixture
 * match whose counts were made by hand. Team figures are tested first, then the table sections
 * built on them, then that the player lines add up to the team. Small hand-made players cover
 * ratios that the fixture does not reach, and the last tests cover percent text, initials, played
 * sets and the JSON form. Many expected values derive from the same script of actions, so a change
 * to the fixture shifts them together.
 */
#include "logic/stats/StatsEngine.h"
#include "logic/stats/analysis/EtnCard.h"

#include "logic/stats/StatsFixtureMatch.h"
#include "logic/stats/StatsFormat.h"
#include "logic/stats/StatsTableColumns.h"

#include <gtest/gtest.h>

namespace {

using S = Skill;
using E = Evaluation;

// The six counts of a skill in rating order (# + ! / - =).
std::string dist(const TeamStats& stats, Skill skill)
{
    // The blank goes in only when something is already written, so there is no leading space: the
    // attacks of set 1 give "2 0 0 0 1 1". Zeros are kept, which makes the position of a digit
    // enough to tell its rating.
    std::string out;
    for (Evaluation rating : kAllEvaluations)
        out += (out.empty() ? "" : " ") + std::to_string(stats.count(skill, rating));
    return out;
}

// A row as the table shows it: the data cells left to right, bars as "|".
QString playerRow(const PlayerStatsLine& line)
{
    // Going through the real column list means that a column added, removed or moved changes the
    // string, so these rows pin the column order as well as the figures.
    QStringList cells;
    for (const StatsColumn& c : StatsTableColumns::dataColumns())
        cells << (c.kind == StatsColumnKind::separator ? QStringLiteral("|")
                                                       : StatsTableColumns::playerCellText(c, line));
    return cells.join(u' ');
}

// Takes the team's cell text instead of the player's. The two differ for a skill without actions:
// a player's ratio cell reads "-", the team's reads "0.0%".
QString teamRow(const TeamStats& team)
{
    QStringList cells;
    for (const StatsColumn& c : StatsTableColumns::dataColumns())
        cells << (c.kind == StatsColumnKind::separator ? QStringLiteral("|")
                                                       : StatsTableColumns::teamCellText(c, team));
    return cells.join(u' ');
}

// One expected result, filled by position. An empty set stands for the whole match, the strings
// use the format of dist(), and the four efficacies (efc) come before the four efficiencies (eff),
// so swapping the two groups would still compile.
struct TeamCase {
    std::optional<int> set;
    std::string serve, reception, attack, block;
    double efcServe, efcReception, efcAttack, efcBlock;
    double effServe, effReception, effAttack, effBlock;
    int points, errors, etn;
};

// The match is built anew for each test, so a test can't disturb the figures of another.
class StatsEngineFixture : public ::testing::Test {
protected:
    Match match = statsfixture::match();
};

TEST_F(StatsEngineFixture, TeamFiguresOfEachSetAndTheWholeMatchMatchTheHandCount)
{
    // Efficacy is perfect plus plus over all actions, efficiency is perfect minus error over all
    // actions. Attack in set 1 has 2 perfect, 1 minus and 1 error: efficacy 2/4, efficiency (2 -
    // 1)/4. Points count perfect serves, attacks and blocks but not perfect receptions, so set 1
    // has 1 + 2 + 1 = 4. Set 3 has no actions and must give zeros, not a division by zero.
    const TeamCase cases[] = {
        { 1, "1 1 1 0 0 1", "1 1 0 1 0 1", "2 0 0 0 1 1", "1 0 0 0 0 1", 2.0 / 4, 2.0 / 4, 2.0 / 4, 1.0 / 2, 0.0, 0.0,
            1.0 / 4, 0.0, 4, 4, 3 },
        { 2, "1 0 0 0 1 1", "0 0 1 0 1 0", "0 1 0 1 0 0", "0 0 0 0 0 0", 1.0 / 3, 0.0, 1.0 / 2, 0.0, 0.0, 0.0, 0.0, 0.0,
            1, 1, 1 },
        { std::nullopt, "2 1 1 0 1 2", "1 1 1 1 1 1", "2 1 0 1 1 1", "1 0 0 0 0 1", 3.0 / 7, 2.0 / 6, 3.0 / 6, 1.0 / 2,
            0.0, 0.0, 1.0 / 6, 0.0, 5, 5, 4 },
        { 3, "0 0 0 0 0 0", "0 0 0 0 0 0", "0 0 0 0 0 0", "0 0 0 0 0 0", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
    };
    for (const TeamCase& c : cases) {
        // Names the set in a failure message, since all cases share the same assertions.
        SCOPED_TRACE(c.set ? "set " + std::to_string(*c.set) : std::string("whole match"));
        const TeamStats t = StatsEngine::calculateTeamStats(match.players, c.set);
        EXPECT_EQ(dist(t, S::serve), c.serve);
        EXPECT_EQ(dist(t, S::reception), c.reception);
        EXPECT_EQ(dist(t, S::attack), c.attack);
        EXPECT_EQ(dist(t, S::block), c.block);
        EXPECT_DOUBLE_EQ(t.efficacyOf(S::serve), c.efcServe);
        EXPECT_DOUBLE_EQ(t.efficacyOf(S::reception), c.efcReception);
        EXPECT_DOUBLE_EQ(t.efficacyOf(S::attack), c.efcAttack);
        EXPECT_DOUBLE_EQ(t.efficacyOf(S::block), c.efcBlock);
        EXPECT_DOUBLE_EQ(t.efficiencyOf(S::serve), c.effServe);
        EXPECT_DOUBLE_EQ(t.efficiencyOf(S::reception), c.effReception);
        EXPECT_DOUBLE_EQ(t.efficiencyOf(S::attack), c.effAttack);
        EXPECT_DOUBLE_EQ(t.efficiencyOf(S::block), c.effBlock);
        EXPECT_EQ(t.totalPoints, c.points);
        EXPECT_EQ(t.totalErrors, c.errors);
        // ETN leaves block errors out, and the ETN card counts the same.
        EXPECT_EQ(t.etn, c.etn);
        // The card gets the played sets and the chosen set separately; for set 3, which is not
        // among the played ones, its total must still be 0.
        EXPECT_EQ(EtnCard::figures(match.players, { 1, 2 }, c.set).totals[EtnCardFigures::total], c.etn);
    }
}

TEST_F(StatsEngineFixture, TableRowsShowTheHandCountedCells)
{
    // Columns: S# S+ S/ S- S= TotS | R# R+ R! R/ R- R= TotR | A# A+ A- A/ A= TotA | B# | Eff S R A, Efc S R A | Pts
    const StatsTableFigures table
        = StatsEngine::tableFigures(match.players, statsfixture::setNumbers(match), match.sets);
    // The checks on the section count and numbers are fatal because the lines below index into the
    // sections. Order is one section per set with actions, then the whole match.
    ASSERT_EQ(table.sections.size(), 3u); // set 3 has no actions: no section
    const StatsSectionFigures& set1 = table.sections[0];
    const StatsSectionFigures& set2 = table.sections[1];
    const StatsSectionFigures& whole = table.sections[2];
    ASSERT_EQ(set1.setNumber, 1);
    ASSERT_EQ(set2.setNumber, 2);
    ASSERT_TRUE(whole.isWholeMatch());

    // Rossi's serves # + = give efficiency (1 - 1)/3 and efficacy 2/3, the attacks # # = give (2 -
    // 1)/3 and 2/3. The 3 points are one serve and two attacks.
    EXPECT_EQ(
        playerRow(set1.players[0]), "1 1 - - 1 3 - 1 - - - - 1 2 - - - 1 3 - | 0.0% 0.0% 33.3% 66.7% 100.0% 66.7% | 3");
    // Bianchi's single serve is neutral, a rating without a serve column: the five rating cells
    // are dashes while the total is 1, and the ratios read 0.0% rather than "-". The perfect
    // reception brings no point, so the 1 comes from the block.
    EXPECT_EQ(
        playerRow(set1.players[1]), "- - - - - 1 1 - - 1 - 1 3 - - 1 - - 1 1 | 0.0% 0.0% 0.0% 0.0% 33.3% 0.0% | 1");
    // Verdi has no actions but keeps a row, third as in the roster: rows are not sorted by shirt
    // number, which would put number 3 first.
    EXPECT_EQ(playerRow(set1.players[2]), "- - - - - - - - - - - - - - - - - - - - | - - - - - - | -");
    // The serve cells add up to 3 but the total is 4, again because of the neutral serve.
    EXPECT_EQ(teamRow(set1.team), "1 1 - - 1 4 1 1 - 1 - 1 4 2 - 1 - 1 4 1 | 0.0% 0.0% 25.0% 50.0% 50.0% 50.0% | 4");

    EXPECT_EQ(playerRow(set2.players[0]), "1 - - - - 1 - - - - - - - - 1 - 1 - 2 - | 100.0% - 0.0% 100.0% - 50.0% | 1");
    // Serves - and = give (0 - 1)/2 = -50.0%. Without attacks both attack ratios are dashes, and
    // so are the zero points.
    EXPECT_EQ(playerRow(set2.players[1]), "- - - 1 1 2 - - 1 - 1 - 2 - - - - - - - | -50.0% 0.0% - 0.0% 0.0% - | -");
    EXPECT_EQ(teamRow(set2.team), "1 - - 1 1 3 - - 1 - 1 - 2 - 1 - 1 - 2 - | 0.0% 0.0% 0.0% 33.3% 0.0% 50.0% | 1");

    // Ratios of the whole match come from the summed counts, not from averaging the sets: attack
    // is (2 - 1)/5 = 20.0%, although the sets have 33.3% and 0.0%.
    EXPECT_EQ(playerRow(whole.players[0]),
        "2 1 - - 1 4 - 1 - - - - 1 2 1 - 1 1 5 - | 25.0% 0.0% 20.0% 75.0% 100.0% 60.0% | 4");
    EXPECT_EQ(
        playerRow(whole.players[1]), "- - - 1 1 3 1 - 1 1 1 1 5 - - 1 - - 1 1 | -33.3% 0.0% 0.0% 0.0% 20.0% 0.0% | 1");
    // Attack efficiency is (2 - 1)/6 = 16.7% and serve efficacy is (2 + 1)/7 = 42.9%.
    EXPECT_EQ(teamRow(whole.team), "2 1 - 1 2 7 1 1 1 1 1 1 6 2 1 1 1 1 6 1 | 0.0% 0.0% 16.7% 42.9% 33.3% 50.0% | 5");

    EXPECT_EQ(whole.players[1].errors, 3); // reception, block and serve errors
    // The table keeps the whole-match figures a second time, outside its sections, and both copies
    // must agree.
    EXPECT_EQ(table.match, whole.team);
    EXPECT_EQ(StatsFormat::percentText(table.match.efficiencyOf(S::attack)), "16.7%");
}

TEST_F(StatsEngineFixture, SectionsCarryTheirSetAndNotes)
{
    const StatsTableFigures table
        = StatsEngine::tableFigures(match.players, statsfixture::setNumbers(match), match.sets);
    EXPECT_EQ(table.sections[0].set, match.sets[0]);
    EXPECT_FALSE(table.sections[0].hasNotes());
    EXPECT_TRUE(table.sections[1].hasNotes());
    // The whole-match section belongs to no single set, so it carries none.
    EXPECT_FALSE(table.sections[2].set.has_value());
    EXPECT_TRUE(table.resultFlag);
    EXPECT_EQ(table.playedSets, (std::vector<int> { 1, 2 }));

    // A set number without a stored set still gets its section, without a set.
    const StatsTableFigures orphan = StatsEngine::tableFigures(match.players, { 2, 1 }, {});
    ASSERT_EQ(orphan.sections.size(), 3u);
    EXPECT_EQ(orphan.sections[0].setNumber, 2); // in the given order
    EXPECT_FALSE(orphan.sections[0].set.has_value());
    EXPECT_FALSE(orphan.sections[0].hasNotes());
}

// Compares three routes to the same figures: the player line, the player's own methods and the
// team totals. Ratios are compared only per player, because unlike counts they can't be added up.
TEST_F(StatsEngineFixture, PlayerLinesAgreeWithThePlayersOwnFiguresAndAddUpToTheTeam)
{
    for (std::optional<int> set : { std::optional<int>(1), std::optional<int>(2), std::optional<int>() }) {
        const TeamStats team = StatsEngine::calculateTeamStats(match.players, set);
        int points = 0, errors = 0;
        // Starts at zero for each set choice and uses the index order of the team's distributions,
        // so the two can be compared as a whole.
        SkillRatingCounts sum {};
        for (const Player& p : match.players) {
            const PlayerStatsLine line = StatsEngine::playerLine(p, set);
            points += line.points;
            errors += line.errors;
            for (Skill skill : kAllSkills) {
                EXPECT_EQ(line.total(skill), p.total(skill, set));
                EXPECT_DOUBLE_EQ(line.efficiencyOf(skill), p.efficiency(skill, set));
                EXPECT_DOUBLE_EQ(line.efficacyOf(skill), p.efficacy(skill, set));
                for (Evaluation rating : kAllEvaluations)
                    sum[size_t(skillIndex(skill))][size_t(evaluationIndex(rating))] += line.count(skill, rating);
            }
        }
        EXPECT_EQ(sum, team.distributions);
        EXPECT_EQ(points, team.totalPoints);
        EXPECT_EQ(errors, team.totalErrors);
    }
}

TEST(StatsEngine, EmptyRosterAndUnknownSetGiveAllZeroFigures)
{
    const TeamStats empty = StatsEngine::calculateTeamStats({}, std::nullopt);
    EXPECT_EQ(empty, TeamStats {});
    for (Skill skill : kAllSkills) {
        EXPECT_EQ(empty.total(skill), 0);
        EXPECT_EQ(StatsFormat::percentText(empty.efficiencyOf(skill)), "0.0%");
    }
    const Match m = statsfixture::match();
    // No action has set 9, so a roster full of actions must give the same result as no roster.
    EXPECT_EQ(StatsEngine::calculateTeamStats(m.players, 9), TeamStats {});

    // The whole-match section of an empty roster: no player rows, a team row of
    // dashes with 0.0% ratios.
    const StatsTableFigures table = StatsEngine::tableFigures({}, { 1, 2 }, {});
    // Sets 1 and 2 are asked for but have no actions, so only the whole-match section is left.
    ASSERT_EQ(table.sections.size(), 1u);
    EXPECT_TRUE(table.sections[0].players.empty());
    EXPECT_EQ(
        teamRow(table.sections[0].team), "- - - - - - - - - - - - - - - - - - - - | 0.0% 0.0% 0.0% 0.0% 0.0% 0.0% | -");
}

// Makes a player with just the listed actions, without a match around it. The id also serves as
// shirt number and as part of the name, so two players in one test need different ids.
Player playerWith(std::initializer_list<std::pair<Skill, Evaluation>> actions, qint64 id = 1, int set = 1)
{
    Player p(id, QStringLiteral("P%1").arg(id), int(id));
    for (const auto& [skill, rating] : actions) {
        // A new object for each action: the player stores shared pointers, and reusing one object
        // would turn all entries into the last one.
        auto a = std::make_shared<VolleyballAction>();
        a->skill = skill;
        a->evaluation = rating;
        a->playerId = id;
        a->setId = set;
        a->timestamp = DateTime::fromParts(2025, 1, 1, 10, 0);
        p.actions.push_back(a);
    }
    return p;
}

TEST(StatsEngine, RatioEdgeCases)
{
    // Only errors: efficiency -100.0% in red, efficacy 0.0% in the normal ink.
    TeamStats t = StatsEngine::calculateTeamStats({ playerWith({ { S::attack, E::error }, { S::attack, E::error } }) });
    EXPECT_DOUBLE_EQ(t.efficiencyOf(S::attack), -1.0);
    EXPECT_EQ(StatsFormat::percentText(t.efficiencyOf(S::attack)), "-100.0%");
    EXPECT_EQ(StatsFormat::percentColor(t.efficiencyOf(S::attack)), StatsFormat::kNegativeColor);
    EXPECT_EQ(StatsFormat::percentText(t.efficacyOf(S::attack)), "0.0%");
    EXPECT_EQ(StatsFormat::percentColor(t.efficacyOf(S::attack)), StatsFormat::kPercentColor);

    // Perfect equal to error: exactly 0.0 in the normal ink.
    t = StatsEngine::calculateTeamStats({ playerWith({ { S::serve, E::perfect }, { S::serve, E::error } }) });
    EXPECT_EQ(t.efficiencyOf(S::serve), 0.0);
    EXPECT_EQ(StatsFormat::percentColor(t.efficiencyOf(S::serve)), StatsFormat::kPercentColor);

    // Block: errors count in the totals but not in ETN; only perfect blocks give 1.0 both.
    t = StatsEngine::calculateTeamStats({ playerWith({ { S::block, E::error } }) });
    EXPECT_EQ(t.totalErrors, 1);
    EXPECT_EQ(t.etn, 0);
    t = StatsEngine::calculateTeamStats({ playerWith({ { S::block, E::perfect }, { S::block, E::perfect } }) });
    EXPECT_EQ(t.efficacyOf(S::block), 1.0);
    EXPECT_EQ(t.efficiencyOf(S::block), 1.0);
    EXPECT_EQ(t.totalPoints, 2);

    // A rating not offered for the skill (a neutral serve) still lowers its ratios.
    t = StatsEngine::calculateTeamStats({ playerWith({ { S::serve, E::perfect }, { S::serve, E::neutral } }) });
    EXPECT_DOUBLE_EQ(t.efficiencyOf(S::serve), 0.5);
    EXPECT_DOUBLE_EQ(t.efficacyOf(S::serve), 0.5);

    // Two players, one server: the team's serve ratios are the server's, the other
    // player's serve ratio cells read "-".
    const std::vector<Player> two = { playerWith({ { S::serve, E::perfect }, { S::serve, E::minus } }, 1),
        playerWith({ { S::reception, E::plus } }, 2) };
    // The serves # and - give 1/2 for both ratios. Had the receiver's action entered the divisor,
    // the team would show 1/3.
    t = StatsEngine::calculateTeamStats(two);
    EXPECT_DOUBLE_EQ(t.efficiencyOf(S::serve), two[0].efficiency(S::serve));
    EXPECT_DOUBLE_EQ(t.efficacyOf(S::serve), two[0].efficacy(S::serve));
    const PlayerStatsLine receiver = StatsEngine::playerLine(two[1]);
    // The column list is searched by kind and skill, so the check holds wherever the serve ratios
    // stand in the table.
    for (const StatsColumn& c : StatsTableColumns::dataColumns())
        if ((c.kind == StatsColumnKind::efficiency || c.kind == StatsColumnKind::efficacy) && c.skill == S::serve)
            EXPECT_EQ(StatsTableColumns::playerCellText(c, receiver), "-");
}

TEST(StatsFormat, PercentagesRoundTiesAwayFromZeroAndNeverShowMinusZero)
{
    // 1/16 is 6.25%, a tie at one decimal, and becomes 6.3%; its negative becomes -6.3%. -1/3000
    // is about -0.03%, which rounds to zero and must lose its sign.
    const std::pair<double, const char*> cases[] = {
        { 0.354, "35.4%" },
        { -0.1, "-10.0%" },
        { 0.0, "0.0%" },
        { 1.0 / 16, "6.3%" },
        { -1.0 / 16, "-6.3%" },
        { 1.0 / 80, "1.3%" },
        { 2.0 / 3, "66.7%" },
        { 1.0 / 6, "16.7%" },
        { -0.25, "-25.0%" },
        { 1.0, "100.0%" },
        { -1.0 / 3000, "0.0%" },
    };
    for (const auto& [ratio, text] : cases) {
        EXPECT_EQ(StatsFormat::percentText(ratio), QString::fromLatin1(text)) << ratio;
        // The expected colour follows the shown text, not the sign of the ratio: -1/3000 is
        // negative but reads "0.0%", so it takes the normal ink.
        EXPECT_EQ(StatsFormat::percentColor(ratio),
            QString::fromLatin1(text).startsWith(u'-') ? StatsFormat::kNegativeColor : StatsFormat::kPercentColor)
            << ratio;
    }
    EXPECT_EQ(StatsFormat::countText(0), "-");
    EXPECT_EQ(StatsFormat::countText(12), "12");
}

TEST(StatsFormat, Initials)
{
    // At most the first two words count, so "maria de la cruz" gives "MD". Any blank separates
    // words, a tab included, and blanks at the ends or alone add nothing.
    const std::pair<const char*, const char*> cases[] = {
        { "Mario Rossi", "MR" },
        { "maria de la cruz", "MD" },
        { "  anna  ", "A" },
        { "", "" },
        { "   ", "" },
        { "Ömer\tÇelik", "ÖÇ" },
    };
    for (const auto& [name, initials] : cases)
        EXPECT_EQ(StatsFormat::initials(QString::fromUtf8(name)), QString::fromUtf8(initials)) << name;
}

TEST(StatsEngine, PlayedSetsAndResultFlag)
{
    const Match m = statsfixture::match(); // actions in sets 1 and 2
    struct Case {
        const char* name;
        std::vector<MatchSet> sets;
        std::vector<int> numbers;
        const std::vector<Player>* players;
        bool result;
        std::vector<int> played;
    };
    // The cases hold pointers to this roster and to the fixture's, so both must outlive the list.
    const std::vector<Player> none;
    // A set counts as played when it has a score or actions. In the second case set 2 is 0-0 but
    // has actions, and set 3 has only its 10-8 score, so both are in. When no set qualifies, all
    // given numbers come back. The result flag looks at scores alone, so actions in 0-0 sets leave
    // it false.
    const std::vector<Case> cases = {
        { "scores and actions", m.sets, { 1, 2, 3 }, &m.players, true, { 1, 2 } },
        { "a scored set without actions counts as played", { { 1, 25, 20, {} }, { 2, 0, 0, {} }, { 3, 10, 8, {} } },
            { 1, 2, 3 }, &m.players, true, { 1, 2, 3 } },
        { "all 0-0 and no actions: every set", { { 1, 0, 0, {} }, { 2, 0, 0, {} } }, { 1, 2 }, &none, false, { 1, 2 } },
        { "actions without a result", { { 1, 0, 0, {} }, { 2, 0, 0, {} }, { 3, 0, 0, {} } }, { 1, 2, 3 }, &m.players,
            false, { 1, 2 } },
        { "no set numbers", {}, {}, &m.players, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatsEngine::resultFlag(c.sets), c.result);
        EXPECT_EQ(StatsEngine::playedSets(*c.players, c.numbers, c.sets), c.played);
    }
    EXPECT_TRUE(StatsEngine::setHasActions(m.players, 2));
    EXPECT_FALSE(StatsEngine::setHasActions(m.players, 3));
}

TEST(TeamStats, KeyedMapKeepsItsKeyOrderAndEverySkillAndRating)
{
    const Match m = statsfixture::match();
    const Json map = StatsEngine::calculateTeamStats(m.players, 1).toJson();
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.push_back(it.key());
    // The keys are not in alphabetical order, so a JSON type that sorts its keys would fail here.
    EXPECT_EQ(keys,
        (std::vector<std::string> { "totalPoints", "totalErrors", "efficacy", "efficiency", "distributions", "etn" }));
    // Ratings with a zero count are written too, so a reader finds all six keys.
    EXPECT_EQ(
        map["distributions"]["block"].dump(), R"({"perfect":1,"plus":0,"neutral":0,"slash":0,"minus":0,"error":1})");
    // (2 - 1)/4 is exact in binary, so plain equality is enough.
    EXPECT_EQ(map["efficiency"]["attack"].get<double>(), 0.25);
    EXPECT_EQ(map["totalErrors"], 4);
    EXPECT_EQ(map["etn"], 3); // the block error is not ours on our own ball
}

} // namespace
