/*
 * Checks a volleyball lineup: who stands in which zone after rotations, substitutions and libero
 * replacement, and how the lineup is read from and written to JSON. Zones are lists of six ids
 * with zone 1, the server's, at index 0. The expected lists follow one path: substitutions change
 * the starting six, the rotation shifts them, and liberos then take places in the back row.
 * zoneOf() and serverAt() are compared with these lists, so the three views cannot drift apart.
 * Reading is strict about types but still accepts older libero keys.
 */
#include "models/Lineup.h"

#include "models/Player.h"

#include <gtest/gtest.h>

namespace {

using Ids = std::vector<qint64>;
constexpr qint64 L = 9;   // a libero
constexpr qint64 L2 = 10; // a second libero

// The set id is the same for each lineup, as the zone tests do not depend on it. Player ids double
// as starting zones in most rows, which makes the expected lists easy to follow.
Lineup lineup(Ids start, std::vector<SubEvent> subs = {}, std::vector<LiberoSlot> liberos = {})
{
    Lineup l;
    l.setId = 1;
    l.start = std::move(start);
    l.subs = std::move(subs);
    l.liberos = std::move(liberos);
    return l;
}

TEST(LineupZones, RotationsWithoutLiberos)
{
    const Lineup l = lineup({1, 2, 3, 4, 5, 6});
    struct Case {
        qint64 rotation;
        Ids zones;
    };
    // Zone z holds start[(z - 1 + rotation) mod 6], with the remainder brought into 0 to 5: -7
    // acts as 5 and 13 as 1. The two extremes act as 4 and 1; the smallest value has no positive
    // counterpart in 64 bits, so negating it first would overflow.
    const std::vector<Case> cases = {
        {0, {1, 2, 3, 4, 5, 6}},
        {1, {2, 3, 4, 5, 6, 1}},  // the player from zone 2 moves to zone 1
        {2, {3, 4, 5, 6, 1, 2}},
        {5, {6, 1, 2, 3, 4, 5}},
        {6, {1, 2, 3, 4, 5, 6}},
        {-1, {6, 1, 2, 3, 4, 5}},
        {-7, {6, 1, 2, 3, 4, 5}},
        {13, {2, 3, 4, 5, 6, 1}},
        {std::numeric_limits<qint64>::min(), {5, 6, 1, 2, 3, 4}},
        {std::numeric_limits<qint64>::max(), {2, 3, 4, 5, 6, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        EXPECT_EQ(l.zonesAt(c.rotation), c.zones);
        // Without liberos it makes no difference who serves.
        EXPECT_EQ(l.zonesAt(c.rotation, {}, false), c.zones);
        EXPECT_EQ(l.serverAt(c.rotation), c.zones[0]);
        for (int zone = 1; zone <= 6; ++zone)
            EXPECT_EQ(l.zoneOf(c.zones[size_t(zone - 1)], c.rotation), zone);
    }
    EXPECT_EQ(l.zoneOf(42, 0), 0);  // on the bench
}

TEST(LineupZones, SubstitutionsReplaceThePlayerOnCourt)
{
    Lineup l = lineup({1, 2, 3, 4, 5, 6});
    // The arguments are the player going out, the one coming in and the point at which it happens.
    EXPECT_TRUE(l.substitute(3, 7, 10));
    EXPECT_FALSE(l.substitute(3, 8, 11));  // 3 is no longer on court
    EXPECT_FALSE(l.substitute(42, 8, 11));
    // The two refused calls left no event behind.
    EXPECT_EQ(l.subs, (std::vector<SubEvent>{{3, 7, 10}}));
    EXPECT_EQ(l.onCourt(), (Ids{1, 2, 7, 4, 5, 6}));
    // The substitute inherits the place in the order: 7 takes the third position from 3 and stands
    // in zone 2 after one rotation.
    EXPECT_EQ(l.zonesAt(1), (Ids{2, 7, 4, 5, 6, 1}));
    EXPECT_EQ(l.zoneOf(3, 0), 0);
    EXPECT_EQ(l.zoneOf(7, 0), 3);
    EXPECT_TRUE(l.substitute(7, 3, 20));  // back in
    EXPECT_EQ(l.onCourt(), (Ids{1, 2, 3, 4, 5, 6}));

    // A stored substitution of a player who is not on court is ignored.
    const Lineup stored = lineup({1, 2, 3, 4, 5, 6}, {{42, 8, 1}, {2, 11, 2}});
    // An event that does not apply does not stop the ones after it: 11 still comes in for 2.
    EXPECT_EQ(stored.onCourt(), (Ids{1, 11, 3, 4, 5, 6}));
    // The serve shows who is in zone 1 of the six after substitutions.
    EXPECT_EQ(stored.serverAt(1), 11);
}

// Libero placement: each row names the lineup, the rotation, who serves and the
// zones expected with the libero in place.
TEST(LineupZones, LiberoPlacementInServeAndReceive)
{
    const Ids six{1, 2, 3, 4, 5, 6};
    struct Case {
        const char* what;
        Lineup lineup;
        qint64 rotation;
        // Players whom a libero slot without named covers may replace; with an empty set such a
        // slot replaces nobody.
        QSet<qint64> middles;
        bool weServe;
        Ids zones;
    };
    // A libero stands in only in zones 1, 5 and 6, and in zone 1 only while receiving, because the
    // player there has to serve. In rotation 4 player 5 is in zone 1: he stays when serving and
    // gives way to the libero when receiving. Each libero takes one player at most. For middles
    // zone 1 is looked at first, then 5 before 6: with middles 5 and 6 in the zones of the same
    // number, the libero goes in for 5.
    const std::vector<Case> cases = {
        {"covered player in zone 5 while serving", lineup(six, {}, {{L, {5}}}), 0, {}, true, {1, 2, 3, 4, L, 6}},
        {"covered player serving stays in zone 1", lineup(six, {}, {{L, {5}}}), 4, {}, true, {5, 6, 1, 2, 3, 4}},
        {"covered player in zone 1 while receiving", lineup(six, {}, {{L, {5}}}), 4, {}, false, {L, 6, 1, 2, 3, 4}},
        {"covered player in the front row stays", lineup(six, {}, {{L, {5}}}), 2, {}, false, {3, 4, 5, 6, 1, 2}},
        {"one libero replaces one player only", lineup(six, {}, {{L, {5, 6}}}), 0, {}, true, {1, 2, 3, 4, L, 6}},
        {"two liberos each take their player", lineup(six, {}, {{L, {5}}, {L2, {6}}}), 0, {}, true,
         {1, 2, 3, 4, L, L2}},
        {"empty covers replace nobody without middles", lineup(six, {}, {{L, {}}}), 0, {}, true, six},
        {"empty covers replace a middle", lineup(six, {}, {{L, {}}}), 0, {6}, true, {1, 2, 3, 4, 5, L}},
        // Middles 2 and 3 stand in zones 6 and 1 in rotation 2: zone 1 is examined first.
        {"two middles in the back row: zone 1 first", lineup(six, {}, {{L, {}}}), 2, {2, 3}, false,
         {L, 4, 5, 6, 1, 2}},
        {"two middles while serving: zone 6 only", lineup(six, {}, {{L, {}}}), 2, {2, 3}, true, {3, 4, 5, 6, 1, L}},
        {"named covers win over the middle rule", lineup(six, {}, {{L, {}}, {L2, {6}}}), 1, {6}, true,
         {2, 3, 4, 5, L2, 1}},
        {"only the first empty-covers slot replaces middles", lineup(six, {}, {{L, {1}}, {L2, {}}}), 0, {5, 6}, true,
         {1, 2, 3, 4, L2, 6}},
        {"a libero never replaces itself", lineup({1, 2, 3, 4, 5, L}, {}, {{L, {L}}, {L2, {}}}), 0, {L}, true,
         {1, 2, 3, 4, 5, L2}},
        {"the first empty-covers slot is the libero itself", lineup({1, 2, 3, 4, 5, L}, {}, {{L, {}}, {L2, {}}}), 0,
         {L}, true, {1, 2, 3, 4, 5, L}},
        // The substitute of a covered player is covered from then on.
        {"substitute of a covered player", lineup(six, {{5, 7, 4}}, {{L, {5}}}), 0, {}, true, {1, 2, 3, 4, L, 6}},
        {"covered player back after a substitution", lineup(six, {{5, 7, 4}, {7, 5, 9}}, {{L, {5}}}), 0, {}, true,
         {1, 2, 3, 4, L, 6}},
        // Manual rotation -1 behaves as 5.
        {"negative rotation", lineup(six, {}, {{L, {4}}}), -1, {}, false, {6, 1, 2, 3, L, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.lineup.zonesAt(c.rotation, c.middles, c.weServe), c.zones);
        // Every player's zone agrees with the list; a replaced player has none.
        for (qint64 id : {1, 2, 3, 4, 5, 6, 7, int(L), int(L2)}) {
            // The expected zone is taken from the list: index 4 means zone 5, and an id that is
            // not in it means 0. This covers bench players and those replaced by a libero alike.
            const auto it = std::find(c.zones.begin(), c.zones.end(), id);
            const int expected = it == c.zones.end() ? 0 : int(it - c.zones.begin()) + 1;
            EXPECT_EQ(c.lineup.zoneOf(id, c.rotation, c.middles, c.weServe), expected) << "player " << id;
        }
        // Liberos never change the server.
        EXPECT_EQ(c.lineup.serverAt(c.rotation), c.lineup.rotatedZones(c.rotation)[0]);
    }
}

TEST(LineupZones, MiddlesAreTheCentresOnCourt)
{
    // Player 4 has the role only in second place and still counts as a middle, so the whole list
    // of roles matters and not just the first.
    std::vector<Player> players = {
        Player(1, {}, 1, {QStringLiteral("Centrale")}),
        Player(2, {}, 2, {QStringLiteral("Banda")}),
        Player(7, {}, 7, {QStringLiteral("Centrale")}),  // on the bench
        Player(4, {}, 4, {QStringLiteral("Opposto"), QStringLiteral("Centrale")}),
    };
    Lineup l = lineup({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(l.middleIds(players), (QSet<qint64>{1, 4}));
    // The set follows the substitution: 4 leaves it with the court, and 7, until now on the bench,
    // enters it.
    l.substitute(4, 7, 3);
    EXPECT_EQ(l.middleIds(players), (QSet<qint64>{1, 7}));
}

// fromJson() refuses such a start, so this concerns lineups put together in code. They must give
// an empty list, zone 0 and no server, even with a substitution and a libero slot present.
TEST(LineupZones, AStartWithoutSixPlayersHasNoZones)
{
    for (const Ids& start : {Ids{}, Ids{1, 2, 3, 4, 5}, Ids{1, 2, 3, 4, 5, 6, 7}}) {
        const Lineup l = lineup(start, {{1, 8, 0}}, {{L, {}}});
        EXPECT_TRUE(l.zonesAt(3, {1, 2}, false).empty());
        EXPECT_EQ(l.zoneOf(2, 3), 0);
        EXPECT_FALSE(l.serverAt(0).has_value());
    }
}

TEST(LineupJson, ReadsOldLiberoKeysAndWritesTheCurrentForm)
{
    struct Case {
        const char* input;
        const char* expected;
    };
    // An old liberoFor list wins over liberoForId, and a null liberoId means no libero whatever
    // the other keys say. On writing, firstServe is put out even when it was missing, with true as
    // its default, while empty lists, a zero manualRotation and unknown keys are left out. A
    // substitution without a point gets 0.
    const std::vector<Case> cases = {
        {R"({"setId":1,"start":[1,2,3,4,5,6],"liberoId":7,"liberoForId":3})",
         R"({"setId":1,"start":[1,2,3,4,5,6],"firstServe":true,"liberos":[{"id":7,"covers":[3]}]})"},
        {R"({"setId":1,"start":[1,2,3,4,5,6],"liberoId":7,"liberoFor":[3,4],"liberoForId":5})",
         R"({"setId":1,"start":[1,2,3,4,5,6],"firstServe":true,"liberos":[{"id":7,"covers":[3,4]}]})"},
        {R"({"setId":1,"start":[1,2,3,4,5,6],"liberoId":7,"liberoFor":null})",
         R"({"setId":1,"start":[1,2,3,4,5,6],"firstServe":true,"liberos":[{"id":7,"covers":[]}]})"},
        {R"({"setId":1,"start":[1,2,3,4,5,6],"liberoId":null,"liberoForId":3})",
         R"({"setId":1,"start":[1,2,3,4,5,6],"firstServe":true})"},
        // The list wins over the old keys.
        {R"({"setId":1,"start":[1,2,3,4,5,6],"liberos":[{"id":8}],"liberoId":7})",
         R"({"setId":1,"start":[1,2,3,4,5,6],"firstServe":true,"liberos":[{"id":8,"covers":[]}]})"},
        {R"({"setId":2,"start":[1,2,3,4,5,6],"firstServe":null,"manualRotation":0,"subs":[],"liberos":[],"x":1})",
         R"({"setId":2,"start":[1,2,3,4,5,6],"firstServe":true})"},
        {R"({"setId":2,"start":[1,2,3,4,5,6],"subs":[{"out":1,"in":9,"at":null},{"in":8,"out":2}],)"
         R"("firstServe":false,"manualRotation":-2,"setterId":4})",
         R"({"setId":2,"start":[1,2,3,4,5,6],"subs":[{"out":1,"in":9,"at":0},{"out":2,"in":8,"at":0}],)"
         R"("firstServe":false,"manualRotation":-2,"setterId":4})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const Lineup l = Lineup::fromJson(Json::parse(c.input));
        EXPECT_EQ(l.toJson().dump(), c.expected);
        // The written form must read back to an equal lineup, so converting old data once loses
        // nothing more on later saves.
        EXPECT_EQ(Lineup::fromJson(Json::parse(c.expected)), l);
    }
}

TEST(LineupJson, BadValuesFailTheRead)
{
    // Whole numbers must be stored as such, so 6.0 fails like 1.5. The value 18446744073709551615
    // is 2^64 - 1, beyond the signed 64-bit range, and must be refused rather than wrap round to
    // -1. An old liberoFor has to be a list; a single number is accepted only under liberoForId.
    const std::vector<const char*> bad = {
        R"({"start":[1,2,3,4,5,6]})",
        R"({"setId":1})",
        R"({"setId":1,"start":[1,2,3,4,5]})",
        R"({"setId":1,"start":[]})",
        R"({"setId":1,"start":[1,2,3,4,5,6.0]})",
        R"({"setId":1,"start":[1,2,3,4,5,18446744073709551615]})",
        R"({"setId":1,"start":"123456"})",
        R"({"setId":1,"start":[1,2,3,4,5,6],"subs":[{"out":1}]})",
        R"({"setId":1,"start":[1,2,3,4,5,6],"subs":[3]})",
        R"({"setId":1,"start":[1,2,3,4,5,6],"subs":{"out":1,"in":2}})",
        R"({"setId":1,"start":[1,2,3,4,5,6],"firstServe":"yes"})",
        R"({"setId":1,"start":[1,2,3,4,5,6],"manualRotation":1.5})",
        R"({"setId":1,"start":[1,2,3,4,5,6],"liberos":[{"covers":[1]}]})",
        R"({"setId":1,"start":[1,2,3,4,5,6],"liberos":[{"id":7,"covers":["1"]}]})",
        R"({"setId":1,"start":[1,2,3,4,5,6],"liberoId":"7"})",
        R"({"setId":1,"start":[1,2,3,4,5,6],"liberoId":7,"liberoFor":3})",
        R"({"setId":1,"start":[1,2,3,4,5,6],"setterId":"4"})",
    };
    for (const char* text : bad)
        EXPECT_THROW(Lineup::fromJson(Json::parse(text)), JsonFormatError) << text;
}

} // namespace
