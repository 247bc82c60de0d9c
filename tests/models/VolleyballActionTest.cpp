/*
 * Checks how a stored volleyball action is read, written and refused, and the enum tables behind
 * its fields. Reading has three outcomes: tryFromJson gives an empty result when skill or
 * evaluation fails its test, throws when a required key after them is bad, and otherwise yields an
 * action whose malformed optional keys are simply unset. Writing is compared as exact text, so the
 * order of the keys is part of what is checked.
 */
#include "models/VolleyballAction.h"

#include "core/MatchEnums.h"

#include <gtest/gtest.h>

namespace {

// The required keys besides skill and evaluation, as a fragment without braces or outer commas;
// callers join it with commas of their own.
const std::string kTimestamp = R"("timestamp":"2025-11-14T20:31:05.123","playerId":7,"setId":2)";

Json action(const std::string& fields) { return Json::parse("{" + fields + "}"); }

TEST(VolleyballActionRead, OnlyTheSkillAndRatingTestSendsAnActionToTheRawList)
{
    struct Case {
        std::string skillAndRating;
        bool readable;
    };
    // Skill 3 and evaluation 5 are the last indexes accepted, 4 and 6 the first refused. A number
    // must be stored as an integer, so 0.0 fails like "0". 18446744073709551615 is 2^64 - 1, which
    // would turn into -1 if narrowed to a signed 64-bit value.
    const std::vector<Case> cases = {
        {R"("skill":0,"evaluation":0)", true},
        {R"("skill":3,"evaluation":5)", true},
        {R"("skill":4,"evaluation":0)", false},
        {R"("skill":-1,"evaluation":0)", false},
        {R"("skill":0,"evaluation":6)", false},
        {R"("skill":"0","evaluation":0)", false},
        {R"("skill":0.0,"evaluation":0)", false},
        {R"("skill":0,"evaluation":null)", false},
        {R"("skill":18446744073709551615,"evaluation":0)", false},
        {R"("evaluation":0)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skillAndRating);
        EXPECT_EQ(VolleyballAction::tryFromJson(action(c.skillAndRating + "," + kTimestamp)).has_value(), c.readable);
    }
    // Passing the test but bad otherwise is an error, not a raw action.
    EXPECT_THROW(VolleyballAction::tryFromJson(action(R"("skill":0,"evaluation":0,"timestamp":"x","playerId":7,"setId":2)")),
                 JsonFormatError);
    EXPECT_THROW(VolleyballAction::tryFromJson(action(R"("skill":0,"evaluation":0,"playerId":7,"setId":2)")),
                 JsonFormatError);
    // The same skill that gives tryFromJson an empty result makes fromJson throw.
    EXPECT_THROW(VolleyballAction::fromJson(action(R"("skill":4,"evaluation":0,)" + kTimestamp)), JsonFormatError);
}

TEST(VolleyballActionRead, LooseKeysReadAsTheirDefault)
{
    // "FloatJump" differs from the stored name "floatJump" only in case, and that is enough to
    // leave the serve type unset.
    const auto a = VolleyballAction::fromJson(action(
        R"("skill":0,"evaluation":1,)" + kTimestamp
        + R"(,"netTouch":"true","serveType":"FloatJump","videoSeconds":null,"zone":null,"trajectory":null)"));
    EXPECT_FALSE(a.netTouch);
    EXPECT_FALSE(a.serveType.has_value());
    // Tests presence, not value: an optional holding 0 would count as set here.
    EXPECT_FALSE(a.videoSeconds || a.zone || a.trajectory);
    // None of those keys comes back.
    EXPECT_EQ(a.toJson().dump(),
              R"({"skill":0,"evaluation":1,"timestamp":"2025-11-14T20:31:05.123","playerId":7,"setId":2})");

    for (const char* type : {"floatJump", "jumpSpin", "floatGround", "underhand"}) {
        const auto b = VolleyballAction::fromJson(action(R"("skill":0,"evaluation":1,)" + kTimestamp
                                                         + R"(,"serveType":")" + type + R"(")"));
        ASSERT_TRUE(b.serveType.has_value()) << type;
        EXPECT_STREQ(serveTypeName(*b.serveType), type);
    }
    const auto c = VolleyballAction::fromJson(action(R"("skill":0,"evaluation":1,)" + kTimestamp + R"(,"serveType":3)"));
    EXPECT_FALSE(c.serveType.has_value());
}

TEST(VolleyballActionWrite, UnknownKeysComeFirstAndOptionalKeysOnlyWhenSet)
{
    // Unknown keys stand before and between the known ones, and must come out first in their own
    // order. The whole-number coordinates 1 and 0 return as 1.0 and 0.0, while rotationIndex 0 is
    // still written because it is set.
    const Json in = action(R"("later":{"x":1},"skill":2,"evaluation":0,"first":[1],)" + kTimestamp
                           + R"(,"zone":3,"rotationIndex":0,"trajectory":{"sx":1,"sy":0,"ex":0.5,"ey":0.25})");
    const auto a = VolleyballAction::fromJson(in);
    EXPECT_EQ(a.toJson().dump(),
              R"({"later":{"x":1},"first":[1],"skill":2,"evaluation":0,"timestamp":"2025-11-14T20:31:05.123",)"
              R"("playerId":7,"setId":2,"trajectory":{"sx":1.0,"sy":0.0,"ex":0.5,"ey":0.25},"zone":3,"rotationIndex":0})");
}

TEST(VolleyballActionWrite, RefusesWhatCouldNotBeReadBack)
{
    VolleyballAction a;
    EXPECT_THROW(a.toJson(), JsonFormatError);  // no timestamp
    a.timestamp = DateTime::fromParts(2025, 1, 1, 10);
    EXPECT_NO_THROW(a.toJson());
    // JSON has no way to write NaN, so a single such coordinate has to stop the whole action from
    // being written.
    a.trajectory2 = Trajectory{0.1, 0.2, std::nan(""), 0.4};
    EXPECT_FALSE(a.trajectory2->isFinite());
    EXPECT_THROW(a.toJson(), JsonFormatError);
}

TEST(MatchEnums, StoredFormsAndSymbols)
{
    for (size_t i = 0; i < kAllSkills.size(); ++i)
        EXPECT_EQ(skillFromIndex(qint64(i)), kAllSkills[i]);
    EXPECT_FALSE(skillFromIndex(4).has_value());
    EXPECT_FALSE(evaluationFromIndex(-1).has_value());
    QString symbols;
    // Joining the symbols in table order pins that order as well as each symbol, while the index
    // round trip guards the stored numbers.
    for (Evaluation e : kAllEvaluations) {
        EXPECT_EQ(evaluationFromIndex(evaluationIndex(e)), e);
        symbols += evaluationSymbol(e);
    }
    EXPECT_EQ(symbols, QStringLiteral("#+!/-="));
    for (GenericKind k : kAllGenericKinds)
        EXPECT_EQ(genericKindFromName(genericKindName(k)), k);
    EXPECT_FALSE(genericKindFromName("OurPoint").has_value());
    EXPECT_TRUE(genericKindScoresForUs(GenericKind::oppError));
    EXPECT_FALSE(genericKindScoresForUs(GenericKind::oppPoint));

    // The symbols offered for a skill, in the order offered. That order is not always the table's:
    // reception puts - before /, and it alone of the four offers !.
    const auto symbolsOf = [](Skill s) {
        QString out;
        for (Evaluation e : evaluationsOfferedFor(s))
            out += evaluationSymbol(e);
        return out;
    };
    EXPECT_EQ(symbolsOf(Skill::serve), QStringLiteral("#+/-="));
    EXPECT_EQ(symbolsOf(Skill::reception), QStringLiteral("#+!-/="));
    EXPECT_EQ(symbolsOf(Skill::attack), QStringLiteral("#+/-="));
    EXPECT_EQ(symbolsOf(Skill::block), QStringLiteral("#"));
}

} // namespace
