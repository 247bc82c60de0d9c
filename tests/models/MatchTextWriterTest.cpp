/*
 * Compares the direct text writer with the tree encoder, whose output is the reference, byte for
 * byte. Awkward matches are built, damaged or edited, then written both ways; values the tree
 * refuses must be refused with the same message. The last two tests keep one MatchTextCache across
 * many changes to a match and compare each cached write with an uncached one, because a text
 * reused after its action changed would show up as a difference there.
 */
#include "models/MatchTextWriter.h"

#include "logic/demo/DemoData.h"
#include "models/Match.h"
#include "models/MatchTestDocuments.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

// The reference text: builds the JSON tree of the match and dumps it.
QByteArray treeText(const Match& match) { return json::dump(match.toJson()).toUtf8(); }

// A long scouted match whose values reach every corner of the text form: names
// with quotes, backslashes, control characters, non-ASCII letters and emoji, the
// whole range of integers, doubles that print in fixed and exponent form, every
// optional action key, unknown keys and raw actions.
Match awkwardLongMatch(int actions)
{
    // A fixed seed, so a failure can be repeated with the same values.
    std::mt19937_64 random(20251114);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const std::vector<double> edges = {0.0, -0.0, 1.0, 0.1, 1e-7, 1.5e-5, 0.0001, 123456789012345.0,
                                       1e15, 1e16, 1e300, 5e-324, -2.5, 1.0 / 3.0};
    Match m;
    m.id = std::numeric_limits<qint64>::max();
    m.uid = Match::newUid();
    m.ourTeamName = QStringLiteral("Zoë \"Die\" \\ Mädchen\t\x01\x1f\x7f 日本 🏐");
    m.opponentName = QString::fromUtf8("Ünal\nSpor\r\b\f");
    m.date = DateTime::fromParts(2025, 11, 14, 20, 30, 5, 123456);
    m.extra["appVersion"] = "1.8.3";
    m.extra["blob"] = Json::parse(R"({"a":[1,2.5,null,"x\u0000y"],"b":{"deep":true}})");
    // Player 0 takes the lowest 64-bit id and the match itself the highest. Shirt numbers run from
    // -3 to 8, so negative ones are covered too.
    for (int i = 0; i < 12; ++i)
        m.players.emplace_back(i == 0 ? std::numeric_limits<qint64>::min() : 1731612665000000 + i,
                               QStringLiteral("Player \"%1\" ✓").arg(i), i - 3,
                               i % 2 ? QStringList{QStringLiteral("Banda"), QStringLiteral("Lí\"bero")} : QStringList{});
    m.players[5].unreadActions.push_back(Json::parse(R"({"skill":9,"evaluation":0,"x":[1e300,-7]})"));
    for (int s = 1; s <= 5; ++s)
        m.sets.push_back(MatchSet{s, 25, 20 + s, s == 2 ? std::optional<QString>(QStringLiteral("note \"x\"\n")) : std::nullopt});
    DateTime t = m.date;
    // At least 21 actions are needed, because entries 10 and 20 are swapped after the loop.
    for (int i = 0; i < actions; ++i) {
        t = t.addMicros(1700123 + i % 1000);
        VolleyballAction a;
        a.skill = kAllSkills[size_t(i % kAllSkills.size())];
        a.evaluation = kAllEvaluations[size_t(i % kAllEvaluations.size())];
        // Action 0 and each 97th after it share one fixed timestamp earlier than the match date,
        // which gives repeated and out-of-order times in a long match.
        a.timestamp = i % 97 == 0 ? DateTime::fromParts(2025, 11, 14, 19, 0, 0, 0, true) : t;
        a.playerId = m.players[size_t(i % 12)].id;
        // Spreads the actions evenly over sets 1 to 5: of 2000, actions 0 to 399 fall in set 1 and
        // action 1999 in set 5.
        a.setId = 1 + i * 5 / actions;
        // Multiples of ten get a negative second and the other multiples of five a positive one:
        // 10 gives -10, 15 gives 15.
        if (i % 5 == 0)
            a.videoSeconds = i % 10 == 0 ? -i : i;
        // Multiples of 3 taken modulo the 14 edge values reach each of them within 42 actions. The
        // braces evaluate from left to right, so the random draws keep their order.
        if (i % 3 == 0)
            a.trajectory = Trajectory{edges[size_t(i) % edges.size()], unit(random), unit(random) * 1e-6, -unit(random)};
        if (i % 7 == 0)
            a.trajectory2 = Trajectory{unit(random), 1e21 * unit(random), 0.5, edges[size_t(i + 3) % edges.size()]};
        a.netTouch = i % 11 == 0;
        // Divides by 4 first so that successive serves step through the types one by one; using i
        // itself could skip some.
        if (i % 4 == 0)
            a.serveType = kAllServeTypes[size_t(i / 4) % kAllServeTypes.size()];
        // Odd actions have neither zone nor rotation, so the text is also written without these
        // keys.
        if (i % 2 == 0) {
            a.zone = 1 + i % 6;
            a.rotationIndex = i % 6;
        }
        // Actions with extra keys are the ones the cache does not keep, which the reuse count
        // further down relies on.
        if (i % 50 == 0)
            a.extra["note"] = "x\"\\\x02é";
        m.addAction(std::move(a));
        if (i % 10 == 0)
            m.genericEvents.push_back(GenericEvent{GenericKind::oppError, t.addMicros(1), 1 + i * 5 / actions, {}});
    }
    // Out of time order, as after corrections.
    std::swap(m.allActions[10], m.allActions[20]);
    m.videoUrl = QStringLiteral("https://youtu.be/a\"b");
    m.teamId = QStringLiteral("t\\1");
    m.myTeamIsHome = false;
    m.isFriendly = true;
    m.trackTrajectories = true;
    m.liveScouting = true;
    m.eventId = QStringLiteral("1731612665123");
    return m;
}

// A copy of the action at `at` of allActions, a moment later, put right after it in
// allActions and at `inList` of its player's list.
void insertCopy(Match& match, size_t at, size_t inList)
{
    // One new object goes into both lists, so a later edit through either list is seen in both.
    auto copy = std::make_shared<VolleyballAction>(*match.allActions[at]);
    copy->timestamp = copy->timestamp.addMicros(7);
    match.allActions.insert(match.allActions.begin() + qsizetype(at) + 1, copy);
    for (Player& player : match.players) {
        if (player.id == copy->playerId) {
            // A position beyond the end is cut to the list's size, which appends the copy. If no
            // player has the id, the copy stays in allActions alone.
            player.actions.insert(player.actions.begin() + qsizetype(std::min(inList, player.actions.size())), copy);
            return;
        }
    }
}

class MatchTextWriterTest : public VkTest {};

// Covers the usual shapes, from an empty match to one of 2000 actions, and reads each written text
// back.
TEST_F(MatchTextWriterTest, WritesTheSameBytesAsTheTreeEncoder)
{
    std::vector<std::pair<std::string, Match>> cases;
    cases.emplace_back("full document", Match::fromJson(Json::parse(kFullMatchDocument)));
    cases.emplace_back("minimal document", Match::fromJson(Json::parse(kMinimalMatchDocument)));
    cases.emplace_back("empty match", Match{});
    // A default DateTime is refused by the encoders, so the empty match needs a real date.
    cases.back().second.date = DateTime::fromParts(2025, 1, 2, 3, 4);
    cases.emplace_back("long awkward match", awkwardLongMatch(2000));
    Match farYear = awkwardLongMatch(30);
    // A five-digit year makes the timestamp longer than the usual form.
    farYear.date = DateTime::fromParts(12345, 1, 1, 0, 0);
    cases.emplace_back("year beyond four digits", std::move(farYear));
    for (Match& demo : DemoData::matches())
        cases.emplace_back("demo " + demo.ourTeamName.toStdString() + " - " + demo.opponentName.toStdString(),
                           std::move(demo));
    // Five cases are listed by hand, so more than six means that at least two demo matches were
    // added.
    ASSERT_GT(cases.size(), 6u);

    for (const auto& [name, match] : cases) {
        SCOPED_TRACE(name);
        const QByteArray expected = treeText(match);
        const QByteArray written = MatchTextWriter::write(match);
        // Sizes are compared first and the bytes through a bool, which keeps a failure from
        // printing two very long texts.
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
        EXPECT_NO_THROW(Match::fromJsonText(written));
    }
}

TEST_F(MatchTextWriterTest, ShapesOutsideTheUsualFormStillMatchTheTreeEncoder)
{
    const Match base = awkwardLongMatch(60);
    std::vector<std::pair<std::string, Match>> cases;

    Match shadowed = base;
    // The match also has a teamId of its own, so the same key comes from two sources and the
    // writer must settle it as the tree does.
    shadowed.extra["teamId"] = "from an extra key";
    cases.emplace_back("unknown keys naming a known one", std::move(shadowed));

    Match actionShadowed = base;
    actionShadowed.allActions[3]->extra["zone"] = 9;
    cases.emplace_back("action extra naming a known key", std::move(actionShadowed));

    Match orphan = base;
    // The copy is a new object placed in allActions only, so no player's list has it and its text
    // cannot be taken from there.
    orphan.allActions.push_back(std::make_shared<VolleyballAction>(*base.allActions[0]));
    cases.emplace_back("action held by no player", std::move(orphan));

    // Written where no room was set aside for it: the copies after it must survive the array growing.
    Match longOrphan = base;
    auto stray = std::make_shared<VolleyballAction>(*base.allActions[0]);
    stray->extra["note"] = std::string(200000, 'x');
    longOrphan.allActions.insert(longOrphan.allActions.begin(), stray);
    cases.emplace_back("a long action held by no player before the copies", std::move(longOrphan));

    Match shared = base;
    // The same pointer now stands in the lists of players 0 and 1, so one object has to be written
    // in both places.
    shared.players[1].actions.push_back(shared.players[0].actions[0]);
    cases.emplace_back("one action in two players", std::move(shared));

    Match notObject = base;
    // An extra is normally an object whose keys are merged in; here the match has an array and an
    // action has a string instead.
    notObject.extra = Json::array({1, 2});
    notObject.allActions[0]->extra = "text";
    cases.emplace_back("extras that are not objects", std::move(notObject));

    for (const auto& [name, match] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(MatchTextWriter::write(match), treeText(match));
    }
}

TEST_F(MatchTextWriterTest, RefusesWhatTheTreeEncoderRefusesWithTheSameMessage)
{
    const Match base = awkwardLongMatch(40);
    // Each entry spoils one value. The 40 actions are dealt in turn to 12 players, giving each
    // three or four, and there are four point events, so the indices used here exist.
    std::vector<std::function<void(Match&)>> breaks = {
        [](Match& m) { m.players[2].actions[1]->trajectory = Trajectory{0, std::nan(""), 0, 0}; },
        [](Match& m) { m.players[3].actions[0]->trajectory2 = Trajectory{0, 0, std::numeric_limits<double>::infinity(), 0}; },
        [](Match& m) { m.players[4].actions[2]->timestamp = DateTime(); },
        [](Match& m) { m.date = DateTime(); },
        [](Match& m) { m.genericEvents[1].timestamp = DateTime(); },
        [](Match& m) { m.objectives = MatchObjectives{}; m.objectives->attackEffMin = std::nan(""); },
    };
    for (size_t i = 0; i < breaks.size(); ++i) {
        SCOPED_TRACE(i);
        Match match = base;
        breaks[i](match);
        std::string expected;
        try {
            // The result is dropped because only the exception matters: the refusal has to come
            // while the tree is built, before any dump.
            match.toJson();
        } catch (const JsonFormatError& e) {
            expected = e.what();
        }
        // An empty message would mean that the tree encoder accepted the value, and the comparison
        // below would then prove nothing.
        ASSERT_FALSE(expected.empty());
        try {
            MatchTextWriter::write(match);
            // Reached only when the writer did not throw.
            ADD_FAILURE() << "written although the tree encoder refuses";
        } catch (const JsonFormatError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
}


// A live match's saves reuse the texts of unchanged actions: whatever happens to the
// match between two writes, the cached write gives the full encoder's bytes.
TEST_F(MatchTextWriterTest, ACachedWriteMatchesTheFullEncoderThroughTouchesUndosAndEdits)
{
    Match m = awkwardLongMatch(400);
    // One cache serves the whole test. A new one per step would have nothing stale in it to find.
    MatchTextCache cache;
    // Later than the last action of the match, so an added touch is the newest one and the undo
    // steps can take it from the back.
    DateTime clock = DateTime::fromParts(2025, 11, 14, 23, 0, 0, 0);
    const auto touch = [&](Match& match) {
        clock = clock.addMicros(1234567);
        VolleyballAction a;
        a.skill = Skill::attack;
        a.evaluation = Evaluation::plus;
        a.timestamp = clock;
        // The player is picked by position. Once a step has put a new player first, index 3 means
        // the one who stood at index 2 before.
        a.playerId = match.players[3].id;
        a.setId = 5;
        a.zone = 4;
        a.rotationIndex = 2;
        match.addAction(std::move(a));
    };
    // The steps build on one another and run in this order on the same match, each followed by a
    // cached write. Fixed indices such as 200 rely on the 400 actions it starts with.
    const std::vector<std::pair<std::string, std::function<void(Match&)>>> steps = {
        {"first write", [](Match&) {}},
        {"a touch", touch},
        {"another touch", touch},
        {"undo", [](Match& match) { match.removeAction(match.allActions.back()); }},
        {"undo, then a touch in the freed place", [&](Match& match) {
             // The new action may be allocated at the address of the one just removed, so an
             // address alone cannot show that a cached text still fits.
             match.removeAction(match.allActions.back());
             touch(match);
         }},
        {"rating corrected in place", [](Match& match) { match.allActions[200]->evaluation = Evaluation::error; }},
        {"timestamp moved by a microsecond", [](Match& match) {
             match.allActions[17]->timestamp = match.allActions[17]->timestamp.addMicros(1);
         }},
        {"a video second set", [](Match& match) { match.allActions[33]->videoSeconds = 4711; }},
        {"a trajectory 0.0 turned -0.0", [](Match& match) {
             // 0.0 and -0.0 compare equal but are written differently. This step sets the first
             // and the next step the second, so a cache comparing with == would give back the old
             // text.
             VolleyballAction& a = *match.allActions[3];
             a.trajectory = Trajectory{0.0, 0.5, 0.5, 0.5};
             a.trajectory2.reset();
         }},
        {"... and back", [](Match& match) { match.allActions[3]->trajectory = Trajectory{-0.0, 0.5, 0.5, 0.5}; }},
        {"net touch and serve type", [](Match& match) {
             match.allActions[5]->netTouch = !match.allActions[5]->netTouch;
             match.allActions[5]->serveType = ServeType::floatJump;
         }},
        {"a key of a newer version added in place", [](Match& match) { match.allActions[8]->extra["later"] = 1; }},
        {"... its number turned 1.0", [](Match& match) { match.allActions[8]->extra["later"] = 1.0; }},
        {"two actions swapped in time order", [](Match& match) {
             // Only allActions changes order; the players' own lists stay as they were.
             std::swap(match.allActions[40], match.allActions[41]);
         }},
        {"an action moved to another player", [](Match& match) {
             // The pointer held here keeps the action alive while it is in no list. Its playerId
             // changes between the two calls, so it is removed under the old player and added
             // under the new one.
             ActionPtr moved = match.allActions[50];
             match.removeAction(moved);
             moved->playerId = match.players[7].id;
             match.addAction(moved);
         }},
        {"an action taken away from the middle", [](Match& match) { match.removeAction(match.allActions[100]); }},
        {"an action put in the middle", [](Match& match) { insertCopy(match, 60, 1); }},
        {"an action put first in time order and first in its player's list", [](Match& match) {
             insertCopy(match, 0, 0);
         }},
        {"a player's first action taken away", [](Match& match) {
             match.removeAction(match.players[2].actions.front());
         }},
        {"a player without actions put first", [](Match& match) {
             // Moves the other players one place on while their actions stay the same objects.
             match.players.insert(match.players.begin(), Player(77, QStringLiteral("New"), 99, {}));
         }},
        {"the newest three actions taken back", [](Match& match) {
             for (int i = 0; i < 3; ++i)
                 match.removeAction(match.allActions.back());
         }},
        {"the first set's actions taken back", [](Match& match) {
             // Each call undoes one event of set 1 and the monostate alternative means that none
             // is left, so the loop needs no body.
             while (!std::holds_alternative<std::monostate>(match.undoLastEventOfSet(1))) {
             }
         }},
        {"the match copied (every action a new object)", [](Match& match) { match = Match(match); }},
        {"a refused value, written by the tree", [](Match& match) { match.allActions[9]->extra["zone"] = 1; }},
        {"... and taken away again", [](Match& match) { match.allActions[9]->extra.erase("zone"); }},
    };
    for (const auto& [name, change] : steps) {
        SCOPED_TRACE(name);
        change(m);
        const QByteArray full = MatchTextWriter::write(m);
        // Stops at the first mismatch, since later steps would start from a cache already known to
        // be wrong.
        ASSERT_TRUE(MatchTextWriter::write(m, cache) == full);
        // Ties the uncached writer to the tree as well, so that two writes sharing one error do
        // not pass.
        ASSERT_EQ(full, treeText(m));
    }
    // The texts are indeed reused: one touch encodes one action, and the others are
    // copied (all but those with keys of a newer version, which are always encoded).
    touch(m);
    ASSERT_TRUE(MatchTextWriter::write(m, cache) == MatchTextWriter::write(m));
    // Counts the actions without extra keys, the ones whose texts can be cached.
    const auto keyed = size_t(std::count_if(m.allActions.begin(), m.allActions.end(),
                                            [](const ActionPtr& a) { return a->extra.empty(); }));
    // Makes sure that some actions with extra keys are left, or the counts below would not show
    // that they are excluded.
    ASSERT_LT(keyed, m.allActions.size());
    // After one touch a single cacheable action is new, so the reused texts are one fewer than the
    // cacheable actions.
    EXPECT_EQ(cache.reusedByLastWrite() + 1, keyed);
    // Texts of removed or changed actions must not pile up: the cache holds one entry per
    // cacheable action now in the match.
    EXPECT_EQ(cache.size(), keyed);
}

// Mixes small changes in an order no hand-written list would cover, with the cached write checked
// after each of the 300 steps.
TEST_F(MatchTextWriterTest, ACachedWriteMatchesTheFullEncoderOverRandomChanges)
{
    std::mt19937 random(7);
    Match m = awkwardLongMatch(300);
    MatchTextCache cache;
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        // Returns a copy of the shared pointer, which keeps the action alive even while it is
        // being removed. The list must not be empty, as its size is the divisor.
        const auto pick = [&] { return m.allActions[size_t(random() % m.allActions.size())]; };
        switch (random() % 7) {
        case 0: {
            VolleyballAction a = *pick();
            // The shift is 0 to 2999 microseconds; at 0 the new action has the same timestamp and
            // content as its source.
            a.timestamp = a.timestamp.addMicros(random() % 3000);
            m.addAction(std::move(a));
            break;
        }
        case 1: m.removeAction(pick()); break;
        case 2: pick()->evaluation = kAllEvaluations[random() % kAllEvaluations.size()]; break;
        case 3: pick()->zone = random() % 2 ? std::optional<int>(1 + int(random() % 6)) : std::nullopt; break;
        // Swaps the contents, not the pointers: both objects keep their places in the lists while
        // their values change hands, playerId included. An action may then name another player
        // than the one whose list holds it.
        case 4: std::swap(*pick(), *pick()); break;
        case 5: insertCopy(m, random() % m.allActions.size(), random() % 4); break;
        default: pick()->trajectory = Trajectory{random() % 2 ? 0.0 : -0.0, 1.0 / double(1 + random() % 7), 0.25, 0.75};
        }
        // Refills the match before the next pick would divide by zero. The cache is kept, so it
        // then meets a match it has not seen.
        if (m.allActions.empty())
            m = awkwardLongMatch(50);
        ASSERT_TRUE(MatchTextWriter::write(m, cache) == MatchTextWriter::write(m));
    }
}

} // namespace
