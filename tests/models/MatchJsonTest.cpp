/*
 * Round-trips matches through their JSON form: text or a tree is read into a Match, written back
 * and compared as text, so key order, number form and left-out keys count as much as the values.
 * The tests start from the canonical full and minimal documents, or from small ones built around a
 * shared head, and change them to see what is normalised, kept or refused with JsonFormatError.
 * Match::fromJsonText is held to the results of the tree reader Match::fromJson. The renumbering
 * test also needs the test clock to stand at kTestNowMicros.
 */
#include "models/Match.h"

#include "core/Clock.h"
#include "models/MatchTestDocuments.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class MatchJsonTest : public VkTest {
protected:
    // The text has to be valid JSON here: Json::parse reports bad syntax with the JSON library's
    // own exception, not with the JsonFormatError the tests look for.
    static Match read(const std::string& text) { return Match::fromJson(Json::parse(text)); }
    static std::string write(const Match& match) { return json::dump(match.toJson()).toStdString(); }
    static std::string roundTrip(const std::string& text) { return write(read(text)); }

    // The full document with one key replaced (or removed when value is nullopt).
    static std::string fullWith(const std::string& pointer, std::optional<Json> value)
    {
        // The document is parsed afresh on each call, so a change made for one case cannot leak
        // into the next.
        Json doc = Json::parse(kFullMatchDocument);
        const Json::json_pointer ptr(pointer);
        // Json(nullptr) and std::nullopt differ: the first leaves the key in place with the value
        // null, the second takes it out. Assigning to a key that does not exist adds it at the end
        // of its object, which is how "/zLast" gets in. Removal goes through the parent, so
        // "/players/0/name" erases "name" from "/players/0"; this works for object keys only, not
        // for array elements.
        if (value)
            doc[ptr] = *value;
        else
            doc[ptr.parent_pointer()].erase(ptr.back());
        return doc.dump();
    }
};

TEST_F(MatchJsonTest, CanonicalDocumentsComeBackByteForByte)
{
    for (const char* doc : {kFullMatchDocument, kMinimalMatchDocument}) {
        SCOPED_TRACE(doc);
        // The whole text is compared, so a moved key, a 40 written for 40.0 or an extra null would
        // fail even though the values are equal.
        EXPECT_EQ(roundTrip(doc), doc);
        // A second pass is stable too.
        EXPECT_EQ(roundTrip(roundTrip(doc)), doc);
    }
}

TEST_F(MatchJsonTest, TextReaderSkipsOnlyTheStoredAllActions)
{
    // The full document comes back with its allActions filled although the stored list is skipped,
    // because the list is built again from the actions the players hold.
    for (const char* doc : {kFullMatchDocument, kMinimalMatchDocument})
        EXPECT_EQ(write(Match::fromJsonText(QByteArray(doc))), doc);

    // Whatever allActions holds is ignored, but it must still be JSON.
    const std::string head = R"({"id":null,"ourTeamName":"A","opponentName":"B","date":"2025-01-02T03:04:05.000",)"
                             R"("players":[],"sets":[],)";
    // No videoUrl is given in the inputs below, so the expected text ends with the null the writer
    // puts there.
    const std::string expected = head + R"("allActions":[],"videoUrl":null})";
    // None of these is a list of actions, and two of them hide brackets or another allActions key
    // inside the value, so skipping must find the true end of the value rather than the next
    // bracket.
    for (const char* stored : {R"("x")", "7", "null", R"([[{"deep":[1,{"k":null}]}],{}])", R"({"allActions":1})"}) {
        // The second allActions sits inside an unknown key and has to survive: only the one at the
        // top level is skipped.
        const std::string text = head + R"("allActions":)" + stored + R"(,"zz":{"allActions":[1]}})";
        // Unknown keys are written before the known ones, so the expected text opens with zz, and
        // substr(1) drops the brace that expected starts with.
        EXPECT_EQ(write(Match::fromJsonText(QByteArray::fromStdString(text))),
                  R"({"zz":{"allActions":[1]},)" + expected.substr(1))
            << stored;
    }
    // Duplicate keys behave as in the tree parser: first position, last value.
    const std::string dup = head + R"("videoUrl":"a","allActions":[],"videoUrl":"b"})";
    // The expected text comes from the tree reader instead of a literal, which ties the two
    // readers together whatever the library does with duplicates.
    EXPECT_EQ(write(Match::fromJsonText(QByteArray::fromStdString(dup))), roundTrip(dup));

    // A hostile unknown value nested beyond any real document is refused, not copied.
    const std::string deep = head + R"("zz":)" + std::string(600, '[') + std::string(600, ']') + "}";
    // The limit lies between the two depths used here: 600 nested arrays are refused and 100 are
    // read. The test does not fix the exact number.
    EXPECT_THROW(Match::fromJsonText(QByteArray::fromStdString(deep)), JsonFormatError);
    // Depth counts in the skipped value as well, so ignoring allActions is no way round the limit.
    const std::string deepSkipped = head + R"("allActions":)" + std::string(600, '[') + std::string(600, ']') + "}";
    EXPECT_THROW(Match::fromJsonText(QByteArray::fromStdString(deepSkipped)), JsonFormatError);
    const std::string fine = head + R"("zz":)" + std::string(100, '[') + std::string(100, ']') + "}";
    EXPECT_NO_THROW(Match::fromJsonText(QByteArray::fromStdString(fine)));

    // The inputs are an empty text, an unclosed object, a text cut off inside the skipped list, a
    // root that is not an object, text after the end, and the byte 0xff, which cannot occur in
    // UTF-8.
    for (const char* bad : {"", "{", R"({"id":null,"allActions":[1,)", "[]", R"({"a":1} x)", "{\"a\":\"\xff\"}"}) {
        EXPECT_THROW(Match::fromJsonText(QByteArray(bad)), JsonFormatError) << bad;
    }
}

TEST_F(MatchJsonTest, FullDocumentReadsEveryField)
{
    const Match m = read(kFullMatchDocument);
    EXPECT_EQ(m.id, 42);
    EXPECT_EQ(m.ourTeamName, QStringLiteral("Volley Zoë"));
    EXPECT_EQ(m.date, DateTime::fromParts(2025, 11, 14, 20, 30));
    ASSERT_EQ(m.players.size(), 3u);
    EXPECT_EQ(m.players[0].actions.size(), 2u);
    // The entry that could not be read as an action is kept apart, so it does not count among the
    // two in actions.
    EXPECT_EQ(m.players[0].unreadActions.size(), 1u);
    // The ASSERT ends the test on a wrong size, before the lines below index up to [3]. They
    // compare addresses, since an equal copy in allActions would break changes made through either
    // list.
    ASSERT_EQ(m.allActions.size(), 4u);
    EXPECT_EQ(m.allActions[0].get(), m.players[0].actions[0].get());  // the same object
    EXPECT_EQ(m.allActions[1].get(), m.players[1].actions[0].get());
    EXPECT_EQ(m.allActions[3].get(), m.players[1].actions[1].get());  // 20:00Z is 21:00 local
    const auto& first = *m.allActions[0];
    EXPECT_EQ(first.serveType, ServeType::jumpSpin);
    EXPECT_TRUE(first.netTouch);
    EXPECT_EQ(first.videoSeconds, 65);
    EXPECT_EQ(first.extra, Json::parse(R"({"note":"x"})"));
    // An empty optional is not equal to false, so this also fails when the key was not read at
    // all.
    EXPECT_EQ(m.myTeamIsHome, false);
    EXPECT_TRUE(m.isFriendly && m.trackTrajectories && m.liveScouting);
    ASSERT_EQ(m.lineups.size(), 2u);
    EXPECT_EQ(m.lineups[0].subs, (std::vector<SubEvent>{{4, 8, 12}}));
    EXPECT_EQ(m.objectives->serveEffMax, 12.5);
    EXPECT_EQ(m.genericEvents[0].kind, GenericKind::oppError);
    EXPECT_EQ(m.extra.begin().key(), "appVersion");
}

// Documents that are readable but not in the written form, and what the writer makes of them.
TEST_F(MatchJsonTest, NonCanonicalInputIsWrittenInTheFixedForm)
{
    // The head stops after a comma so that each case can go on with its own keys.
    const std::string head = R"({"id":null,"ourTeamName":"A","opponentName":"B","date":"2025-01-02T03:04:05.000",)";
    const std::string canonicalTail = R"("sets":[],"allActions":[],"videoUrl":null})";
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    };
    // Some results worth following: 03:04:05+01:00 is an hour ahead of UTC and is written as
    // 02:04:05.000Z. Objectives holding only attackEffMin 40 get -10.0, 10.0 and 50.0 for the
    // other three, while the unknown key inside them is dropped, unlike an unknown key at the top
    // level. Kinds are matched with their case, so "OURERROR" falls back to ourPoint just like a
    // number or a missing kind. In the last case player 1 holds no actions, so the stored one
    // disappears.
    const std::vector<Case> cases = {
        {"keys in another order, unknown key last",
         R"({"videoUrl":null,"sets":[],"date":"2025-01-02T03:04:05.000","players":[],"opponentName":"B",)"
         R"("zz":1,"ourTeamName":"A","id":null})",
         R"({"zz":1,"id":null,"ourTeamName":"A","opponentName":"B","date":"2025-01-02T03:04:05.000","players":[],)"
             + canonicalTail},
        {"false flags, empty lists, null optionals and an empty note are left out",
         head + R"("players":[],"sets":[{"setNumber":1,"ourScore":0,"opponentScore":0,"notes":""}],"allActions":[],)"
                R"("genericEvents":[],"videoUrl":null,"teamId":null,"myTeamIsHome":null,"isFriendly":false,)"
                R"("trackTrajectories":null,"liveScouting":false,"lineups":[],"objectives":null,"eventId":null,"uid":null})",
         head + R"("players":[],"sets":[{"setNumber":1,"ourScore":0,"opponentScore":0}],"allActions":[],"videoUrl":null})"},
        {"missing videoUrl and id are written as null",
         R"({"ourTeamName":"A","opponentName":"B","date":"2025-01-02T03:04:05.000","players":[],"sets":[]})",
         head + R"("players":[],)" + canonicalTail},
        {"a date with an offset is kept as UTC, a date alone gets midnight",
         R"({"id":1,"ourTeamName":"A","opponentName":"B","date":"2025-01-02T03:04:05+01:00","players":[],"sets":[],)"
         R"("genericEvents":[{"kind":"ourPoint","timestamp":"2025-01-02","setId":1}]})",
         R"({"id":1,"ourTeamName":"A","opponentName":"B","date":"2025-01-02T02:04:05.000Z","players":[],"sets":[],)"
         R"("allActions":[],"genericEvents":[{"kind":"ourPoint","timestamp":"2025-01-02T00:00:00.000","setId":1}],)"
         R"("videoUrl":null})"},
        {"objectives with one key get the defaults, integers become floating-point",
         head + R"("players":[],"sets":[],"objectives":{"attackEffMin":40,"extra":1}})",
         head + R"("players":[],"sets":[],"allActions":[],"videoUrl":null,)"
                R"("objectives":{"serveEffMin":-10.0,"serveEffMax":10.0,"receptionEffMin":50.0,"attackEffMin":40.0}})"},
        {"unknown point kinds read as ourPoint",
         head + R"("players":[],"sets":[],"genericEvents":[{"timestamp":"2025-01-02T03:04:05.000","setId":1},)"
                R"({"kind":"OURERROR","timestamp":"2025-01-02T03:04:06.000","setId":1},)"
                R"({"kind":3,"timestamp":"2025-01-02T03:04:07.000","setId":1,"videoSeconds":null}]})",
         head + R"("players":[],"sets":[],"allActions":[],"genericEvents":[)"
                R"({"kind":"ourPoint","timestamp":"2025-01-02T03:04:05.000","setId":1},)"
                R"({"kind":"ourPoint","timestamp":"2025-01-02T03:04:06.000","setId":1},)"
                R"({"kind":"ourPoint","timestamp":"2025-01-02T03:04:07.000","setId":1}],"videoUrl":null})"},
        {"stored allActions are ignored and rebuilt from the players",
         head + R"("players":[{"id":1,"name":"P","number":3,"actions":[]}],"sets":[],)"
                R"("allActions":[{"skill":0,"evaluation":0,"timestamp":"2025-01-02T03:04:05.000","playerId":1,"setId":1}]})",
         head + R"("players":[{"id":1,"name":"P","number":3,"actions":[]}],)" + canonicalTail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(roundTrip(c.input), c.expected);
        // Reading the expected text must give it back unchanged; otherwise it would be one step on
        // the way and not the fixed form.
        EXPECT_EQ(roundTrip(c.expected), c.expected);
    }
}

TEST_F(MatchJsonTest, MalformedDocumentsFailTheWholeRead)
{
    // The pointer names the one value to change in the full document, so a failure can only come
    // from that change. The message must contain messagePart, which shows that the reader stopped
    // at the intended place.
    struct Case {
        std::string pointer;
        std::optional<Json> value;  // nullopt removes the key
        const char* messagePart;
    };
    // Integers are strict: 1.0, 42.0 and 1e3 are floating-point values and are refused although
    // they are whole. 1 << 40 does not fit a 32-bit score, and 1 << 63 is one more than a signed
    // 64-bit id can hold. A lineup needs exactly six numbers, hence the starts with five and
    // seven. For nested values the message carries the path, such as players[0]: actions[0]:
    // before the field.
    const std::vector<Case> cases = {
        {"/sets/0/setNumber", Json(1.0), "setNumber"},
        {"/sets/0/ourScore", Json("25"), "ourScore"},
        {"/sets/0/ourScore", Json(std::int64_t(1) << 40), "within range"},
        {"/sets/0/notes", Json(5), "notes"},
        {"/sets/1", Json(3), "sets[1]"},
        {"/sets", std::nullopt, "sets"},
        {"/sets", Json::object(), "sets"},
        {"/id", Json(42.0), "id"},
        {"/id", Json(std::uint64_t(1) << 63), "id"},
        {"/uid", Json(7), "uid"},
        {"/ourTeamName", std::nullopt, "ourTeamName"},
        {"/opponentName", Json(nullptr), "opponentName"},
        {"/date", std::nullopt, "date"},
        {"/date", Json("14/11/2025"), "date"},
        {"/date", Json("2025-02-30T10:00:00.000"), "date"},
        {"/players", std::nullopt, "players"},
        {"/players", Json("[]"), "players"},
        {"/players/1", Json::array(), "players[1]"},
        {"/players/0/id", Json(1.5), "players[0]"},
        {"/players/0/name", std::nullopt, "name"},
        {"/players/0/number", Json(1e3), "number"},
        {"/players/0/roles", Json("Banda"), "roles"},
        {"/players/0/roles/0", Json(1), "roles"},
        {"/players/0/actions", std::nullopt, "actions"},
        {"/players/0/actions/2", Json("raw"), "actions[2]"},
        {"/players/0/actions/0/timestamp", Json("yesterday"), "players[0]: actions[0]: field 'timestamp'"},
        {"/players/0/actions/0/timestamp", std::nullopt, "timestamp"},
        {"/players/0/actions/0/playerId", Json("1"), "playerId"},
        {"/players/0/actions/0/setId", Json(1.0), "setId"},
        {"/players/0/actions/0/zone", Json("1"), "zone"},
        {"/players/0/actions/0/videoSeconds", Json(65.5), "videoSeconds"},
        {"/players/0/actions/0/trajectory", Json("0.1,0.2"), "trajectory"},
        {"/players/0/actions/0/trajectory/sx", Json("0.25"), "sx"},
        {"/players/0/actions/0/trajectory/ey", std::nullopt, "ey"},
        {"/genericEvents", Json::object(), "genericEvents"},
        {"/genericEvents/0", Json(1), "genericEvents[0]"},
        {"/genericEvents/0/timestamp", Json(20251114), "timestamp"},
        {"/genericEvents/0/setId", std::nullopt, "setId"},
        {"/videoUrl", Json(true), "videoUrl"},
        {"/teamId", Json(17), "teamId"},
        {"/myTeamIsHome", Json("false"), "myTeamIsHome"},
        {"/isFriendly", Json(1), "isFriendly"},
        {"/lineups", Json::object(), "lineups"},
        {"/lineups/0", Json(nullptr), "lineups[0]"},
        {"/lineups/0/start", Json::parse("[1,2,3,4,5]"), "six"},
        {"/lineups/0/start", Json::parse("[1,2,3,4,5,6,7]"), "six"},
        {"/lineups/0/start", Json::parse(R"([1,2,3,4,5,"6"])"), "start"},
        {"/objectives", Json("high"), "objectives"},
        {"/objectives/serveEffMin", Json("-10"), "serveEffMin"},
        {"/objectives/serveEffMin", Json::array(), "serveEffMin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointer);
        const std::string text = fullWith(c.pointer, c.value);
        // Only JsonFormatError is caught. An exception of another type, such as one from the JSON
        // library, leaves the loop and fails the test.
        try {
            read(text);
            ADD_FAILURE() << "read did not fail";
        } catch (const JsonFormatError& error) {
            EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
        }
    }
    // A pointer into the full document changes what is inside the root object, so roots of another
    // type are tried separately.
    EXPECT_THROW(Match::fromJson(Json::array()), JsonFormatError);
    EXPECT_THROW(Match::fromJson(Json("match")), JsonFormatError);
}

TEST_F(MatchJsonTest, InfiniteNumbersInABuiltDocumentAreRefused)
{
    // The text parser already refuses 1e400, but a document assembled in code
    // (a merge, an import step) can still carry infinity.
    for (const char* pointer : {"/objectives/serveEffMax", "/players/0/actions/0/trajectory/sx"}) {
        Json doc = Json::parse(kFullMatchDocument);
        // The tree goes straight to fromJson without passing through text, because the library's
        // dump() writes infinity as null and the value would be lost on the way.
        doc[Json::json_pointer(pointer)] = std::numeric_limits<double>::infinity();
        EXPECT_THROW(Match::fromJson(doc), JsonFormatError) << pointer;
    }
}

TEST_F(MatchJsonTest, UnknownTopLevelKeysAreWrittenFirstInTheirOrder)
{
    // The new key goes in at the end of the document, yet it must come out before id, after the
    // two unknown keys already there.
    const std::string text = fullWith("/zLast", Json::parse(R"({"k":[1,2]})"));
    const Json written = read(text).toJson();
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    // Without this check, begin() + 4 could run past the end of a shorter list.
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(keys.begin(), keys.begin() + 4)),
              (std::vector<std::string>{"appVersion", "customBlob", "zLast", "id"}));
    EXPECT_EQ(written["zLast"], Json::parse(R"({"k":[1,2]})"));
}

TEST_F(MatchJsonTest, DuplicatePlayerIdsAreRenumberedFromTheClock)
{
    const qint64 now = kTestNowMicros;
    const std::string action = R"({"skill":0,"evaluation":0,"timestamp":"2025-01-02T03:04:05.000","playerId":5,"setId":1})";
    // The third player already holds the clock's value, so the fourth skips past it.
    const std::string text =
        R"({"ourTeamName":"A","opponentName":"B","date":"2025-01-02T03:04:05.000","sets":[],"players":[)"
        R"({"id":5,"name":"a","number":1,"actions":[]},)"
        R"({"id":5,"name":"b","number":2,"actions":[)" + action + R"(]},)"
        R"({"id":)" + std::to_string(now) + R"(,"name":"c","number":3,"actions":[]},)"
        R"({"id":5,"name":"d","number":4,"actions":[)" + action + "]}]}";
    // Ids are settled in roster order and the first holder keeps its id. The second player's 5 is
    // taken, so it gets now. That makes the third player's own id a duplicate, which moves on to
    // now + 1, and the fourth finds both taken and gets now + 2.
    const Match m = read(text);
    ASSERT_EQ(m.players.size(), 4u);
    EXPECT_EQ(m.players[0].id, 5);
    EXPECT_EQ(m.players[1].id, now);
    EXPECT_EQ(m.players[2].id, now + 1);
    EXPECT_EQ(m.players[3].id, now + 2);
    // Both stored actions name player 5. They follow the new id of the player whose list they are
    // in, or they would point to the first player.
    EXPECT_EQ(m.players[1].actions[0]->playerId, now);
    EXPECT_EQ(m.players[3].actions[0]->playerId, now + 2);
}

TEST_F(MatchJsonTest, ActionsTakeTheIdOfThePlayerHoldingThem)
{
    // 999 belongs to no player. The stored playerId has to be an integer, but its value gives way
    // to 202, the id of the player holding the action.
    const std::string text = fullWith("/players/1/actions/0/playerId", Json(999));
    const Match m = read(text);
    EXPECT_EQ(m.players[1].actions[0]->playerId, 202);
}

TEST_F(MatchJsonTest, NonFiniteNumbersAndNullDatesAreNeverWritten)
{
    Match m = read(kFullMatchDocument);
    // JSON has no form for NaN or infinity, and the library would write null in its place, so the
    // writer has to refuse the match before that happens.
    m.players[0].actions[0]->trajectory->ex = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(m.toJson(), JsonFormatError);

    // Each part starts from a fresh read: with the earlier bad value still in the match, toJson
    // would throw because of that one and the new value would go untested.
    m = read(kFullMatchDocument);
    m.objectives->attackEffMin = std::numeric_limits<double>::infinity();
    EXPECT_THROW(m.toJson(), JsonFormatError);

    m = read(kFullMatchDocument);
    m.date = DateTime();
    EXPECT_THROW(m.toJson(), JsonFormatError);

    m = read(kFullMatchDocument);
    m.genericEvents[0].timestamp = DateTime();
    EXPECT_THROW(m.toJson(), JsonFormatError);
}

TEST_F(MatchJsonTest, TimestampsAreWrittenAsDateTimeWritesThem)
{
    // The values vary the fraction (123000, 123456, 1 and none) and the year: the first and last
    // with four digits, one with five digits and a negative one.
    const std::vector<DateTime> values = {
        DateTime::fromParts(2025, 11, 14, 20, 31, 5, 123000),
        DateTime::fromParts(2025, 11, 14, 20, 31, 5, 123456),
        DateTime::fromParts(2025, 11, 14, 0, 0, 0, 1),
        DateTime::fromParts(1, 1, 1, 23, 59, 59, 999999, true),
        DateTime::fromParts(9999, 12, 31, 9, 8, 7, 0, true),
        DateTime::fromParts(12345, 6, 7, 8, 9, 10),
        DateTime::fromParts(-44, 3, 15, 12),
    };
    // The expected text is taken from toIso, so this checks that both writers agree and leaves the
    // format itself open.
    for (const auto& value : values)
        EXPECT_EQ(json::fromDateTime(value).get<std::string>(), value.toIso().toStdString());
    EXPECT_THROW(json::fromDateTime(DateTime()), JsonFormatError);
}

// Every value of the full document replaced in turn by hostile values: each read
// either fails with JsonFormatError or gives a match whose document reads back to
// the same text. Run under the sanitizers this also shows that nothing crashes.
TEST_F(MatchJsonTest, HostileValuesNeverCrashAndReadableResultsAreStable)
{
    const Json full = Json::parse(kFullMatchDocument);
    const Json flat = full.flatten();
    std::vector<std::string> pointers;
    // flatten() lists only the leaves, so the walk up to the root adds the objects and arrays
    // around them. "/players/0/name" gives itself, "/players/0" and "/players"; the root is left
    // out because its pointer is empty.
    for (auto it = flat.begin(); it != flat.end(); ++it) {
        Json::json_pointer ptr(it.key());
        while (!ptr.empty()) {
            pointers.push_back(ptr.to_string());
            ptr = ptr.parent_pointer();
        }
    }
    // Siblings share their parents, so most containers are collected many times. unique drops only
    // neighbours that are equal, which is why the sort comes first.
    std::sort(pointers.begin(), pointers.end());
    pointers.erase(std::unique(pointers.begin(), pointers.end()), pointers.end());

    // Some values are right in one place and wrong in another: null fits an optional key, and six
    // integers make a valid lineup start. The extremes include the largest unsigned 64-bit number,
    // which no signed id can hold.
    const std::vector<Json> hostile = {
        Json(nullptr), Json(true), Json(-1), Json(0), Json(std::numeric_limits<std::int64_t>::min()),
        Json(std::numeric_limits<std::uint64_t>::max()), Json(1e308), Json(-0.5), Json(""),
        Json("2025-13-45T99:99:99"), Json::array(), Json::object(), Json::parse("[1,2,3,4,5,6]")};
    int readable = 0;
    for (const auto& pointer : pointers) {
        for (const auto& value : hostile) {
            // A fresh copy keeps each run to a single replaced value.
            Json doc = full;
            doc[Json::json_pointer(pointer)] = value;
            std::optional<Match> match;
            try {
                match = Match::fromJson(doc);
            } catch (const JsonFormatError&) {
                // A refusal is a good result and ends this case. Other exception types are not
                // caught and fail the test.
                continue;
            }
            ++readable;
            const std::string once = write(*match);
            EXPECT_EQ(roundTrip(once), once) << pointer << " = " << value.dump();
            // The text reader agrees with the tree reader.
            const QByteArray text = QByteArray::fromStdString(doc.dump());
            // This call stands outside the try block, so a text reader that refuses what the tree
            // reader accepted fails the test. Documents the tree reader refuses do not get this
            // far.
            EXPECT_EQ(write(Match::fromJsonText(text)), once) << pointer << " = " << value.dump();
        }
    }
    // If every replacement were refused, the comparisons above would never run and the test would
    // pass without checking anything.
    EXPECT_GT(readable, 100);
}

} // namespace
