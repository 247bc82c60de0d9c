// The gateway spoken to over the wire, as the application's cloud client will: Qt Network requests
// with the service's paths, headers and filter syntax, and the realtime websocket, against a
// throwaway PostgreSQL that each test starts and removes.
#include "FairWorkers.h"
#include "Gateway.h"
#include "Pg.h"
#include "Throwaway.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <atomic>
#include <functional>

using namespace gateway;

namespace {

const QByteArray kApiKey = "vk_local_0123456789abcdefghijklmnopqrstu";
const QByteArray kSecret = "a-test-secret-of-enough-length-for-hs256-signing";

struct Reply {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers;

    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
};

// A session as the sign-in answers carry it.
struct Session {
    QString userId;
    QByteArray accessToken;
    QString refreshToken;
};

QString sourceRoot()
{
    // VK_TEST_SOURCE_DIR points at tests/; the migrations sit beside it.
    return QDir(qEnvironmentVariable("VK_TEST_SOURCE_DIR", QStringLiteral(VK_SOURCE_TESTS))).absoluteFilePath(QStringLiteral(".."));
}

// Bytes that start as a JPEG file does, which is what the avatars bucket judges a picture by.
QByteArray jpegBytes(const QByteArray& rest)
{
    return QByteArray("\xff\xd8\xff\xe0", 4) + rest;
}

// What a raw answer's status line and one of its headers say.
int statusOf(const QByteArray& answer)
{
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

QByteArray headerOf(const QByteArray& answer, const QByteArray& name)
{
    for (const QByteArray& line : answer.left(answer.indexOf("\r\n\r\n")).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QByteArray passwordBody(const QString& email, const QString& password)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}).toJson(QJsonDocument::Compact);
}

// Percent-encodes a filter value the way the client puts it in a query string.
QString enc(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

class GatewayWireTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        QString error;
        db_ = std::make_unique<ThrowawayDatabase>();
        if (!db_->start(&error))
            GTEST_SKIP() << "PostgreSQL could not be started: " << error.toStdString();
        ASSERT_TRUE(db_->migrate(sourceRoot() + QStringLiteral("/server/migrations"), &error)) << error.toStdString();
        gateway_ = startGateway(false, &error);
        ASSERT_TRUE(gateway_) << error.toStdString();
        base_ = gateway_->baseUrl();
    }

    void TearDown() override
    {
        gateway_.reset();
        db_.reset();
        VkTest::TearDown();
    }

    std::unique_ptr<Gateway> startGateway(bool confirmEmail, QString* error, quint16 port = 0, ConnectionLimits limits = {},
                                          const std::function<void(GatewaySettings&)>& adjust = {})
    {
        GatewaySettings s;
        s.conninfo = db_->conninfo();
        s.jwtSecret = kSecret;
        s.apiKey = kApiKey;
        s.storageDir = tempPath(QStringLiteral("objects"));
        s.mailDir = tempPath(QStringLiteral("mail"));
        s.siteUrl = QStringLiteral("https://app.example");
        s.confirmEmail = confirmEmail;
        s.workers = 4;
        s.nowSecs = [this]() { return QDateTime::currentSecsSinceEpoch() + skewSecs_.load(); };
        s.limits = limits;
        // The tests make accounts freely from one address; the limit has tests of its own.
        s.signUpsPerAddress = 0;
        if (adjust)
            adjust(s);
        auto g = std::make_unique<Gateway>(s);
        if (!g->start(QHostAddress::LocalHost, port, error))
            return nullptr;
        return g;
    }

    Reply call(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
               const QList<QPair<QByteArray, QByteArray>>& headers = {}, const QByteArray& token = {}, const QString& base = {})
    {
        QNetworkRequest request(QUrl((base.isEmpty() ? base_ : base) + pathAndQuery, QUrl::StrictMode));
        request.setRawHeader("apikey", kApiKey);
        request.setRawHeader("Authorization", "Bearer " + (token.isEmpty() ? kApiKey : token));
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = net_.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        Reply out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        for (const auto& [name, value] : reply->rawHeaderPairs())
            out.headers.insert(name.toLower(), value);
        reply->deleteLater();
        return out;
    }

    Reply get(const QString& path, const QByteArray& token = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        return call("GET", path, {}, headers, token);
    }

    Reply post(const QString& path, const QJsonValue& body, const QByteArray& token = {},
               const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        const QByteArray bytes = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                                : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
        return call("POST", path, bytes, headers, token);
    }

    static Session sessionOf(const Reply& r)
    {
        const QJsonObject o = r.object();
        return Session{o.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(),
                       o.value(QStringLiteral("access_token")).toString().toUtf8(),
                       o.value(QStringLiteral("refresh_token")).toString()};
    }

    Session signUp(const QString& email, const QString& role = QStringLiteral("coach"))
    {
        const Reply r = post(QStringLiteral("/auth/v1/signup"),
                             QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), QStringLiteral("correct horse")},
                                         {QStringLiteral("data"), QJsonObject{{QStringLiteral("first_name"), email.section(u'@', 0, 0)},
                                                                              {QStringLiteral("role"), role}}}});
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return sessionOf(r);
    }

    // A gateway whose clock stands still until the test moves it.
    std::unique_ptr<Gateway> startGatewayOnClock(std::atomic<qint64>& clock)
    {
        QString error;
        auto g = startGateway(false, &error, 0, {}, [&clock](GatewaySettings& s) { s.nowSecs = [&clock]() { return clock.load(); }; });
        EXPECT_TRUE(g) << error.toStdString();
        return g;
    }

    // A private bucket whose objects each signed-in caller writes and reads in his own folder only,
    // taking files of every type and size.
    void addOwnFolderBucket(const QByteArray& bucket)
    {
        ASSERT_TRUE(sql("insert into storage.buckets (id, name, public) values ($1, $1, false)", {bucket}).ok);
        const QByteArray rule = "bucket_id = '" + bucket + "' and (storage.foldername(name))[1] = auth.uid()::text";
        ASSERT_TRUE(sql("create policy \"" + bucket + " in own folder\" on storage.objects for all to authenticated using (" + rule
                        + ") with check (" + rule + ")").ok);
    }

    // Direct database work with the owner's rights, for what no client may do (listing an admin).
    PgResult sql(const QByteArray& statement, const PgParams& params = {})
    {
        PgConnection db(db_->conninfo());
        return db.exec(statement, params);
    }

    std::unique_ptr<ThrowawayDatabase> db_;
    std::unique_ptr<Gateway> gateway_;
    QString base_;
    QNetworkAccessManager net_;
    std::atomic<qint64> skewSecs_{0};
};

// ---------------------------------------------------------------------------------------------

TEST_F(GatewayWireTest, PasswordAnonymousRefreshRecoverAndSignOut)
{
    const Session ada = signUp(QStringLiteral("ada@example.org"));
    ASSERT_FALSE(ada.accessToken.isEmpty());

    // The profile comes from the sign-up metadata, read back as the new user.
    Reply r = get(QStringLiteral("/rest/v1/profiles?select=first_name,role&id=eq.") + ada.userId, ada.accessToken,
                  {{"Accept", "application/vnd.pgrst.object+json"}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.object().value(QStringLiteral("first_name")).toString(), QStringLiteral("ada"));
    EXPECT_EQ(r.object().value(QStringLiteral("role")).toString(), QStringLiteral("coach"));

    // Errors carry the texts the client matches.
    r = post(QStringLiteral("/auth/v1/signup"), QJsonObject{{QStringLiteral("email"), QStringLiteral("ADA@example.org")},
                                                           {QStringLiteral("password"), QStringLiteral("whatever1")}});
    EXPECT_EQ(r.status, 422);
    EXPECT_TRUE(r.object().value(QStringLiteral("msg")).toString().toLower().contains(QStringLiteral("already registered")));
    r = post(QStringLiteral("/auth/v1/signup"), QJsonObject{{QStringLiteral("email"), QStringLiteral("bob@example.org")},
                                                           {QStringLiteral("password"), QStringLiteral("123")}});
    EXPECT_EQ(r.status, 422);
    EXPECT_TRUE(r.object().value(QStringLiteral("msg")).toString().toLower().contains(QStringLiteral("password")));
    r = post(QStringLiteral("/auth/v1/token?grant_type=password"),
             QJsonObject{{QStringLiteral("email"), QStringLiteral("ada@example.org")}, {QStringLiteral("password"), QStringLiteral("wrong horse")}});
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(r.object().value(QStringLiteral("msg")).toString().toLower().contains(QStringLiteral("invalid login")));

    // Passwords are stored as salted slow hashes only.
    const PgResult stored = sql("select password_hash from gateway.credentials where user_id = $1::uuid", {ada.userId.toUtf8()});
    ASSERT_TRUE(stored.ok);
    EXPECT_TRUE(stored.value().startsWith("$2a$10$")) << stored.value().constData();
    EXPECT_FALSE(stored.value().contains("correct horse"));

    r = post(QStringLiteral("/auth/v1/token?grant_type=password"),
             QJsonObject{{QStringLiteral("email"), QStringLiteral("ada@example.org")}, {QStringLiteral("password"), QStringLiteral("correct horse")}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Session second = sessionOf(r);
    EXPECT_EQ(second.userId, ada.userId);
    EXPECT_EQ(r.object().value(QStringLiteral("token_type")).toString(), QStringLiteral("bearer"));

    r = get(QStringLiteral("/auth/v1/user"), second.accessToken);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.object().value(QStringLiteral("email")).toString(), QStringLiteral("ada@example.org"));
    EXPECT_FALSE(r.object().value(QStringLiteral("is_anonymous")).toBool());

    // A refresh token works once; the new one works in its place.
    r = post(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), QJsonObject{{QStringLiteral("refresh_token"), second.refreshToken}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Session refreshed = sessionOf(r);
    EXPECT_NE(refreshed.refreshToken, second.refreshToken);
    r = post(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), QJsonObject{{QStringLiteral("refresh_token"), second.refreshToken}});
    EXPECT_EQ(r.status, 400);

    // Signing out ends the session: its refresh token no longer works, other sessions keep going.
    r = call("POST", QStringLiteral("/auth/v1/logout"), {}, {}, refreshed.accessToken);
    EXPECT_EQ(r.status, 204);
    r = post(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), QJsonObject{{QStringLiteral("refresh_token"), refreshed.refreshToken}});
    EXPECT_EQ(r.status, 400);
    r = post(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), QJsonObject{{QStringLiteral("refresh_token"), ada.refreshToken}});
    EXPECT_EQ(r.status, 200);

    // Anonymous sign-in.
    r = post(QStringLiteral("/auth/v1/signup"), QJsonObject{{QStringLiteral("data"), QJsonObject{}}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_TRUE(r.object().value(QStringLiteral("user")).toObject().value(QStringLiteral("is_anonymous")).toBool());
    const Session guest = sessionOf(r);
    r = get(QStringLiteral("/auth/v1/user"), guest.accessToken);
    EXPECT_TRUE(r.object().value(QStringLiteral("is_anonymous")).toBool());

    // Recovery mail: written to the mail folder, same answer for an unknown address.
    r = post(QStringLiteral("/auth/v1/recover?redirect_to=") + enc(QStringLiteral("https://app.example/reset-password.html")),
             QJsonObject{{QStringLiteral("email"), QStringLiteral("ada@example.org")}});
    EXPECT_EQ(r.status, 200);
    r = post(QStringLiteral("/auth/v1/recover"), QJsonObject{{QStringLiteral("email"), QStringLiteral("nobody@example.org")}});
    EXPECT_EQ(r.status, 200);
    const QStringList mails = QDir(tempPath(QStringLiteral("mail"))).entryList(QDir::Files);
    ASSERT_EQ(mails.size(), 1);
    QFile mail(QDir(tempPath(QStringLiteral("mail"))).filePath(mails.first()));
    ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(mail.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("To: ada@example.org")));
    const qsizetype at = text.indexOf(QStringLiteral("/auth/v1/verify?"));
    ASSERT_GT(at, 0);
    const QString link = text.mid(at).trimmed();
    r = call("GET", link);
    ASSERT_EQ(r.status, 303) << r.body.toStdString();
    EXPECT_TRUE(r.headers.value("location").startsWith("https://app.example/reset-password.html#access_token="));
    const QUrlQuery fragment(QUrl(QString::fromUtf8(r.headers.value("location"))).fragment());
    const QByteArray recoveryToken = fragment.queryItemValue(QStringLiteral("access_token")).toUtf8();
    r = call("PUT", QStringLiteral("/auth/v1/user"), R"({"password":"new horse!"})", {}, recoveryToken);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    r = post(QStringLiteral("/auth/v1/token?grant_type=password"),
             QJsonObject{{QStringLiteral("email"), QStringLiteral("ada@example.org")}, {QStringLiteral("password"), QStringLiteral("new horse!")}});
    EXPECT_EQ(r.status, 200);
    // The link works once.
    EXPECT_EQ(call("GET", link).status, 403);

    // Without the project key nothing answers; an expired token is refused in the REST shape.
    QNetworkRequest bare(QUrl(base_ + QStringLiteral("/rest/v1/profiles")));
    QNetworkReply* keyless = net_.get(bare);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return keyless->isFinished(); }, 10000));
    EXPECT_EQ(keyless->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
    delete keyless;
    skewSecs_ = 7200;
    r = get(QStringLiteral("/rest/v1/profiles?select=id"), ada.accessToken);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.object().value(QStringLiteral("code")).toString(), QStringLiteral("PGRST301"));
    skewSecs_ = 0;
    // A token signed with another key is no token at all.
    QByteArray forged = ada.accessToken;
    forged[forged.size() - 3] = forged[forged.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(get(QStringLiteral("/rest/v1/profiles?select=id"), forged).status, 401);
}

TEST_F(GatewayWireTest, SignUpWaitsForTheConfirmationLinkWhenSoSet)
{
    QString error;
    auto confirming = startGateway(true, &error);
    ASSERT_TRUE(confirming) << error.toStdString();
    const QString base = confirming->baseUrl();
    const QByteArray signup = R"({"email":"cara@example.org","password":"correct horse","data":{"role":"athlete"}})";
    Reply r = call("POST", QStringLiteral("/auth/v1/signup?redirect_to=") + enc(QStringLiteral("https://evil.example/x")), signup,
                   {{"Content-Type", "application/json"}}, {}, base);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_FALSE(r.object().contains(QStringLiteral("access_token")));
    EXPECT_EQ(r.object().value(QStringLiteral("email")).toString(), QStringLiteral("cara@example.org"));

    const QByteArray login = R"({"email":"cara@example.org","password":"correct horse"})";
    r = call("POST", QStringLiteral("/auth/v1/token?grant_type=password"), login, {}, {}, base);
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(r.object().value(QStringLiteral("msg")).toString().toLower().contains(QStringLiteral("email not confirmed")));

    const QStringList mails = QDir(tempPath(QStringLiteral("mail"))).entryList(QDir::Files);
    ASSERT_EQ(mails.size(), 1);
    QFile mail(QDir(tempPath(QStringLiteral("mail"))).filePath(mails.first()));
    ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(mail.readAll());
    const QString link = text.mid(text.indexOf(QStringLiteral("/auth/v1/verify?"))).trimmed();
    r = call("GET", link, {}, {}, {}, base);
    ASSERT_EQ(r.status, 303);
    // A link leads back to the configured site only, never to an address put in the request.
    EXPECT_TRUE(r.headers.value("location").startsWith("https://app.example#access_token=")) << r.headers.value("location").constData();
    r = call("POST", QStringLiteral("/auth/v1/token?grant_type=password"), login, {}, {}, base);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
}

// Activity rows with awkward text, read by an administrator through every filter the client uses.
TEST_F(GatewayWireTest, FiltersOrderLimitAndAwkwardValues)
{
    const Session admin = signUp(QStringLiteral("root@example.org"));
    const Session plain = signUp(QStringLiteral("plain@example.org"));
    ASSERT_TRUE(sql("insert into public.admins (user_id) values ($1::uuid)", {admin.userId.toUtf8()}).ok);
    const QString awkward = QStringLiteral("O'Brien, \"Tigers\" (U18) 100% & co");
    ASSERT_TRUE(sql("delete from public.activity_log").ok);
    ASSERT_TRUE(sql("insert into public.activity_log (at, action, actor_email, team_name) values "
                    "('2026-03-01T10:00:00Z', 'a1', 'ann@example.org', $1), "
                    "('2026-03-02T10:00:00Z', 'a2', 'bob@example.org', 'Lions'), "
                    "('2026-03-03T10:00:00Z', 'a3', 'cid@example.org', 'Bears'), "
                    "('2026-04-01T10:00:00Z', 'a4', null, 'Lions')",
                    {awkward.toUtf8()}).ok);

    auto actions = [](const Reply& r) {
        QStringList out;
        for (const auto& v : r.array())
            out.append(v.toObject().value(QStringLiteral("action")).toString());
        return out;
    };
    const QString window = QStringLiteral("&at=gte.") + enc(QStringLiteral("2026-03-01T00:00:00+00:00"))
        + QStringLiteral("&at=lt.") + enc(QStringLiteral("2026-04-01T00:00:00+00:00"));

    struct Case {
        QString query;
        QStringList expected;
    };
    const QList<Case> cases{
        {QStringLiteral("order=at.desc.nullslast&limit=500") + window, {QStringLiteral("a3"), QStringLiteral("a2"), QStringLiteral("a1")}},
        {QStringLiteral("order=at.asc&limit=2"), {QStringLiteral("a1"), QStringLiteral("a2")}},
        {QStringLiteral("order=actor_email.desc.nullslast"), {QStringLiteral("a3"), QStringLiteral("a2"), QStringLiteral("a1"), QStringLiteral("a4")}},
        {QStringLiteral("order=at.asc&or=") + enc(QStringLiteral("(actor_email.ilike.*BOB*,team_name.ilike.*bear*)")), {QStringLiteral("a2"), QStringLiteral("a3")}},
        // Quotes, commas, parentheses and percent signs travel inside a value untouched.
        {QStringLiteral("team_name=eq.") + enc(awkward), {QStringLiteral("a1")}},
        {QStringLiteral("order=at.asc&team_name=in.") + enc(QStringLiteral("(\"O'Brien, \\\"Tigers\\\" (U18) 100% & co\",Bears)")),
         {QStringLiteral("a1"), QStringLiteral("a3")}},
        {QStringLiteral("or=") + enc(QStringLiteral("(team_name.eq.\"O'Brien, \\\"Tigers\\\" (U18) 100% & co\",action.eq.zz)")), {QStringLiteral("a1")}},
        {QStringLiteral("order=at.asc&or=") + enc(QStringLiteral("(actor_email.ilike.*ann*,team_name.ilike.*(U18) 100%*)")), {QStringLiteral("a1")}},
        // A value shaped like SQL is only ever a value.
        {QStringLiteral("team_name=eq.") + enc(QStringLiteral("x'); delete from public.activity_log; --")), {}},
        {QStringLiteral("order=at.asc&actor_email=is.null"), {QStringLiteral("a4")}},
        {QStringLiteral("order=at.asc&action=not.in.(a1,a2)"), {QStringLiteral("a3"), QStringLiteral("a4")}},
    };
    for (const Case& c : cases) {
        const Reply r = get(QStringLiteral("/rest/v1/activity_log?select=action,at,actor_email,team_name&") + c.query, admin.accessToken);
        EXPECT_EQ(r.status, 200) << c.query.toStdString() << ": " << r.body.toStdString();
        EXPECT_EQ(actions(r), c.expected) << c.query.toStdString();
    }
    EXPECT_EQ(sql("select count(*) from public.activity_log where action like 'a_'").value(), "4");

    // The row rules decide: the same query as another user reads nothing.
    Reply r = get(QStringLiteral("/rest/v1/activity_log?select=action"), plain.accessToken);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.array().isEmpty());

    // Malformed requests are refused in the service's error shape, never run.
    for (const QString& bad : {QStringLiteral("select=action;drop"), QStringLiteral("select=") + enc(QStringLiteral("action\"x")),
                               QStringLiteral("action=zz.1"), QStringLiteral("or=") + enc(QStringLiteral("(action.eq.\"open")),
                               QStringLiteral("order=at.sideways"), QStringLiteral("limit=-1"), QStringLiteral("nocolumn=eq.1")}) {
        r = get(QStringLiteral("/rest/v1/activity_log?") + bad, admin.accessToken);
        EXPECT_EQ(r.status, 400) << bad.toStdString() << ": " << r.body.toStdString();
        EXPECT_TRUE(r.object().contains(QStringLiteral("code")) && r.object().contains(QStringLiteral("message"))) << r.body.toStdString();
    }
}

TEST_F(GatewayWireTest, WritesEmbeddingsAndJsonPathAlias)
{
    const Session owner = signUp(QStringLiteral("owner@example.org"));
    const Session fan = signUp(QStringLiteral("fan@example.org"), QStringLiteral("guest"));

    // Upsert with merge on the key: the second write replaces the first.
    const QList<QPair<QByteArray, QByteArray>> upsert{{"Prefer", "resolution=merge-duplicates,return=representation"}};
    QJsonObject backup{{QStringLiteral("user_id"), owner.userId},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("teams"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("t1")}}}}}},
                       {QStringLiteral("snapshot_version"), 1}, {QStringLiteral("device_id"), QStringLiteral("linux")},
                       {QStringLiteral("updated_at"), QStringLiteral("2026-03-01T10:00:00.000Z")}};
    Reply r = post(QStringLiteral("/rest/v1/user_backups?on_conflict=user_id"), backup, owner.accessToken, upsert);
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    backup.insert(QStringLiteral("updated_at"), QStringLiteral("2026-03-02T10:00:00.000Z"));
    r = post(QStringLiteral("/rest/v1/user_backups"), backup, owner.accessToken, upsert);
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    EXPECT_EQ(r.array().first().toObject().value(QStringLiteral("updated_at")).toString(), QStringLiteral("2026-03-02T10:00:00.000Z"));
    r = get(QStringLiteral("/rest/v1/user_backups?select=") + enc(QStringLiteral("user_id,teams:data->teams")) + QStringLiteral("&user_id=eq.") + owner.userId,
            owner.accessToken);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    ASSERT_EQ(r.array().size(), 1);
    EXPECT_EQ(r.array().first().toObject().value(QStringLiteral("teams")).toArray().first().toObject().value(QStringLiteral("id")).toString(),
              QStringLiteral("t1"));

    // Writing somebody else's row is refused by the row rules.
    backup.insert(QStringLiteral("user_id"), fan.userId);
    r = post(QStringLiteral("/rest/v1/user_backups"), backup, owner.accessToken, upsert);
    EXPECT_EQ(r.status, 403) << r.body.toStdString();
    EXPECT_EQ(r.object().value(QStringLiteral("code")).toString(), QStringLiteral("42501"));
    EXPECT_TRUE(r.object().value(QStringLiteral("message")).toString().contains(QStringLiteral("row-level security")));

    // Update and the minimal answer.
    r = call("PATCH", QStringLiteral("/rest/v1/user_backups?user_id=eq.") + owner.userId,
             R"({"updated_at":"2026-03-03T10:00:00.000Z"})", {}, owner.accessToken);
    EXPECT_EQ(r.status, 204) << r.body.toStdString();
    r = get(QStringLiteral("/rest/v1/user_backups?select=updated_at,device_id&user_id=eq.") + owner.userId + QStringLiteral("&limit=1"),
            owner.accessToken, {{"Accept", "application/vnd.pgrst.object+json"}});
    EXPECT_EQ(r.object().value(QStringLiteral("updated_at")).toString(), QStringLiteral("2026-03-03T10:00:00.000Z"));
    EXPECT_EQ(r.object().value(QStringLiteral("device_id")).toString(), QStringLiteral("linux"));
    r = get(QStringLiteral("/rest/v1/user_backups?select=updated_at&user_id=eq.") + fan.userId, fan.accessToken,
            {{"Accept", "application/vnd.pgrst.object+json"}});
    EXPECT_EQ(r.status, 406);
    EXPECT_EQ(r.object().value(QStringLiteral("code")).toString(), QStringLiteral("PGRST116"));

    // A shared team, a follower, and the embeddings the team screens read.
    r = post(QStringLiteral("/rest/v1/rpc/share_team"), QJsonObject{{QStringLiteral("p_name"), QStringLiteral("Tigers")},
                                                                    {QStringLiteral("p_local_ref"), QStringLiteral("t1")}}, owner.accessToken);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QString teamId = r.object().value(QStringLiteral("id")).toString();
    const QString code = r.object().value(QStringLiteral("join_code")).toString();
    r = post(QStringLiteral("/rest/v1/rpc/follow_team_by_code"), QJsonObject{{QStringLiteral("p_code"), code.toLower()}}, fan.accessToken);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();

    r = get(QStringLiteral("/rest/v1/team_members?select=role,status,teams(*)&user_id=eq.") + fan.userId, fan.accessToken);
    ASSERT_EQ(r.array().size(), 1) << r.body.toStdString();
    EXPECT_EQ(r.array().first().toObject().value(QStringLiteral("status")).toString(), QStringLiteral("follower"));
    EXPECT_EQ(r.array().first().toObject().value(QStringLiteral("teams")).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Tigers"));
    r = get(QStringLiteral("/rest/v1/team_members?select=user_id,role,status,member_profiles(id,first_name,last_name)&order=status.asc&team_id=eq.") + teamId,
            owner.accessToken);
    ASSERT_EQ(r.array().size(), 2) << r.body.toStdString();
    EXPECT_EQ(r.array().at(0).toObject().value(QStringLiteral("member_profiles")).toObject().value(QStringLiteral("first_name")).toString(), QStringLiteral("owner"));
    EXPECT_EQ(r.array().at(1).toObject().value(QStringLiteral("member_profiles")).toObject().value(QStringLiteral("first_name")).toString(), QStringLiteral("fan"));
    r = get(QStringLiteral("/rest/v1/teams?select=id,team_members(user_id)&id=eq.") + teamId, owner.accessToken);
    EXPECT_EQ(r.array().first().toObject().value(QStringLiteral("team_members")).toArray().size(), 2) << r.body.toStdString();
    r = get(QStringLiteral("/rest/v1/teams?select=id,user_backups(*)"), owner.accessToken);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.object().value(QStringLiteral("code")).toString(), QStringLiteral("PGRST200"));

    // Direct writes the rules keep to procedures are refused; the owner deletes his team.
    r = post(QStringLiteral("/rest/v1/teams"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Mine")}, {QStringLiteral("owner_id"), fan.userId}},
             fan.accessToken);
    EXPECT_TRUE(r.status == 401 || r.status == 403) << r.body.toStdString();
    r = call("DELETE", QStringLiteral("/rest/v1/teams?id=eq.") + teamId, {}, {}, fan.accessToken);
    EXPECT_EQ(r.status, 204);
    EXPECT_EQ(sql("select count(*) from public.teams").value(), "1");
    r = call("DELETE", QStringLiteral("/rest/v1/teams?id=eq.") + teamId, {}, {{"Prefer", "return=representation"}}, owner.accessToken);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.array().size(), 1);
    EXPECT_EQ(sql("select count(*) from public.teams").value(), "0");

    // Tables out of reach: absent, private, or no session.
    r = get(QStringLiteral("/rest/v1/no_such_table"), owner.accessToken);
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(r.object().value(QStringLiteral("message")).toString().contains(QStringLiteral("does not exist")));
    r = get(QStringLiteral("/rest/v1/admins"), owner.accessToken);
    EXPECT_EQ(r.status, 403);
    EXPECT_TRUE(r.object().value(QStringLiteral("message")).toString().contains(QStringLiteral("permission denied")));
    r = get(QStringLiteral("/rest/v1/profiles"));
    EXPECT_EQ(r.status, 401) << r.body.toStdString();
}

TEST_F(GatewayWireTest, ProceduresTakeNamedParametersAndReportTheirCodes)
{
    const Session coach = signUp(QStringLiteral("coach@example.org"));
    Reply r = post(QStringLiteral("/rest/v1/rpc/is_admin"), QJsonObject{}, coach.accessToken);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.body, "false");

    r = post(QStringLiteral("/rest/v1/rpc/touch_presence"), QJsonObject{{QStringLiteral("p_platform"), QStringLiteral("linux")},
                                                                        {QStringLiteral("p_version"), QStringLiteral("1.8.3")}},
             coach.accessToken);
    EXPECT_LT(r.status, 300) << r.body.toStdString();
    EXPECT_EQ(sql("select platform from public.user_presence where user_id = $1::uuid", {coach.userId.toUtf8()}).value(), "linux");

    // A wrong code answers without an id; the error word leads.
    r = post(QStringLiteral("/rest/v1/rpc/follow_team_by_code"), QJsonObject{{QStringLiteral("p_code"), QStringLiteral("ZZZZ'),(ZZ")}}, coach.accessToken);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_TRUE(r.object().value(QStringLiteral("id")).isNull());
    EXPECT_EQ(r.object().value(QStringLiteral("error")).toString(), QStringLiteral("INVALID_CODE"));

    r = post(QStringLiteral("/rest/v1/rpc/admin_backup_teams"), QJsonObject{}, coach.accessToken);
    EXPECT_EQ(r.status, 403) << r.body.toStdString();
    EXPECT_TRUE(r.object().value(QStringLiteral("message")).toString().startsWith(QStringLiteral("NOT_ALLOWED"))) << r.body.toStdString();

    r = post(QStringLiteral("/rest/v1/rpc/is_admin"), QJsonObject{});
    EXPECT_EQ(r.status, 401) << r.body.toStdString();

    r = post(QStringLiteral("/rest/v1/rpc/no_such_procedure"), QJsonObject{}, coach.accessToken);
    EXPECT_EQ(r.status, 404);
    const QString message = r.object().value(QStringLiteral("message")).toString();
    EXPECT_TRUE(message.contains(QStringLiteral("function")) && message.contains(QStringLiteral("does not exist"))) << message.toStdString();
    r = post(QStringLiteral("/rest/v1/rpc/share_team"), QJsonObject{{QStringLiteral("p_wrong"), 1}}, coach.accessToken);
    EXPECT_EQ(r.status, 404);

    // Set-returning procedures answer a list; deleting the account removes everything of it.
    r = post(QStringLiteral("/rest/v1/rpc/share_team"), QJsonObject{{QStringLiteral("p_name"), QStringLiteral("Owls")},
                                                                    {QStringLiteral("p_local_ref"), QStringLiteral("t9")}}, coach.accessToken);
    ASSERT_EQ(r.status, 200);
    r = post(QStringLiteral("/rest/v1/rpc/team_anon_members"), QJsonObject{{QStringLiteral("p_team"), r.object().value(QStringLiteral("id"))}},
             coach.accessToken);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(r.body).isArray()) << r.body.toStdString();
    r = post(QStringLiteral("/rest/v1/rpc/delete_own_account"), QJsonObject{}, coach.accessToken);
    EXPECT_LT(r.status, 300) << r.body.toStdString();
    EXPECT_EQ(sql("select count(*) from auth.users where id = $1::uuid", {coach.userId.toUtf8()}).value(), "0");
}

TEST_F(GatewayWireTest, RequestsArrivingTogetherEachRunAsTheirOwnCaller)
{
    // The connections and their prepared statements are shared; the callers' rights never are.
    const QList<Session> people{signUp(QStringLiteral("ann@example.org")), signUp(QStringLiteral("ben@example.org")),
                                signUp(QStringLiteral("cat@example.org"))};
    struct Pending {
        int person;
        QByteArray kind;
        QNetworkReply* reply;
    };
    QList<Pending> pending;
    QNetworkAccessManager second; // a second client doubles the connections in use at once
    for (int round = 0; round < 8; ++round) {
        for (int i = 0; i < people.size(); ++i) {
            const Session& who = people[i];
            QNetworkAccessManager& net = (round + i) % 2 ? second : net_;
            auto request = [&](const QString& path) {
                QNetworkRequest r(QUrl(base_ + path));
                r.setRawHeader("apikey", kApiKey);
                r.setRawHeader("Authorization", "Bearer " + who.accessToken);
                r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
                return r;
            };
            pending.append({i, "profile", net.get(request(QStringLiteral("/rest/v1/profiles?select=id,first_name&order=id.asc")))});
            pending.append({i, "procedure", net.post(request(QStringLiteral("/rest/v1/rpc/is_admin")), QByteArray("{}"))});
            QNetworkRequest upsert = request(QStringLiteral("/rest/v1/active_sessions"));
            upsert.setRawHeader("Prefer", "resolution=merge-duplicates");
            const QByteArray body = R"({"user_id":")" + who.userId.toUtf8() + R"(","device_id":"round-)" + QByteArray::number(round) + R"("})";
            pending.append({i, "session", net.post(upsert, body)});
        }
    }
    const bool finished = QTest::qWaitFor([&]() {
        return std::all_of(pending.begin(), pending.end(), [](const Pending& p) { return p.reply->isFinished(); });
    }, 30000);
    ASSERT_TRUE(finished);
    for (const Pending& p : pending) {
        const int status = p.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = p.reply->readAll();
        p.reply->deleteLater();
        const QString who = people[p.person].userId;
        if (p.kind == "profile") {
            // Only the caller's own profile: the others share no team with him.
            EXPECT_EQ(status, 200) << body.toStdString();
            const QJsonArray rows = QJsonDocument::fromJson(body).array();
            ASSERT_EQ(rows.size(), 1) << body.toStdString();
            EXPECT_EQ(rows.first().toObject().value(QStringLiteral("id")).toString(), who);
        } else if (p.kind == "procedure") {
            EXPECT_EQ(status, 200) << body.toStdString();
            EXPECT_EQ(body, "false");
        } else {
            EXPECT_EQ(status, 201) << body.toStdString();
        }
    }
    // Each caller's writes landed on his own row (in whichever order the two clients delivered them).
    for (const Session& who : people) {
        const PgResult r = sql("select device_id from public.active_sessions where user_id = $1::uuid", {who.userId.toUtf8()});
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_TRUE(r.value().startsWith("round-")) << r.value().constData();
    }
}

TEST_F(GatewayWireTest, StoppingWithOpenConnectionsClosesThemAndFreesThePort)
{
    // Several keep-alive connections, so that each network thread holds some, one of them with a
    // request still on its way when the gateway stops.
    const Session ann = signUp(QStringLiteral("ann@example.org"));
    const quint16 port = gateway_->port();
    const QByteArray request = "GET /rest/v1/profiles?select=id&id=eq." + ann.userId.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: "
                               + kApiKey + "\r\nAuthorization: Bearer " + ann.accessToken + "\r\n\r\n";
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < 6; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(socket->waitForConnected(5000));
        socket->write(request);
        sockets.push_back(std::move(socket));
    }
    for (auto& socket : sockets) {
        QByteArray answer;
        ASSERT_TRUE(QTest::qWaitFor([&]() { answer += socket->readAll(); return answer.contains(ann.userId.toUtf8()); }, 10000))
            << answer.toStdString();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.toStdString();
    }
    sockets.front()->write(request);
    sockets.front()->flush();
    // A connection that has not said anything yet, and a realtime one handed from a network thread
    // to the gateway's own.
    auto silent = std::make_unique<QTcpSocket>();
    silent->connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(silent->waitForConnected(5000));
    sockets.push_back(std::move(silent));
    QWebSocket live;
    live.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=1.0.0").arg(port).arg(QString::fromLatin1(kApiKey))));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return live.state() == QAbstractSocket::ConnectedState; }, 10000));

    gateway_.reset();
    for (auto& socket : sockets)
        EXPECT_TRUE(QTest::qWaitFor([&]() { return socket->state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return live.state() == QAbstractSocket::UnconnectedState; }, 5000));

    QString error;
    gateway_ = startGateway(false, &error, port);
    ASSERT_TRUE(gateway_) << error.toStdString();
    const Reply r = get(QStringLiteral("/rest/v1/profiles?select=id&id=eq.") + ann.userId, ann.accessToken);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(ann.userId.toUtf8())) << r.body.toStdString();
}

TEST_F(GatewayWireTest, StorageKeepsEachUserInHisOwnFolder)
{
    const Session ada = signUp(QStringLiteral("ada@example.org"));
    const Session bob = signUp(QStringLiteral("bob@example.org"));
    const QString own = QStringLiteral("/storage/v1/object/avatars/") + ada.userId + QStringLiteral("/avatar.jpg");
    const QList<QPair<QByteArray, QByteArray>> jpeg{{"Content-Type", "image/jpeg"}, {"x-upsert", "true"}, {"cache-control", "3600"}};

    Reply r = call("POST", own, jpegBytes("first picture"), jpeg, ada.accessToken);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.object().value(QStringLiteral("Key")).toString(), QStringLiteral("avatars/") + ada.userId + QStringLiteral("/avatar.jpg"));
    r = call("POST", own, jpegBytes("second picture"), jpeg, ada.accessToken);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    r = call("POST", own, jpegBytes("third"), {{"Content-Type", "image/jpeg"}}, ada.accessToken);
    EXPECT_EQ(r.status, 409) << r.body.toStdString();

    // The public link needs no session; it serves the latest bytes with their type.
    const QString link = QStringLiteral("/storage/v1/object/public/avatars/") + ada.userId + QStringLiteral("/avatar.jpg?t=1763152265123");
    QNetworkReply* reply = net_.get(QNetworkRequest(QUrl(base_ + link)));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return reply->isFinished(); }, 10000));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->readAll(), jpegBytes("second picture"));
    EXPECT_EQ(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/jpeg"));
    delete reply;

    // Another user's folder, the bucket root and names that climb out are all refused.
    r = call("POST", QStringLiteral("/storage/v1/object/avatars/") + ada.userId + QStringLiteral("/evil.jpg"), jpegBytes("x"), jpeg, bob.accessToken);
    EXPECT_EQ(r.status, 403) << r.body.toStdString();
    r = call("POST", QStringLiteral("/storage/v1/object/avatars/loose.jpg"), jpegBytes("x"), jpeg, bob.accessToken);
    EXPECT_EQ(r.status, 403) << r.body.toStdString();
    r = call("POST", QStringLiteral("/storage/v1/object/avatars/") + bob.userId + QStringLiteral("/..%2F..%2Foutside.jpg"), jpegBytes("x"), jpeg, bob.accessToken);
    EXPECT_EQ(r.status, 400) << r.body.toStdString();
    r = call("POST", own, jpegBytes("x"), jpeg);
    EXPECT_EQ(r.status, 403) << r.body.toStdString();
    EXPECT_FALSE(QFile::exists(tempPath(QStringLiteral("outside.jpg"))));
    r = call("DELETE", own, {}, {}, bob.accessToken);
    EXPECT_EQ(r.status, 404);

    r = call("DELETE", QStringLiteral("/storage/v1/object/avatars"),
             QJsonDocument(QJsonObject{{QStringLiteral("prefixes"), QJsonArray{ada.userId + QStringLiteral("/avatar.jpg")}}}).toJson(),
             {}, ada.accessToken);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.array().size(), 1);
    EXPECT_EQ(get(link).status, 404);
    EXPECT_FALSE(QFile::exists(tempPath(QStringLiteral("objects/avatars/") + ada.userId + QStringLiteral("/avatar.jpg"))));
}

// A realtime client: the channel protocol over a websocket, messages kept in arrival order. With
// protocol 2.0.0 the frames travel as arrays; they are kept in the object form all the same.
class Subscriber {
public:
    Subscriber(const QString& base, const QByteArray& token, const QString& vsn = QStringLiteral("1.0.0"))
        : token_(token), arrays_(vsn == QStringLiteral("2.0.0"))
    {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
            raw.append(text);
            const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
            if (!doc.isArray()) {
                messages.append(doc.object());
                return;
            }
            const QJsonArray a = doc.array();
            messages.append(QJsonObject{{QStringLiteral("join_ref"), a.at(0)}, {QStringLiteral("ref"), a.at(1)},
                                        {QStringLiteral("topic"), a.at(2)}, {QStringLiteral("event"), a.at(3)},
                                        {QStringLiteral("payload"), a.at(4)}});
        });
        QUrl url(base);
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/realtime/v1/websocket"));
        url.setQuery(QStringLiteral("apikey=%1&vsn=%2").arg(QString::fromLatin1(kApiKey), vsn));
        socket_.open(url);
    }

    bool connected() { return QTest::qWaitFor([this]() { return socket_.state() == QAbstractSocket::ConnectedState; }, 10000); }

    void push(const QString& topic, const QString& event, const QJsonObject& payload)
    {
        const QString ref = QString::number(++ref_);
        const QJsonDocument frame = arrays_ ? QJsonDocument(QJsonArray{ref, ref, topic, event, payload})
                                            : QJsonDocument(QJsonObject{{QStringLiteral("topic"), topic}, {QStringLiteral("event"), event},
                                                                        {QStringLiteral("payload"), payload}, {QStringLiteral("ref"), ref},
                                                                        {QStringLiteral("join_ref"), ref}});
        socket_.sendTextMessage(QString::fromUtf8(frame.toJson(QJsonDocument::Compact)));
    }

    void join(const QString& channel, const QString& table, const QString& filter = {})
    {
        QJsonObject change{{QStringLiteral("event"), QStringLiteral("*")}, {QStringLiteral("schema"), QStringLiteral("public")},
                           {QStringLiteral("table"), table}};
        if (!filter.isEmpty())
            change.insert(QStringLiteral("filter"), filter);
        push(QStringLiteral("realtime:") + channel, QStringLiteral("phx_join"),
             QJsonObject{{QStringLiteral("config"), QJsonObject{{QStringLiteral("postgres_changes"), QJsonArray{change}}}},
                         {QStringLiteral("access_token"), QString::fromLatin1(token_)}});
    }

    QList<QJsonObject> withEvent(const QString& event) const
    {
        QList<QJsonObject> out;
        for (const auto& m : messages) {
            if (m.value(QStringLiteral("event")).toString() == event)
                out.append(m);
        }
        return out;
    }

    bool waitFor(const QString& event, int count) { return QTest::qWaitFor([&]() { return withEvent(event).size() >= count; }, 10000); }

    // The change payloads that arrived, in order.
    QList<QJsonObject> changes() const
    {
        QList<QJsonObject> out;
        for (const auto& m : withEvent(QStringLiteral("postgres_changes")))
            out.append(m.value(QStringLiteral("payload")).toObject().value(QStringLiteral("data")).toObject());
        return out;
    }

    QList<QJsonObject> messages;
    QStringList raw;

private:
    QWebSocket socket_;
    QByteArray token_;
    bool arrays_ = false;
    int ref_ = 0;
};

TEST_F(GatewayWireTest, RealtimeDeliversChangesOnlyToThoseWhoMayReadTheRow)
{
    const Session owner = signUp(QStringLiteral("owner@example.org"));
    const Session fan = signUp(QStringLiteral("fan@example.org"), QStringLiteral("guest"));
    const Session stranger = signUp(QStringLiteral("stranger@example.org"));
    Reply r = post(QStringLiteral("/rest/v1/rpc/share_team"), QJsonObject{{QStringLiteral("p_name"), QStringLiteral("Tigers")},
                                                                          {QStringLiteral("p_local_ref"), QStringLiteral("t1")}}, owner.accessToken);
    ASSERT_EQ(r.status, 200);
    const QString teamId = r.object().value(QStringLiteral("id")).toString();
    ASSERT_EQ(post(QStringLiteral("/rest/v1/rpc/follow_team_by_code"), QJsonObject{{QStringLiteral("p_code"), r.object().value(QStringLiteral("join_code"))}},
                   fan.accessToken).status, 200);

    Subscriber a(base_, owner.accessToken), b(base_, fan.accessToken), c(base_, stranger.accessToken);
    for (Subscriber* s : {&a, &b, &c})
        ASSERT_TRUE(s->connected());
    a.join(QStringLiteral("shared_data_") + owner.userId, QStringLiteral("team_shared_data"));
    b.join(QStringLiteral("shared_data_") + fan.userId, QStringLiteral("team_shared_data"));
    c.join(QStringLiteral("shared_data_") + stranger.userId, QStringLiteral("team_shared_data"));
    // The stranger also listens for the owner's sessions, which the rules keep from him.
    c.push(QStringLiteral("realtime:spy"), QStringLiteral("phx_join"),
           QJsonObject{{QStringLiteral("config"), QJsonObject{{QStringLiteral("postgres_changes"), QJsonArray{QJsonObject{
                            {QStringLiteral("event"), QStringLiteral("*")}, {QStringLiteral("schema"), QStringLiteral("public")},
                            {QStringLiteral("table"), QStringLiteral("active_sessions")},
                            {QStringLiteral("filter"), QStringLiteral("user_id=eq.") + owner.userId}}}}}},
                       {QStringLiteral("access_token"), QString::fromLatin1(stranger.accessToken)}});
    a.join(QStringLiteral("active_session_") + owner.userId, QStringLiteral("active_sessions"), QStringLiteral("user_id=eq.") + owner.userId);
    c.join(QStringLiteral("active_session_") + stranger.userId, QStringLiteral("active_sessions"), QStringLiteral("user_id=eq.") + stranger.userId);
    ASSERT_TRUE(a.waitFor(QStringLiteral("phx_reply"), 2));
    ASSERT_TRUE(b.waitFor(QStringLiteral("phx_reply"), 1));
    ASSERT_TRUE(c.waitFor(QStringLiteral("phx_reply"), 3));
    EXPECT_EQ(a.withEvent(QStringLiteral("phx_reply")).first().value(QStringLiteral("payload")).toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("ok"));

    // The owner publishes: he and his follower hear of it, the stranger does not.
    const QJsonObject document{{QStringLiteral("teams"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("t1")},
                                                                                 {QStringLiteral("teamName"), QStringLiteral("Tigers")}}}}};
    r = post(QStringLiteral("/rest/v1/team_shared_data"),
             QJsonObject{{QStringLiteral("team_id"), teamId}, {QStringLiteral("data"), document},
                         {QStringLiteral("updated_at"), QStringLiteral("2026-03-01T10:00:00.000Z")}},
             owner.accessToken, {{"Prefer", "resolution=merge-duplicates"}});
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    ASSERT_TRUE(a.waitFor(QStringLiteral("postgres_changes"), 1));
    ASSERT_TRUE(b.waitFor(QStringLiteral("postgres_changes"), 1));
    const QJsonObject data = b.withEvent(QStringLiteral("postgres_changes")).first().value(QStringLiteral("payload")).toObject()
                                 .value(QStringLiteral("data")).toObject();
    EXPECT_EQ(data.value(QStringLiteral("type")).toString(), QStringLiteral("INSERT"));
    EXPECT_EQ(data.value(QStringLiteral("record")).toObject().value(QStringLiteral("team_id")).toString(), teamId);
    EXPECT_FALSE(data.value(QStringLiteral("record")).toObject().contains(QStringLiteral("data")));
    EXPECT_FALSE(data.contains(QStringLiteral("old_record")));
    EXPECT_TRUE(QDateTime::fromString(data.value(QStringLiteral("commit_timestamp")).toString(), Qt::ISODateWithMs).isValid());
    // The columns name each column's type as the catalog does, for the clients that convert values.
    const QJsonArray columns = data.value(QStringLiteral("columns")).toArray();
    EXPECT_TRUE(columns.contains(QJsonObject{{QStringLiteral("name"), QStringLiteral("team_id")}, {QStringLiteral("type"), QStringLiteral("uuid")}}))
        << QJsonDocument(columns).toJson().toStdString();

    // Sessions: the owner's own channel hears his session; the stranger's spy channel does not. The
    // stranger's own session comes after, so once it arrived nothing earlier is still on its way.
    const QList<QPair<QByteArray, QByteArray>> merge{{"Prefer", "resolution=merge-duplicates"}};
    ASSERT_EQ(post(QStringLiteral("/rest/v1/active_sessions"), QJsonObject{{QStringLiteral("user_id"), owner.userId},
                                                                           {QStringLiteral("device_id"), QStringLiteral("linux-1")}},
                   owner.accessToken, merge).status, 201);
    ASSERT_EQ(post(QStringLiteral("/rest/v1/active_sessions"), QJsonObject{{QStringLiteral("user_id"), stranger.userId},
                                                                           {QStringLiteral("device_id"), QStringLiteral("linux-2")}},
                   stranger.accessToken, merge).status, 201);
    ASSERT_TRUE(a.waitFor(QStringLiteral("postgres_changes"), 2));
    ASSERT_TRUE(c.waitFor(QStringLiteral("postgres_changes"), 1));
    const auto seen = c.withEvent(QStringLiteral("postgres_changes"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().value(QStringLiteral("topic")).toString(), QStringLiteral("realtime:active_session_") + stranger.userId);
    EXPECT_EQ(seen.first().value(QStringLiteral("payload")).toObject().value(QStringLiteral("data")).toObject()
                  .value(QStringLiteral("record")).toObject().value(QStringLiteral("device_id")).toString(), QStringLiteral("linux-2"));
    EXPECT_EQ(a.withEvent(QStringLiteral("postgres_changes")).size(), 2);

    // Heartbeat, a bad token, and leaving.
    a.push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {});
    a.push(QStringLiteral("realtime:bad"), QStringLiteral("phx_join"), QJsonObject{{QStringLiteral("access_token"), QStringLiteral("not-a-token")}});
    a.push(QStringLiteral("realtime:shared_data_") + owner.userId, QStringLiteral("phx_leave"), {});
    ASSERT_TRUE(a.waitFor(QStringLiteral("phx_close"), 1));
    const auto replies = a.withEvent(QStringLiteral("phx_reply"));
    ASSERT_GE(replies.size(), 5);
    EXPECT_EQ(replies.at(2).value(QStringLiteral("topic")).toString(), QStringLiteral("phoenix"));
    EXPECT_EQ(replies.at(3).value(QStringLiteral("payload")).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("error"));
    EXPECT_EQ(replies.at(4).value(QStringLiteral("payload")).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    r = call("PATCH", QStringLiteral("/rest/v1/team_shared_data?team_id=eq.") + teamId, R"({"updated_at":"2026-03-02T10:00:00.000Z"})", {},
             owner.accessToken);
    ASSERT_EQ(r.status, 204) << r.body.toStdString();
    ASSERT_TRUE(b.waitFor(QStringLiteral("postgres_changes"), 2));
    EXPECT_EQ(a.withEvent(QStringLiteral("postgres_changes")).size(), 2);
}

// A deleted row reaches only those who could read it before it went: neither a filter on its team
// nor one on its text tells a stranger of it. Frames of protocol 2.0.0 (arrays) throughout.
TEST_F(GatewayWireTest, RealtimeDeletionsReachOnlyThoseWhoCouldReadTheRow)
{
    const Session owner = signUp(QStringLiteral("owner@example.org"));
    const Session stranger = signUp(QStringLiteral("stranger@example.org"));
    auto share = [&](const Session& who, const QString& name) {
        const Reply r = post(QStringLiteral("/rest/v1/rpc/share_team"),
                             QJsonObject{{QStringLiteral("p_name"), name}, {QStringLiteral("p_local_ref"), name}}, who.accessToken);
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return r.object().value(QStringLiteral("id")).toString();
    };
    auto say = [&](const Session& who, const QString& team, const QString& body) {
        const Reply r = post(QStringLiteral("/rest/v1/rpc/send_message"),
                             QJsonObject{{QStringLiteral("p_team"), team}, {QStringLiteral("p_body"), body},
                                         {QStringLiteral("p_target_key"), QJsonValue(QJsonValue::Null)},
                                         {QStringLiteral("p_target_label"), QJsonValue(QJsonValue::Null)}},
                             who.accessToken);
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return r.object().value(QStringLiteral("id")).toString();
    };
    const QString tigers = share(owner, QStringLiteral("Tigers"));
    const QString lions = share(stranger, QStringLiteral("Lions"));

    Subscriber a(base_, owner.accessToken, QStringLiteral("2.0.0"));
    Subscriber c(base_, stranger.accessToken, QStringLiteral("2.0.0"));
    ASSERT_TRUE(a.connected() && c.connected());
    a.join(QStringLiteral("chat"), QStringLiteral("team_messages"), QStringLiteral("team_id=eq.") + tigers);
    c.join(QStringLiteral("spy-team"), QStringLiteral("team_messages"), QStringLiteral("team_id=eq.") + tigers);
    c.join(QStringLiteral("spy-text"), QStringLiteral("team_messages"), QStringLiteral("body=eq.secret plan"));
    c.join(QStringLiteral("all"), QStringLiteral("team_messages"));
    ASSERT_TRUE(a.waitFor(QStringLiteral("phx_reply"), 1));
    ASSERT_TRUE(c.waitFor(QStringLiteral("phx_reply"), 3));
    EXPECT_TRUE(a.raw.first().startsWith(u'[')) << a.raw.first().toStdString();
    EXPECT_EQ(a.withEvent(QStringLiteral("phx_reply")).first().value(QStringLiteral("payload")).toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("ok"));

    const QString secret = say(owner, tigers, QStringLiteral("secret plan"));
    ASSERT_TRUE(a.waitFor(QStringLiteral("postgres_changes"), 1));
    ASSERT_EQ(post(QStringLiteral("/rest/v1/rpc/delete_message"), QJsonObject{{QStringLiteral("p_id"), secret}}, owner.accessToken).status, 204);
    ASSERT_TRUE(a.waitFor(QStringLiteral("postgres_changes"), 2));
    const QJsonObject gone = a.changes().at(1);
    EXPECT_EQ(gone.value(QStringLiteral("type")).toString(), QStringLiteral("DELETE"));
    EXPECT_EQ(gone.value(QStringLiteral("old_record")).toObject(), (QJsonObject{{QStringLiteral("id"), secret}}));
    EXPECT_FALSE(gone.contains(QStringLiteral("record")));

    // The stranger's own message comes after: once it arrived, nothing earlier is still on its way.
    say(stranger, lions, QStringLiteral("secret plan"));
    ASSERT_TRUE(c.waitFor(QStringLiteral("postgres_changes"), 2));
    const auto heard = c.withEvent(QStringLiteral("postgres_changes"));
    ASSERT_EQ(heard.size(), 2);
    for (const auto& m : heard) {
        const QJsonObject data = m.value(QStringLiteral("payload")).toObject().value(QStringLiteral("data")).toObject();
        EXPECT_EQ(data.value(QStringLiteral("type")).toString(), QStringLiteral("INSERT"));
        EXPECT_EQ(data.value(QStringLiteral("record")).toObject().value(QStringLiteral("team_id")).toString(), lions);
    }
}

// A channel whose token ran out hears nothing (and is told so once) until the client sends a fresh one.
TEST_F(GatewayWireTest, RealtimeStopsWhenTheTokenExpiresUntilAFreshOneComes)
{
    const Session owner = signUp(QStringLiteral("owner@example.org"));
    Subscriber a(base_, owner.accessToken);
    ASSERT_TRUE(a.connected());
    const QString topic = QStringLiteral("realtime:session");
    a.join(QStringLiteral("session"), QStringLiteral("active_sessions"), QStringLiteral("user_id=eq.") + owner.userId);
    ASSERT_TRUE(a.waitFor(QStringLiteral("phx_reply"), 1));
    auto device = [&](const QByteArray& id) {
        ASSERT_TRUE(sql("insert into public.active_sessions (user_id, device_id) values ($1::uuid, $2) "
                        "on conflict (user_id) do update set device_id = excluded.device_id",
                        {owner.userId.toUtf8(), id}).ok);
    };
    device("linux-1");
    ASSERT_TRUE(a.waitFor(QStringLiteral("postgres_changes"), 1));

    skewSecs_ = 7200;
    device("linux-2");
    ASSERT_TRUE(QTest::qWaitFor([&]() {
        for (const auto& m : a.withEvent(QStringLiteral("system"))) {
            if (m.value(QStringLiteral("payload")).toObject().value(QStringLiteral("message")).toString().contains(QStringLiteral("expired")))
                return true;
        }
        return false;
    }, 10000));
    device("linux-3");

    // A token the gateway's clock finds valid, sent as the service's access_token message.
    const Reply r = post(QStringLiteral("/auth/v1/token?grant_type=password"),
                         QJsonObject{{QStringLiteral("email"), QStringLiteral("owner@example.org")},
                                     {QStringLiteral("password"), QStringLiteral("correct horse")}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    a.push(topic, QStringLiteral("access_token"), QJsonObject{{QStringLiteral("access_token"), r.object().value(QStringLiteral("access_token"))}});
    // The token message has no answer: the heartbeat's, on the same connection, shows it was read.
    a.push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {});
    ASSERT_TRUE(a.waitFor(QStringLiteral("phx_reply"), 2));
    device("linux-4");
    ASSERT_TRUE(a.waitFor(QStringLiteral("postgres_changes"), 2));
    QStringList devices;
    for (const QJsonObject& change : a.changes())
        devices.append(change.value(QStringLiteral("record")).toObject().value(QStringLiteral("device_id")).toString());
    EXPECT_EQ(devices, (QStringList{QStringLiteral("linux-1"), QStringLiteral("linux-4")}));
}

TEST(GatewayMailLinks, LeadOnlyToTheSitesOwnSchemeHostAndPort)
{
    struct Case {
        QString site;
        QString wanted;
        bool kept;
    };
    const QString app = QStringLiteral("https://app.example");
    const QString local = QStringLiteral("http://localhost:3000");
    const QList<Case> cases{
        {app, QStringLiteral("https://app.example/reset-password.html"), true},
        {app, QStringLiteral("https://APP.example:443/confirm?x=1"), true},
        {local, QStringLiteral("http://localhost:3000/confirm"), true},
        {app, QStringLiteral("https://app.example.attacker.example/"), false},
        {app, QStringLiteral("https://app.example@attacker.example/"), false},
        {app, QStringLiteral("https://user:pw@app.example/"), false},
        {app, QStringLiteral("https://app.example\\@attacker.example/"), false},
        {app, QStringLiteral("https://attacker.example/?next=https://app.example"), false},
        {app, QStringLiteral("http://app.example/"), false},
        {app, QStringLiteral("https://app.example:8443/"), false},
        {app, QStringLiteral("//attacker.example/"), false},
        {app, QStringLiteral("/reset-password.html"), false},
        {app, QStringLiteral("javascript:alert(1)"), false},
        {local, QStringLiteral("http://localhost.attacker.example:3000/"), false},
        {local, QStringLiteral("http://localhost@attacker.example:3000/"), false},
        {local, QStringLiteral("http://localhost:3001/"), false},
        {local, QStringLiteral("http://localhost/"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mailLinkTarget(c.wanted, c.site), c.kept ? c.wanted : c.site) << c.wanted.toStdString();
    EXPECT_EQ(mailLinkTarget(QString(), app), app);
}

// The REST total (Prefer: count=exact) and procedures called by GET, which run read-only.
TEST_F(GatewayWireTest, CountsRangesAndReadOnlyProcedureCalls)
{
    const Session admin = signUp(QStringLiteral("root@example.org"));
    ASSERT_TRUE(sql("insert into public.admins (user_id) values ($1::uuid)", {admin.userId.toUtf8()}).ok);
    ASSERT_TRUE(sql("delete from public.activity_log").ok);
    ASSERT_TRUE(sql("insert into public.activity_log (at, action) values ('2026-03-01T10:00:00Z', 'a1'), ('2026-03-02T10:00:00Z', 'a2'), "
                    "('2026-03-03T10:00:00Z', 'a3'), ('2026-03-04T10:00:00Z', 'a4')").ok);
    struct Case {
        QByteArray method;
        QString query;
        bool count;
        QByteArray range;
    };
    const QList<Case> cases{
        {"GET", QStringLiteral("order=at.asc&offset=1&limit=2"), true, "1-2/4"},
        {"GET", QStringLiteral("order=at.asc&limit=2"), false, "0-1/*"},
        {"GET", QStringLiteral("action=eq.a3"), true, "0-0/1"},
        {"GET", QStringLiteral("action=eq.none"), true, "*/0"},
        {"HEAD", QStringLiteral("action=in.(a1,a2)"), true, "0-1/2"},
    };
    for (const Case& c : cases) {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (c.count)
            headers.append(qMakePair(QByteArray("Prefer"), QByteArray("count=exact")));
        const Reply r = call(c.method, QStringLiteral("/rest/v1/activity_log?select=action&") + c.query, {}, headers, admin.accessToken);
        EXPECT_EQ(r.status, 200) << c.query.toStdString() << ": " << r.body.toStdString();
        EXPECT_EQ(r.headers.value("content-range"), c.range) << c.query.toStdString();
        EXPECT_EQ(r.body.isEmpty(), c.method == "HEAD") << c.query.toStdString();
    }

    Reply r = post(QStringLiteral("/rest/v1/rpc/share_team"), QJsonObject{{QStringLiteral("p_name"), QStringLiteral("Tigers")},
                                                                          {QStringLiteral("p_local_ref"), QStringLiteral("t1")}}, admin.accessToken);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QString team = r.object().value(QStringLiteral("id")).toString();
    r = get(QStringLiteral("/rest/v1/rpc/my_permissions?p_team=") + team, admin.accessToken);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_TRUE(r.object().size() > 0) << r.body.toStdString();
    // A procedure that writes, called by GET, is refused and leaves nothing behind.
    r = get(QStringLiteral("/rest/v1/rpc/share_team?p_name=Lions&p_local_ref=t2"), admin.accessToken);
    EXPECT_EQ(r.status, 405) << r.body.toStdString();
    EXPECT_EQ(sql("select count(*) from public.teams where name = 'Lions'").value(), "0");
}

TEST_F(GatewayWireTest, StorageTakesFormsListsFoldersAndSignsLinks)
{
    const Session ada = signUp(QStringLiteral("ada@example.org"));
    // Files of any type go to a bucket of their own; the avatars bucket takes pictures only.
    addOwnFolderBucket("files");
    const QString folder = QStringLiteral("/storage/v1/object/files/") + ada.userId;
    // A form as the official clients send a Blob: the cache setting, then the file part. Only the
    // file's own bytes are stored, with its own type.
    const QByteArray form = "--XyZ\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n"
                            "--XyZ\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\nContent-Type: text/plain\r\n\r\n"
                            "hello\r\nworld\r\n--XyZ--\r\n";
    Reply r = call("POST", folder + QStringLiteral("/notes.txt"), form, {{"Content-Type", "multipart/form-data; boundary=XyZ"}}, ada.accessToken);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    r = get(folder + QStringLiteral("/notes.txt"), ada.accessToken);
    EXPECT_EQ(r.body, "hello\r\nworld");
    EXPECT_TRUE(r.headers.value("content-type").startsWith("text/plain")) << r.headers.value("content-type").constData();
    EXPECT_EQ(sql("select metadata->>'cacheControl' from storage.objects where name = $1", {(ada.userId + QStringLiteral("/notes.txt")).toUtf8()}).value(),
              "max-age=3600");
    r = call("POST", folder + QStringLiteral("/bad.txt"), "no parts here", {{"Content-Type", "multipart/form-data; boundary=XyZ"}}, ada.accessToken);
    EXPECT_EQ(r.status, 400) << r.body.toStdString();
    ASSERT_EQ(call("POST", folder + QStringLiteral("/sub/deep.txt"), "deep", {{"Content-Type", "text/plain"}}, ada.accessToken).status, 200);

    // The list shows what lies right under the prefix: the object, and the folder once.
    r = post(QStringLiteral("/storage/v1/object/list/files"),
             QJsonObject{{QStringLiteral("prefix"), ada.userId}, {QStringLiteral("limit"), 100}, {QStringLiteral("offset"), 0},
                         {QStringLiteral("sortBy"), QJsonObject{{QStringLiteral("column"), QStringLiteral("name")}, {QStringLiteral("order"), QStringLiteral("asc")}}}},
             ada.accessToken);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QJsonArray listed = r.array();
    ASSERT_EQ(listed.size(), 2) << r.body.toStdString();
    EXPECT_EQ(listed.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("notes.txt"));
    EXPECT_EQ(listed.at(0).toObject().value(QStringLiteral("metadata")).toObject().value(QStringLiteral("size")).toInt(), 12);
    EXPECT_EQ(listed.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("sub"));
    EXPECT_TRUE(listed.at(1).toObject().value(QStringLiteral("id")).isNull());

    // A signed link is read without a session or the key, for its own object and while it lasts.
    r = post(QStringLiteral("/storage/v1/object/sign/files/") + ada.userId + QStringLiteral("/notes.txt"),
             QJsonObject{{QStringLiteral("expiresIn"), 60}}, ada.accessToken);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QString link = r.object().value(QStringLiteral("signedURL")).toString();
    ASSERT_TRUE(link.startsWith(QStringLiteral("/object/sign/files/"))) << link.toStdString();
    auto fetch = [&](const QString& path) {
        QNetworkReply* reply = net_.get(QNetworkRequest(QUrl(base_ + QStringLiteral("/storage/v1") + path)));
        EXPECT_TRUE(QTest::qWaitFor([&]() { return reply->isFinished(); }, 10000));
        const Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), {}};
        delete reply;
        return out;
    };
    r = fetch(link);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello\r\nworld");
    const QString token = link.section(QStringLiteral("token="), 1);
    EXPECT_EQ(fetch(QStringLiteral("/object/sign/files/") + ada.userId + QStringLiteral("/sub/deep.txt?token=") + token).status, 400);
    QString forged = link;
    forged[forged.size() - 2] = forged[forged.size() - 2] == u'A' ? u'B' : u'A';
    EXPECT_EQ(fetch(forged).status, 400);
    skewSecs_ = 120;
    EXPECT_EQ(fetch(link).status, 400);
    skewSecs_ = 0;

    r = post(QStringLiteral("/storage/v1/object/sign/files"),
             QJsonObject{{QStringLiteral("expiresIn"), 60},
                         {QStringLiteral("paths"), QJsonArray{ada.userId + QStringLiteral("/notes.txt"), ada.userId + QStringLiteral("/missing.txt")}}},
             ada.accessToken);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    ASSERT_EQ(r.array().size(), 2);
    EXPECT_TRUE(r.array().at(0).toObject().value(QStringLiteral("signedURL")).isString());
    EXPECT_TRUE(r.array().at(1).toObject().value(QStringLiteral("signedURL")).isNull());
    EXPECT_TRUE(r.array().at(1).toObject().value(QStringLiteral("error")).isString());
}

// Raw sockets on loopback against tight limits: a half-sent head, an idle keep-alive connection, a
// body too large (announced or not) and more connections than allowed.
TEST_F(GatewayWireTest, SlowCrowdedAndOversizedRequestsAreCutOff)
{
    ConnectionLimits limits;
    limits.requestTimeoutMs = 1500;
    limits.maxBodyBytes = 64 * 1024;
    limits.maxConnections = 12;
    QString error;
    auto tight = startGateway(false, &error, 0, limits);
    ASSERT_TRUE(tight) << error.toStdString();
    const quint16 port = tight->port();
    auto open = [&]() {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket->waitForConnected(5000));
        return socket;
    };
    auto answer = [](QTcpSocket& socket) {
        QByteArray got;
        const bool ended = QTest::qWaitFor([&]() { got += socket.readAll(); return got.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState; }, 10000);
        EXPECT_TRUE(ended);
        return got + socket.readAll();
    };
    auto closedByPeer = [](QTcpSocket& socket) {
        return QTest::qWaitFor([&]() { socket.readAll(); return socket.state() == QAbstractSocket::UnconnectedState; }, 10000);
    };
    const QByteArray options = "OPTIONS /rest/v1/profiles HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    // A head that never ends, and a keep-alive connection left idle after its answer.
    auto half = open();
    half->write("GET /rest/v1/profiles HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    auto idle = open();
    idle->write(options);
    EXPECT_TRUE(answer(*idle).startsWith("HTTP/1.1 204"));
    EXPECT_TRUE(closedByPeer(*half));
    EXPECT_TRUE(closedByPeer(*idle));

    // Bodies above the limit: refused from the announced length before the body is sent, and by
    // counting when no length is announced.
    auto announced = open();
    announced->write("POST /rest/v1/rpc/share_team HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + kApiKey
                     + "\r\nContent-Type: application/json\r\nContent-Length: 314572800\r\n\r\n{");
    EXPECT_TRUE(answer(*announced).startsWith("HTTP/1.1 413"));
    auto chunked = open();
    chunked->write("POST /rest/v1/rpc/share_team HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + kApiKey
                   + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
    const QByteArray chunk = "4000\r\n" + QByteArray(0x4000, 'x') + "\r\n";
    for (int i = 0; i < 8 && chunked->state() == QAbstractSocket::ConnectedState; ++i) {
        chunked->write(chunk);
        chunked->waitForBytesWritten(1000);
    }
    EXPECT_TRUE(answer(*chunked).startsWith("HTTP/1.1 413"));
    // Within the limit a body is served as before.
    auto fits = open();
    fits->write(options);
    EXPECT_TRUE(answer(*fits).startsWith("HTTP/1.1 204"));
    for (auto* s : {announced.get(), chunked.get(), fits.get()})
        s->abort();

    // Up to the limit of open connections, and one more answered 503 at once.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return tight->openConnections() == 0; }, 10000)) << tight->openConnections();
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int i = 0; i < limits.maxConnections; ++i)
        crowd.push_back(open());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return tight->openConnections() == limits.maxConnections; }, 10000)) << tight->openConnections();
    auto extra = open();
    EXPECT_TRUE(answer(*extra).startsWith("HTTP/1.1 503"));
    // A realtime connection outlives the time-out: it is the heartbeats that keep it.
    for (auto& s : crowd)
        s->abort();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return tight->openConnections() == 0; }, 10000)) << tight->openConnections();
    QWebSocket live;
    live.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=1.0.0").arg(port).arg(QString::fromLatin1(kApiKey))));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return live.state() == QAbstractSocket::ConnectedState; }, 10000));
    QTest::qWait(limits.requestTimeoutMs + 500);
    EXPECT_EQ(live.state(), QAbstractSocket::ConnectedState);
    auto after = open();
    after->write(options);
    EXPECT_TRUE(answer(*after).startsWith("HTTP/1.1 204"));
}

// Clients that keep their connections open ask for the websocket on one that already carried a request.
TEST_F(GatewayWireTest, AWebSocketMayFollowRequestsOnTheSameConnection)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, gateway_->port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    QByteArray got;
    auto until = [&](const QByteArray& marker) {
        return QTest::qWaitFor([&]() { got += socket.readAll(); return got.contains(marker); }, 10000);
    };
    socket.write("OPTIONS /rest/v1/profiles HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(until("\r\n\r\n")) << got.toStdString();
    EXPECT_TRUE(got.startsWith("HTTP/1.1 204")) << got.toStdString();
    got.clear();
    socket.write("GET /realtime/v1/websocket?apikey=" + kApiKey + "&vsn=2.0.0 HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                 "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    ASSERT_TRUE(until("\r\n\r\n")) << got.toStdString();
    EXPECT_TRUE(got.startsWith("HTTP/1.1 101")) << got.toStdString();
    EXPECT_TRUE(got.contains("s3pPLMBiTxaQ9kYGzzhZRbK+xOo=")) << got.toStdString();
    // Its end frees its place among the open connections.
    socket.abort();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return gateway_->openConnections() == 0; }, 10000)) << gateway_->openConnections();
}

// A websocket's connection leaves its network thread from inside that thread's readyRead. On a busy
// machine the thread may come back from that call only after the realtime side has answered the
// upgrade and read the client's first frame; that frame must still raise readyRead there at once,
// not wait unread for the client's next one (a realtime join left unanswered).
TEST(GatewayLanes, AFirstFrameIsHeardWhileTheNetworkThreadIsStillReturning)
{
    QThread* realtimeThread = QThread::currentThread();
    QSemaphore frameRead;
    std::atomic<QTcpSocket*> handed{nullptr};
    QThreadPool workers;
    HttpLanes lanes(
        1, [](const Request&) { return Response::empty(404); },
        [&](QTcpSocket* socket) {
            // As the gateway hands it over: on to the realtime side's thread...
            socket->moveToThread(realtimeThread);
            handed = socket;
            // ...and this thread held up, as a loaded machine may, until the frame was read there.
            frameRead.tryAcquire(1, 10000);
        },
        &workers);
    FrontDoor door;
    door.setDescriptorTaker([&](qintptr descriptor) { lanes.handOver(descriptor); });
    ASSERT_TRUE(door.listen(QHostAddress::LocalHost, 0));

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, door.serverPort());
    ASSERT_TRUE(client.waitForConnected(5000));
    const QByteArray head = "GET /realtime/v1/websocket?apikey=" + kApiKey + "&vsn=2.0.0 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                            "Sec-WebSocket-Version: 13\r\n\r\n";
    client.write(head);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return handed.load() != nullptr; }, 10000));
    std::unique_ptr<QTcpSocket> socket(handed.load());
    int readyReads = 0;
    QObject::connect(socket.get(), &QTcpSocket::readyRead, socket.get(), [&]() { ++readyReads; });

    const QByteArray frame = "the first frame";
    client.write(frame);
    const bool read = QTest::qWaitFor([&]() { return socket->bytesAvailable() >= head.size() + frame.size(); }, 10000);
    frameRead.release();
    ASSERT_TRUE(read) << socket->bytesAvailable();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return readyReads > 0; }, 3000));
    EXPECT_EQ(socket->readAll(), head + frame);
}

// Raw connections from chosen loopback addresses (127.0.0.x), each standing for a client machine.
class LoopbackClients {
public:
    explicit LoopbackClients(quint16 port) : port_(port) {}

    std::unique_ptr<QTcpSocket> open(const QString& source) const
    {
        auto socket = std::make_unique<QTcpSocket>();
        EXPECT_TRUE(socket->bind(QHostAddress(source), 0)) << source.toStdString();
        socket->connectToHost(QHostAddress::LocalHost, port_);
        EXPECT_TRUE(socket->waitForConnected(5000));
        return socket;
    }

    // Waits for the head of an answer (or the end of the connection) and returns what came.
    static QByteArray answer(QTcpSocket& socket, int ms = 10000)
    {
        QByteArray got;
        const bool ended = QTest::qWaitFor([&]() { got += socket.readAll(); return got.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState; }, ms);
        EXPECT_TRUE(ended) << got.left(200).toStdString();
        return got + socket.readAll();
    }

    static bool closedByPeer(QTcpSocket& socket, int ms = 10000)
    {
        return QTest::qWaitFor([&]() { socket.readAll(); return socket.state() == QAbstractSocket::UnconnectedState; }, ms);
    }

    // A whole request on a connection of its own; the answer with its body.
    QByteArray request(const QString& source, const QByteArray& method, const QByteArray& path, const QByteArray& body = {}) const
    {
        auto socket = open(source);
        socket->write(method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + kApiKey + "\r\nAuthorization: Bearer " + kApiKey
                      + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\n\r\n" + body);
        QByteArray got;
        // Whole once the body its head announces is in.
        auto whole = [&]() {
            const qsizetype end = got.indexOf("\r\n\r\n");
            if (end < 0)
                return false;
            const QByteArray lower = got.left(end).toLower();
            const qsizetype at = lower.indexOf("content-length:");
            const qsizetype stop = lower.indexOf('\r', at);
            const qint64 length = at < 0 ? 0 : lower.mid(at + 15, stop < 0 ? -1 : stop - at - 15).trimmed().toLongLong();
            return got.size() - end - 4 >= length;
        };
        const bool ended = QTest::qWaitFor([&]() { got += socket->readAll(); return whole() || socket->state() == QAbstractSocket::UnconnectedState; }, 20000);
        EXPECT_TRUE(ended) << got.left(200).toStdString();
        return got;
    }

    QByteArray signIn(const QString& source, const QString& email, const QString& password) const
    {
        return request(source, "POST", "/auth/v1/token?grant_type=password", passwordBody(email, password));
    }

    QByteArray signUp(const QString& source, const QString& email) const
    {
        return request(source, "POST", "/auth/v1/signup",
                       QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), QStringLiteral("correct horse")}})
                           .toJson(QJsonDocument::Compact));
    }

    // A realtime connection as the hosted service's clients open it; true when it was taken.
    static bool upgrade(QTcpSocket& socket)
    {
        socket.write("GET /realtime/v1/websocket?apikey=" + kApiKey + "&vsn=1.0.0 HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                     "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        return answer(socket).startsWith("HTTP/1.1 101");
    }

    // The channel protocol's heartbeat as one masked text frame (a zero mask leaves the text as it is).
    static void heartbeat(QTcpSocket& socket, int ref)
    {
        const QByteArray text = R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":")" + QByteArray::number(ref) + R"("})";
        QByteArray frame;
        frame.append(char(0x81)).append(char(0x80 | text.size())).append(4, '\0').append(text);
        socket.write(frame);
    }

private:
    quint16 port_;
};

// One client opening realtime connections it never uses, then trickling request heads, holds only
// its own share of the gateway: a sign-up from another address goes through during both floods,
// and the silent connections are closed.
TEST_F(GatewayWireTest, OneClientAddressCannotShutOthersOut)
{
    ConnectionLimits limits;
    limits.maxConnections = 16;
    limits.maxConnectionsPerAddress = 6;
    limits.heartbeatTimeoutMs = 1500;
    limits.headTimeoutMs = 1000;
    QString error;
    auto tight = startGateway(false, &error, 0, limits);
    ASSERT_TRUE(tight) << error.toStdString();
    const LoopbackClients clients(tight->port());
    const QString flooder = QStringLiteral("127.0.0.2");
    const QString other = QStringLiteral("127.0.0.3");

    // Realtime connections that never send a heartbeat: the address's share, then 503.
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < limits.maxConnectionsPerAddress; ++i) {
        silent.push_back(clients.open(flooder));
        ASSERT_TRUE(LoopbackClients::upgrade(*silent.back())) << i;
    }
    for (int i = 0; i < 3; ++i) {
        auto extra = clients.open(flooder);
        EXPECT_TRUE(LoopbackClients::answer(*extra).startsWith("HTTP/1.1 503")) << i;
    }
    EXPECT_EQ(tight->openConnectionsFrom("127.0.0.2"), limits.maxConnectionsPerAddress);
    EXPECT_TRUE(clients.signUp(other, QStringLiteral("during-sockets@example.org")).startsWith("HTTP/1.1 200"));

    // A connection whose client sends its heartbeats stays; the silent ones go after the window.
    auto live = std::move(silent.front());
    silent.erase(silent.begin());
    QByteArray heard;
    QElapsedTimer clock;
    clock.start();
    for (int ref = 1; clock.elapsed() < 2 * limits.heartbeatTimeoutMs + 1000; ++ref) {
        LoopbackClients::heartbeat(*live, ref);
        QTest::qWait(400);
        heard += live->readAll();
    }
    for (auto& socket : silent)
        EXPECT_TRUE(LoopbackClients::closedByPeer(*socket, 5000));
    EXPECT_EQ(live->state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(heard.contains(R"("status":"ok")")) << heard.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return tight->openConnectionsFrom("127.0.0.2") == 1; }, 5000)) << tight->openConnectionsFrom("127.0.0.2");
    live->abort();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return tight->openConnections() == 0; }, 5000)) << tight->openConnections();

    // Heads trickled a byte at a time: the address's share, cut off at the head's deadline even
    // though bytes keep coming.
    std::vector<std::unique_ptr<QTcpSocket>> trickled;
    for (int i = 0; i < limits.maxConnectionsPerAddress + 2; ++i) {
        trickled.push_back(clients.open(flooder));
        trickled.back()->write("G");
    }
    // The two beyond the share are refused at once; the others hear nothing.
    std::vector<QByteArray> heardFrom(trickled.size());
    const auto refusedOnes = [&] {
        int refused = 0;
        for (std::size_t i = 0; i < trickled.size(); ++i) {
            heardFrom[i] += trickled[i]->readAll();
            refused += heardFrom[i].startsWith("HTTP/1.1 503") ? 1 : 0;
        }
        return refused;
    };
    EXPECT_TRUE(QTest::qWaitFor([&]() { return refusedOnes() >= 2; }, 10000)) << refusedOnes();
    EXPECT_EQ(refusedOnes(), 2);
    EXPECT_TRUE(clients.signUp(other, QStringLiteral("during-trickle@example.org")).startsWith("HTTP/1.1 200"));
    const QByteArray head = "ET /rest/v1/profiles HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + QByteArray(40, 'x');
    clock.restart();
    for (int at = 0; at < head.size() && tight->openConnectionsFrom("127.0.0.2") > 0; ++at) {
        for (auto& socket : trickled) {
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write(head.mid(at, 1));
        }
        QTest::qWait(100);
    }
    EXPECT_EQ(tight->openConnectionsFrom("127.0.0.2"), 0);
    EXPECT_LT(clock.elapsed(), limits.headTimeoutMs + 5000);
    for (auto& socket : trickled)
        EXPECT_TRUE(LoopbackClients::closedByPeer(*socket, 5000));
}

// Large bodies arriving together share one budget: those beyond it are refused before they are
// sent, a small request still goes through, and the budget is whole again afterwards.
TEST_F(GatewayWireTest, LargeBodiesInFlightShareOneBudget)
{
    ConnectionLimits limits;
    limits.maxBodyBytes = 4 * 1024 * 1024;
    limits.bodyBudgetBytes = 7 * 1024 * 1024;
    QString error;
    auto tight = startGateway(false, &error, 0, limits);
    ASSERT_TRUE(tight) << error.toStdString();
    const LoopbackClients clients(tight->port());
    const QByteArray body = R"({"p_name":")" + QByteArray(3 * 1024 * 1024, 'x') + R"(","p_local_ref":"t1"})";
    const QByteArray head = "POST /rest/v1/rpc/share_team HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + kApiKey
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";

    std::vector<std::unique_ptr<QTcpSocket>> senders;
    for (int i = 0; i < 4; ++i) {
        senders.push_back(clients.open(QStringLiteral("127.0.0.%1").arg(2 + i)));
        senders.back()->write(head + body.left(1000));
        senders.back()->waitForBytesWritten(1000);
    }
    // Those beyond the budget are refused at once; the admitted ones wait for their bodies.
    std::vector<QByteArray> heardFrom(senders.size());
    const auto answered = [&] {
        std::size_t count = 0;
        for (std::size_t i = 0; i < senders.size(); ++i) {
            heardFrom[i] += senders[i]->readAll();
            count += heardFrom[i].contains("\r\n\r\n") ? 1 : 0;
        }
        return count;
    };
    EXPECT_TRUE(QTest::qWaitFor([&]() { return answered() >= 2; }, 10000)) << answered();
    std::vector<QTcpSocket*> admitted;
    for (std::size_t i = 0; i < senders.size(); ++i) {
        heardFrom[i] += senders[i]->readAll();
        if (heardFrom[i].isEmpty())
            admitted.push_back(senders[i].get());
        else
            EXPECT_TRUE(heardFrom[i].startsWith("HTTP/1.1 503")) << heardFrom[i].left(200).toStdString();
    }
    ASSERT_EQ(admitted.size(), 2u);
    EXPECT_GT(tight->bodyBytesHeld(), 5 * 1024 * 1024);
    EXPECT_TRUE(clients.signUp(QStringLiteral("127.0.0.9"), QStringLiteral("small@example.org")).startsWith("HTTP/1.1 200"));

    for (QTcpSocket* socket : admitted)
        socket->write(body.mid(1000));
    for (QTcpSocket* socket : admitted) {
        const QByteArray got = LoopbackClients::answer(*socket, 20000);
        EXPECT_TRUE(got.startsWith("HTTP/1.1 ")) << got.left(200).toStdString();
        EXPECT_FALSE(got.startsWith("HTTP/1.1 503")) << got.left(200).toStdString();
        EXPECT_FALSE(got.startsWith("HTTP/1.1 413")) << got.left(200).toStdString();
        // The connection that carried a large body ends with its answer, so its buffers go too.
        EXPECT_TRUE(got.toLower().contains("\r\nconnection: close\r\n")) << got.left(300).toStdString();
        EXPECT_TRUE(LoopbackClients::closedByPeer(*socket, 5000));
    }
    EXPECT_TRUE(QTest::qWaitFor([&]() { return tight->bodyBytesHeld() == 0; }, 5000)) << tight->bodyBytesHeld();
    // With the budget free again, a body of the same size is taken.
    auto again = clients.open(QStringLiteral("127.0.0.2"));
    again->write(head + body);
    const QByteArray got = LoopbackClients::answer(*again, 20000);
    EXPECT_FALSE(got.startsWith("HTTP/1.1 503")) << got.left(200).toStdString();
}

// Fresh accounts are what multiplies a client's tries where the database counts per account: one
// address makes only so many per window, other addresses are not held back.
TEST_F(GatewayWireTest, SignUpsPerAddressAreLimitedPerWindow)
{
    QString error;
    auto limited = startGateway(false, &error, 0, {}, [](GatewaySettings& s) {
        s.signUpsPerAddress = 3;
        s.signUpWindowSecs = 300;
    });
    ASSERT_TRUE(limited) << error.toStdString();
    const LoopbackClients clients(limited->port());
    const QString guesser = QStringLiteral("127.0.0.2");
    EXPECT_TRUE(clients.signUp(guesser, QStringLiteral("g1@example.org")).startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(clients.request(guesser, "POST", "/auth/v1/signup", "{}").startsWith("HTTP/1.1 200")); // anonymous
    EXPECT_TRUE(clients.signUp(guesser, QStringLiteral("g2@example.org")).startsWith("HTTP/1.1 200"));
    for (const QByteArray& body : {QByteArray("{}"), QByteArray(R"({"email":"g3@example.org","password":"correct horse"})")}) {
        const QByteArray refused = clients.request(guesser, "POST", "/auth/v1/signup", body);
        EXPECT_TRUE(refused.startsWith("HTTP/1.1 429")) << refused.toStdString();
        EXPECT_TRUE(refused.contains("over_request_rate_limit")) << refused.toStdString();
        // The wait until the first sign-up of the window leaves it.
        EXPECT_GE(headerOf(refused, "retry-after").toInt(), 250) << refused.toStdString();
        EXPECT_LE(headerOf(refused, "retry-after").toInt(), 300) << refused.toStdString();
    }
    EXPECT_EQ(sql("select count(*) from auth.users where email = 'g3@example.org'").value(), "0");
    EXPECT_TRUE(clients.signUp(QStringLiteral("127.0.0.3"), QStringLiteral("parent@example.org")).startsWith("HTTP/1.1 200"));
    // Signing in is not signing up.
    const QByteArray signIn = clients.request(guesser, "POST", "/auth/v1/token?grant_type=password",
                                              R"({"email":"g1@example.org","password":"correct horse"})");
    EXPECT_TRUE(signIn.startsWith("HTTP/1.1 200")) << signIn.left(200).toStdString();
    skewSecs_ = 301;
    EXPECT_TRUE(clients.signUp(guesser, QStringLiteral("g3@example.org")).startsWith("HTTP/1.1 200"));
}

// A gateway started without a word on sign-ups limits them as the command line does: 30 accounts
// per address and window.
TEST_F(GatewayWireTest, SignUpsAreLimitedByDefault)
{
    QString error;
    auto standard = startGateway(false, &error, 0, {}, [](GatewaySettings& s) {
        const GatewaySettings untouched;
        s.signUpsPerAddress = untouched.signUpsPerAddress;
        s.signUpWindowSecs = untouched.signUpWindowSecs;
    });
    ASSERT_TRUE(standard) << error.toStdString();
    const LoopbackClients clients(standard->port());
    const QString address = QStringLiteral("127.0.0.4");
    for (int n = 0; n < 30; ++n)
        ASSERT_TRUE(clients.request(address, "POST", "/auth/v1/signup", "{}").startsWith("HTTP/1.1 200")) << n;
    EXPECT_TRUE(clients.request(address, "POST", "/auth/v1/signup", "{}").startsWith("HTTP/1.1 429"));
    EXPECT_TRUE(clients.signUp(QStringLiteral("127.0.0.5"), QStringLiteral("parent@example.org")).startsWith("HTTP/1.1 200"));
}

// Avatars stay readable by link for everybody while the bucket's listing shows each caller his own
// folder only.
TEST_F(GatewayWireTest, PublicAvatarLinksOpenForAllWhileListingsShowTheOwnFolder)
{
    const Session ada = signUp(QStringLiteral("ada@example.org"));
    const Session bob = signUp(QStringLiteral("bob@example.org"));
    const QString name = ada.userId + QStringLiteral("/avatar.jpg");
    ASSERT_EQ(call("POST", QStringLiteral("/storage/v1/object/avatars/") + name, jpegBytes("ada's face"), {{"Content-Type", "image/jpeg"}}, ada.accessToken).status, 200);

    const QString link = QStringLiteral("/storage/v1/object/public/avatars/") + name;
    for (const QByteArray& token : {QByteArray(), bob.accessToken, ada.accessToken}) {
        QNetworkRequest request(QUrl(base_ + link));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply* reply = net_.get(request);
        ASSERT_TRUE(QTest::qWaitFor([&]() { return reply->isFinished(); }, 10000));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        EXPECT_EQ(reply->readAll(), jpegBytes("ada's face"));
        delete reply;
    }
    // A link into a bucket that is not public opens for nobody.
    sql("insert into storage.buckets (id, name, public) values ('private-test', 'private-test', false)");
    sql("insert into storage.objects (bucket_id, name) values ('private-test', $1)", {name.toUtf8()});
    EXPECT_EQ(get(QStringLiteral("/storage/v1/object/public/private-test/") + name).status, 404);

    const QJsonObject list{{QStringLiteral("prefix"), ada.userId}, {QStringLiteral("limit"), 100}, {QStringLiteral("offset"), 0}};
    Reply r = post(QStringLiteral("/storage/v1/object/list/avatars"), list, ada.accessToken);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.array().size(), 1) << r.body.toStdString();
    for (const QByteArray& token : {QByteArray(), bob.accessToken}) {
        r = post(QStringLiteral("/storage/v1/object/list/avatars"), list, token);
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        EXPECT_TRUE(r.array().isEmpty()) << r.body.toStdString();
        r = post(QStringLiteral("/storage/v1/object/list/avatars"), QJsonObject{{QStringLiteral("prefix"), QString()}, {QStringLiteral("limit"), 100}}, token);
        EXPECT_FALSE(r.body.contains(ada.userId.toUtf8())) << r.body.toStdString();
    }
}


// An attacker with the address of a real account guesses its password from one address: after a few
// wrong ones every attempt waits, the right password included, and each new failure doubles the
// wait. The owner signing in from elsewhere is not held up, and the guesser gets in once the wait has
// passed (the real owner is never shut out for good).
TEST_F(GatewayWireTest, GuessedPasswordsWaitLongerWithoutShuttingOutTheOwner)
{
    signUp(QStringLiteral("ada@example.org"));
    std::atomic<qint64> clock{QDateTime::currentSecsSinceEpoch()};
    const auto guarded = startGatewayOnClock(clock);
    ASSERT_TRUE(guarded);
    const LoopbackClients clients(guarded->port());
    const SignInLimits limits;
    const QString guesser = QStringLiteral("127.0.0.2");
    const QByteArray path = "/auth/v1/token?grant_type=password";
    auto signIn = [&](const QString& from, const QString& password) {
        return clients.request(from, "POST", path, passwordBody(QStringLiteral("ada@example.org"), password));
    };

    QList<int> statuses;
    for (int n = 0; n < 40; ++n) {
        const QByteArray got = signIn(guesser, QStringLiteral("guess %1").arg(n));
        statuses.append(statusOf(got));
        if (statusOf(got) == 429) {
            EXPECT_GE(headerOf(got, "retry-after").toInt(), 1) << got.toStdString();
            EXPECT_LE(headerOf(got, "retry-after").toInt(), limits.firstWaitSecs) << got.toStdString();
            EXPECT_TRUE(got.contains("over_request_rate_limit")) << got.toStdString();
        }
    }
    EXPECT_EQ(statuses.count(400), limits.perAccountAndAddress) << statuses.size();
    EXPECT_EQ(statuses.count(429), 40 - limits.perAccountAndAddress);
    QByteArray right = signIn(guesser, QStringLiteral("correct horse"));
    EXPECT_EQ(statusOf(right), 429) << right.toStdString();
    EXPECT_FALSE(right.contains("access_token"));

    // Each failure after a wait doubles the next one.
    for (int doubling = 1; doubling <= 3; ++doubling) {
        clock += headerOf(right, "retry-after").toInt() + 1;
        EXPECT_EQ(statusOf(signIn(guesser, QStringLiteral("wrong again"))), 400);
        right = signIn(guesser, QStringLiteral("correct horse"));
        EXPECT_EQ(statusOf(right), 429) << right.toStdString();
        EXPECT_EQ(headerOf(right, "retry-after").toInt(), limits.firstWaitSecs << doubling) << right.toStdString();
    }

    const QByteArray owner = signIn(QStringLiteral("127.0.0.3"), QStringLiteral("correct horse"));
    EXPECT_EQ(statusOf(owner), 200) << owner.toStdString();
    clock += headerOf(right, "retry-after").toInt() + 1;
    right = signIn(guesser, QStringLiteral("correct horse"));
    EXPECT_EQ(statusOf(right), 200) << right.toStdString();
    // The right password starts the count again.
    EXPECT_EQ(statusOf(signIn(guesser, QStringLiteral("one slip"))), 400);
    EXPECT_EQ(statusOf(signIn(guesser, QStringLiteral("correct horse"))), 200);
}

// The other two counts: one address trying many accounts (existing or not, one guess each), and
// many addresses guessing one account. Both wait once their allowance is spent; others do not.
TEST_F(GatewayWireTest, SignInWaitsCountPerAddressAndPerAccount)
{
    signUp(QStringLiteral("ada@example.org"));
    signUp(QStringLiteral("bob@example.org"));
    std::atomic<qint64> clock{QDateTime::currentSecsSinceEpoch()};
    const auto guarded = startGatewayOnClock(clock);
    ASSERT_TRUE(guarded);
    const LoopbackClients clients(guarded->port());
    const SignInLimits limits;
    const QByteArray path = "/auth/v1/token?grant_type=password";

    const QString sprayer = QStringLiteral("127.0.0.4");
    for (int n = 0; n < limits.perAddress; ++n) {
        const QString email = n == 0 ? QStringLiteral("bob@example.org") : QStringLiteral("nobody%1@example.org").arg(n);
        EXPECT_EQ(statusOf(clients.request(sprayer, "POST", path, passwordBody(email, QStringLiteral("summer2024")))), 400) << n;
    }
    QByteArray got = clients.request(sprayer, "POST", path, passwordBody(QStringLiteral("ada@example.org"), QStringLiteral("correct horse")));
    EXPECT_EQ(statusOf(got), 429) << got.toStdString();
    EXPECT_EQ(statusOf(clients.request(QStringLiteral("127.0.0.5"), "POST", path,
                                       passwordBody(QStringLiteral("bob@example.org"), QStringLiteral("correct horse")))), 200);

    // Many addresses, each within its own allowance, together spend the account's.
    int sent = 0;
    for (int address = 0; sent < limits.perAccount; ++address) {
        for (int n = 0; n < limits.perAccountAndAddress - 1 && sent < limits.perAccount; ++n, ++sent) {
            EXPECT_EQ(statusOf(clients.request(QStringLiteral("127.0.1.%1").arg(address + 1), "POST", path,
                                               passwordBody(QStringLiteral("ada@example.org"), QStringLiteral("guess")))), 400) << sent;
        }
    }
    // The account's wait holds the addresses that guessed; one that never failed for it is not held.
    got = clients.request(QStringLiteral("127.0.1.1"), "POST", path, passwordBody(QStringLiteral("ada@example.org"), QStringLiteral("correct horse")));
    EXPECT_EQ(statusOf(got), 429) << got.toStdString();
    EXPECT_LE(headerOf(got, "retry-after").toInt(), limits.firstWaitSecs);
    got = clients.request(QStringLiteral("127.0.2.1"), "POST", path, passwordBody(QStringLiteral("ada@example.org"), QStringLiteral("correct horse")));
    EXPECT_EQ(statusOf(got), 200) << got.toStdString();
    clock += limits.firstWaitSecs + 1;
    got = clients.request(QStringLiteral("127.0.1.1"), "POST", path, passwordBody(QStringLiteral("ada@example.org"), QStringLiteral("correct horse")));
    EXPECT_EQ(statusOf(got), 200) << got.toStdString();
}


// Uploads meant to run as pages of the gateway's address: the avatars bucket takes only the JPEG
// pictures the application makes, judged by their first bytes, whatever name or type they carry;
// a bucket that takes any file serves what is not a picture as a download that nothing executes.
TEST_F(GatewayWireTest, UploadedPagesAreNeverServedAsPages)
{
    const Session ada = signUp(QStringLiteral("ada@example.org"));
    const QString avatars = QStringLiteral("/storage/v1/object/avatars/") + ada.userId + u'/';
    const QByteArray page = "<html><body><script>fetch('/auth/v1/user')</script></body></html>";
    const QByteArray svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" onload="alert(document.domain)"/>)svg";
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + "rest of a picture";
    struct Refused {
        const char* name;
        QByteArray bytes;
        QByteArray type;
        int status;
    };
    const Refused refused[] = {
        {"page.html", page, "text/html", 415},
        {"face.svg", svg, "image/svg+xml", 415},
        {"avatar.jpg", page, "image/jpeg", 415},       // a page that claims to be a picture
        {"avatar.jpg", png, "image/png", 415},         // a picture of a type the application does not write
        {"avatar.jpg", jpegBytes(QByteArray(3 * 1024 * 1024, 'x')), "image/jpeg", 413}, // above the 2 MiB of an avatar
    };
    for (const Refused& c : refused) {
        const Reply r = call("POST", avatars + QString::fromLatin1(c.name), c.bytes, {{"Content-Type", c.type}, {"x-upsert", "true"}}, ada.accessToken);
        EXPECT_EQ(r.status, c.status) << c.name << ' ' << r.body.toStdString();
        EXPECT_FALSE(QFile::exists(tempPath(QStringLiteral("objects/avatars/") + ada.userId + u'/' + QString::fromLatin1(c.name)))) << c.name;
    }
    EXPECT_EQ(sql("select count(*) from storage.objects where bucket_id = 'avatars'").value(), "0");

    // A real picture sent with a page's type is stored and served as the picture it is.
    Reply r = call("POST", avatars + QStringLiteral("avatar.jpg"), jpegBytes("face"), {{"Content-Type", "text/html"}}, ada.accessToken);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    r = call("GET", QStringLiteral("/storage/v1/object/public/avatars/") + ada.userId + QStringLiteral("/avatar.jpg"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers.value("content-type"), "image/jpeg");
    EXPECT_EQ(r.headers.value("x-content-type-options"), "nosniff");
    EXPECT_TRUE(r.headers.value("content-security-policy").contains("sandbox"));
    EXPECT_FALSE(r.headers.contains("content-disposition"));
    // One avatar per account: a second picture under another name is refused.
    r = call("POST", avatars + QStringLiteral("second.jpg"), jpegBytes("again"), {{"Content-Type", "image/jpeg"}}, ada.accessToken);
    EXPECT_EQ(r.status, 400) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains("QUOTA_EXCEEDED")) << r.body.toStdString();

    // Where any file is taken, only a picture that is what it says is shown.
    addOwnFolderBucket("files");
    const QString files = QStringLiteral("/storage/v1/object/files/") + ada.userId + u'/';
    struct Served {
        const char* name;
        QByteArray bytes;
        QByteArray uploadedAs;
        QByteArray servedAs;
        bool download;
    };
    const Served served[] = {
        {"page.html", page, "text/html", "application/octet-stream", true},
        {"face.svg", svg, "image/svg+xml", "application/octet-stream", true},
        {"page.xhtml", page, "application/xhtml+xml; charset=utf-8", "application/octet-stream", true},
        {"fake.png", page, "image/png", "application/octet-stream", true},
        {"notes.txt", "plain words", "text/plain; charset=utf-8", "text/plain", true},
        {"picture.png", png, "image/png", "image/png", false},
    };
    for (const Served& c : served) {
        const QString name = QString::fromLatin1(c.name);
        r = call("POST", files + enc(name), c.bytes, {{"Content-Type", c.uploadedAs}}, ada.accessToken);
        ASSERT_EQ(r.status, 200) << c.name << ' ' << r.body.toStdString();
        const Reply sign = post(QStringLiteral("/storage/v1/object/sign/files/") + ada.userId + u'/' + enc(name),
                                QJsonObject{{QStringLiteral("expiresIn"), 60}}, ada.accessToken);
        ASSERT_EQ(sign.status, 200) << sign.body.toStdString();
        // Read with the session and by the signed link alike.
        for (const Reply& got : {get(files + enc(name), ada.accessToken),
                                 call("GET", QStringLiteral("/storage/v1") + sign.object().value(QStringLiteral("signedURL")).toString())}) {
            EXPECT_EQ(got.status, 200) << c.name;
            EXPECT_EQ(got.body, c.bytes) << c.name;
            EXPECT_EQ(got.headers.value("content-type"), c.servedAs) << c.name;
            EXPECT_EQ(got.headers.value("x-content-type-options"), "nosniff") << c.name;
            EXPECT_TRUE(got.headers.value("content-security-policy").contains("sandbox")) << c.name;
            const QByteArray disposition = got.headers.value("content-disposition");
            EXPECT_EQ(disposition.startsWith("attachment;"), c.download) << c.name << ' ' << disposition.toStdString();
            EXPECT_FALSE(disposition.contains('"')) << disposition.toStdString();
        }
    }
}

// One account trying to fill the server's disk: its trash and its storage folder each have a
// quota, refused with QUOTA_EXCEEDED; safety copies of items that left the trash make room first,
// and a refused write loses nothing that was stored.
TEST_F(GatewayWireTest, OneAccountCannotFillTheServersDisk)
{
    const Session ada = signUp(QStringLiteral("ada@example.org"));
    auto item = [](const QString& id, qsizetype bytes) {
        QByteArray noise(bytes * 3 / 4, Qt::Uninitialized);
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char(QRandomGenerator::global()->bounded(256));
        return QJsonObject{{QStringLiteral("p_item"),
                            QJsonObject{{QStringLiteral("local_id"), id}, {QStringLiteral("kind"), QStringLiteral("match")},
                                        {QStringLiteral("title"), id}, {QStringLiteral("deleted_at"), 1765000000000.0},
                                        {QStringLiteral("expires_at"), 4102444800000.0},
                                        {QStringLiteral("payload"), QJsonObject{{QStringLiteral("noise"), QString::fromLatin1(noise.toBase64())}}}}}};
    };
    auto push = [&](const QString& id, qsizetype bytes) { return post(QStringLiteral("/rest/v1/rpc/trash_push"), item(id, bytes), ada.accessToken); };
    auto leave = [&](const QString& id) {
        return post(QStringLiteral("/rest/v1/rpc/trash_leave"),
                    QJsonObject{{QStringLiteral("p_item"), QJsonObject{{QStringLiteral("local_id"), id}, {QStringLiteral("reason"), QStringLiteral("restored")}}}},
                    ada.accessToken);
    };
    auto ids = [&]() {
        return sql("select coalesce(string_agg(local_id || case when left_at is null then '' else '(left)' end, ',' order by local_id), '') "
                   "from trash_items").value();
    };

    // The attack as it came (items of 40 MB of noise, one after another) with the quotas set low,
    // so that each rule shows without hundreds of megabytes of traffic.
    sql("update private.quotas set value = 3 where name = 'trash_entries'");
    sql("update private.quotas set value = 350000 where name = 'trash_bytes'");
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        ASSERT_EQ(push(id, 100'000).status, 204) << id.toStdString();
    Reply r = push(QStringLiteral("d"), 10);
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(r.body.contains("at most 3 items")) << r.body.toStdString();
    ASSERT_EQ(leave(QStringLiteral("a")).status, 204);
    EXPECT_EQ(push(QStringLiteral("d"), 100'000).status, 204); // the safety copy of a gave way
    EXPECT_EQ(ids(), "b,c,d");
    ASSERT_EQ(leave(QStringLiteral("b")).status, 204);
    r = push(QStringLiteral("e"), 300'000); // too large even without the safety copy
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(r.body.contains("QUOTA_EXCEEDED")) << r.body.toStdString();
    EXPECT_EQ(ids(), "b(left),c,d");
    EXPECT_EQ(push(QStringLiteral("c"), 100'000).status, 204); // an item pushed again replaces itself

    // Storage: all of an account's objects together.
    addOwnFolderBucket("files");
    const QString files = QStringLiteral("/storage/v1/object/files/") + ada.userId + u'/';
    EXPECT_EQ(call("POST", files + QStringLiteral("one.bin"), QByteArray(6 * 1024 * 1024, 'x'), {{"Content-Type", "application/octet-stream"}}, ada.accessToken).status, 200);
    r = call("POST", files + QStringLiteral("two.bin"), QByteArray(6 * 1024 * 1024, 'y'), {{"Content-Type", "application/octet-stream"}}, ada.accessToken);
    EXPECT_EQ(r.status, 400) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains("QUOTA_EXCEEDED")) << r.body.toStdString();
    EXPECT_FALSE(QFile::exists(tempPath(QStringLiteral("objects/files/") + ada.userId + QStringLiteral("/two.bin"))));
    EXPECT_EQ(get(files + QStringLiteral("one.bin"), ada.accessToken).body.size(), 6 * 1024 * 1024);
}


// The workers taken in turn: a client with a pile of requests that do not finish holds at most its
// share of the workers, and another client's request runs meanwhile and comes back first.
TEST(GatewayFairWorkers, OneClientsPileLeavesAWorkerForOthers)
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    const auto fair = std::make_shared<FairWorkers>(&pool);
    ASSERT_EQ(fair->perClient(), 3);
    QSemaphore release;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> greedyDone{0};
    for (int i = 0; i < 24; ++i) {
        fair->submit("greedy", [&]() {
            const int now = ++running;
            for (int seen = mostAtOnce.load(); now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
            }
            release.acquire();
            --running;
            ++greedyDone;
        });
    }
    // The greedy client's share is taken, and no more of it.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return running.load() == 3; }, 10000)) << running.load();
    std::atomic<bool> otherDone{false};
    fair->submit("other", [&]() { otherDone = true; });
    EXPECT_TRUE(QTest::qWaitFor([&]() { return otherDone.load(); }, 10000));
    EXPECT_EQ(greedyDone.load(), 0);
    EXPECT_EQ(mostAtOnce.load(), 3);
    release.release(24);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return greedyDone.load() == 24; }, 10000)) << greedyDone.load();
    EXPECT_LE(mostAtOnce.load(), 3);
    pool.waitForDone();
}

// One account's pile of requests stuck in the database (its trash writes wait on a lock) from one
// address: another account's read from another address is answered while they wait, and the pile
// is answered too once the lock goes.
TEST_F(GatewayWireTest, OneClientsStuckRequestsDoNotHoldUpAnother)
{
    const Session ada = signUp(QStringLiteral("ada@example.org"));
    const Session bob = signUp(QStringLiteral("bob@example.org"));
    PgConnection holder(db_->conninfo());
    ASSERT_TRUE(holder.exec("select pg_advisory_lock(hashtextextended('trash:' || $1, 0))", {ada.userId.toUtf8()}).ok);
    const LoopbackClients clients(gateway_->port());
    std::vector<std::unique_ptr<QTcpSocket>> pile;
    for (int i = 0; i < 24; ++i) {
        const QByteArray body = R"({"p_item":{"local_id":"stuck)" + QByteArray::number(i)
            + R"(","kind":"match","deleted_at":1765000000000,"expires_at":4102444800000,"payload":{}}})";
        pile.push_back(clients.open(QStringLiteral("127.0.0.2")));
        pile.back()->write("POST /rest/v1/rpc/trash_push HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + kApiKey + "\r\nAuthorization: Bearer "
                           + ada.accessToken + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                           + "\r\n\r\n" + body);
    }
    // The pile has reached the database and waits there.
    EXPECT_TRUE(QTest::qWaitFor([&]() {
        return sql("select count(*) from pg_stat_activity where wait_event_type = 'Lock'").value().toInt() >= 2;
    }, 10000));

    auto read = clients.open(QStringLiteral("127.0.0.3"));
    read->write("GET /rest/v1/profiles?select=id HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + kApiKey + "\r\nAuthorization: Bearer "
                + bob.accessToken + "\r\n\r\n");
    const QByteArray answer = LoopbackClients::answer(*read, 10000);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(200).toStdString();
    for (const auto& socket : pile)
        EXPECT_EQ(socket->bytesAvailable(), 0);

    ASSERT_TRUE(holder.exec("select pg_advisory_unlock_all()").ok);
    for (std::size_t i = 0; i < pile.size(); ++i) {
        const QByteArray got = LoopbackClients::answer(*pile[i], 20000);
        EXPECT_TRUE(got.startsWith("HTTP/1.1 204")) << i << ' ' << got.left(200).toStdString();
    }
    EXPECT_EQ(sql("select count(*) from trash_items where local_id like 'stuck%'").value(), "24");
}

// ---------------------------------------------------------------------------------------------
// What one connection, one body or one account behind a shared address can take of the gateway.

// The resident memory of this process, which runs the gateway, in bytes.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

constexpr qint64 kMiB = 1024 * 1024;

// One anonymous connection asks for a public 2 MiB picture again and again without reading the
// answers: the gateway holds one answer at a time and closes the connection once its unread
// requests pile up, instead of building every answer. A client that does read its pipelined
// answers gets them all, whole and in order.
TEST_F(GatewayWireTest, PipelinedRequestsWaitForTheAnswersBeforeThem)
{
    const Session ada = signUp(QStringLiteral("ada@example.org"));
    const QString name = ada.userId + QStringLiteral("/avatar.jpg");
    QByteArray picture = jpegBytes(QByteArray(2 * kMiB - 8, 'p'));
    for (qsizetype i = 4; i < picture.size(); i += 4096)
        picture[i] = char('a' + (i / 4096) % 26);
    ASSERT_EQ(call("POST", QStringLiteral("/storage/v1/object/avatars/") + name, picture, {{"Content-Type", "image/jpeg"}}, ada.accessToken).status, 200);
    const QByteArray read = "GET /storage/v1/object/public/avatars/" + name.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const LoopbackClients clients(gateway_->port());

    auto reader = clients.open(QStringLiteral("127.0.0.2"));
    reader->write(read + read + read);
    QByteArray got;
    ASSERT_TRUE(QTest::qWaitFor([&]() { got += reader->readAll(); return got.size() >= 3 * picture.size(); }, 30000)) << got.size();
    for (int i = 0; i < 3; ++i) {
        const qsizetype head = got.indexOf("\r\n\r\n");
        ASSERT_GT(head, 0) << i;
        EXPECT_EQ(statusOf(got), 200) << i;
        EXPECT_EQ(headerOf(got, "content-length").toLongLong(), picture.size()) << i;
        EXPECT_TRUE(got.mid(head + 4, picture.size()) == picture) << i;
        got = got.mid(head + 4 + picture.size());
    }
    EXPECT_TRUE(got.isEmpty());

    const qint64 before = residentBytes();
    auto flooder = clients.open(QStringLiteral("127.0.0.3"));
    flooder->setReadBufferSize(64 * 1024);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return gateway_->openConnectionsFrom("127.0.0.3") == 1; }, 10000));
    QByteArray flood;
    for (int i = 0; i < 200; ++i)
        flood += read;
    flooder->write(flood);
    // Cut off once its unread requests pile up, long before the 200 answers (400 MiB) are built.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return gateway_->openConnectionsFrom("127.0.0.3") == 0; }, 20000));
    EXPECT_LT(residentBytes() - before, 120 * kMiB) << (residentBytes() - before) / kMiB << " MiB";
    // The gateway answers others as before.
    EXPECT_EQ(get(QStringLiteral("/storage/v1/object/public/avatars/") + name).body, picture);
}

// A JSON body of nothing but tiny values costs the parser and the database far more than its bytes
// (a 44 MB body of "0," took half a gigabyte before failing): it is refused before it is parsed,
// whichever of the parsing routes it takes, and nothing of it is stored.
TEST_F(GatewayWireTest, BodiesOfCountlessValuesAreRefusedBeforeParsing)
{
    const Session ada = signUp(QStringLiteral("ada@example.org"));
    const qint64 values = ConnectionLimits{}.maxBodyValues + 1000;
    QByteArray zeros;
    zeros.reserve(values * 2 + 64);
    for (qint64 i = 0; i < values; ++i)
        zeros += "0,";
    zeros.chop(1);
    const QByteArray item = R"({"p_item":{"local_id":"many","kind":"match","deleted_at":1765000000000,"expires_at":4102444800000,"payload":[)"
        + zeros + "]}}";
    const qint64 before = residentBytes();
    QElapsedTimer clock;
    clock.start();
    const Reply pushed = call("POST", QStringLiteral("/rest/v1/rpc/trash_push"), item, {}, ada.accessToken);
    EXPECT_EQ(pushed.status, 413) << pushed.body.left(300).toStdString();
    EXPECT_TRUE(pushed.object().value(QStringLiteral("message")).toString().contains(QStringLiteral("values"))) << pushed.body.left(300).toStdString();
    const Reply rows = call("POST", QStringLiteral("/rest/v1/team_shared_data"), "[" + zeros + "]", {}, ada.accessToken);
    EXPECT_EQ(rows.status, 413) << rows.body.left(300).toStdString();
    const Reply signIn = call("POST", QStringLiteral("/auth/v1/token?grant_type=password"), R"({"email":[)" + zeros + "]}");
    EXPECT_EQ(signIn.status, 413) << signIn.body.left(300).toStdString();
    // Each body was in memory a few times over while it was read, never parsed.
    EXPECT_LT(residentBytes() - before, 200 * kMiB) << (residentBytes() - before) / kMiB << " MiB";
    EXPECT_EQ(sql("select count(*) from trash_items where local_id = 'many'").value(), "0");
    // A body within the count goes through as before.
    const QByteArray fewer = R"({"p_item":{"local_id":"fewer","kind":"match","deleted_at":1765000000000,"expires_at":4102444800000,"payload":{"a":[)"
        + zeros.left(20000 * 2 - 1) + "]}}}";
    const Reply taken = call("POST", QStringLiteral("/rest/v1/rpc/trash_push"), fewer, {}, ada.accessToken);
    EXPECT_EQ(taken.status, 204) << taken.body.left(300).toStdString();
}

TEST(GatewayBodyValues, AreCountedOutsideStringsOnly)
{
    struct Case {
        const char* json;
        qint64 limit;
        bool within;
    };
    const Case cases[] = {
        {"", 1, true},
        {"0", 1, true},
        {"[0,0]", 2, false},
        {"[0,0]", 3, true},
        {R"({"a":1,"b":[2,3]})", 5, true},
        {R"({"a":1,"b":[2,3]})", 4, false},
        // Separators inside strings, escaped quotes included, are text.
        {R"(["a,b,c,d,[{", "x\",y,z"])", 3, true},
        {R"(["\\",0,0])", 3, false},
        {R"(["\\",0,0])", 4, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonValuesWithin(QByteArray(c.json), c.limit), c.within) << c.json << " within " << c.limit;
}

// Accounts behind one address (a club's network) take their turns each: one account's pile of
// requests stuck in the database does not hold up another account's read from the same address,
// nor an anonymous caller's there; the address still holds no more than its share.
TEST(GatewayFairWorkers, AccountsBehindOneAddressTakeTheirOwnTurns)
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    const auto fair = std::make_shared<FairWorkers>(&pool);
    ASSERT_EQ(fair->perClient(), 3);
    ASSERT_EQ(fair->perAccount(), 2);
    QSemaphore release;
    std::atomic<int> running{0};
    std::atomic<int> done{0};
    const auto stuck = [&]() {
        ++running;
        release.acquire();
        --running;
        ++done;
    };
    for (int i = 0; i < 24; ++i)
        fair->submit("10.0.0.1", "greedy", stuck);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return running.load() == 2; }, 10000)) << running.load();
    std::atomic<bool> otherDone{false};
    fair->submit("10.0.0.1", "other", [&]() { otherDone = true; });
    EXPECT_TRUE(QTest::qWaitFor([&]() { return otherDone.load(); }, 10000));
    std::atomic<bool> anonymousDone{false};
    fair->submit("10.0.0.1", [&]() { anonymousDone = true; });
    EXPECT_TRUE(QTest::qWaitFor([&]() { return anonymousDone.load(); }, 10000));

    // A second greedy account at the address: the address as a whole keeps to its share, and
    // another address still finds a worker.
    for (int i = 0; i < 24; ++i)
        fair->submit("10.0.0.1", "greedier", stuck);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return running.load() == 3; }, 10000)) << running.load();
    QTest::qWait(200);
    EXPECT_EQ(running.load(), 3);
    std::atomic<bool> elsewhereDone{false};
    fair->submit("10.0.0.2", [&]() { elsewhereDone = true; });
    EXPECT_TRUE(QTest::qWaitFor([&]() { return elsewhereDone.load(); }, 10000));
    release.release(48);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return done.load() == 48; }, 10000)) << done.load();
    pool.waitForDone();
}

TEST_F(GatewayWireTest, OneAccountsStuckRequestsDoNotHoldUpAnotherBehindTheSameAddress)
{
    const Session ada = signUp(QStringLiteral("ada@example.org"));
    const Session bob = signUp(QStringLiteral("bob@example.org"));
    PgConnection holder(db_->conninfo());
    ASSERT_TRUE(holder.exec("select pg_advisory_lock(hashtextextended('trash:' || $1, 0))", {ada.userId.toUtf8()}).ok);
    const LoopbackClients clients(gateway_->port());
    const QString shared = QStringLiteral("127.0.0.2");
    std::vector<std::unique_ptr<QTcpSocket>> pile;
    for (int i = 0; i < 24; ++i) {
        const QByteArray body = R"({"p_item":{"local_id":"stuck)" + QByteArray::number(i)
            + R"(","kind":"match","deleted_at":1765000000000,"expires_at":4102444800000,"payload":{}}})";
        pile.push_back(clients.open(shared));
        pile.back()->write("POST /rest/v1/rpc/trash_push HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + kApiKey + "\r\nAuthorization: Bearer "
                           + ada.accessToken + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                           + "\r\n\r\n" + body);
    }
    EXPECT_TRUE(QTest::qWaitFor([&]() {
        return sql("select count(*) from pg_stat_activity where wait_event_type = 'Lock'").value().toInt() >= 2;
    }, 10000));

    // Bob's read, and an anonymous one the database refuses: both answered while Ada's pile waits.
    for (const auto& [token, status] : {std::pair{bob.accessToken, 200}, std::pair{kApiKey, 401}}) {
        auto read = clients.open(shared);
        read->write("GET /rest/v1/profiles?select=id HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + kApiKey + "\r\nAuthorization: Bearer " + token
                    + "\r\n\r\n");
        const QByteArray answer = LoopbackClients::answer(*read, 10000);
        EXPECT_EQ(statusOf(answer), status) << answer.left(200).toStdString();
    }
    for (const auto& socket : pile)
        EXPECT_EQ(socket->bytesAvailable(), 0);

    ASSERT_TRUE(holder.exec("select pg_advisory_unlock_all()").ok);
    for (std::size_t i = 0; i < pile.size(); ++i) {
        const QByteArray got = LoopbackClients::answer(*pile[i], 20000);
        EXPECT_TRUE(got.startsWith("HTTP/1.1 204")) << i << ' ' << got.left(200).toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// What a hostile account, or a stranger with an address, can take from the sign-in side.

// The mails in the gateway's outbox addressed to `to`.
int mailsTo(const QString& folder, const QString& to)
{
    int count = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile mail(dir.filePath(name));
        if (mail.open(QIODevice::ReadOnly) && mail.readLine().trimmed() == "To: " + to.toUtf8())
            ++count;
    }
    return count;
}

// A thief holding the tokens of one of the owner's sessions: a token alone sets no new password once
// its session signed in a while ago, and when the owner sets one (after a fresh sign-in) every other
// session ends, so the thief's refresh token renews nothing and his token reads no account.
TEST_F(GatewayWireTest, AStolenSessionCannotSetThePasswordAndEndsWithTheOwnersChange)
{
    const Session ada = signUp(QStringLiteral("ada@example.org"));
    const QJsonObject login{{QStringLiteral("email"), QStringLiteral("ada@example.org")}, {QStringLiteral("password"), QStringLiteral("correct horse")}};
    const Session stolen = sessionOf(post(QStringLiteral("/auth/v1/token?grant_type=password"), login));
    ASSERT_FALSE(stolen.accessToken.isEmpty());
    ASSERT_TRUE(sql("update gateway.sessions set created_at = now() - interval '10 minutes'").ok);

    Reply r = call("PUT", QStringLiteral("/auth/v1/user"), R"({"password":"thief's pick"})", {}, stolen.accessToken);
    EXPECT_EQ(r.status, 400) << r.body.toStdString();
    EXPECT_EQ(r.object().value(QStringLiteral("error_code")).toString(), QStringLiteral("reauthentication_needed"));
    // The same holds for the owner's own old session, renewed or not.
    r = post(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), QJsonObject{{QStringLiteral("refresh_token"), ada.refreshToken}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Session renewed = sessionOf(r);
    EXPECT_EQ(call("PUT", QStringLiteral("/auth/v1/user"), R"({"password":"new horse!"})", {}, renewed.accessToken).status, 400);
    EXPECT_EQ(post(QStringLiteral("/auth/v1/token?grant_type=password"), login).status, 200);

    // The owner signs in again and sets the new password from that fresh session.
    const Session fresh = sessionOf(post(QStringLiteral("/auth/v1/token?grant_type=password"), login));
    r = call("PUT", QStringLiteral("/auth/v1/user"), R"({"password":"new horse!"})", {}, fresh.accessToken);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(post(QStringLiteral("/auth/v1/token?grant_type=password"), login).status, 400);

    for (const Session& ended : {stolen, renewed}) {
        r = post(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), QJsonObject{{QStringLiteral("refresh_token"), ended.refreshToken}});
        EXPECT_EQ(r.status, 400) << r.body.toStdString();
        EXPECT_FALSE(r.body.contains("access_token"));
        r = get(QStringLiteral("/auth/v1/user"), ended.accessToken);
        EXPECT_EQ(r.status, 403) << r.body.toStdString();
        EXPECT_EQ(r.object().value(QStringLiteral("error_code")).toString(), QStringLiteral("session_not_found"));
        EXPECT_EQ(call("PUT", QStringLiteral("/auth/v1/user"), R"({"password":"thief's pick"})", {}, ended.accessToken).status, 403);
    }
    // Only the session that set the password goes on, and it renews as before.
    EXPECT_EQ(sql("select count(*) from gateway.sessions where not revoked and user_id = $1::uuid", {ada.userId.toUtf8()}).value(), "1");
    r = post(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), QJsonObject{{QStringLiteral("refresh_token"), fresh.refreshToken}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(get(QStringLiteral("/auth/v1/user"), sessionOf(r).accessToken).status, 200);
    EXPECT_EQ(post(QStringLiteral("/auth/v1/token?grant_type=password"),
                   QJsonObject{{QStringLiteral("email"), QStringLiteral("ada@example.org")}, {QStringLiteral("password"), QStringLiteral("thief's pick")}})
                  .status,
              400);
}

// A flood of reset requests for one victim sends a few mails, whether or not the address has an
// account; one client spraying many addresses is held too. Metadata beyond its limit is refused before
// it is stored, so no token or sign-in answer grows with it.
TEST_F(GatewayWireTest, ResetMailsAndUserMetadataAreCapped)
{
    const Session ada = signUp(QStringLiteral("ada@example.org"));
    const GatewaySettings standard;
    const QString outbox = tempPath(QStringLiteral("mail"));
    for (const QString& victim : {QStringLiteral("ada@example.org"), QStringLiteral("nobody@example.org")}) {
        QList<int> statuses;
        for (int n = 0; n < 100; ++n) {
            const QString spelling = n % 2 ? victim.toUpper() : QStringLiteral(" ") + victim;
            const Reply r = post(QStringLiteral("/auth/v1/recover"), QJsonObject{{QStringLiteral("email"), spelling}});
            statuses.append(r.status);
            if (r.status == 429) {
                EXPECT_EQ(r.object().value(QStringLiteral("error_code")).toString(), QStringLiteral("over_email_send_rate_limit"));
                EXPECT_GT(r.headers.value("retry-after").toInt(), 0);
                EXPECT_LE(r.headers.value("retry-after").toInt(), standard.mailWindowSecs);
            }
        }
        EXPECT_EQ(statuses.count(200), standard.mailsPerRecipient) << victim.toStdString();
        EXPECT_EQ(statuses.count(429), 100 - standard.mailsPerRecipient) << victim.toStdString();
    }
    EXPECT_EQ(mailsTo(outbox, QStringLiteral("ada@example.org")), standard.mailsPerRecipient);

    const LoopbackClients clients(gateway_->port());
    int sent = 0;
    for (int n = 0; n < 2 * standard.mailsPerAddress; ++n) {
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("email"), QStringLiteral("v%1@example.org").arg(n)}}).toJson();
        sent += statusOf(clients.request(QStringLiteral("127.0.0.6"), "POST", "/auth/v1/recover", body)) == 200;
    }
    EXPECT_EQ(sent, standard.mailsPerAddress);
    // Another client is not held by that one; the victim's mails stay capped.
    EXPECT_EQ(statusOf(clients.request(QStringLiteral("127.0.0.7"), "POST", "/auth/v1/recover", R"({"email":"bob@example.org"})")), 200);
    EXPECT_EQ(statusOf(clients.request(QStringLiteral("127.0.0.7"), "POST", "/auth/v1/recover", R"({"email":"ada@example.org"})")), 429);
    EXPECT_EQ(mailsTo(outbox, QStringLiteral("ada@example.org")), standard.mailsPerRecipient);

    // 30 MB of metadata on the account, at once or piece by piece, and at sign-up.
    const QByteArray huge = R"({"data":{"bio":")" + QByteArray(30 * 1024 * 1024, 'x') + R"("}})";
    Reply r = call("PUT", QStringLiteral("/auth/v1/user"), huge, {}, ada.accessToken);
    EXPECT_TRUE(r.status == 413 || r.status == 422) << r.status;
    const QByteArray piece(standard.maxUserMetadataBytes / 2, 'y');
    EXPECT_EQ(call("PUT", QStringLiteral("/auth/v1/user"), R"({"data":{"a":")" + piece + R"("}})", {}, ada.accessToken).status, 200);
    r = call("PUT", QStringLiteral("/auth/v1/user"), R"({"data":{"b":")" + piece + R"("}})", {}, ada.accessToken);
    EXPECT_EQ(r.status, 422) << r.body.left(300).toStdString();
    EXPECT_EQ(r.object().value(QStringLiteral("error_code")).toString(), QStringLiteral("validation_failed"));
    const QByteArray stored = sql("select octet_length(raw_user_meta_data::text) from auth.users where id = $1::uuid", {ada.userId.toUtf8()}).value();
    EXPECT_LE(stored.toInt(), standard.maxUserMetadataBytes);
    EXPECT_GT(stored.toInt(), piece.size());
    r = call("POST", QStringLiteral("/auth/v1/signup"), R"({"email":"big@example.org","password":"correct horse","data":{"bio":")" + QByteArray(1 << 20, 'x') + R"("}})");
    EXPECT_EQ(r.status, 422);
    EXPECT_EQ(sql("select count(*) from auth.users where email = 'big@example.org'").value(), "0");
    r = post(QStringLiteral("/auth/v1/token?grant_type=password"),
             QJsonObject{{QStringLiteral("email"), QStringLiteral("ada@example.org")}, {QStringLiteral("password"), QStringLiteral("correct horse")}});
    ASSERT_EQ(r.status, 200);
    EXPECT_LT(r.body.size(), 4 * standard.maxUserMetadataBytes);
}

// Guessers spread over ten addresses spend the account's allowance and keep guessing from a fresh
// address whenever the wait ends. The owner signing in from an address that never failed for the
// account gets in; each guessing address is held after its own few tries.
TEST_F(GatewayWireTest, GuessersOnManyAddressesCannotShutTheOwnerOut)
{
    signUp(QStringLiteral("ada@example.org"));
    std::atomic<qint64> clock{QDateTime::currentSecsSinceEpoch()};
    const auto guarded = startGatewayOnClock(clock);
    ASSERT_TRUE(guarded);
    const LoopbackClients clients(guarded->port());
    const SignInLimits limits;
    const QString ada = QStringLiteral("ada@example.org");
    auto signIn = [&](const QString& from, const QString& password) { return clients.signIn(from, ada, password); };
    for (int address = 1; address <= 10; ++address) {
        for (int n = 0; n < limits.perAccountAndAddress; ++n)
            EXPECT_EQ(statusOf(signIn(QStringLiteral("127.0.3.%1").arg(address), QStringLiteral("guess"))), 400);
    }
    for (int round = 0; round < 6; ++round) {
        QByteArray got = signIn(QStringLiteral("127.0.3.1"), QStringLiteral("correct horse"));
        ASSERT_EQ(statusOf(got), 429) << got.toStdString();
        clock += headerOf(got, "retry-after").toInt();
        const QString fresh = QStringLiteral("127.0.4.%1").arg(round + 1);
        for (int n = 0; n < limits.ownTriesWhileAccountWaits; ++n)
            EXPECT_EQ(statusOf(signIn(fresh, QStringLiteral("guess"))), 400) << round;
        got = signIn(fresh, QStringLiteral("correct horse"));
        EXPECT_EQ(statusOf(got), 429) << got.toStdString();
        EXPECT_FALSE(got.contains("access_token"));
    }
    const QByteArray owner = signIn(QStringLiteral("127.0.5.1"), QStringLiteral("correct horse"));
    EXPECT_EQ(statusOf(owner), 200) << owner.toStdString();
}

// With e-mail confirmation on, signing up answers an address with an account as one without: a user
// that looks new, no session, and the account's password unchanged. A wrong password for an unknown
// address costs the same hash work as for a known one.
TEST_F(GatewayWireTest, WhetherAnAddressHasAnAccountDoesNotShow)
{
    QString error;
    auto confirming = startGateway(true, &error);
    ASSERT_TRUE(confirming) << error.toStdString();
    const QString base = confirming->baseUrl();
    const QString outbox = tempPath(QStringLiteral("mail"));
    auto signUpAt = [&](const QString& email, const QString& password) {
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password},
                                                          {QStringLiteral("data"), QJsonObject{{QStringLiteral("role"), QStringLiteral("coach")}}}})
                                    .toJson(QJsonDocument::Compact);
        return call("POST", QStringLiteral("/auth/v1/signup"), body, {}, {}, base);
    };
    const Reply first = signUpAt(QStringLiteral("cara@example.org"), QStringLiteral("correct horse"));
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    const Reply again = signUpAt(QStringLiteral("Cara@example.org"), QStringLiteral("thief's pick"));
    const Reply fresh = signUpAt(QStringLiteral("dora@example.org"), QStringLiteral("correct horse"));
    for (const Reply* r : {&again, &fresh}) {
        ASSERT_EQ(r->status, 200) << r->body.toStdString();
        EXPECT_EQ(r->object().keys(), first.object().keys());
        EXPECT_FALSE(r->object().contains(QStringLiteral("access_token")));
        EXPECT_TRUE(r->object().value(QStringLiteral("email_confirmed_at")).isNull());
        EXPECT_TRUE(r->object().value(QStringLiteral("identities")).toArray().isEmpty());
    }
    EXPECT_EQ(again.object().value(QStringLiteral("email")).toString(), QStringLiteral("cara@example.org"));
    EXPECT_NE(again.object().value(QStringLiteral("id")), first.object().value(QStringLiteral("id")));
    EXPECT_EQ(sql("select count(*) from auth.users where lower(email) = 'cara@example.org'").value(), "1");
    // The unconfirmed account gets its link again; once confirmed, nothing more is sent.
    EXPECT_EQ(mailsTo(outbox, QStringLiteral("cara@example.org")), 2);
    ASSERT_TRUE(sql("update gateway.credentials set confirmed_at = now()").ok);
    EXPECT_EQ(signUpAt(QStringLiteral("cara@example.org"), QStringLiteral("thief's pick")).status, 200);
    EXPECT_EQ(mailsTo(outbox, QStringLiteral("cara@example.org")), 2);
    const QByteArray login = R"({"email":"cara@example.org","password":"correct horse"})";
    EXPECT_EQ(call("POST", QStringLiteral("/auth/v1/token?grant_type=password"), login, {}, {}, base).status, 200);

    // Loose on purpose, for a busy machine: the slow hash dominates both, and a missing one makes a
    // thirtyfold difference.
    auto medianMs = [&](const QString& email) {
        QList<qint64> times;
        for (int n = 0; n < 5; ++n) {
            QElapsedTimer timer;
            timer.start();
            const Reply r = call("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                 passwordBody(email, QStringLiteral("wrong %1").arg(n)), {}, {}, base);
            times.append(timer.elapsed());
            EXPECT_EQ(r.status, 400) << r.body.toStdString();
            EXPECT_EQ(r.object().value(QStringLiteral("error_code")).toString(), QStringLiteral("invalid_credentials"));
        }
        std::sort(times.begin(), times.end());
        return times[2];
    };
    const qint64 known = medianMs(QStringLiteral("dora@example.org"));
    const qint64 unknown = medianMs(QStringLiteral("nobody@example.org"));
    EXPECT_GE(4 * unknown, known) << "known " << known << " ms, unknown " << unknown << " ms";
}

// ---------------------------------------------------------------------------------------------
// What a hostile account still tried to keep: judged by what stays stored and what is served.

// The trash counts each row as a reader gets it back: a payload that compresses to nothing counts
// its whole text, and no column (a title, a date) holds megabytes beside it.
TEST_F(GatewayWireTest, TheTrashCountsWhatItStoresAndSendsBack)
{
    const Session ada = signUp(QStringLiteral("ada@example.org"));
    auto push = [&](const QString& id, const QString& field, const QJsonValue& value) {
        QJsonObject item{{QStringLiteral("local_id"), id}, {QStringLiteral("kind"), QStringLiteral("match")},
                         {QStringLiteral("title"), id}, {QStringLiteral("deleted_at"), 1765000000000.0},
                         {QStringLiteral("expires_at"), 4102444800000.0}, {QStringLiteral("payload"), QJsonObject{}}};
        item.insert(field, value);
        return post(QStringLiteral("/rest/v1/rpc/trash_push"), QJsonObject{{QStringLiteral("p_item"), item}}, ada.accessToken);
    };
    const QString megabyte(1000 * 1000, u'T');
    for (const QString field : {QStringLiteral("title"), QStringLiteral("item_date"), QStringLiteral("kind")}) {
        const Reply r = push(QStringLiteral("long-") + field, field, megabyte);
        EXPECT_EQ(r.status, 400) << field.toStdString();
        EXPECT_TRUE(r.body.contains("TOO_LARGE")) << r.body.toStdString();
    }
    // The attack stored four payloads of 40 MB of one letter in a trash of 64 MiB; here 3 MB each
    // against 4 MiB, so that it stays quick.
    sql("update private.quotas set value = 4194304 where name = 'trash_bytes'");
    const QJsonObject blob{{QStringLiteral("blob"), QString(3 * 1000 * 1000, u'Z')}};
    int taken = 0;
    for (const QString id : {QStringLiteral("z1"), QStringLiteral("z2"), QStringLiteral("z3"), QStringLiteral("z4")}) {
        const Reply r = push(id, QStringLiteral("payload"), blob);
        if (r.status == 204)
            ++taken;
        else
            EXPECT_TRUE(r.body.contains("QUOTA_EXCEEDED")) << r.body.toStdString();
    }
    EXPECT_EQ(taken, 1);
    const Reply all = get(QStringLiteral("/rest/v1/trash_items?select=payload,title,item_date"), ada.accessToken);
    ASSERT_EQ(all.status, 200);
    EXPECT_LE(all.body.size(), 4194304);
    EXPECT_EQ(sql("select count(*) from trash_items").value(), "1");
}

// Shared teams: a number of teams per account, a size per document, and a size and a number of
// training sheets over all documents of the account, each refused before anything is stored.
TEST_F(GatewayWireTest, OneAccountSharesABoundedNumberOfTeamsAndDocuments)
{
    const Session ada = signUp(QStringLiteral("ada@example.org"));
    sql("update private.quotas set value = 3 where name = 'shared_teams'");
    sql("update private.quotas set value = 2000000 where name = 'shared_document_bytes'");
    sql("update private.quotas set value = 3500000 where name = 'shared_bytes'");
    sql("update private.quotas set value = 1000 where name = 'shared_sheets'");
    QStringList teams;
    for (int n = 0; n < 5; ++n) {
        const Reply r = post(QStringLiteral("/rest/v1/rpc/share_team"),
                             QJsonObject{{QStringLiteral("p_name"), QStringLiteral("T")}, {QStringLiteral("p_local_ref"), QStringLiteral("l%1").arg(n)}},
                             ada.accessToken);
        if (n < 3) {
            ASSERT_EQ(r.status, 200) << r.body.toStdString();
            teams.append(r.object().value(QStringLiteral("id")).toString());
        } else {
            EXPECT_EQ(r.status, 400);
            EXPECT_TRUE(r.body.contains("QUOTA_EXCEEDED")) << r.body.toStdString();
            EXPECT_EQ(r.object().value(QStringLiteral("hint")).toString(), QStringLiteral("shared_teams"));
        }
    }
    EXPECT_EQ(sql("select count(*) from teams").value(), "3");

    auto publish = [&](int n, qsizetype pad, int sheets) {
        QJsonArray list;
        for (int i = 0; i < sheets; ++i)
            list.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("s%1").arg(i)}, {QStringLiteral("teamId"), QStringLiteral("l%1").arg(n)}});
        const QJsonObject document{{QStringLiteral("teams"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("l%1").arg(n)},
                                                                                     {QStringLiteral("pad"), QString(pad, u'r')}}}},
                                   {QStringLiteral("trainingSheets"), list}};
        return post(QStringLiteral("/rest/v1/team_shared_data"),
                    QJsonObject{{QStringLiteral("team_id"), teams.at(n)}, {QStringLiteral("data"), document},
                                {QStringLiteral("updated_at"), QStringLiteral("2026-03-01T10:00:00.000Z")}},
                    ada.accessToken, {{"Prefer", "resolution=merge-duplicates"}});
    };
    struct Case {
        int team;
        qsizetype pad;
        int sheets;
        const char* refusedBy; // the quota named in the refusal, or nothing when it is taken
    };
    const Case cases[] = {
        {0, 2'100'000, 0, "shared_document_bytes"},
        {0, 1'500'000, 10, nullptr},
        {1, 1'500'000, 10, nullptr},
        {2, 1'500'000, 0, "shared_bytes"}, // with the other two over the account's total
        {2, 100'000, 990, "shared_sheets"},
        {2, 100'000, 980, nullptr},
        {1, 1'000, 10, nullptr}, // a team published again counts once
    };
    for (const Case& c : cases) {
        const Reply r = publish(c.team, c.pad, c.sheets);
        if (!c.refusedBy) {
            EXPECT_EQ(r.status, 201) << c.team << ' ' << r.body.toStdString();
            continue;
        }
        EXPECT_EQ(r.status, 400) << c.refusedBy;
        EXPECT_EQ(r.object().value(QStringLiteral("hint")).toString(), QString::fromLatin1(c.refusedBy)) << r.body.toStdString();
    }
    EXPECT_EQ(sql("select count(*) from team_sheets").value(), "1000");
    EXPECT_LE(sql("select sum(octet_length(data::text)) from private.team_documents").value().toLongLong(), 3500000);
}

// Deleting an account takes its photo with it: the public link stops answering and the file and
// its row are gone, here as through the storage service.
TEST_F(GatewayWireTest, ADeletedAccountsPhotoGoesWithIt)
{
    const Session ada = signUp(QStringLiteral("ada@example.org"));
    const Session bob = signUp(QStringLiteral("bob@example.org"));
    for (const Session& s : {ada, bob}) {
        const Reply r = call("POST", QStringLiteral("/storage/v1/object/avatars/") + s.userId + QStringLiteral("/avatar.jpg"), jpegBytes("face"),
                             {{"Content-Type", "image/jpeg"}}, s.accessToken);
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
    }
    const QString link = QStringLiteral("/storage/v1/object/public/avatars/") + ada.userId + QStringLiteral("/avatar.jpg");
    const QString file = tempPath(QStringLiteral("objects/avatars/") + ada.userId + QStringLiteral("/avatar.jpg"));
    ASSERT_EQ(call("GET", link).status, 200);
    ASSERT_TRUE(QFile::exists(file));

    const Reply r = post(QStringLiteral("/rest/v1/rpc/delete_own_account"), QJsonObject{}, ada.accessToken);
    ASSERT_EQ(r.status, 204) << r.body.toStdString();
    EXPECT_EQ(call("GET", link).status, 404);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QDir(tempPath(QStringLiteral("objects/avatars/") + ada.userId)).exists());
    EXPECT_EQ(sql("select count(*) from storage.objects where name like $1", {(ada.userId + QStringLiteral("/%")).toUtf8()}).value(), "0");
    // Another account's photo stays.
    const QString bobsLink = QStringLiteral("/storage/v1/object/public/avatars/") + bob.userId + QStringLiteral("/avatar.jpg");
    EXPECT_EQ(call("GET", bobsLink).status, 200);

    // The application removes the photo through the storage service first, as on a hosted
    // project; the account then goes without leaving a folder behind.
    const QByteArray prefixes = QJsonDocument(QJsonObject{{QStringLiteral("prefixes"), QJsonArray{bob.userId + QStringLiteral("/avatar.jpg")}}})
                                    .toJson(QJsonDocument::Compact);
    ASSERT_EQ(call("DELETE", QStringLiteral("/storage/v1/object/avatars"), prefixes, {}, bob.accessToken).status, 200);
    ASSERT_EQ(post(QStringLiteral("/rest/v1/rpc/delete_own_account"), QJsonObject{}, bob.accessToken).status, 204);
    EXPECT_EQ(call("GET", bobsLink).status, 404);
    EXPECT_FALSE(QDir(tempPath(QStringLiteral("objects/avatars/") + bob.userId)).exists());
}

} // namespace
