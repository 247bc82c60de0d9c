/*
 * Exercises the address search from reading a JSON answer up to timed requests against a local
 * HTTP server. The plain tests check how a result is shortened, which service addresses count as
 * usable and how the query is encoded. The fixture points the process-wide settings at its own
 * server, and the tests then feed field texts into a lookup, step the application clock and
 * compare the server's request count with the lookup's list and progress state. Because waiting
 * runs on that clock while network traffic runs in real time, a test first advances the clock and
 * then waits for the exchange to finish.
 */
#include "logic/calendar/AddressLookup.h"

#include "core/Clock.h"
#include "core/ClockTimer.h"
#include "logic/calendar/AddressLookupSettings.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// The second result has the same road and city, so its short form is the single word "Lecco". The
// test that chooses result 1 relies on this, and the others rely on the list having two entries.
const QByteArray kTwoResults = R"([
  {"display_name": "Via Roma, 1, Lecco, Lombardia, Italia",
   "address": {"road": "Via Roma", "house_number": "1", "town": "Lecco"}},
  {"display_name": "Piazza Lecco, Lecco, Italia", "address": {"road": "Lecco", "city": "Lecco"}}
])";

TEST(AddressSuggestionTest, TheShortFormOfAResult)
{
    // The rows fix the order in which parts are picked: city wins over town, and village over
    // municipality. A house number counts only beside a road, so {"house_number":"5"} alone falls
    // back to the full display name, as does a result without an address.
    struct Case {
        const char* json;
        const char* shortForm;
    } const cases[] = {
        { R"({"display_name":"full","address":{"road":"Via Roma","house_number":"1","town":"Lecco"}})", "Via Roma, 1 – Lecco" },
        { R"({"display_name":"full","address":{"city":"Milano","town":"Lecco"}})", "Milano" },
        { R"({"display_name":"full","address":{"village":"Erve","municipality":"Lecco"}})", "Erve" },
        { R"({"display_name":"full","address":{"road":"Via Roma"}})", "Via Roma" },
        { R"({"display_name":"Lecco, Italia"})", "Lecco, Italia" },
        { R"({"display_name":"full","address":{"house_number":"5"}})", "full" },
        // A square named after its town shows the road part once.
        { R"({"display_name":"full","address":{"road":"Lecco","city":"Lecco"}})", "Lecco" },
        // Members of another type count as absent.
        { R"({"display_name":"full","address":{"road":5,"city":"Como"}})", "Como" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The expected text holds a non-ASCII dash, so it must be decoded as UTF-8 before the
        // comparison.
        EXPECT_EQ(AddressSuggestion::fromJson(Json::parse(c.json)).shortForm(), QString::fromUtf8(c.shortForm));
    }
    EXPECT_EQ(AddressSuggestion::readAnswer(kTwoResults)->size(), 2);
    // One unusable element voids the whole answer: in [{"display_name":"a"}, "b"] the first entry
    // is fine, yet no list comes back. The lookup needs this difference between "no answer" and a
    // list, since a failed answer must leave the earlier suggestions in place.
    for (const char* body : { R"({"error":"x"})", R"([1,2])", R"([{"display_name":"a"}, "b"])", "not json", "" })
        EXPECT_FALSE(AddressSuggestion::readAnswer(QByteArray(body)).has_value()) << body;
}

TEST(AddressLookupSettingsTest, OnlyAnEncryptedServiceIsAskedAndTheQueryIsExact)
{
    // Plain http passes for the loopback hosts and is refused for a public one. The fixture's own
    // server depends on that exception. Credentials inside the address disable the service even
    // over https.
    struct Case {
        const char* url;
        bool enabled;
    } const cases[] = {
        { "https://nominatim.openstreetmap.org", true },
        { "http://nominatim.openstreetmap.org", false },
        { "http://127.0.0.1:8080", true },
        { "http://localhost:8080", true },
        { "https://user:pw@example.org", false },
        { "ftp://example.org", false },
        { "", false },
    };
    for (const Case& c : cases) {
        AddressLookupSettings settings;
        settings.service = QUrl(QString::fromUtf8(c.url));
        EXPECT_EQ(settings.enabled(), c.enabled) << c.url;
    }
    AddressLookupSettings settings;
    // The base path ends in a slash, and the result must still be /base/search with a single slash
    // in between.
    settings.service = QUrl(QStringLiteral("https://search.example.org/base/"));
    settings.site = QStringLiteral("https://volleykelm.app\r\nX-Evil: 1");
    // Characters with a meaning in a query have to be escaped inside the value: & becomes %26, =
    // becomes %3D, + becomes %2B and % becomes %25. An unescaped & would end the q parameter
    // early, and a bare + is commonly read back as a space.
    EXPECT_EQ(settings.searchUrl(QStringLiteral("Via Roma 1 & c=2+3%")).toString(QUrl::FullyEncoded),
        QStringLiteral("https://search.example.org/base/search?q=Via%20Roma%201%20%26%20c%3D2%2B3%25"
                       "&format=json&limit=5&addressdetails=1&countrycodes=it"));
    // The text ends at the line break in the setting, so the value stays within one header line.
    // The closing parenthesis is cut off with the rest, while the plain address below keeps it.
    EXPECT_EQ(settings.userAgent(), QByteArray("VolleyKelm/1.1 (https://volleykelm.app"));
    settings.site = QStringLiteral("https://volleykelm.app");
    EXPECT_EQ(settings.userAgent(), QByteArray("VolleyKelm/1.1 (https://volleykelm.app)"));
}

// GoogleTest builds a new fixture object for each test, so every test has its own server and its
// request count starts at zero.
class AddressLookupTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        ASSERT_TRUE(server_.listening());
        // The settings are shared by the whole process, so the previous ones are kept here before
        // being replaced and are put back in TearDown. Otherwise later tests would address a
        // server that no longer exists.
        saved_ = AddressLookupSettings::current();
        AddressLookupSettings settings;
        settings.service = server_.url(QString());
        settings.site = QStringLiteral("https://volleykelm.app");
        AddressLookupSettings::setCurrent(settings);
        server_.answer(200, kTwoResults);
    }
    void TearDown() override
    {
        AddressLookupSettings::setCurrent(saved_);
        VkTest::TearDown();
    }

    // Moves the application clock on and gives the timers time to look at it.
    void advance(std::chrono::milliseconds step)
    {
        // The clock counts in microseconds, so a step of 350 ms becomes 350000. Moving it fires
        // nothing by itself: the timers compare against it at their next recheck, which is why
        // real time for three rechecks follows.
        clock().advanceMicros(qint64(step.count()) * 1000);
        QTest::qWait(3 * int(ClockTimer::kRecheck.count()));
    }

    // Types the text one character at a time, `gap` apart.
    void type(AddressLookup& lookup, const QString& text, std::chrono::milliseconds gap)
    {
        // Each step passes the whole text so far, as an input field would, not just the new
        // character. A gap also follows the last character, so with 200 ms the caller starts 200
        // ms after the last key.
        for (qsizetype i = 1; i <= text.size(); ++i) {
            lookup.textChanged(text.left(i));
            advance(gap);
        }
    }

    [[nodiscard]] bool answered(AddressLookup& lookup)
    {
        // Both conditions are needed: the progress mark must be gone and no request may still be
        // running. Callers assert the result, so a wait that runs out ends the test there.
        return uitest::waitUntil([&lookup] { return !lookup.loading() && lookup.running() == 0; });
    }

    LoopbackHttpServer server_;
    AddressLookupSettings saved_;
};

TEST_F(AddressLookupTest, TypingSendsOneRequestSixHundredMillisecondsAfterTheLastKey)
{
    AddressLookup lookup;
    // Eleven keys 200 ms apart span more than two seconds, yet nothing is sent because each key
    // starts the 600 ms wait again. The progress mark is already on during that wait.
    type(lookup, QStringLiteral(" Via Roma 1"), 200ms);
    EXPECT_EQ(server_.requests(), 0);
    EXPECT_TRUE(lookup.loading());
    advance(350ms); // 550 ms after the last key
    EXPECT_EQ(server_.requests(), 0);
    // This brings the pause to 200 + 350 + 60 = 610 ms, just past the limit.
    advance(60ms);
    ASSERT_TRUE(uitest::waitUntil([this] { return server_.requests() == 1; }));
    ASSERT_TRUE(answered(lookup));
    EXPECT_EQ(server_.requests(), 1);
    const QByteArray request = server_.lastRequest();
    // The leading space typed above is missing from q, so the text is trimmed before it is sent.
    EXPECT_TRUE(request.startsWith("GET /search?q=Via%20Roma%201&format=json&limit=5&addressdetails=1&countrycodes=it HTTP/1.1\r\n"))
        << request.constData();
    EXPECT_TRUE(request.contains("\r\nUser-Agent: VolleyKelm/1.1 (https://volleykelm.app)\r\n")) << request.constData();
    ASSERT_EQ(lookup.suggestions().size(), 2);
    EXPECT_EQ(lookup.suggestions()[0].shortForm(), QStringLiteral("Via Roma, 1 – Lecco"));
}

TEST_F(AddressLookupTest, ShortTextsAskNothingAndClearTheList)
{
    AddressLookup lookup;
    // With its trailing space this is three characters long, but the trimmed text has two and
    // stays below the minimum. "Via" further down has three and is asked for.
    type(lookup, QStringLiteral("Vi "), 100ms);
    advance(1000ms);
    EXPECT_EQ(server_.requests(), 0);
    EXPECT_FALSE(lookup.loading());

    type(lookup, QStringLiteral("Via"), 0ms);
    advance(700ms);
    ASSERT_TRUE(answered(lookup));
    ASSERT_EQ(lookup.suggestions().size(), 2);
    // Deleting back to two characters hides the list and the progress mark.
    lookup.textChanged(QStringLiteral("Vi"));
    EXPECT_TRUE(lookup.suggestions().isEmpty());
    EXPECT_FALSE(lookup.loading());
    EXPECT_FALSE(lookup.pending());
    advance(1000ms);
    EXPECT_EQ(server_.requests(), 1);
}

TEST_F(AddressLookupTest, AFailedOrHungLookupKeepsTheListAndEndsTheProgressMark)
{
    AddressLookup lookup;
    lookup.textChanged(QStringLiteral("Via Roma"));
    advance(700ms);
    ASSERT_TRUE(answered(lookup));
    ASSERT_EQ(lookup.suggestions().size(), 2);
    const QList<AddressSuggestion> before = lookup.suggestions();

    struct Case {
        const char* name;
        int status;
        QByteArray body;
    } const cases[] = {
        { "server error", 500, R"([{"display_name":"other"}])" },
        { "not found", 404, "" },
        { "not an array", 200, R"({"error":"Unable to geocode"})" },
        { "not json", 200, "<html>busy</html>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.answer(c.status, c.body);
        lookup.textChanged(QStringLiteral("Via Roma ") + QString::fromUtf8(c.name));
        advance(700ms);
        ASSERT_TRUE(answered(lookup));
        EXPECT_EQ(lookup.suggestions(), before);
    }

    // A service that never answers is given up after ten seconds.
    server_.holdAnswers();
    const int sent = server_.requests();
    lookup.textChanged(QStringLiteral("Via Manzoni"));
    advance(700ms);
    ASSERT_TRUE(uitest::waitUntil([&] { return server_.requests() == sent + 1; }));
    EXPECT_TRUE(lookup.loading());
    // The request went out with the clock at the end of the 700 ms step, so 9000 ms leaves it
    // inside the ten-second limit and the next 1100 ms make 10100 ms.
    advance(9000ms);
    EXPECT_TRUE(lookup.loading());
    advance(1100ms);
    ASSERT_TRUE(uitest::waitUntil([&] { return !lookup.loading(); }));
    EXPECT_EQ(lookup.running(), 0);
    EXPECT_EQ(lookup.suggestions(), before);
}

TEST_F(AddressLookupTest, ChoosingAResultSendsNothingAndLateAnswersAreDropped)
{
    AddressLookup lookup;
    lookup.textChanged(QStringLiteral("Lecco"));
    advance(700ms);
    ASSERT_TRUE(answered(lookup));
    // Choosing returns the short form for the field and empties the list. The field then reports
    // that text as a change, which must not start a new search.
    EXPECT_EQ(lookup.choose(1), QStringLiteral("Lecco"));
    EXPECT_TRUE(lookup.suggestions().isEmpty());
    lookup.textChanged(QStringLiteral("Lecco")); // the field takes the chosen text
    EXPECT_FALSE(lookup.pending());
    advance(1000ms);
    EXPECT_EQ(server_.requests(), 1);

    // Closed while a request is out: its answer changes nothing.
    server_.holdAnswers();
    lookup.textChanged(QStringLiteral("Lecco centro"));
    advance(700ms);
    ASSERT_TRUE(uitest::waitUntil([this] { return server_.requests() == 2; }));
    lookup.close();
    // Closing drops the running request at once, without waiting for the held answer, and later
    // text changes start nothing.
    EXPECT_EQ(lookup.running(), 0);
    lookup.textChanged(QStringLiteral("Lecco centro 2"));
    advance(1000ms);
    EXPECT_EQ(server_.requests(), 2);
    EXPECT_TRUE(lookup.suggestions().isEmpty());
}

TEST_F(AddressLookupTest, WithoutAUsableServiceNothingIsSent)
{
    AddressLookupSettings off;
    off.service = QUrl(QStringLiteral("http://example.org"));
    AddressLookupSettings::setCurrent(off);
    AddressLookup lookup;
    lookup.textChanged(QStringLiteral("Via Roma"));
    // Checked before the clock moves, because with a usable service the progress mark would come
    // on as soon as the text changes.
    EXPECT_FALSE(lookup.loading());
    advance(1000ms);
    EXPECT_FALSE(lookup.loading());
    EXPECT_EQ(server_.requests(), 0);
}

} // namespace
