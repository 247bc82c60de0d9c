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
#include <deque>
#include <malloc.h>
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

bool ConnectionCounts::admit(const QByteArray& address)
{
    QMutexLocker lock(&mutex_);
    int& mine = perAddress_[address];
    if (total_ >= limits_.maxConnections || mine >= limits_.maxConnectionsPerAddress) {
        if (mine == 0)
            perAddress_.remove(address);
        return false;
    }
    ++mine;
    ++total_;
    return true;
}

void ConnectionCounts::add(const QByteArray& address)
{
    QMutexLocker lock(&mutex_);
    ++perAddress_[address];
    ++total_;
}

void ConnectionCounts::release(const QByteArray& address)
{
    QMutexLocker lock(&mutex_);
    --total_;
    const auto it = perAddress_.find(address);
    if (it != perAddress_.end() && --*it <= 0)
        perAddress_.erase(it);
}

int ConnectionCounts::total() const
{
    QMutexLocker lock(&mutex_);
    return total_;
}

int ConnectionCounts::from(const QByteArray& address) const
{
    QMutexLocker lock(&mutex_);
    return perAddress_.value(address);
}

bool ConnectionCounts::charge(qint64 held, qint64 wanted)
{
    const qint64 rise = wanted - held;
    if (rise <= 0) {
        bytes_ -= held - wanted;
        return true;
    }
    qint64 now = bytes_.load();
    do {
        if (now + rise > limits_.bodyBudgetBytes)
            return false;
    } while (!bytes_.compare_exchange_weak(now, now + rise));
    return true;
}

QByteArray peerAddressOf(qintptr descriptor)
{
    sockaddr_storage peer{};
    socklen_t size = sizeof(peer);
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return QByteArrayLiteral("?");
    QHostAddress address(reinterpret_cast<const sockaddr*>(&peer));
    // An IPv4 client reaching an IPv6 socket is the same client as over IPv4.
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    if (v4)
        address = QHostAddress(ip4);
    return address.toString().toLatin1();
}

namespace {

constexpr qint64 kMaxHead = 16 * 1024;
const char* const kClockName = "request-clock";
const char* const kHeadClockName = "head-clock";
const char* const kChargeName = "body-charge";
const char* const kConversationName = "conversation";
// Large frees return their memory to the system when the request bytes held come down to this.
constexpr qint64 kTrimBelow = 1024 * 1024;

// What a connection's current request holds of the body budget; given back when it goes.
class BodyCharge : public QObject {
public:
    BodyCharge(QObject* socket, std::shared_ptr<ConnectionCounts> counts) : QObject(socket), counts_(std::move(counts))
    {
        setObjectName(QString::fromLatin1(kChargeName));
    }
    ~BodyCharge() override { settle(); }

    // Raises (or lowers) the charge to what `received` bytes of one request need; false when refused.
    bool cover(qint64 received) { return move(qMax<qint64>(0, received - kFreeRequestBytes)); }
    void settle() { move(0); }
    // Whether the current request holds enough to be worth handing its memory back afterwards.
    bool large() const { return held_ >= kTrimBelow; }

private:
    bool move(qint64 wanted)
    {
        if (!counts_->charge(held_, wanted))
            return false;
        held_ = wanted;
        return true;
    }

    std::shared_ptr<ConnectionCounts> counts_;
    qint64 held_ = 0;
};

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

// The requests of one connection and the answer going out on it.
class HttpLane::Conversation : public QObject {
public:
    explicit Conversation(QTcpSocket* socket) : QObject(socket) { setObjectName(QString::fromLatin1(kConversationName)); }

    static Conversation* of(QTcpSocket* socket)
    {
        return dynamic_cast<Conversation*>(socket->findChild<QObject*>(QString::fromLatin1(kConversationName), Qt::FindDirectChildrenOnly));
    }

    struct Waiting {
        Request request;
        std::shared_ptr<QHttpServerResponder> responder;
    };
    std::deque<Waiting> waiting;
    qint64 waitingBytes = 0;
    // A request is with the workers, or its answer is still going out.
    bool busy = false;
    bool answering = false;
    // The answer's body and how much of it is in the send buffer already.
    QByteArray body;
    qint64 sent = 0;
    // The connection ends once the answer is out (it carried a large body).
    bool closeAfter = false;
    // The connection held a large answer: its memory is handed back when the answer is out or the
    // connection goes.
    bool trimAfter = false;
    bool trimWhenGone = false;
};

HttpLane::HttpLane(Handler handler, WebSocketTaker webSockets, std::shared_ptr<FairWorkers> workers, const std::atomic<bool>* closing,
                   ConnectionLimits limits, std::shared_ptr<ConnectionCounts> counts, AccountOf accountOf)
    : inbox_(new Inbox(this)), handler_(std::move(handler)), webSockets_(std::move(webSockets)), workers_(std::move(workers)), closing_(closing),
      limits_(limits), counts_(std::move(counts)), accountOf_(std::move(accountOf))
{
    inbox_->listen(QHostAddress::LocalHost, 0);
    bind(inbox_);
}

void HttpLane::adopt(qintptr descriptor, const QByteArray& address)
{
    // Owned by the inbox, so that sockets still open when the lane stops go with it.
    auto* socket = new QTcpSocket(inbox_);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        delete socket;
        counts_->release(address);
        return;
    }
    holdPlace(socket, address);
    // Answers leave in several writes; without this each small one waits for the peer's delayed ack.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Two deadlines end the connection: its next whole request's, and its first head's (a head sent
    // a byte at a time holds its place no longer than that, whatever the request's own time).
    for (const char* name : {kClockName, kHeadClockName}) {
        auto* clock = new QTimer(socket);
        clock->setObjectName(QString::fromLatin1(name));
        clock->setSingleShot(true);
        connect(clock, &QTimer::timeout, socket, [socket]() {
            socket->abort();
            socket->deleteLater();
        });
    }
    armTimeout(socket, limits_.requestTimeoutMs);
    socket->findChild<QTimer*>(QString::fromLatin1(kHeadClockName), Qt::FindDirectChildrenOnly)->start(limits_.headTimeoutMs);
    // Before the router and the HTTP server, so that it sees each piece of a request first.
    guardBodySize(socket);
    routeByFirstRequest(socket, this, [this](QTcpSocket* s, bool webSocket) {
        delete s->findChild<QTimer*>(QString::fromLatin1(kHeadClockName), Qt::FindDirectChildrenOnly);
        if (webSocket)
            handToRealtime(s);
        else
            serve(s);
    });
}

void HttpLane::holdPlace(QTcpSocket* socket, const QByteArray& address)
{
    // A child rather than a signal: the realtime side drops every connection of the socket's
    // signals before it deletes it, but its children still go with it, wherever it ends up.
    struct Place : QObject {
        Place(QObject* parent, std::shared_ptr<ConnectionCounts> counts, QByteArray address)
            : QObject(parent), counts_(std::move(counts)), address_(std::move(address))
        {
            setObjectName(QStringLiteral("connection-place"));
        }
        ~Place() override { counts_->release(address_); }
        std::shared_ptr<ConnectionCounts> counts_;
        QByteArray address_;
    };
    new Place(socket, counts_, address);
    socket->setProperty("vk-client-address", address);
}

void HttpLane::handToRealtime(QTcpSocket* socket)
{
    // The connection goes on in a socket of its own (a second descriptor of it), with the bytes
    // already read put back in front, and this one ends here as any other. This very socket cannot
    // go: the hand-over runs inside its readyRead, and until that returns on this thread the socket
    // holds itself still busy emitting it, so a first frame the realtime side read meanwhile (the
    // client sends it as soon as the upgrade is answered) would raise no readyRead there and wait
    // unread for the client's next frame. Nor could a socket the HTTP server served: the server
    // frees its record of a connection only when it deletes that socket itself.
    releaseBodyCharge(socket);
    const QByteArray pending = socket->readAll();
    const QByteArray address = socket->property("vk-client-address").toByteArray();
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
    // The realtime side closes it itself; its heartbeats keep it alive, so no request clock goes with it.
    counts_->add(address);
    holdPlace(fresh, address);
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
    // Those bytes also count against the body budget all requests share: a crowd of large bodies
    // arriving together is refused beyond it instead of holding several times its size in memory.
    auto received = std::make_shared<qint64>(0);
    auto announced = std::make_shared<qint64>(0);
    auto* charge = new BodyCharge(socket, counts_);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, received, announced, charge]() {
        const qint64 fresh = socket->bytesAvailable();
        if (!socket->isTransactionStarted()) {
            // Nothing of a request is held yet: these bytes begin one, and its head names its length.
            *received = fresh;
            const QByteArray head = socket->peek(qMin(fresh, kMaxHead));
            const qsizetype end = head.indexOf("\r\n\r\n");
            const QByteArray lower = end >= 0 ? head.left(end + 2).toLower() : QByteArray();
            *announced = end >= 0 ? qMax<qint64>(0, end + 4 + announcedLength(lower)) : 0;
            if (end >= 0 && announcedLength(lower) > limits_.maxBodyBytes) {
                refuse(socket, 413, "Payload Too Large", "The request is too large");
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
        if (*received > limits_.maxBodyBytes + kMaxHead) {
            refuse(socket, 413, "Payload Too Large", "The request is too large");
            return;
        }
        // What the head announced is taken from the budget at once, so that a body that cannot
        // fit is refused before its sender uploads it.
        if (!charge->cover(qMax(*received, *announced)))
            refuse(socket, 503, "Service Unavailable", "The server is busy, try again shortly");
    });
}

void HttpLane::releaseBodyCharge(QTcpSocket* socket)
{
    if (auto* charge = dynamic_cast<BodyCharge*>(socket->findChild<QObject*>(QString::fromLatin1(kChargeName), Qt::FindDirectChildrenOnly)))
        charge->settle();
}

bool HttpLane::holdsLargeBody(QTcpSocket* socket)
{
    const auto* charge = dynamic_cast<BodyCharge*>(socket->findChild<QObject*>(QString::fromLatin1(kChargeName), Qt::FindDirectChildrenOnly));
    return charge && charge->large();
}

void HttpLane::trimSoon()
{
    // glibc keeps freed heap at the top of its arenas and raises its threshold for mapped blocks
    // after large frees, so the memory of a flood of large bodies would stay with the process. It
    // is handed back once the connection that carried one is gone (with its parser's buffers).
    if (trimPending_)
        return;
    trimPending_ = true;
    QTimer::singleShot(200, this, [this]() {
        trimPending_ = false;
        if (counts_->charged() < kTrimBelow)
            ::malloc_trim(0);
    });
}

void HttpLane::refuse(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& message)
{
    // Neither the router nor the HTTP server reads this connection again.
    disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    if (socket->isTransactionStarted())
        socket->commitTransaction();
    socket->readAll();
    if (holdsLargeBody(socket))
        connect(socket, &QObject::destroyed, this, [this]() { trimSoon(); });
    releaseBodyCharge(socket);
    socket->write(plainAnswer(status, reason, message));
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
    Request copied = requestFrom(request);
    copied.clientAddress = socket->property("vk-client-address").toByteArray();
    auto* talk = Conversation::of(socket);
    if (!talk) {
        talk = new Conversation(socket);
        connect(socket, &QTcpSocket::bytesWritten, talk, [this, socket]() { pump(socket); });
    }
    if (talk->busy) {
        // A request sent before the answers to the earlier ones were read waits for them. A client
        // that goes on sending without reading would make the gateway hold every answer at once.
        const qint64 bytes = copied.body.size();
        if (talk->waiting.size() >= std::size_t(kMaxWaitingRequests) || talk->waitingBytes + bytes > kMaxWaitingBytes) {
            socket->abort();
            return true;
        }
        talk->waitingBytes += bytes;
        talk->waiting.push_back({std::move(copied), std::move(responder)});
        return true;
    }
    start(socket, std::move(copied), std::move(responder));
    return true;
}

void HttpLane::start(QTcpSocket* socket, Request request, std::shared_ptr<QHttpServerResponder> responder)
{
    Conversation::of(socket)->busy = true;
    // The request is whole: the clock waits for its answer, however long the work takes.
    armTimeout(socket, -1);
    QPointer<QTcpSocket> alive(socket);
    const QByteArray address = request.clientAddress;
    const QByteArray account = accountOf_ ? accountOf_(request) : QByteArray();
    workers_->submit(address, account, [this, req = std::move(request), responder, alive]() mutable {
        Response response = handler_(req);
        req = Request();
        // The lane outlives every request handed to the workers (see HttpLanes::close).
        QMetaObject::invokeMethod(
            this,
            [this, responder, alive, response = std::move(response)]() mutable {
                if (alive)
                    answer(alive, *responder, std::move(response));
            },
            Qt::QueuedConnection);
    });
}

void HttpLane::answer(QTcpSocket* socket, QHttpServerResponder& responder, Response response)
{
    auto* talk = Conversation::of(socket);
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    if (!response.contentType.isEmpty())
        responder.writeHeader("Content-Type", response.contentType);
    for (const auto& [name, value] : response.headers)
        responder.writeHeader(name, value);
    // The HTTP server keeps a request's bytes until the next request on its connection: a
    // connection that carried a large body ends with its answer, and its memory goes.
    talk->closeAfter = holdsLargeBody(socket);
    if (talk->closeAfter)
        responder.writeHeader("Connection", "close");
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    talk->answering = true;
    talk->body = std::move(response.body);
    talk->sent = qMin<qint64>(talk->body.size(), kAnswerPiece);
    responder.writeBody(talk->body.constData(), talk->sent);
    talk->trimAfter = talk->closeAfter || talk->body.size() >= kTrimBelow;
    if (talk->trimAfter && !talk->trimWhenGone) {
        talk->trimWhenGone = true;
        connect(socket, &QObject::destroyed, this, [this]() { trimSoon(); });
    }
    // The request and its body are gone by now.
    releaseBodyCharge(socket);
    pump(socket);
}

void HttpLane::pump(QTcpSocket* socket)
{
    auto* talk = Conversation::of(socket);
    if (!talk || !talk->answering || socket->state() != QAbstractSocket::ConnectedState)
        return;
    while (talk->sent < talk->body.size() && socket->bytesToWrite() < kAnswerPiece) {
        const qint64 piece = qMin<qint64>(talk->body.size() - talk->sent, kAnswerPiece);
        socket->write(talk->body.constData() + talk->sent, piece);
        talk->sent += piece;
    }
    if (talk->sent < talk->body.size() || socket->bytesToWrite() > kAnswerPiece) {
        // A client that reads keeps its connection; one that stops reading loses it after the
        // request time-out, and the answer with it.
        armTimeout(socket, limits_.requestTimeoutMs);
        return;
    }
    talk->body = QByteArray();
    talk->sent = 0;
    talk->answering = false;
    talk->busy = false;
    if (std::exchange(talk->trimAfter, false))
        trimSoon();
    if (talk->closeAfter) {
        socket->disconnectFromHost();
        return;
    }
    armTimeout(socket, limits_.requestTimeoutMs);
    if (!talk->waiting.empty()) {
        Conversation::Waiting next = std::move(talk->waiting.front());
        talk->waiting.pop_front();
        talk->waitingBytes -= next.request.body.size();
        start(socket, std::move(next.request), std::move(next.responder));
    }
}

void HttpLane::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

struct HttpLanes::Thread : QThread {
    Thread(HttpLane::Handler handler, HttpLane::WebSocketTaker webSockets, std::shared_ptr<FairWorkers> workers, const std::atomic<bool>* closing,
           ConnectionLimits limits, std::shared_ptr<ConnectionCounts> counts, HttpLane::AccountOf accountOf)
        : handler_(std::move(handler)), webSockets_(std::move(webSockets)), workers_(std::move(workers)), closing_(closing), limits_(limits),
          counts_(std::move(counts)), accountOf_(std::move(accountOf))
    {
    }

    void run() override
    {
        // Made and destroyed on this thread, so its sockets never cross threads when it ends.
        HttpLane lane(handler_, webSockets_, workers_, closing_, limits_, counts_, accountOf_);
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
    std::shared_ptr<FairWorkers> workers_;
    const std::atomic<bool>* closing_;
    ConnectionLimits limits_;
    std::shared_ptr<ConnectionCounts> counts_;
    HttpLane::AccountOf accountOf_;
    QSemaphore ready_;
    HttpLane* lane_ = nullptr;
};

HttpLanes::HttpLanes(int count, HttpLane::Handler handler, HttpLane::WebSocketTaker webSockets, QThreadPool* workers,
                     ConnectionLimits limits, int workersPerClient, HttpLane::AccountOf accountOf)
    : limits_(limits), counts_(std::make_shared<ConnectionCounts>(limits))
{
    const auto fair = std::make_shared<FairWorkers>(workers, workersPerClient);
    for (int i = 0; i < qMax(1, count); ++i) {
        auto thread = std::make_unique<Thread>(handler, webSockets, fair, &closing_, limits, counts_, accountOf);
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
    const QByteArray address = peerAddressOf(descriptor);
    if (!counts_->admit(address)) {
        // Answered at once without a lane: a crowd of idle connections cannot make the gateway
        // wait on them, nor run it out of descriptors.
        static const QByteArray busy = plainAnswer(503, "Service Unavailable", "Too many connections");
        [[maybe_unused]] const auto sent = ::send(int(descriptor), busy.constData(), size_t(busy.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(int(descriptor));
        return;
    }
    HttpLane* lane = threads_[next_++ % threads_.size()]->lane_;
    auto handed = std::make_shared<HandedDescriptor>(descriptor);
    QMetaObject::invokeMethod(lane, [lane, handed, address]() { lane->adopt(std::exchange(handed->descriptor, -1), address); }, Qt::QueuedConnection);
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
