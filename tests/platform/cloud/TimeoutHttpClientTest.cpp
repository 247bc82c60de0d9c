// The cloud transport's limits, on the application clock: a loopback server that never
// answers, or that stops in the middle of a body, and a test clock moved by hand.
#include "platform/cloud/TimeoutHttpClient.h"

#include "core/Clock.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Checks what TimeoutHttpClient reports when a server is silent, stops halfway, or is not there at
// all, and when the client itself is closed. A case sends over real loopback sockets through
// send(), which leaves the answer in result_, and waits in real time until the exchange has
// reached the state it is about. The timeout cases then move the clock with advance() and probe
// the limit from both sides: one millisecond short must leave result_ empty, and the last
// millisecond must bring a timeout error.
class TimeoutHttpClientTest : public VkTest {
protected:
    // Sends and keeps the answer when it comes.
    void send(TimeoutHttpClient& client, HttpRequest request)
    {
        // Cleared first, so that has_value() afterwards speaks of this request and not of the one
        // before it.
        result_.reset();
        // The callback writes into the fixture, which outlives the clients that the cases create
        // as locals.
        client.send(request, [this](CloudResult<HttpResponse> r) { result_.emplace(std::move(r)); });
    }

    // Moves the clock forward and gives the timers (which re-read it every 40 ms) time to see it.
    void advance(std::chrono::milliseconds by)
    {
        // The clock takes microseconds, so 1 ms becomes 1000. The wait below ends early when an
        // answer comes and otherwise runs its full 150 ms, enough for three re-reads by the
        // timers. Its outcome is dropped because some callers expect an answer and others expect
        // none.
        clock().advanceMicros(by.count() * 1000);
        (void)uitest::waitUntil([this] { return result_.has_value(); }, 150ms);
    }

    // Empty while no answer has come. An HTTP error status is still an ok() result; a transfer
    // that failed holds a CloudError.
    std::optional<CloudResult<HttpResponse>> result_;
};

TEST_F(TimeoutHttpClientTest, AllowanceGrowsBySecondPerBlockOfBody)
{
    // The expected values follow 90000 + bytes * 1000 / 8192 in whole milliseconds: 8191 bytes add
    // 999.87, cut to 999, and 1000000 bytes add 122070.
    const struct {
        qint64 bytes;
        qint64 millis;
    } cases[] = {{0, 90000}, {4096, 90500}, {8191, 90999}, {8192, 91000}, {1000000, 212070}};
    for (const auto& c : cases)
        EXPECT_EQ(TimeoutHttpClient::allowanceFor(c.bytes).count(), c.millis) << c.bytes;
}

TEST_F(TimeoutHttpClientTest, UnansweredRequestFailsWhenItsAllowanceRunsOut)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    server.holdAnswers();
    // The message names whole seconds, cut down, so 90999 ms reads as 90, while the error keeps
    // the exact allowance. The streamed body of 100000 bytes gets the plain 90000 ms; counted by
    // its size it would get 102207.
    const struct {
        qint64 bodyBytes;
        bool streamed;
        qint64 allowanceMillis;
        const char* message;
    } cases[] = {
        {0, false, 90000, "Il server non ha risposto entro 90 secondi."},
        {8191, false, 90999, "Il server non ha risposto entro 90 secondi."},
        {8192, false, 91000, "Il server non ha risposto entro 91 secondi."},
        {100000, true, 90000, "Il server non ha risposto entro 90 secondi."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bodyBytes);
        TimeoutHttpClient client;
        HttpRequest request;
        request.method = c.bodyBytes ? "POST" : "GET";
        request.url = server.url(QStringLiteral("/rest/v1/anything"));
        request.body = QByteArray(c.bodyBytes, 'x');
        request.streamed = c.streamed;
        // The server's count runs on through the cases, so each one waits for a rise from here and
        // not for a fixed number.
        const int before = server.requests();
        send(client, request);
        ASSERT_TRUE(uitest::waitUntil([&] { return server.requests() > before; }));
        // One millisecond short of the allowance nothing has happened yet.
        advance(std::chrono::milliseconds(c.allowanceMillis - 1));
        EXPECT_FALSE(result_.has_value());
        advance(1ms);
        ASSERT_TRUE(uitest::waitUntil([&] { return result_.has_value(); }));
        ASSERT_FALSE(result_->ok());
        EXPECT_EQ(result_->error().kind, CloudError::Kind::timeout);
        EXPECT_EQ(result_->error().message, QString::fromUtf8(c.message));
        EXPECT_EQ(result_->error().allowance.count(), c.allowanceMillis);
    }
}

TEST_F(TimeoutHttpClientTest, AnswerWithinTheAllowanceArrivesWhole)
{
    LoopbackHttpServer server;
    // For the transport a 404 is a complete answer: the result is ok() and carries status and body
    // for the caller to judge.
    server.answer(404, R"({"message":"nope"})");
    TimeoutHttpClient client;
    send(client, HttpRequest{"GET", server.url(QStringLiteral("/x")), {}, {}, false});
    ASSERT_TRUE(uitest::waitUntil([&] { return result_.has_value(); }));
    ASSERT_TRUE(result_->ok());
    EXPECT_EQ(result_->value().status, 404);
    EXPECT_EQ(result_->value().body, QByteArray(R"({"message":"nope"})"));
    // Asked for in lower case although the server writes Content-Type, so the lookup must not
    // depend on case.
    EXPECT_EQ(result_->value().header("content-type"), QByteArray("application/json; charset=utf-8"));
}

TEST_F(TimeoutHttpClientTest, BodyThatStopsArrivingEndsAfterTheIdleLimit)
{
    // Headers and the first part of a long body, then silence.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            // Only six of the 100000 announced body bytes are sent, so the reply cannot finish
            // while the connection stays open.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n[1,2,3");
            socket->flush();
        });
    });
    TimeoutHttpClient client;
    client.setBodyIdleLimit(5000ms);
    send(client, HttpRequest{"GET", QUrl(QStringLiteral("http://127.0.0.1:%1/big").arg(server.serverPort())), {}, {}, false});
    // The headers came in time: the 90-second allowance no longer applies, the idle limit does.
    ASSERT_TRUE(uitest::waitUntil([&] {
        // The status attribute becomes valid once the response headers are parsed. If the clock
        // moved before that, the client could still be waiting under the longer allowance and the
        // idle limit would not be what is measured.
        const QList<QNetworkReply*> replies = client.findChildren<QNetworkReply*>();
        return !replies.isEmpty() && replies.front()->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    }));
    advance(4999ms);
    EXPECT_FALSE(result_.has_value());
    advance(1ms);
    ASSERT_TRUE(uitest::waitUntil([&] { return result_.has_value(); }));
    ASSERT_FALSE(result_->ok());
    EXPECT_EQ(result_->error().kind, CloudError::Kind::timeout);
    EXPECT_EQ(result_->error().message, QStringLiteral("Il server non ha risposto entro 5 secondi."));
}

TEST_F(TimeoutHttpClientTest, ClosingEndsTransfersAndRefusesNewOnes)
{
    LoopbackHttpServer server;
    server.holdAnswers();
    TimeoutHttpClient client;
    send(client, HttpRequest{"GET", server.url(QStringLiteral("/held")), {}, {}, false});
    // The request has to be at the server before close(), so that the case covers a transfer under
    // way.
    ASSERT_TRUE(uitest::waitUntil([&] { return server.requests() == 1; }));
    client.close();
    ASSERT_TRUE(uitest::waitUntil([&] { return result_.has_value(); }));
    EXPECT_EQ(result_->error().kind, CloudError::Kind::network);

    // send() empties result_ again, so the answer awaited next belongs to this request. The
    // server's count staying at 1 shows that the request never reached it.
    send(client, HttpRequest{"GET", server.url(QStringLiteral("/later")), {}, {}, false});
    ASSERT_TRUE(uitest::waitUntil([&] { return result_.has_value(); }));
    EXPECT_EQ(result_->error().kind, CloudError::Kind::network);
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(TimeoutHttpClientTest, RefusedConnectionIsANetworkFailure)
{
    quint16 port = 0;
    {
        // Listening on port 0 takes a free port from the system, and the end of this scope closes
        // it again, which leaves a port number where nothing of the test listens.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    TimeoutHttpClient client;
    send(client, HttpRequest{"GET", QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), {}, {}, false});
    ASSERT_TRUE(uitest::waitUntil([&] { return result_.has_value(); }));
    ASSERT_FALSE(result_->ok());
    EXPECT_EQ(result_->error().kind, CloudError::Kind::network);
}

} // namespace
