#pragma once

#include "FairWorkers.h"
#include "Http.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QMutex>
#include <QTcpServer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QHttpServerResponder;
class QTcpSocket;
class QThreadPool;

namespace gateway {

// What one connection may take of the gateway: without these, half-sent requests, endless bodies
// and piles of idle connections would hold memory and descriptors until nothing else is answered.
struct ConnectionLimits {
    // A connection that has not sent a whole request this long after it opened or after its last
    // answer is closed (idle keep-alive connections and half-sent heads or bodies alike).
    int requestTimeoutMs = 30000;
    // A request body above this is answered 413 and its connection closed, before it is read whole.
    qint64 maxBodyBytes = 50 * 1024 * 1024;
    // Values (members, elements and containers) a JSON body may hold; one above is answered 413
    // before it is parsed. The application's backups write 12 to 16 bytes per value, so a backup
    // of --max-body megabytes holds at most about 4 million: twice that leaves it room.
    qint64 maxBodyValues = 8'000'000;
    // Connections open at once; those above are answered 503 and closed at once.
    int maxConnections = 4096;
    // Connections open at once from one client address (HTTP and websockets alike), so that one
    // client cannot take every place; those above are answered 503 and closed at once.
    int maxConnectionsPerAddress = 256;
    // A new connection that has not sent its first request head this long after it opened is closed.
    int headTimeoutMs = 10000;
    // Request bytes held at once by all requests still being read or served together; what one
    // request sends beyond kFreeRequestBytes counts. A request that would go beyond is answered 503.
    qint64 bodyBudgetBytes = 128 * 1024 * 1024;
    // A realtime connection that sends nothing this long (its client's heartbeat comes every 25 to
    // 30 seconds) is closed, as the hosted service closes it.
    int heartbeatTimeoutMs = 60000;
};

// The answers of one connection leave one after the other, in the order their requests came. The
// next request of a client that sends requests without reading the answers (pipelining) runs only
// once the answer before has gone out but for this many bytes; until then the connection holds
// no more of an answer than this in its send buffer, the rest going out as the client reads.
constexpr qint64 kAnswerPiece = 256 * 1024;
// Requests of one connection that may wait for the answers before theirs, and their bytes; a
// connection that sends more without reading its answers is closed.
constexpr int kMaxWaitingRequests = 32;
constexpr qint64 kMaxWaitingBytes = 1024 * 1024;

// What each request may hold without drawing on the shared body budget: heads and the small
// bodies of ordinary calls, which the limits of open connections already bound.
constexpr qint64 kFreeRequestBytes = 64 * 1024;

// The connections open in all and per client address, and the request bytes held in all. Shared by
// the lanes and every connection's place in them (a realtime connection may outlive the lanes).
class ConnectionCounts {
public:
    explicit ConnectionCounts(ConnectionLimits limits) : limits_(limits) {}

    // Counts a new connection from `address`; false (and nothing counted) when a limit is reached.
    bool admit(const QByteArray& address);
    // Counts a connection whatever the limits (one already admitted that goes on in a new socket).
    void add(const QByteArray& address);
    void release(const QByteArray& address);
    int total() const;
    int from(const QByteArray& address) const;

    // Moves a request's charge on the body budget from `held` to `wanted` bytes; false (and the
    // charge left as it was) when the budget cannot take the rise.
    bool charge(qint64 held, qint64 wanted);
    qint64 charged() const { return bytes_.load(); }

private:
    ConnectionLimits limits_;
    mutable QMutex mutex_;
    int total_ = 0;
    QHash<QByteArray, int> perAddress_;
    std::atomic<qint64> bytes_{0};
};

// The client address of a connected descriptor, as the per-address limit counts it.
QByteArray peerAddressOf(qintptr descriptor);

// The HTTP connections of one network thread. A connection handed over is read, parsed and
// answered on this thread only; the request itself runs on the shared workers.
class HttpLane : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<Response(const Request&)>;
    // Takes a connection whose first request asks for a websocket (a parentless socket on the lane's thread).
    using WebSocketTaker = std::function<void(QTcpSocket*)>;
    // The account a request is made for when its token holds (empty for anonymous callers); the
    // request waits for that account's turn at the workers.
    using AccountOf = std::function<QByteArray(const Request&)>;

    HttpLane(Handler handler, WebSocketTaker webSockets, std::shared_ptr<FairWorkers> workers, const std::atomic<bool>* closing,
             ConnectionLimits limits, std::shared_ptr<ConnectionCounts> counts, AccountOf accountOf = {});

    // Called on the lane's thread with a freshly accepted connection from `address` (already
    // counted), which the lane owns from now on.
    void adopt(qintptr descriptor, const QByteArray& address);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    class Conversation;
    void serve(QTcpSocket* socket);
    // Hands the connection's next request to the workers.
    void start(QTcpSocket* socket, Request request, std::shared_ptr<QHttpServerResponder> responder);
    // Sends the head and the first piece of an answer; the rest follows as the client reads.
    void answer(QTcpSocket* socket, QHttpServerResponder& responder, Response response);
    // Feeds the answer going out into the send buffer and, once it is out, starts the next request.
    void pump(QTcpSocket* socket);
    void handToRealtime(QTcpSocket* socket);
    // Counts the socket among the open connections of `address` until it is deleted.
    void holdPlace(QTcpSocket* socket, const QByteArray& address);
    // Counts what arrives of each request and refuses a body above the limit, or above what the
    // shared body budget still takes, before it is all in memory.
    void guardBodySize(QTcpSocket* socket);
    // Gives back what the connection's current request holds of the body budget.
    void releaseBodyCharge(QTcpSocket* socket);
    static bool holdsLargeBody(QTcpSocket* socket);
    // Hands freed memory back to the system shortly (once for a burst of large answers).
    void trimSoon();
    void refuse(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& message);
    // (Re)starts the connection's clock for its next whole request; a negative pause stops it.
    static void armTimeout(QTcpSocket* socket, int ms);

    class Inbox;
    // Passes the adopted sockets to the HTTP server's machinery; see HttpLanes.cpp.
    Inbox* inbox_;
    Handler handler_;
    WebSocketTaker webSockets_;
    std::shared_ptr<FairWorkers> workers_;
    const std::atomic<bool>* closing_;
    ConnectionLimits limits_;
    std::shared_ptr<ConnectionCounts> counts_;
    AccountOf accountOf_;
    bool trimPending_ = false;
};

// Network threads (at least one) sharing the accepted connections round-robin, so that a burst of
// new connections and requests is read and answered by several threads instead of queueing behind
// the one that accepts them. The requests of all lanes reach the workers client by client in turn
// (FairWorkers): an account's requests by account, anonymous ones by client address.
class HttpLanes {
public:
    HttpLanes(int count, HttpLane::Handler handler, HttpLane::WebSocketTaker webSockets, QThreadPool* workers,
              ConnectionLimits limits = {}, int workersPerClient = 0, HttpLane::AccountOf accountOf = {});
    ~HttpLanes();

    // Gives an accepted connection to the next lane, which owns it from then on; above the limits of
    // open connections (in all or from its address) it is answered 503 and closed instead.
    void handOver(qintptr descriptor);
    int openConnections() const { return counts_->total(); }
    int openConnectionsFrom(const QByteArray& address) const { return counts_->from(address); }
    // Request bytes held against the body budget right now.
    qint64 bodyBytesHeld() const { return counts_->charged(); }
    // After this no lane starts new work; requests already with the workers may still answer.
    void close();

private:
    struct Thread;
    std::vector<std::unique_ptr<Thread>> threads_;
    std::atomic<bool> closing_{false};
    // Shared with every socket's place: a realtime socket may go after the lanes.
    ConnectionLimits limits_;
    std::shared_ptr<ConnectionCounts> counts_;
    size_t next_ = 0;
};

// The gateway's view of a request, copied out of the server's own objects.
Request requestFrom(const QHttpServerRequest& request);

} // namespace gateway
