/*
 * Fixes the strict rules for reading JSON fields, the form of written JSON and the limits on
 * input. Small documents go through the typed getters, where a wrong type raises JsonFormatError
 * instead of being converted. The limit tests expect that same exception for oversized, too deep
 * and cut-off text, so one handler covers them all.
 */
#include "core/Json.h"

#include <gtest/gtest.h>

namespace {

Json doc(const char* text) { return Json::parse(text); }

TEST(JsonStrict, IntegersMustBeJsonIntegers)
{
    // The written form decides: 1.0 and 1e3 are refused though their values are whole. "d" is the
    // largest qint64, and "e", one more, is refused rather than wrapped. A null counts as missing
    // for optInt but is an error for requireInt.
    const Json d = doc(R"({"a": 3, "b": 1.0, "c": 1e3, "d": 9223372036854775807, "e": 9223372036854775808,
                          "f": "3", "g": null, "h": -5})");
    EXPECT_EQ(json::requireInt(d, "a"), 3);
    EXPECT_THROW(json::requireInt(d, "b"), JsonFormatError);
    EXPECT_THROW(json::requireInt(d, "c"), JsonFormatError);
    EXPECT_EQ(json::requireInt(d, "d"), std::numeric_limits<qint64>::max());
    EXPECT_THROW(json::requireInt(d, "e"), JsonFormatError);
    EXPECT_THROW(json::requireInt(d, "f"), JsonFormatError);
    EXPECT_FALSE(json::optInt(d, "g").has_value());
    EXPECT_THROW(json::requireInt(d, "g"), JsonFormatError);
    EXPECT_FALSE(json::optInt(d, "missing").has_value());
    EXPECT_EQ(json::requireInt(d, "h"), -5);
}

TEST(JsonStrict, OtherTypes)
{
    // requireNumber also takes the integer 2. optBool gives false only for a missing field and
    // throws on a wrong type, and one wrong element refuses a whole list.
    const Json d = doc(R"({"s": "x", "n": 2, "b": true, "l": ["a", "b"], "bad": ["a", 1], "o": {}})");
    EXPECT_EQ(json::requireString(d, "s"), QStringLiteral("x"));
    EXPECT_THROW(json::requireString(d, "n"), JsonFormatError);
    EXPECT_DOUBLE_EQ(json::requireNumber(d, "n"), 2.0);
    EXPECT_TRUE(json::optBool(d, "b"));
    EXPECT_FALSE(json::optBool(d, "missing"));
    EXPECT_THROW(json::optBool(d, "s"), JsonFormatError);
    EXPECT_EQ(json::optStringList(d, "l"), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_THROW(json::optStringList(d, "bad"), JsonFormatError);
    EXPECT_NO_THROW(json::requireObject(d, "o"));
    EXPECT_THROW(json::requireArray(d, "o"), JsonFormatError);
}

TEST(JsonWrite, KeepsOrderAndSurvivesBadUtf8)
{
    Json d = Json::object();
    d["z"] = 1;
    d["a"] = 10.0;
    // The bytes FF and FE never occur in valid UTF-8. Writing must neither throw nor lose the
    // readable rest.
    d["bad"] = std::string("\xff\xfe ok");
    const QString text = json::dump(d);
    // Keys keep the order of insertion, z before a, and 10.0 keeps its fraction, so it does not
    // turn into an integer when read back.
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\"z\":1,\"a\":10.0,")));
    EXPECT_TRUE(text.contains(QStringLiteral(" ok")));
    EXPECT_THROW(json::finiteOrThrow(std::nan(""), "x"), JsonFormatError);
}

TEST(JsonLimits, RefusesOversizedAndDeepInput)
{
    JsonLimits limits;
    limits.maxBytes = 100;
    limits.maxDepth = 5;
    // 200 bytes exceed the limit of 100, and the six brackets on the next line go one level past
    // the depth of 5.
    EXPECT_THROW(json::parseLimited(QByteArray(200, ' '), limits), JsonFormatError);
    EXPECT_THROW(json::parseLimited(QByteArray("[[[[[[1]]]]]]"), limits), JsonFormatError);
    EXPECT_NO_THROW(json::parseLimited(QByteArray(R"({"a":"[[[[[[[["})"), limits));  // brackets inside a string
    EXPECT_THROW(json::parseLimited(QByteArray("{\"a\":"), limits), JsonFormatError);
    EXPECT_EQ(json::parseLimited(QByteArray("[1,2]"), limits).size(), 2u);
}

} // namespace
