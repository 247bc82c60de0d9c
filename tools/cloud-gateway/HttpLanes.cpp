#include "HttpLanes.h"

#include "FrontDoor.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QSemaphore>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace gateway {

// The HTTP server only takes connections from a listening server, so the inbox listens on an
// ephemeral loopback port of its own; nothing is served there and whatever connects is dropped.
class HttpLane::Inbox : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

    void take(QTcpSocket* socket)
    {
        addPendingConnection(socket);
        Q_EMIT newConnection();
    }

protected:
    void incomingConnection(qintptr descriptor) override { ::close(int(descriptor)); }
};

Request requestFrom(const QHttpServerRequest& request)
{
    Request req;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: req.method = "GET"; break;
    case QHttpServerRequest::Method::Head: req.method = "HEAD"; break;
    case QHttpServerRequest::Method::Post: req.method = "POST"; break;
    case QHttpServerRequest::Method::Put: req.method = "PUT"; break;
    case QHttpServerRequest::Method::Patch: req.method = "PATCH"; break;
    case QHttpServerRequest::Method::Delete: req.method = "DELETE"; break;
    case QHttpServerRequest::Method::Options: req.method = "OPTIONS"; break;
    default: req.method = "OTHER"; break;
    }
    const QUrl url = request.url();
    req.path = url.path(QUrl::FullyDecoded);
    // Values are decoded once here; '+' stays a plus sign, as the REST service reads it.
    const QString rawQuery = url.query(QUrl::FullyEncoded);
    if (!rawQuery.isEmpty()) {
        for (const QString& pair : rawQuery.split(u'&', Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(u'=');
            const QString key = eq < 0 ? pair : pair.left(eq);
            const QString value = eq < 0 ? QString() : pair.mid(eq + 1);
            req.query.append({QUrl::fromPercentEncoding(key.toUtf8()), QUrl::fromPercentEncoding(value.toUtf8())});
        }
    }
    for (const auto& [name, value] : request.headers())
        req.headers.insert(name.toLower(), value);
    req.body = request.body();
    return req;
}

namespace {

constexpr qint64 kMaxHead = 16 * 1024;
const char* const kClockName = "request-clock";
// Set on a connection once the HTTP server has it.
const char* const kServedName = "vk-served";

QByteArray plainAnswer(int status, const QByteArray& reason, const QByteArray& message)
{
    const QByteArray body = R"({"message":")" + message + R"("})";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The length a request head (in lower case) announces for its body; -1 when it names none.
qint64 announcedLength(const QByteArray& lower)
{
    const qsizetype at = lower.indexOf("\ncontent-length:");
    if (at < 0)
        return -1;
    const qsizetype end = lower.indexOf('\n', at + 1);
    bool ok = false;
    const qint64 n = lower.mid(at + 16, end < 0 ? -1 : end - at - 16).trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

} // namespace

HttpLane::HttpLane(Handler handler, WebSocketTaker webSockets, QThreadPool* workers, const std::atomic<bool>* closing,
                   ConnectionLimits limits, std::shared_ptr<std::atomic<int>> open)
    : inbox_(new Inbox(this)), handler_(std::move(handler)), webSockets_(std::move(webSockets)), workers_(workers), closing_(closing),
      limits_(limits), open_(std::move(open))
{
    inbox_->listen(QHostAddress::LocalHost, 0);
    bind(inbox_);
}

void HttpLane::adopt(qintptr descriptor)
{
    // Owned by the inbox, so that sockets still open when the lane stops go with it.
    auto* socket = new QTcpSocket(inbox_);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        delete socket;
        --*open_;
        return;
    }
    holdPlace(socket);
    // Answers leave in several writes; without this each small one waits for the peer's delayed ack.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto* clock = new QTimer(socket);
    clock->setObjectName(QString::fromLatin1(kClockName));
    clock->setSingleShot(true);
    connect(clock, &QTimer::timeout, socket, [socket]() {
        socket->abort();
        socket->deleteLater();
    });
    armTimeout(socket, limits_.requestTimeoutMs);
    // Before the router and the HTTP server, so that it sees each piece of a request first.
    guardBodySize(socket);
    routeByFirstRequest(socket, this, [this](QTcpSocket* s, bool webSocket) {
        if (webSocket)
            handToRealtime(s);
        else
            serve(s);
    });
}

void HttpLane::holdPlace(QTcpSocket* socket)
{
    // A child rather than a signal: the realtime side drops every connection of the socket's
    // signals before it deletes it, but its children still go with it, wherever it ends up.
    struct Place : QObject {
        Place(QObject* parent, std::shared_ptr<std::atomic<int>> open) : QObject(parent), open_(std::move(open)) {}
        ~Place() override { --*open_; }
        std::shared_ptr<std::atomic<int>> open_;
    };
    new Place(socket, open_);
}

void HttpLane::handToRealtime(QTcpSocket* socket)
{
    if (!socket->property(kServedName).toBool()) {
        // The realtime side owns it from now on, and closes it itself; its heartbeats keep it alive.
        delete socket->findChild<QTimer*>(QString::fromLatin1(kClockName), Qt::FindDirectChildrenOnly);
        disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        disconnect(socket, &QTcpSocket::disconnected, nullptr, nullptr);
        socket->setParent(nullptr);
        webSockets_(socket);
        return;
    }
    // The HTTP server keeps a record of each connection it served and frees it only when it
    // deletes that socket itself. So the connection goes on in a socket of its own (a second
    // descriptor of it), with the bytes already read put back in front, and the server's socket
    // ends as any other.
    const QByteArray pending = socket->readAll();
    const int descriptor = ::dup(int(socket->socketDescriptor()));
    disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
    if (descriptor < 0)
        return;
    auto* fresh = new QTcpSocket;
    if (!fresh->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete fresh;
        return;
    }
    ++*open_;
    holdPlace(fresh);
    for (auto it = pending.crbegin(); it != pending.crend(); ++it)
        fresh->ungetChar(*it);
    webSockets_(fresh);
}

void HttpLane::armTimeout(QTcpSocket* socket, int ms)
{
    auto* clock = socket->findChild<QTimer*>(QString::fromLatin1(kClockName), Qt::FindDirectChildrenOnly);
    if (!clock)
        return;
    if (ms < 0)
        clock->stop();
    else
        clock->start(ms);
}

void HttpLane::guardBodySize(QTcpSocket* socket)
{
    // The HTTP server keeps every byte of a request until it is complete (and then a copy of its
    // body): what arrived of the current request is counted here, ahead of it.
    auto received = std::make_shared<qint64>(0);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, received]() {
        const qint64 fresh = socket->bytesAvailable();
        if (!socket->isTransactionStarted()) {
            // Nothing of a request is held yet: these bytes begin one, and its head names its length.
            *received = fresh;
            const QByteArray head = socket->peek(qMin(fresh, kMaxHead));
            const qsizetype end = head.indexOf("\r\n\r\n");
            const QByteArray lower = end >= 0 ? head.left(end + 2).toLower() : QByteArray();
            if (end >= 0 && announcedLength(lower) > limits_.maxBodyBytes) {
                refuse(socket, 413, "Payload Too Large");
                return;
            }
            // A websocket may be asked for on a connection that already carried requests (a browser
            // or node's fetch keeps its connections open), not only by a connection's first request.
            if (lower.startsWith("get ") && isWebSocketUpgrade(lower)) {
                handToRealtime(socket);
                return;
            }
        } else {
            *received += fresh;
        }
        if (*received > limits_.maxBodyBytes + kMaxHead)
            refuse(socket, 413, "Payload Too Large");
    });
}

void HttpLane::refuse(QTcpSocket* socket, int status, const QByteArray& reason)
{
    // Neither the router nor the HTTP server reads this connection again.
    disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    if (socket->isTransactionStarted())
        socket->commitTransaction();
    socket->readAll();
    socket->write(plainAnswer(status, reason, "The request is too large"));
    socket->flush();
    // The peer may still be sending: its bytes are read and dropped while the answer is on its way,
    // since closing with unread bytes would reset the connection before the peer reads the answer.
    if (socket->bytesToWrite() == 0)
        ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    connect(socket, &QTcpSocket::readyRead, socket, [socket]() { socket->readAll(); });
    armTimeout(socket, qMin(limits_.requestTimeoutMs, 2000));
}

void HttpLane::serve(QTcpSocket* socket)
{
    socket->setProperty(kServedName, true);
    inbox_->take(socket);
    // The first request already waits in the socket's buffer: its readyRead came before the server took the socket.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(0, socket, [guard]() {
        if (guard && guard->bytesAvailable() > 0)
            Q_EMIT guard->readyRead();
    });
}

bool HttpLane::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    if (closing_->load()) {
        responder->write(QHttpServerResponder::StatusCode::ServiceUnavailable);
        return true;
    }
    // The request is whole: the clock waits for its answer, however long the work takes.
    armTimeout(socket, -1);
    QPointer<QTcpSocket> alive(socket);
    workers_->start([this, req = requestFrom(request), responder, alive]() {
        Response response = handler_(req);
        // The lane outlives every request handed to the workers (see HttpLanes::close).
        QMetaObject::invokeMethod(
            this,
            [responder, alive, response = std::move(response), idle = limits_.requestTimeoutMs]() {
                if (!alive)
                    return;
                QHttpServerResponse out(response.contentType, response.body,
                                        static_cast<QHttpServerResponder::StatusCode>(response.status));
                for (const auto& [name, value] : response.headers)
                    out.addHeader(name, value);
                out.write(std::move(*responder));
                armTimeout(alive, idle);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void HttpLane::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

struct HttpLanes::Thread : QThread {
    Thread(HttpLane::Handler handler, HttpLane::WebSocketTaker webSockets, QThreadPool* workers, const std::atomic<bool>* closing,
           ConnectionLimits limits, std::shared_ptr<std::atomic<int>> open)
        : handler_(std::move(handler)), webSockets_(std::move(webSockets)), workers_(workers), closing_(closing), limits_(limits), open_(std::move(open))
    {
    }

    void run() override
    {
        // Made and destroyed on this thread, so its sockets never cross threads when it ends.
        HttpLane lane(handler_, webSockets_, workers_, closing_, limits_, open_);
        lane_ = &lane;
        ready_.release();
        exec();
        lane_ = nullptr;
    }

    HttpLane* launch()
    {
        start();
        ready_.acquire();
        return lane_;
    }

    HttpLane::Handler handler_;
    HttpLane::WebSocketTaker webSockets_;
    QThreadPool* workers_;
    const std::atomic<bool>* closing_;
    ConnectionLimits limits_;
    std::shared_ptr<std::atomic<int>> open_;
    QSemaphore ready_;
    HttpLane* lane_ = nullptr;
};

HttpLanes::HttpLanes(int count, HttpLane::Handler handler, HttpLane::WebSocketTaker webSockets, QThreadPool* workers,
                     ConnectionLimits limits)
    : limits_(limits)
{
    for (int i = 0; i < qMax(1, count); ++i) {
        auto thread = std::make_unique<Thread>(handler, webSockets, workers, &closing_, limits, open_);
        thread->setObjectName(QStringLiteral("http-lane-%1").arg(i));
        thread->launch();
        threads_.push_back(std::move(thread));
    }
}

HttpLanes::~HttpLanes()
{
    close();
    for (auto& thread : threads_) {
        thread->quit();
        thread->wait();
    }
}

namespace {

// An accepted connection on its way to a lane; closed if the lane stops before taking it.
struct HandedDescriptor {
    explicit HandedDescriptor(qintptr d) : descriptor(d) {}
    HandedDescriptor(const HandedDescriptor&) = delete;
    HandedDescriptor& operator=(const HandedDescriptor&) = delete;
    qintptr descriptor;
    ~HandedDescriptor()
    {
        if (descriptor >= 0)
            ::close(int(descriptor));
    }
};

} // namespace

void HttpLanes::handOver(qintptr descriptor)
{
    if (open_->fetch_add(1) >= limits_.maxConnections) {
        // Answered at once without a lane: a crowd of idle connections cannot make the gateway
        // wait on them, nor run it out of descriptors.
        --*open_;
        static const QByteArray busy = plainAnswer(503, "Service Unavailable", "Too many connections");
        [[maybe_unused]] const auto sent = ::send(int(descriptor), busy.constData(), size_t(busy.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(int(descriptor));
        return;
    }
    HttpLane* lane = threads_[next_++ % threads_.size()]->lane_;
    auto handed = std::make_shared<HandedDescriptor>(descriptor);
    QMetaObject::invokeMethod(lane, [lane, handed]() { lane->adopt(std::exchange(handed->descriptor, -1)); }, Qt::QueuedConnection);
}

void HttpLanes::close()
{
    if (closing_.exchange(true))
        return;
    // Once each lane has run this, none of them is inside a request that has not yet reached the
    // workers: everything started from now on answers at once without them.
    for (auto& thread : threads_)
        QMetaObject::invokeMethod(thread->lane_, []() {}, Qt::BlockingQueuedConnection);
}

} // namespace gateway
