/*
 * Checks the update check from comparing version numbers to fetching the manifest and choosing the
 * pages to open. The comparison and manifest tests call plain functions, while the fixture tests
 * talk to a loopback server that counts requests and can hold back its answers. Time limits and
 * snoozes are tested by moving the test clock, so the order of request, clock step and answer
 * matters.
 */
#include "logic/settings/UpdateChecker.h"

#include "core/Clock.h"
#include "logic/settings/UpdateSettings.h"
#include "platform/PreferenceStore.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <memory>

namespace {

TEST(UpdateCheckerVersions, ComparesNumericPartsAndReadsEachPieceFromItsFirstDigits)
{
    struct Case {
        const char* current;
        const char* latest;
        bool newer;
    };
    // Versions are split at dots, and each piece counts from its first digits. 1.8.8-beta.2
    // becomes 1, 8, 8, 2 and so beats 1.8.8, while 1.8.8-rc1 stays 1, 8, 8. A missing piece equals
    // zero, so 1.9 and 1.9.0 are level, and a number too large for qint64 does not count as newer.
    const Case cases[] = {
        {"1.8.9", "1.8.10", true},
        {"1.8.8", "1.8.8", false},
        {"1.8.8", "1.8.7", false},
        {"1.9", "1.9.0", false},
        {"1.9.0", "1.9", false},
        {"1.8.8", "1.8.8+3", false},
        {"1.8.8", "V2.0", true},
        {"1.8.8", "1.8.8-beta.2", true},
        {"1.8.8", "1.x", false},
        {"1.8.8", "2", true},
        // A release candidate is not newer than the release after it.
        {"1.8.10", "1.8.9-rc1", false},
        {"1.8.8", "1.8.8-rc1", false},
        {"1.8.8", "99999999999999999999.0", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpdateChecker::isNewer(QString::fromUtf8(c.current), QString::fromUtf8(c.latest)), c.newer)
            << c.current << " -> " << c.latest;
    }
    EXPECT_EQ(UpdateChecker::parts(QStringLiteral("1.8.9-rc1")), (QList<qint64>{1, 8, 9}));
    // An empty text still yields one part, zero, so two empty versions compare as equal.
    EXPECT_EQ(UpdateChecker::parts(QString()), (QList<qint64>{0}));
}

TEST(UpdateCheckerManifest, ReadsTrimmedTextsWithFallbacksAndRejectsWrongTypes)
{
    const QUrl manifest(QStringLiteral("https://example.org/version.json"));
    const QString store = QStringLiteral("https://store.example.org/app");
    struct Case {
        const char* body;
        std::optional<UpdateInfo> expected;
    };
    // A blank or missing url becomes the manifest address, and a missing or null play link becomes
    // the store address. A missing note stays absent while an empty one is kept as empty text. A
    // known field of the wrong type rejects the whole manifest, whereas an unknown field such as
    // extra is ignored.
    const Case cases[] = {
        {R"({"latest":"  1.9.0 "})", UpdateInfo{"1.9.0", manifest.toString(), store, std::nullopt}},
        {R"({"latest":"2.0","url":"   ","play":null,"note":"  Ünïcode  "})",
         UpdateInfo{"2.0", manifest.toString(), store, QStringLiteral("Ünïcode")}},
        {R"({"latest":"2.0","url":" https://example.org/get ","play":"https://p.example.org","note":""})",
         UpdateInfo{"2.0", "https://example.org/get", "https://p.example.org", QString()}},
        {R"({"latest":"2.0","extra":5})", UpdateInfo{"2.0", manifest.toString(), store, std::nullopt}},
        {R"({"latest":"2.0","url":7})", std::nullopt},
        {R"({"latest":"2.0","note":["a"]})", std::nullopt},
        {R"({"latest":"2.0","play":false})", std::nullopt},
        {R"({"latest":2})", std::nullopt},
        {R"({"latest":"   "})", std::nullopt},
        {R"({"url":"https://example.org"})", std::nullopt},
        {R"(["1.9.0"])", std::nullopt},
        {R"(not json)", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateChecker::readManifest(QByteArray(c.body), manifest, store), c.expected) << c.body;
}

class UpdateCheckerTest : public VkTest {
protected:
    void pointAt(const QUrl& manifest)
    {
        // Starts from the standard settings so that the manifest address is the one value that
        // differs.
        UpdateSettings settings = UpdateSettings::standard();
        settings.manifest = manifest;
        UpdateSettings::setCurrent(settings);
    }

    // Runs a check against the server and waits until it has asked (or not).
    std::optional<UpdateInfo> runCheck(QObject* context)
    {
        std::optional<UpdateInfo> offered;
        bool finished = false;
        // The callback writes to locals of this function, which is why the function waits for it
        // before returning.
        UpdateChecker::fetch(context, [&](std::optional<UpdateInfo> info) {
            finished = true;
            // Fetch hands over any manifest it could read, newer or not, so the comparison is made
            // here. An empty result covers both a failed request and a version that is not newer.
            if (info && UpdateChecker::isNewer(UpdateChecker::currentVersion(), info->latest))
                offered = info;
        });
        EXPECT_TRUE(uitest::waitUntil([&] { return finished; }));
        return offered;
    }

    LoopbackHttpServer server_;
};

TEST_F(UpdateCheckerTest, ANewerReleaseIsOfferedWithTheManifestsOwnAddressWhenItNamesNoPage)
{
    ASSERT_TRUE(server_.listening());
    pointAt(server_.url(QStringLiteral("/version.json")));
    // The version is sent with spaces around it and no url, so the checks below cover trimming and
    // the fallback to the manifest address.
    server_.answer(200, R"({"latest":" 1.9.0 ","note":"Faster start"})");
    QObject context;
    std::optional<UpdateInfo> offered;
    UpdateChecker::check(&context, [&](const UpdateInfo& info) { offered = info; });
    ASSERT_TRUE(uitest::waitUntil([&] { return offered.has_value(); }));
    EXPECT_EQ(server_.requests(), 1);
    EXPECT_TRUE(server_.lastRequest().startsWith("GET /version.json HTTP/1.1"));
    EXPECT_EQ(offered->latest, QStringLiteral("1.9.0"));
    EXPECT_EQ(offered->url, server_.url(QStringLiteral("/version.json")).toString());
    EXPECT_EQ(offered->note, QStringLiteral("Faster start"));
}

TEST_F(UpdateCheckerTest, NothingIsOfferedForAnAnswerThatIsNotANewerReleaseInAUsableManifest)
{
    pointAt(server_.url(QStringLiteral("/version.json")));
    struct Case {
        int status;
        QByteArray body;
        QByteArray headers;
    };
    // The error and redirect answers carry 9.0, which would be offered if the status were ignored.
    // The other cases fail on a wrong type, an equal or older version, a build suffix that adds
    // nothing, or a body that is not JSON.
    const Case cases[] = {
        {404, R"({"latest":"9.0"})", {}},
        {500, R"({"latest":"9.0"})", {}},
        {302, R"({"latest":"9.0"})", "Location: /elsewhere.json\r\n"},
        {200, R"({"latest":"9.0","url":12})", {}},
        {200, R"({"latest":"1.8.8"})", {}},
        {200, R"({"latest":"1.8.7"})", {}},
        {200, R"({"latest":"1.8.8+7"})", {}},
        {200, "<html>", {}},
    };
    for (const Case& c : cases) {
        server_.answer(c.status, c.body, c.headers);
        QObject context;
        EXPECT_FALSE(runCheck(&context).has_value()) << c.status << " " << c.body.toStdString();
    }
    // Eight cases must make eight requests: following the redirect would add a ninth, and a
    // skipped check would leave fewer.
    EXPECT_EQ(server_.requests(), int(std::size(cases)));
}

TEST_F(UpdateCheckerTest, ASnoozeStillAheadSkipsTheRequestAndOneThatHasArrivedDoesNot)
{
    pointAt(server_.url(QStringLiteral("/version.json")));
    server_.answer(200, R"({"latest":"9.0"})");
    QObject context;
    int offers = 0;
    // One millisecond ahead is the smallest snooze that still holds. It relies on the test clock
    // standing still between this line and the check.
    prefs().setInt(UpdateChecker::snoozeKey(), Clock::nowMillis() + 1);
    UpdateChecker::check(&context, [&](const UpdateInfo&) { ++offers; });
    uitest::processEvents();
    EXPECT_EQ(server_.requests(), 0);

    // A snooze equal to the present moment has ended, so this check does send its request.
    prefs().setInt(UpdateChecker::snoozeKey(), Clock::nowMillis());
    UpdateChecker::check(&context, [&](const UpdateInfo&) { ++offers; });
    // Both checks share the counter, so reaching exactly 1 also shows that the snoozed one offered
    // nothing.
    ASSERT_TRUE(uitest::waitUntil([&] { return offers == 1; }));
    EXPECT_EQ(server_.requests(), 1);
}

TEST_F(UpdateCheckerTest, NotNowSnoozesForFortyEightHoursFromNow)
{
    ASSERT_TRUE(UpdateChecker::snooze());
    // 48 hours times 3,600 seconds times 1,000 is 172,800,000 milliseconds.
    EXPECT_EQ(prefs().getInt(UpdateChecker::snoozeKey()), Clock::nowMillis() + 172'800'000);
    EXPECT_TRUE(UpdateChecker::snoozed());
    clock().advanceSeconds(48 * 3600);
    EXPECT_FALSE(UpdateChecker::snoozed());
    // When the preference cannot be written, snooze returns false instead of reporting success.
    prefs().setFailWrites(true);
    EXPECT_FALSE(UpdateChecker::snooze());
}

TEST_F(UpdateCheckerTest, AServerThatDoesNotAnswerWithinSixSecondsEndsTheCheck)
{
    pointAt(server_.url(QStringLiteral("/version.json")));
    server_.holdAnswers();
    QObject context;
    bool finished = false;
    std::optional<UpdateInfo> result;
    UpdateChecker::fetch(&context, [&](std::optional<UpdateInfo> info) {
        finished = true;
        result = info;
    });
    // The request has to be under way before the clock moves, so that the steps below fall within
    // its time limit.
    ASSERT_TRUE(uitest::waitUntil([&] { return server_.requests() == 1; }));
    // 5.9 seconds must not end the check; the further 0.1 second brings it to exactly 6.0, which
    // must.
    clock().advanceMicros(5'900'000);
    uitest::processEvents();
    // Waits in real time, so that a check ending too early would have had the chance to report
    // before the next line looks.
    QTest::qWait(3 * 40);
    EXPECT_FALSE(finished);
    clock().advanceMicros(100'000);
    ASSERT_TRUE(uitest::waitUntil([&] { return finished; }));
    // A timeout still calls the callback, with an empty result, so a caller waiting for the end of
    // the check is not left hanging.
    EXPECT_FALSE(result.has_value());
}

TEST_F(UpdateCheckerTest, AContextGoneWhileTheRequestIsPendingHearsNothing)
{
    pointAt(server_.url(QStringLiteral("/version.json")));
    server_.holdAnswers();
    auto context = std::make_unique<QObject>();
    bool called = false;
    UpdateChecker::check(context.get(), [&](const UpdateInfo&) { called = true; });
    ASSERT_TRUE(uitest::waitUntil([&] { return server_.requests() == 1; }));
    // The context goes after the request has arrived but before any answer. The server then sends
    // a version that would be offered, and the clock passes the six seconds, so neither the answer
    // nor the timeout may reach the callback.
    context.reset();
    server_.answer(200, R"({"latest":"9.0"})");
    clock().advanceSeconds(10);
    QTest::qWait(100);
    EXPECT_FALSE(called);
}

TEST_F(UpdateCheckerTest, OnlyAnHttpsManifestIsAskedForAndOnlyHttpsPagesAreOpened)
{
    struct Case {
        const char* manifest;
        bool allowed;
    };
    // Plain http is accepted for the loopback address, which the test server needs, but not for
    // another host.
    const Case manifests[] = {
        {"https://example.org/version.json", true},
        {"http://127.0.0.1:8080/version.json", true},
        {"http://example.org/version.json", false},
        {"ftp://example.org/version.json", false},
        {"", false},
    };
    for (const Case& c : manifests)
        EXPECT_EQ(UpdateChecker::manifestAllowed(QUrl(QString::fromUtf8(c.manifest))), c.allowed) << c.manifest;

    // Outside a usable manifest address, nothing is asked at all.
    pointAt(QUrl(QStringLiteral("http://example.org/version.json")));
    bool answered = false;
    UpdateChecker::fetch(nullptr, [&](std::optional<UpdateInfo> info) { answered = !info; });
    // Checked without waiting: for a refused address the callback runs, with an empty result,
    // before fetch returns. No context is needed for that.
    EXPECT_TRUE(answered);

    // The fallback below is the manifest address from the current settings, so a usable one has to
    // be set first.
    pointAt(QUrl(QStringLiteral("https://example.org/version.json")));
    const QUrl site(QStringLiteral("https://example.org/version.json"));
    const QUrl page(QStringLiteral("https://example.org/download"));
    EXPECT_EQ(UpdateChecker::updateTargets(false, {}, page.toString()), QList<QUrl>{page});
    // A page that is not https, or that carries a user name and password, is replaced by the
    // manifest address, so the list still holds one target.
    for (const char* unsafe : {"file:///etc/passwd", "http://example.org/x", "javascript:alert(1)", "smb://host/share",
                               "https://user:pw@example.org/"})
        EXPECT_EQ(UpdateChecker::updateTargets(false, {}, QString::fromUtf8(unsafe)), QList<QUrl>{site}) << unsafe;
    const QList<QUrl> android = UpdateChecker::updateTargets(true, QStringLiteral("https://p.example.org/app"), {});
    // With the first argument true, the market link comes first and the store's web page second,
    // as an alternative to it.
    ASSERT_EQ(android.size(), 2);
    EXPECT_EQ(android[0].scheme(), QStringLiteral("market"));
    EXPECT_EQ(android[1], QUrl(QStringLiteral("https://p.example.org/app")));
}

} // namespace
