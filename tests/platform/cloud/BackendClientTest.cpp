// The cloud client against the real local cloud: the gateway on loopback over a
// throwaway PostgreSQL loaded with the schema, started once for the suite.
#include "platform/cloud/BackendClient.h"
#include "platform/cloud/RealtimeClient.h"

#include "Gateway.h"
#include "support/LocalCloud.h"
#include "support/LoopbackHttpServer.h"

#include "core/Clock.h"
#include "platform/ConsoleLog.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <algorithm>
#include <atomic>

using namespace std::chrono_literals;

namespace {

// Waits for one answer of the client.
template <typename T>
class Answer {
public:
    // The callback holds a pointer to this object, so an Answer has to stay alive and in place
    // until the client has called back. The result is moved into the optional, and its presence is
    // what wait() looks for.
    CloudCallback<T> callback()
    {
        return [this](CloudResult<T> r) { result_.emplace(std::move(r)); };
    }
    // Gives up after 20 seconds and returns false. The operators below dereference the optional
    // without looking, which is undefined while it is empty, so the result of wait() must be
    // checked before the answer is read.
    [[nodiscard]] bool wait() { return uitest::waitUntil([this] { return result_.has_value(); }, 20000ms); }
    const CloudResult<T>& operator*() const { return *result_; }
    const CloudResult<T>* operator->() const { return &*result_; }

private:
    std::optional<CloudResult<T>> result_;
};

QString describe(const CloudError& e)
{
    // Code and message go in through one two-argument call, which fills both places in a single
    // pass. A percent sign followed by a digit inside the code is therefore not taken for the
    // place of the message.
    return QStringLiteral("%1 %2: %3").arg(e.status).arg(e.code, e.message);
}

class BackendClientTest : public LocalCloudSuite<VkTest> {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        // The skip returns from SetUp and the test body is not run, but TearDown still is. It
        // therefore has to work with no clients, no transports and no log sink set.
        if (!cloud_)
            GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
        ConsoleLog::setSink([this](const QString& line) { log_ << line; });
    }

    void TearDown() override
    {
        // The clients go first because each was given a bare pointer to its transport. The sink is
        // taken away because its lambda writes to this fixture, which is about to be destroyed.
        clients_.clear();
        transports_.clear();
        BackendClient::install(nullptr);
        ConsoleLog::setSink({});
        VkTest::TearDown();
    }

    // Every client made without a file of its own shares this one, which is how a later client in
    // the same test finds the session an earlier one saved.
    QString sessionPath() const { return QDir(configDir()).filePath(QStringLiteral("cloud-session.json")); }

    // A client as the start-up makes it, with its own transport and the session file.
    BackendClient& newClient(const CloudSettings& settings, const QString& file = {})
    {
        // Both vectors hold pointers, so the reference returned below stays valid when a test
        // makes further clients and the vectors grow. It ends when clients_ is cleared.
        transports_.push_back(std::make_unique<TimeoutHttpClient>());
        clients_.push_back(std::make_unique<BackendClient>(settings, transports_.back().get(), file.isEmpty() ? sessionPath() : file));
        // An expectation and not an assertion, since the fatal form returns without a value and
        // cannot stand in a function that returns one.
        EXPECT_EQ(clients_.back()->initialize(), std::nullopt);
        return *clients_.back();
    }
    BackendClient& newClient() { return newClient(cloud_->settings()); }

    // A fresh address per case, so cases share the database without meeting.
    QString email(const char* who)
    {
        return QStringLiteral("%1.%2@example.org").arg(QString::fromLatin1(who)).arg(++serial_);
    }

    CloudUser signUp(BackendClient& client, const QString& address)
    {
        // The password and the first name are fixed, and other cases rely on them: signing in
        // again uses the same password, and the profile checks look for "Ada". On failure the test
        // is marked failed and a blank user is returned, so a caller that needs the id has to
        // check it.
        Answer<CloudUser> a;
        client.signUp(address, QStringLiteral("correct horse"),
                      QJsonObject{{QStringLiteral("role"), QStringLiteral("coach")}, {QStringLiteral("first_name"), QStringLiteral("Ada")}},
                      QStringLiteral("https://app.example/email-confermata.html"), a.callback());
        EXPECT_TRUE(a.wait());
        EXPECT_TRUE(a->ok()) << describe(a->error()).toStdString();
        return a->ok() ? a->value() : CloudUser{};
    }

    QJsonArray rows(const TableQuery& query)
    {
        // A failed query also comes back as an empty array. The expectation on ok() is what tells
        // it apart from a query that found nothing, so a check for emptiness by a caller does not
        // pass silently.
        Answer<QJsonArray> a;
        query.fetch(a.callback());
        EXPECT_TRUE(a.wait());
        EXPECT_TRUE(a->ok()) << describe(a->error()).toStdString();
        return a->ok() ? a->value() : QJsonArray{};
    }

    static inline int serial_ = 0;
    std::vector<std::unique_ptr<TimeoutHttpClient>> transports_;
    std::vector<std::unique_ptr<BackendClient>> clients_;
    QStringList log_;
};

TEST_F(BackendClientTest, SignUpSignInAnonymousResetAndSignOut)
{
    BackendClient& client = newClient();
    // Connected before the first call, so that the list compared at the end of the test holds the
    // events from the sign-up on.
    QSignalSpy events(&client, &BackendClient::authStateChanged);
    const QString address = email("ada");

    const CloudUser ada = signUp(client, address);
    EXPECT_EQ(ada.email, address);
    EXPECT_FALSE(ada.anonymous);
    ASSERT_TRUE(client.signedInUser());
    EXPECT_EQ(client.signedInUser()->id, ada.id);
    EXPECT_EQ(client.signedInUser()->metadata.value(QStringLiteral("role")).toString(), QStringLiteral("coach"));

    // Signing out ends the session here and on the server.
    Answer<CloudDone> out;
    client.signOut(out.callback());
    ASSERT_TRUE(out.wait());
    EXPECT_TRUE(out->ok());
    EXPECT_FALSE(client.sessionUser());
    EXPECT_FALSE(QFile::exists(sessionPath()));

    // The texts the account screens look for are in the server's messages.
    const struct {
        const char* name;
        QString email;
        QString password;
        // True sends the pair through signUp, false through signIn.
        bool signUp;
        // Searched for in the lower-cased message, so the server may change capitals and the words
        // around it without breaking the row.
        const char* expected;
    } refusals[] = {
        {"wrong password", address, QStringLiteral("wrong horse"), false, "invalid login"},
        {"taken address", address, QStringLiteral("whatever1"), true, "already registered"},
        {"short password", email("bob"), QStringLiteral("123"), true, "password"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        Answer<CloudUser> a;
        if (r.signUp)
            client.signUp(r.email, r.password, {}, {}, a.callback());
        else
            client.signIn(r.email, r.password, a.callback());
        ASSERT_TRUE(a.wait());
        ASSERT_FALSE(a->ok());
        EXPECT_EQ(a->error().kind, CloudError::Kind::server);
        EXPECT_TRUE(a->error().message.toLower().contains(QString::fromLatin1(r.expected))) << describe(a->error()).toStdString();
        // The loop starts signed out, so this shows that a refused attempt leaves no half-made
        // session behind.
        EXPECT_FALSE(client.sessionUser());
    }

    Answer<CloudUser> in;
    // The address is sent in capitals and must still lead to the account made in small letters,
    // which the id below confirms.
    client.signIn(address.toUpper(), QStringLiteral("correct horse"), in.callback());
    ASSERT_TRUE(in.wait());
    ASSERT_TRUE(in->ok()) << describe(in->error()).toStdString();
    EXPECT_EQ(in->value().id, ada.id);

    // A reset mail goes out for the address.
    const int mailsBefore = int(QDir(cloud_->mailDir()).entryList(QDir::Files).size());
    Answer<CloudDone> reset;
    client.resetPassword(address, QStringLiteral("https://app.example/reset-password.html"), reset.callback());
    ASSERT_TRUE(reset.wait());
    EXPECT_TRUE(reset->ok());
    // Compared with the count taken just before, because earlier mails may lie in the same
    // directory.
    EXPECT_EQ(QDir(cloud_->mailDir()).entryList(QDir::Files).size(), mailsBefore + 1);

    // Anonymous: a session user, but nobody signed in for the account's own data.
    Answer<CloudUser> anon;
    // There is no sign-out before this call: the anonymous session takes the place of the one just
    // opened for the address.
    client.signInAnonymously(anon.callback());
    ASSERT_TRUE(anon.wait());
    ASSERT_TRUE(anon->ok()) << describe(anon->error()).toStdString();
    EXPECT_TRUE(anon->value().anonymous);
    ASSERT_TRUE(client.sessionUser());
    EXPECT_TRUE(client.sessionUser()->anonymous);
    EXPECT_FALSE(client.signedInUser());

    // The spy stores each signal as a list of variants; the event is the first argument.
    QList<BackendClient::AuthEvent> seen;
    for (const auto& e : events)
        seen << e.at(0).value<BackendClient::AuthEvent>();
    // In order: sign-up, sign-out, sign-in, anonymous sign-in. The three refused attempts and the
    // reset mail add nothing, so a listener hears of real changes of session and not of attempts.
    EXPECT_EQ(seen, (QList<BackendClient::AuthEvent>{BackendClient::AuthEvent::signedIn, BackendClient::AuthEvent::signedOut,
                                                     BackendClient::AuthEvent::signedIn, BackendClient::AuthEvent::signedIn}));
}

TEST_F(BackendClientTest, SignUpThatNeedsConfirmationHasNoSessionUntilConfirmed)
{
    QString error;
    // The gateway is held in this variable to the end of the test because the client below talks
    // to its address. The other settings, the key among them, stay those of the suite's cloud.
    auto confirming = cloud_->confirmingGateway(&error);
    ASSERT_TRUE(confirming) << error.toStdString();
    CloudSettings settings = cloud_->settings();
    settings.url = QUrl(confirming->baseUrl());
    BackendClient& client = newClient(settings);
    const QString address = email("carla");

    Answer<CloudUser> up;
    client.signUp(address, QStringLiteral("correct horse"), {}, {}, up.callback());
    ASSERT_TRUE(up.wait());
    ASSERT_TRUE(up->ok()) << describe(up->error()).toStdString();
    EXPECT_EQ(up->value().email, address);
    // The sign-up itself succeeds and returns the user, so an ok answer alone does not mean that
    // somebody is signed in; the caller has to ask for the session.
    EXPECT_FALSE(client.sessionUser());

    Answer<CloudUser> in;
    client.signIn(address, QStringLiteral("correct horse"), in.callback());
    ASSERT_TRUE(in.wait());
    // The password is right, so what is refused is the unconfirmed address, as the message shows.
    ASSERT_FALSE(in->ok());
    EXPECT_TRUE(in->error().message.toLower().contains(QStringLiteral("email not confirmed"))) << describe(in->error()).toStdString();
}

// The wait a refusal asks for: the header's whole seconds, else the seconds the hosted service's mail
// limit names in its message; nothing for any other answer.
TEST(CloudErrorOf, TakesTheWaitFromTheHeaderOrTheMailLimitsMessage)
{
    const struct {
        int status;
        HttpHeaders headers;
        const char* body;
        // Expected seconds, 0 meaning that no wait was found. Where header and message disagree
        // the header wins, 7 over 52. A header holding a date is not a count of seconds, and its
        // message names none, so it gives 0. With status 400 the same sentence about 52 seconds
        // counts for nothing.
        qint64 wait;
    } answers[] = {
        {429, {{"Retry-After", "120"}}, R"({"error_code":"over_request_rate_limit","msg":"Too many failed sign-ins"})", 120},
        {429, {}, R"({"code":429,"error_code":"over_email_send_rate_limit","msg":"For security purposes, you can only request this after 52 seconds."})", 52},
        {429, {{"Retry-After", "7"}}, R"({"msg":"you can only request this after 52 seconds."})", 7},
        {429, {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}, R"({"msg":"Request rate limit reached"})", 0},
        {400, {}, R"({"msg":"you can only request this after 52 seconds."})", 0},
    };
    for (const auto& answer : answers) {
        // The response is put together by hand and goes straight to the parser, so this test needs
        // neither the fixture nor a running cloud.
        HttpResponse response;
        response.status = answer.status;
        response.headers = answer.headers;
        response.body = answer.body;
        EXPECT_EQ(cloudErrorOf(response).retryAfter.count(), answer.wait) << answer.body;
    }
}

TEST_F(BackendClientTest, SessionSurvivesARestartInItsOwnFileAndIsNeverLogged)
{
    QString userId;
    QString accessToken;
    {
        BackendClient& first = newClient();
        userId = signUp(first, email("dora")).id;
        accessToken = first.accessToken();
    }
    // An empty token would make the log check at the end meaningless, since every line contains
    // the empty string.
    ASSERT_FALSE(accessToken.isEmpty());
    const QFileInfo file(sessionPath());
    ASSERT_TRUE(file.exists());
    // Masks out the read and write bits of group and others and requires that none is left. The
    // owner's bits are not looked at.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // Destroys the first client, and with it the object its reference pointed to, while the file
    // stays. This plays the part of closing the program.
    clients_.clear();

    // A new client over the same file is signed in at once and acts as that user.
    BackendClient& second = newClient();
    // There is no wait here: the stored session has to be in place by the time initialize()
    // returns.
    ASSERT_TRUE(second.sessionUser());
    EXPECT_EQ(second.sessionUser()->id, userId);
    // The query goes to the server with the restored session, so it shows that the token still
    // works and not merely that a user was read from the file.
    const QJsonArray own = rows(second.from(QStringLiteral("profiles")).select(QStringLiteral("id,first_name")).eq(QStringLiteral("id"), userId));
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own.at(0)[QStringLiteral("first_name")].toString(), QStringLiteral("Ada"));

    // A session is offered only to the server that issued it.
    CloudSettings elsewhere = cloud_->settings();
    // The port stays the same and the host is written as localhost. The session file is the same
    // one too, so the stored session is turned down because of the address it was saved for.
    elsewhere.url = QUrl(QStringLiteral("http://localhost:%1").arg(cloud_->settings().url.port()));
    EXPECT_FALSE(newClient(elsewhere).sessionUser());

    // Nothing secret reached the console.
    for (const QString& line : std::as_const(log_))
        EXPECT_FALSE(line.contains(accessToken)) << line.toStdString();
}

TEST_F(BackendClientTest, SessionIsRefreshedBeforeItExpiresAndDroppedWhenRefused)
{
    BackendClient& client = newClient();
    signUp(client, email("emil"));
    // Connected after the sign-up, so the first event it records is the renewal and not the
    // sign-in.
    QSignalSpy events(&client, &BackendClient::authStateChanged);
    QFile stored(sessionPath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The file is read to learn the expiry the client itself goes by, in whole seconds. JSON
    // numbers come back as doubles, which hold a value of this size exactly.
    const qint64 expiresAt = qint64(QJsonDocument::fromJson(stored.readAll()).object().value(QStringLiteral("expires_at")).toDouble());
    stored.close();

    // A minute before it expires the client renews the session by itself.
    clock().setMicros((expiresAt - BackendClient::kRefreshMarginSecs + 1) * 1000000);
    // No call is made to the client here, so the renewal comes from its own timing. With an expiry
    // at second 1000 and a margin of 60, the clock would stand at 941, one second inside the
    // margin.
    ASSERT_TRUE(uitest::waitUntil([&] { return !events.isEmpty(); }, 20000ms));
    EXPECT_EQ(events.at(0).at(0).value<BackendClient::AuthEvent>(), BackendClient::AuthEvent::tokenRefreshed);

    // A renewal asked for by hand right after the automatic one must work as well, which shows
    // that the session kept from the first renewal can itself be renewed.
    Answer<CloudUser> manual;
    client.refreshSession(manual.callback());
    ASSERT_TRUE(manual.wait());
    EXPECT_TRUE(manual->ok()) << describe(manual->error()).toStdString();

    // Revoked on the server (signed out on another device with scope global): the next
    // refresh is refused and the session ends here too.
    cloud_->sql("update gateway.sessions set revoked = true where user_id = $1::uuid", {client.sessionUser()->id.toUtf8()});
    Answer<CloudUser> refused;
    client.refreshSession(refused.callback());
    ASSERT_TRUE(refused.wait());
    ASSERT_FALSE(refused->ok());
    EXPECT_EQ(refused->error().kind, CloudError::Kind::server);
    // The refused session is gone from memory and from disk. If the file stayed, the next start
    // would take the ended session up again.
    EXPECT_FALSE(client.sessionUser());
    EXPECT_FALSE(QFile::exists(sessionPath()));
}

// After signing in, this device's clock falls two days behind (set by hand, or a flat clock
// battery) while an hour and a half passes at the server: the token the device still takes for
// valid has expired there. Each kind of call is refused once, renews the session and goes
// through; the renewed token serves the next call without another renewal.
TEST_F(BackendClientTest, ATokenTheServerRefusesIsRenewedOnceAndTheCallRepeated)
{
    // Shared with the gateway's clock function, which keeps its own copy of the pointer and so can
    // read the offset for as long as it exists. It is atomic so that the gateway may read it on
    // another thread while the test changes it.
    auto serverAhead = std::make_shared<std::atomic<qint64>>(0);
    QString error;
    const std::unique_ptr<gateway::Gateway> server = cloud_->gatewayWithClock(
        [serverAhead] { return QDateTime::currentSecsSinceEpoch() + serverAhead->load(); }, &error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    // Brings the test clock to real time, which is also the gateway's time while the offset is 0.
    // Client and server therefore agree when the token is issued and drift apart only by the steps
    // taken below.
    clock().setMicros(QDateTime::currentMSecsSinceEpoch() * 1000);
    BackendClient& client = newClient(LocalCloud::settingsOf(*server));
    const QString me = signUp(client, email("skew")).id;
    // signUp() reports a failure but still returns, and an empty id would make the filter and the
    // upload path below meaningless.
    ASSERT_FALSE(me.isEmpty());
    QSignalSpy events(&client, &BackendClient::authStateChanged);
    // Counts afresh from the spy at each call, so it can be compared before and after a step.
    const auto renewals = [&events] {
        return std::count_if(events.cbegin(), events.cend(), [](const QList<QVariant>& e) {
            return e.at(0).value<BackendClient::AuthEvent>() == BackendClient::AuthEvent::tokenRefreshed;
        });
    };
    using Done = std::function<void(std::optional<CloudError>)>;
    // The three kinds of call answer with different result types. This generic callback reduces
    // each to an optional error, empty for success, so that one loop can run them all.
    const auto outcome = [](Done done) {
        return [done](const auto& r) { done(r.ok() ? std::nullopt : std::optional<CloudError>(r.error())); };
    };
    const struct {
        const char* what;
        std::function<void(Done)> run;
    } calls[] = {
        {"a table read", [&](Done done) {
             client.from(QStringLiteral("profiles")).select(QStringLiteral("id")).eq(QStringLiteral("id"), me)
                 .fetch(outcome(done));
         }},
        {"a procedure", [&](Done done) { client.rpc(QStringLiteral("is_admin"), {}, outcome(done)); }},
        {"a storage upload", [&](Done done) {
             client.upload(QStringLiteral("avatars"), me + QStringLiteral("/avatar.jpg"), QByteArray("\xff\xd8\xff\xe0 x", 6),
                           QStringLiteral("image/jpeg"), true, 0, outcome(done));
         }},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.what);
        // The steps add up over the rounds: after the third the device is six days behind and the
        // server four and a half hours ahead. The token renewed in one round has thus expired at
        // the server again by the next, while the device still believes in it.
        clock().advanceSeconds(-2 * 24 * 3600);
        *serverAhead += 5400;
        const auto before = renewals();
        // The first pass meets the expired token and causes the renewal, the second must get
        // through on the renewed one. Both therefore expect the same count, one more than before
        // the round.
        for (int time = 0; time < 2; ++time) {
            // The outer optional says whether the call has answered, the inner one whether it
            // failed. Success is an outer value holding an empty inner one, so the two must not be
            // confused in the checks below.
            std::optional<std::optional<CloudError>> answer;
            call.run([&answer](std::optional<CloudError> e) { answer.emplace(std::move(e)); });
            ASSERT_TRUE(uitest::waitUntil([&] { return answer.has_value(); }, 20000ms));
            EXPECT_FALSE(answer->has_value()) << describe(answer->value_or(CloudError{})).toStdString();
            EXPECT_EQ(renewals(), before + 1) << "call " << time + 1;
        }
        EXPECT_TRUE(client.signedInUser().has_value());
    }

    // A session the server no longer renews ends here, and the call says so by its own code.
    clock().advanceSeconds(-2 * 24 * 3600);
    *serverAhead += 5400;
    // The access token has expired at the server as in the rounds above, but now the renewal is
    // refused as well, so there is nothing left to repeat the call with.
    cloud_->sql("update gateway.sessions set revoked = true where user_id = $1::uuid", {me.toUtf8()});
    Answer<QJsonValue> ended;
    client.rpc(QStringLiteral("is_admin"), {}, ended.callback());
    ASSERT_TRUE(ended.wait());
    ASSERT_FALSE(ended->ok());
    // The caller of an ordinary procedure learns that the session ended, without having asked for
    // a renewal itself.
    EXPECT_TRUE(ended->error().sessionEnded()) << describe(ended->error()).toStdString();
    EXPECT_FALSE(client.sessionUser().has_value());
}

// A renewal the server did not judge (it asked to wait, or failed) keeps the session for a
// later try; one it refused ends the session with its own code.
TEST_F(BackendClientTest, OnlyARefusedRenewalEndsTheSession)
{
    // A scripted server instead of the real gateway, because a rate limit or an outage has to be
    // answered on demand and with an exact body.
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    CloudSettings settings;
    settings.url = server.url(QString());
    settings.key = QString::fromLatin1(LocalCloud::kApiKey);
    const struct {
        int status;
        const char* body;
        bool kept;
    } answers[] = {
        {429, R"({"code":429,"error_code":"over_request_rate_limit","msg":"Request rate limit reached"})", true},
        {503, R"({"message":"unavailable"})", true},
        {400, R"({"error_code":"refresh_token_not_found","msg":"Invalid Refresh Token: Refresh Token Not Found"})", false},
    };
    int round = 0;
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.status);
        // Each round has its own file. The clients of earlier rounds live on until TearDown, and
        // the last round expects its file to be deleted.
        const QString file = QDir(configDir()).filePath(QStringLiteral("renewal-%1.json").arg(++round));
        CloudSession stored;
        stored.accessToken = QStringLiteral("header.payload.signature");
        stored.refreshToken = QStringLiteral("refresh-%1").arg(round);
        // An hour ahead on the test clock, so the session counts as valid when loaded and the
        // renewal asked for below does not compete with one the client starts by itself.
        stored.expiresAt = Clock::nowMicros() / 1000000 + 3600;
        stored.user.id = QStringLiteral("00000000-0000-4000-8000-00000000000%1").arg(round);
        // Saved together with the address of the server, since a session is taken up again just
        // for the server it belongs to. Another base here would leave the new client signed out.
        ASSERT_TRUE(SessionFile(file).save(stored, settings.base()));
        BackendClient& client = newClient(settings, file);
        ASSERT_TRUE(client.sessionUser().has_value());
        // The answer has to be set before the renewal is sent.
        server.answer(answer.status, answer.body);
        Answer<CloudUser> renewed;
        client.refreshSession(renewed.callback());
        ASSERT_TRUE(renewed.wait());
        ASSERT_FALSE(renewed->ok());
        EXPECT_EQ(renewed->error().status, answer.status);
        // The error, the session in memory and the file must agree. For 429 and 503 the session is
        // kept and sessionEnded() is false; for 400 with the token not found, all three turn
        // round.
        EXPECT_EQ(renewed->error().sessionEnded(), !answer.kept);
        EXPECT_EQ(client.sessionUser().has_value(), answer.kept);
        EXPECT_EQ(QFile::exists(file), answer.kept);
    }
}

TEST_F(BackendClientTest, FiltersKeepHostileValuesAsData)
{
    BackendClient& client = newClient();
    signUp(client, email("fil"));
    // Many titles stand beside the one they would be mistaken for if a character were read as
    // syntax: "a,b" beside "a" and "b", "50%" beside "500", "a_b" beside "axb", "star*" beside
    // "star". A filter that misreads one would bring back its neighbour or miss the title itself.
    const QStringList titles{
        QStringLiteral("a,b"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x\")"), QStringLiteral("x"),
        QStringLiteral("50%"), QStringLiteral("500"), QStringLiteral("a_b"), QStringLiteral("axb"), QStringLiteral("back\\slash"),
        QStringLiteral("star*"), QStringLiteral("star"), QStringLiteral("p+q&r=s#t"), QStringLiteral("p q"), QStringLiteral("o'hara"),
        QStringLiteral("(or)"), QStringLiteral("eq.a"), QStringLiteral("Ünïcødé ✓"),
    };
    // Milliseconds of real time. Each item expires 86400000 ms later, which is one day.
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    // Eighteen items with the local ids id0 to id17, pushed one after the other so that a refusal
    // is reported for the title that caused it.
    for (qsizetype i = 0; i < titles.size(); ++i) {
        Answer<QJsonValue> pushed;
        client.rpc(QStringLiteral("trash_push"),
                   QJsonObject{{QStringLiteral("p_item"), QJsonObject{{QStringLiteral("local_id"), QStringLiteral("id%1").arg(i)},
                                                                      {QStringLiteral("kind"), QStringLiteral("match")},
                                                                      {QStringLiteral("title"), titles[i]},
                                                                      {QStringLiteral("deleted_at"), QJsonValue(nowMs)},
                                                                      {QStringLiteral("expires_at"), QJsonValue(nowMs + 86400000)}}}},
                   pushed.callback());
        ASSERT_TRUE(pushed.wait());
        ASSERT_TRUE(pushed->ok()) << describe(pushed->error()).toStdString();
    }
    // Sorted, so that comparisons do not depend on the order in which the server returns the rows.
    auto titlesOf = [](const QJsonArray& found) {
        QStringList out;
        for (const auto& row : found)
            out << row.toObject().value(QStringLiteral("title")).toString();
        out.sort();
        return out;
    };
    // Starts a new query at each call, so the filter of one check is not carried into the next.
    auto query = [&client]() { return client.from(QStringLiteral("trash_items")).select(QStringLiteral("title")); };
    // Matches no title and no local id. It gives the list and the either-or filters a second
    // member that must add no row.
    const QString none = QStringLiteral("none");
    for (const QString& title : titles) {
        SCOPED_TRACE(title.toStdString());
        const QStringList exactly{title};
        EXPECT_EQ(titlesOf(rows(query().eq(QStringLiteral("title"), title))), exactly);
        // The list form separates its members by commas, so the title "a,b" must stay one member:
        // split in two it would bring back the rows "a" and "b".
        EXPECT_EQ(titlesOf(rows(query().where(RestFilter::in(QStringLiteral("title"), {title, none})))), exactly);
        EXPECT_EQ(titlesOf(rows(query().where(RestFilter::anyOf({RestFilter::eq(QStringLiteral("title"), title),
                                                                  RestFilter::eq(QStringLiteral("local_id"), none)})))),
                  exactly);
        // Asks just whether the title is among the results, because a substring search rightly
        // finds others too: "a" also occurs in "a,b" and in "star".
        EXPECT_EQ(titlesOf(rows(query().where(RestFilter::ilikeContains(QStringLiteral("title"), title)))).contains(title), true);
        // Leaves 17 of the 18. The count holds because the titles are distinct and the account is
        // new, with no items but those pushed above.
        EXPECT_EQ(rows(query().where(RestFilter::eq(QStringLiteral("title"), title).negated())).size(), titles.size() - 1);
    }
    // Pattern characters in a search are plain text: "50%" is not "500", "a_b" is not "axb".
    const struct {
        QString text;
        // Compared whole, so an extra row fails the check. "A_B" finds "a_b" because the search
        // ignores case, yet not "axb", because the underscore is no wildcard.
        QStringList expected;
    } searches[] = {
        {QStringLiteral("50%"), {QStringLiteral("50%")}},
        {QStringLiteral("A_B"), {QStringLiteral("a_b")}},
        {QStringLiteral("\\"), {QStringLiteral("back\\slash")}},
        {QStringLiteral("star*"), {QStringLiteral("star*")}},
        {QStringLiteral("a,b"), {QStringLiteral("a,b")}},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.text.toStdString());
        EXPECT_EQ(titlesOf(rows(query().where(RestFilter::ilikeContains(QStringLiteral("title"), s.text)))), s.expected);
        // The kind of every item is "match", which contains none of the searched texts. The
        // either-or form must thus give the same rows as the plain search, with the text escaped
        // correctly in the nested form as well.
        EXPECT_EQ(titlesOf(rows(query().where(RestFilter::anyOf({RestFilter::ilikeContains(QStringLiteral("title"), s.text),
                                                                  RestFilter::ilikeContains(QStringLiteral("kind"), s.text)})))),
                  s.expected);
    }

    // Ordering and limits.
    const QJsonArray firstTwo = rows(query().order(QStringLiteral("title"), false).limit(2));
    ASSERT_EQ(firstTwo.size(), 2);

    // A column that is not a plain name never leaves the client.
    Answer<QJsonArray> bad;
    // The kind "invalid" marks a refusal by the client itself. Had the request been sent, an error
    // from the server would carry the kind "server".
    query().eq(QStringLiteral("title;drop"), QStringLiteral("x")).fetch(bad.callback());
    ASSERT_TRUE(bad.wait());
    ASSERT_FALSE(bad->ok());
    EXPECT_EQ(bad->error().kind, CloudError::Kind::invalid);
}

TEST_F(BackendClientTest, UpsertMergesUpdateAndDeleteNeedAFilterAndProceduresTakeNamedParameters)
{
    BackendClient& client = newClient();
    // The sign-up also leaves a profile row holding the first name it was given; the upsert below
    // meets that row.
    const QString me = signUp(client, email("gus")).id;

    Answer<QJsonArray> first;
    client.from(QStringLiteral("profiles")).upsert({QJsonObject{{QStringLiteral("id"), me}, {QStringLiteral("city"), QStringLiteral("Trento")}}},
                                                 {}, first.callback());
    ASSERT_TRUE(first.wait());
    ASSERT_TRUE(first->ok()) << describe(first->error()).toStdString();
    // The merge kept what the upsert did not name.
    ASSERT_EQ(first->value().size(), 1);
    // Only the id and the city were sent, so the first name can come from nowhere but the existing
    // row.
    EXPECT_EQ(first->value().at(0)[QStringLiteral("first_name")].toString(), QStringLiteral("Ada"));
    EXPECT_EQ(first->value().at(0)[QStringLiteral("city")].toString(), QStringLiteral("Trento"));

    Answer<QJsonArray> changed;
    client.from(QStringLiteral("profiles")).eq(QStringLiteral("id"), me).update(QJsonObject{{QStringLiteral("last_name"), QStringLiteral("Rossi")}},
                                                                             changed.callback());
    ASSERT_TRUE(changed.wait());
    ASSERT_TRUE(changed->ok());
    EXPECT_EQ(changed->value().at(0)[QStringLiteral("last_name")].toString(), QStringLiteral("Rossi"));

    Answer<QJsonArray> session;
    // Conflicts are decided on user_id here, so a user has one row whichever device claims it. The
    // realtime test relies on this when its second claim arrives as an UPDATE.
    client.from(QStringLiteral("active_sessions"))
        .upsert({QJsonObject{{QStringLiteral("user_id"), me}, {QStringLiteral("device_id"), QStringLiteral("d1")},
                             {QStringLiteral("device_label"), QStringLiteral("linux")}}},
                QStringLiteral("user_id"), session.callback());
    ASSERT_TRUE(session.wait());
    ASSERT_TRUE(session->ok()) << describe(session->error()).toStdString();
    EXPECT_EQ(session->value().at(0).toObject().value(QStringLiteral("device_id")).toString(), QStringLiteral("d1"));

    // A procedure's row comes back as an object; a delete answers the rows it removed.
    Answer<QJsonValue> shared;
    client.rpc(QStringLiteral("share_team"), QJsonObject{{QStringLiteral("p_name"), QStringLiteral("Virtus")},
                                                      {QStringLiteral("p_local_ref"), QStringLiteral("t1")}},
               shared.callback());
    ASSERT_TRUE(shared.wait());
    ASSERT_TRUE(shared->ok()) << describe(shared->error()).toStdString();
    // Takes the row either as an object or as the first element of an array, so the steps after it
    // do not depend on which form the procedure answers with.
    QJsonObject team = shared->value().toObject();
    if (shared->value().isArray())
        team = shared->value().toArray().at(0).toObject();
    const QString teamId = team.value(QStringLiteral("id")).toString();
    // The deletion below filters by this id, so the test stops here if there is none.
    ASSERT_FALSE(teamId.isEmpty());
    Answer<QJsonArray> removed;
    client.from(QStringLiteral("teams")).eq(QStringLiteral("id"), teamId).remove(removed.callback());
    ASSERT_TRUE(removed.wait());
    ASSERT_TRUE(removed->ok()) << describe(removed->error()).toStdString();
    // One removed row shows that the filter met the shared team and nothing else; the query after
    // it shows that the row is really gone.
    EXPECT_EQ(removed->value().size(), 1);
    EXPECT_TRUE(rows(client.from(QStringLiteral("teams")).eq(QStringLiteral("id"), teamId)).isEmpty());

    // Writes over a whole table are refused before they are sent.
    for (int which = 0; which < 2; ++which) {
        // Round 0 tries an update and round 1 a delete, both without a filter. A forgotten filter
        // would otherwise reach each row the user may write.
        Answer<QJsonArray> wide;
        if (which == 0)
            client.from(QStringLiteral("profiles")).update(QJsonObject{{QStringLiteral("city"), QStringLiteral("X")}}, wide.callback());
        else
            client.from(QStringLiteral("profiles")).remove(wide.callback());
        ASSERT_TRUE(wide.wait());
        EXPECT_EQ(wide->error().kind, CloudError::Kind::invalid);
    }

    Answer<QJsonValue> presence;
    client.rpc(QStringLiteral("touch_presence"), QJsonObject{{QStringLiteral("p_platform"), QStringLiteral("linux")},
                                                          {QStringLiteral("p_version"), QStringLiteral(VK_VERSION)}},
               presence.callback());
    ASSERT_TRUE(presence.wait());
    ASSERT_TRUE(presence->ok()) << describe(presence->error()).toStdString();
    // A procedure that returns nothing is a success with a null value, not an error. What it did
    // is therefore looked up in the database directly.
    EXPECT_TRUE(presence->value().isNull());
    EXPECT_EQ(cloud_->sql("select platform from public.user_presence where user_id = $1::uuid", {me.toUtf8()}), QByteArray("linux"));

    Answer<QJsonValue> admin;
    client.rpc(QStringLiteral("is_admin"), {}, admin.callback());
    ASSERT_TRUE(admin.wait());
    ASSERT_TRUE(admin->ok());
    // A single value arrives as plain JSON, here a boolean, and not wrapped in a row.
    EXPECT_EQ(admin->value(), QJsonValue(false));

    // The server's refusal reaches the caller with its code and message.
    Answer<QJsonValue> missing;
    // The new account has no item with this id, so the procedure itself raises the error. It is of
    // the kind "server", unlike the refusals above, which were never sent.
    client.rpc(QStringLiteral("trash_touch"), QJsonObject{{QStringLiteral("p_local_id"), QStringLiteral("nothing")},
                                                       {QStringLiteral("p_expires_at"), 1}},
               missing.callback());
    ASSERT_TRUE(missing.wait());
    ASSERT_FALSE(missing->ok());
    EXPECT_EQ(missing->error().kind, CloudError::Kind::server);
    EXPECT_TRUE(missing->error().message.contains(QStringLiteral("NOT_FOUND"))) << describe(missing->error()).toStdString();
}

TEST_F(BackendClientTest, StorageUploadsReadsLinksAndRemoves)
{
    BackendClient& client = newClient();
    const QString me = signUp(client, email("hana")).id;
    // The user's id is the first folder of the path. The upload into another folder further down
    // is refused, so the prefix is not a mere habit of naming.
    const QString path = me + QStringLiteral("/avatar.jpg");
    // The length is given by hand: 4 leading bytes, 21 of text and the zero that closes the
    // literal make 26. The stored body thus holds bytes above 127 and a zero byte, and must come
    // back unchanged.
    const QByteArray jpeg("\xff\xd8\xff\xe0 not really a picture", 26);

    for (int round = 0; round < 2; ++round) { // the second upload replaces the first
        Answer<CloudDone> up;
        // The number of the round is appended to the body. After both rounds the object must end
        // in "1"; a "0" would mean that the second upload had not replaced the first.
        client.upload(QStringLiteral("avatars"), path, jpeg + QByteArray::number(round), QStringLiteral("image/jpeg"), true, 3600, up.callback());
        ASSERT_TRUE(up.wait());
        ASSERT_TRUE(up->ok()) << describe(up->error()).toStdString();
    }
    Answer<QByteArray> back;
    client.download(QStringLiteral("avatars"), path, back.callback());
    ASSERT_TRUE(back.wait());
    ASSERT_TRUE(back->ok());
    EXPECT_EQ(back->value(), jpeg + "1");

    const QString link = client.publicUrl(QStringLiteral("avatars"), path);
    EXPECT_EQ(link, cloud_->settings().base() + QStringLiteral("/storage/v1/object/public/avatars/") + path);
    // A bare transport with no client around it, so the request carries no session. It shows that
    // the public link works for somebody who is not signed in.
    TimeoutHttpClient plain;
    std::optional<CloudResult<HttpResponse>> fetched;
    plain.send(HttpRequest{"GET", QUrl(link), {}, {}, false}, [&](CloudResult<HttpResponse> r) { fetched.emplace(std::move(r)); });
    ASSERT_TRUE(uitest::waitUntil([&] { return fetched.has_value(); }, 20000ms));
    ASSERT_TRUE(fetched->ok());
    EXPECT_EQ(fetched->value().body, jpeg + "1");

    // Another user's folder is not ours to write.
    Answer<CloudDone> foreign;
    client.upload(QStringLiteral("avatars"), QStringLiteral("someone-else/avatar.jpg"), jpeg, QStringLiteral("image/jpeg"), true, 3600,
                  foreign.callback());
    ASSERT_TRUE(foreign.wait());
    // This path is well formed, so the client has no reason to hold it back; the folder is what it
    // is refused for.
    EXPECT_FALSE(foreign->ok());

    // Paths that would leave the bucket are refused unsent.
    for (const QString& bad : {QStringLiteral("../x.jpg"), QStringLiteral("/abs.jpg"), QStringLiteral("a//b"), QString()}) {
        // A step up to the parent, an absolute path, an empty segment and an empty path. The same
        // four give an empty public link, so a caller can test the link before showing it.
        Answer<CloudDone> refused;
        client.upload(QStringLiteral("avatars"), bad, jpeg, QStringLiteral("image/jpeg"), true, 0, refused.callback());
        ASSERT_TRUE(refused.wait());
        EXPECT_EQ(refused->error().kind, CloudError::Kind::invalid) << bad.toStdString();
        EXPECT_TRUE(client.publicUrl(QStringLiteral("avatars"), bad).isEmpty());
    }

    Answer<CloudDone> gone;
    client.removeObjects(QStringLiteral("avatars"), {path}, gone.callback());
    ASSERT_TRUE(gone.wait());
    ASSERT_TRUE(gone->ok());
    Answer<QByteArray> after;
    client.download(QStringLiteral("avatars"), path, after.callback());
    ASSERT_TRUE(after.wait());
    ASSERT_FALSE(after->ok());
    // A removed object is an ordinary "not found" with its HTTP status, which a caller can tell
    // from a failed connection.
    EXPECT_EQ(after->error().status, 404);
}

TEST_F(BackendClientTest, RealtimeJoinsDeliversRejoinsAfterGatewayRestartAndLeaves)
{
    BackendClient& client = newClient();
    const QString me = signUp(client, email("ivo")).id;
    QList<RealtimeChange> changes;
    RealtimeChannel* channel = client.realtime().channel(QStringLiteral("active_session_") + me);
    // The binding is made before subscribe(), so that it is in place when the channel joins.
    channel->onChange(ChangeBinding::on(QStringLiteral("active_sessions")).whereEquals(QStringLiteral("user_id"), me),
                      [&changes](const RealtimeChange& c) { changes << c; });
    channel->subscribe();
    // The first write has to wait for the join, since a change made before it might not be
    // delivered.
    ASSERT_TRUE(uitest::waitUntil([&] { return channel->state() == RealtimeChannel::State::joined; }, 20000ms));

    // Each claim writes the same row, the one of this user, with another device id. The first
    // therefore shows up as an INSERT and later ones as an UPDATE.
    auto claim = [&](const QString& device) {
        Answer<QJsonArray> a;
        client.from(QStringLiteral("active_sessions"))
            .upsert({QJsonObject{{QStringLiteral("user_id"), me}, {QStringLiteral("device_id"), device},
                                 {QStringLiteral("device_label"), QStringLiteral("linux")}}},
                    QStringLiteral("user_id"), a.callback());
        EXPECT_TRUE(a.wait());
        EXPECT_TRUE(a->ok()) << describe(a->error()).toStdString();
    };
    claim(QStringLiteral("first"));
    // The write and its change travel on separate connections, so a finished claim does not mean
    // that the change has already arrived.
    ASSERT_TRUE(uitest::waitUntil([&] { return changes.size() == 1; }, 20000ms));
    EXPECT_EQ(changes.at(0).eventType, QStringLiteral("INSERT"));
    EXPECT_EQ(changes.at(0).newRecord.value(QStringLiteral("device_id")).toString(), QStringLiteral("first"));

    // The gateway goes away and comes back: the client reconnects after its pause and
    // joins again by itself.
    QString error;
    ASSERT_TRUE(cloud_->restartGateway(&error)) << error.toStdString();
    // Waits until the client has noticed the loss. Without this step the wait below could succeed
    // at once on the old joined state and prove nothing about joining again.
    ASSERT_TRUE(uitest::waitUntil([&] { return channel->state() != RealtimeChannel::State::joined; }, 20000ms));
    // The pause before reconnecting runs on the test clock, so each look at the state moves that
    // clock on by 0.2 seconds. Five looks make one second of pause, however little real time they
    // take.
    ASSERT_TRUE(uitest::waitUntil([&] {
        clock().advanceMicros(200000);
        return channel->state() == RealtimeChannel::State::joined;
    }, 20000ms));
    claim(QStringLiteral("second"));
    // The binding made before the restart still delivers, so the caller does not have to register
    // it again after a reconnection.
    ASSERT_TRUE(uitest::waitUntil([&] { return changes.size() == 2; }, 20000ms));
    EXPECT_EQ(changes.at(1).eventType, QStringLiteral("UPDATE"));
    EXPECT_EQ(changes.at(1).newRecord.value(QStringLiteral("device_id")).toString(), QStringLiteral("second"));

    // After leaving, nothing more arrives and the connection closes.
    QPointer<RealtimeChannel> left(channel);
    // The channel is deleted after leaving, so it is watched through the QPointer, which turns
    // null at that moment. The bare pointer must not be used from here on.
    channel->unsubscribe();
    ASSERT_TRUE(uitest::waitUntil([&] { return !left && !client.realtime().isConnected(); }));
    claim(QStringLiteral("third"));
    (void)uitest::waitUntil([] { return false; }, 500ms);
    // The third claim succeeds over HTTP with the realtime connection closed. The half second
    // before this check gives a stray change time to arrive, so an unchanged count means
    // something.
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(BackendClientTest, WithoutSettingsEveryCallAnswersOfflineAtOnce)
{
    // With no client installed current() still returns a usable object, one that is not
    // initialised, so callers need no null check.
    BackendClient& offline = BackendClient::current();
    EXPECT_FALSE(offline.isInitialized());
    EXPECT_FALSE(offline.sessionUser());
    EXPECT_FALSE(offline.signedInUser());
    Answer<CloudUser> in;
    offline.signIn(QStringLiteral("a@b.c"), QStringLiteral("secret1"), in.callback());
    Answer<QJsonArray> table;
    offline.from(QStringLiteral("profiles")).fetch(table.callback());
    Answer<QJsonValue> call;
    offline.rpc(QStringLiteral("is_admin"), {}, call.callback());
    Answer<CloudDone> up;
    offline.upload(QStringLiteral("avatars"), QStringLiteral("u/avatar.jpg"), "x", QStringLiteral("image/jpeg"), true, 0, up.callback());
    // The four calls are all started before the first wait, and each must be answered on its own.
    // A call without an answer would leave its caller waiting for good.
    ASSERT_TRUE(in.wait() && table.wait() && call.wait() && up.wait());
    for (const CloudError* e : {&in->error(), &table->error(), &call->error(), &up->error()})
        EXPECT_EQ(e->kind, CloudError::Kind::offline);
}

TEST_F(BackendClientTest, StartInstallsOneClientAndRefusesUnsafeSettings)
{
    const struct {
        const char* url;
        const char* key;
        // Plain http is accepted for localhost and refused for another host. An address with a
        // user and password in it, another scheme and a missing key are refused as well.
        bool starts;
    } cases[] = {
        {"", "", false},
        {"https://project.example", "", false},
        {"http://project.example", "key", false},   // the key and session would travel in the clear
        {"https://user:pw@project.example", "key", false},
        {"ftp://project.example", "key", false},
        {"https://project.example/", "key", true},
        {"http://localhost:54321", "key", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // start() keeps a client that is already there, so without this reset a row would be
        // judged by the client of the row before it.
        BackendClient::install(nullptr);
        CloudSettings s;
        // The empty row leaves the address at its default instead of parsing an empty text.
        if (*c.url)
            s.url = QUrl(QString::fromLatin1(c.url));
        s.key = QString::fromLatin1(c.key);
        const auto problem = BackendClient::start(s, sessionPath());
        // The problem text is printed on a mismatch, and an empty string stands in when start()
        // reported none.
        EXPECT_EQ(!problem.has_value(), c.starts) << (problem ? problem->toStdString() : std::string());
        // A refused start must not leave a half-made client behind: current() is initialised
        // exactly when start() had no problem to report.
        EXPECT_EQ(BackendClient::current().isInitialized(), c.starts);
    }
    // Without settings the start-up keeps its offline line.
    BackendClient::install(nullptr);
    // Compared word for word, so changing this text in the start-up means changing it here too.
    EXPECT_EQ(BackendClient::start(CloudSettings{}, sessionPath()), QStringLiteral("indirizzo del server non configurato"));

    // A second start keeps the client the first one made.
    BackendClient::install(nullptr);
    ASSERT_EQ(BackendClient::start(cloud_->settings(), sessionPath()), std::nullopt);
    BackendClient* made = &BackendClient::current();
    // Starting again is no error: it answers like the first start, and the address compared below
    // shows that no new client was made. References taken from current() thus stay valid.
    EXPECT_EQ(BackendClient::start(cloud_->settings(), sessionPath()), std::nullopt);
    EXPECT_EQ(&BackendClient::current(), made);

    // A server out of reach is a network failure, told apart from a server's answer.
    CloudSettings closed = cloud_->settings();
    {
        // Port 0 lets the system choose a free port. The probe stops listening at the end of this
        // block, which leaves a port where a connection is refused at once, without waiting for a
        // timeout.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closed.url.setPort(probe.serverPort());
    }
    Answer<CloudUser> unreachable;
    newClient(closed).signIn(QStringLiteral("a@b.c"), QStringLiteral("secret1"), unreachable.callback());
    ASSERT_TRUE(unreachable.wait());
    // No server has answered, so the kind is "network". It also differs from "offline", which
    // stands for a client that was never set up.
    EXPECT_EQ(unreachable->error().kind, CloudError::Kind::network);
}

} // namespace
