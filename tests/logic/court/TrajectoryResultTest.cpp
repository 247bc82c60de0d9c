/*
 * Checks how a trajectory result is copied onto a recorded action and whether it lasts through
 * saving. An accepted result replaces the action's two trajectories, serve type and net touch as a
 * group, while a non-finite one is refused and leaves the action untouched. The last test adds
 * such actions to a match, writes it to JSON text and reads it back.
 */
#include "logic/court/TrajectoryResult.h"

#include "models/Match.h"
#include "support/TestEnvironment.h"

#include <cmath>

namespace {

class TrajectoryResultTest : public VkTest {};

// Leaves the trajectories, serve type and net touch at their defaults, so a test sees only what it
// sets or what the result brings.
VolleyballAction actionOf(Skill skill, Evaluation evaluation, qint64 playerId)
{
    VolleyballAction action;
    action.skill = skill;
    action.evaluation = evaluation;
    action.timestamp = DateTime::fromMicrosSinceEpoch(kTestNowMicros, false);
    action.playerId = playerId;
    return action;
}

} // namespace

TEST_F(TrajectoryResultTest, ApplyCopiesAllFourFieldsAndAbsentOnesClear)
{
    // The action starts with all four fields filled with values the result lacks, so any leftover
    // would show.
    VolleyballAction action = actionOf(Skill::serve, Evaluation::plus, 7);
    action.trajectory = Trajectory{0.9, 0.9, 0.9, 0.9};
    action.trajectory2 = Trajectory{0.1, 0.1, 0.1, 0.1};
    action.serveType = ServeType::underhand;
    action.netTouch = true;
    action.zone = 1;

    TrajectoryResult result;
    result.trajectory = Trajectory{0.5, 0.95, 0.4, 0.2};
    result.serveType = ServeType::jumpSpin;
    ASSERT_TRUE(applyTrajectoryResult(action, result));
    EXPECT_EQ(action.trajectory, result.trajectory);
    EXPECT_FALSE(action.trajectory2);
    EXPECT_EQ(action.serveType, ServeType::jumpSpin);
    EXPECT_FALSE(action.netTouch);
    EXPECT_EQ(action.zone, 1);  // nothing else changes
    EXPECT_EQ(action.evaluation, Evaluation::plus);

    // An empty result is valid: it returns true and clears the fields, unlike a refused one, which
    // keeps them.
    ASSERT_TRUE(applyTrajectoryResult(action, TrajectoryResult{}));
    EXPECT_FALSE(action.trajectory || action.trajectory2 || action.serveType || action.netTouch);
}

TEST_F(TrajectoryResultTest, NonFiniteResultIsRefusedAndChangesNothing)
{
    VolleyballAction action = actionOf(Skill::attack, Evaluation::perfect, 7);
    action.trajectory = Trajectory{0.2, 0.2, 0.3, 0.3};
    const VolleyballAction before = action;
    // The bad value sits in the first coordinate once and in the third once, as NaN and as
    // infinity.
    for (const Trajectory bad : {Trajectory{NAN, 0, 0, 0}, Trajectory{0, 0, INFINITY, 0}}) {
        TrajectoryResult main;
        main.trajectory = bad;
        EXPECT_FALSE(applyTrajectoryResult(action, main));
        // Here the first trajectory is fine and only the second is bad. Copying field by field
        // before checking both would already have changed the action, which the comparison with
        // the earlier copy would reveal.
        TrajectoryResult second;
        second.trajectory = Trajectory{0, 0, 1, 1};
        second.trajectory2 = bad;
        second.netTouch = true;
        EXPECT_FALSE(applyTrajectoryResult(action, second));
        EXPECT_EQ(action, before);
    }
}

// The action recorded with a sheet's result keeps it through the match document,
// whether the sheet came before the rating (no rating yet) or after it.
TEST_F(TrajectoryResultTest, ResultOnRecordedActionsSurvivesTheMatchDocument)
{
    Match match;
    match.ourTeamName = QStringLiteral("Volley Zoë");
    match.opponentName = QStringLiteral("Team B");
    match.date = DateTime::fromMicrosSinceEpoch(kTestNowMicros, false);
    match.trackTrajectories = true;
    // The ids 7 and 12 are the ones the actions below refer to.
    match.players.emplace_back(7, QStringLiteral("Anna"), 7);
    match.players.emplace_back(12, QStringLiteral("Bea"), 12);

    TrajectoryResult serve;
    // Values such as 0.1 have no exact binary form, so the equality checks after reading need the
    // JSON text to carry enough digits to restore the same double.
    serve.trajectory = Trajectory{0.5, 1.0, 0.3125, 0.1};
    serve.trajectory2 = Trajectory{0.3125, 0.5, 0.0, 0.0};
    serve.serveType = ServeType::floatJump;
    serve.netTouch = true;
    VolleyballAction serveAction = actionOf(Skill::serve, Evaluation::plus, 7);
    ASSERT_TRUE(applyTrajectoryResult(serveAction, serve));
    ASSERT_TRUE(match.addAction(serveAction));

    // Trajectory first: the result exists before the rating is chosen.
    TrajectoryResult attack;
    attack.trajectory = Trajectory{0.2, 0.55, 0.85, 0.2};
    attack.trajectory2 = Trajectory{0.5, 0.5, 0.6, 0.9};
    VolleyballAction attackAction = actionOf(Skill::attack, Evaluation::minus, 12);
    ASSERT_TRUE(applyTrajectoryResult(attackAction, attack));
    ASSERT_TRUE(match.addAction(attackAction));

    // A result may carry a serve type without any trajectory, and that combination has to survive
    // as well.
    VolleyballAction skipped = actionOf(Skill::serve, Evaluation::error, 12);
    TrajectoryResult skip;
    skip.serveType = ServeType::underhand;
    ASSERT_TRUE(applyTrajectoryResult(skipped, skip));
    ASSERT_TRUE(match.addAction(skipped));

    const Json document = match.toJson();
    // Going through text rather than handing over the Json object also tests number formatting and
    // the non-ASCII team name.
    const Match back = Match::fromJson(Json::parse(json::dump(document).toStdString()));
    // Stops the test on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(back.allActions.size(), 3u);
    const VolleyballAction& a = *back.allActions[0];
    EXPECT_EQ(a.trajectory, serve.trajectory);
    EXPECT_EQ(a.trajectory2, serve.trajectory2);
    EXPECT_EQ(a.serveType, ServeType::floatJump);
    EXPECT_TRUE(a.netTouch);
    const VolleyballAction& b = *back.allActions[1];
    EXPECT_EQ(b.trajectory, attack.trajectory);
    EXPECT_EQ(b.trajectory2, attack.trajectory2);
    EXPECT_FALSE(b.serveType);
    EXPECT_FALSE(b.netTouch);
    const VolleyballAction& c = *back.allActions[2];
    EXPECT_FALSE(c.trajectory || c.trajectory2);
    EXPECT_EQ(c.serveType, ServeType::underhand);
    // Writing the match again must give the same document, which also covers fields not compared
    // one by one above.
    EXPECT_EQ(back.toJson(), document);
}
