#pragma once

#include "Http.h"

#include <QAbstractHttpServer>
#include <QMutex>
#include <QTcpServer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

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
    // Connections open at once; those above are answered 503 and closed at once.
    int maxConnections = 4096;
};

// The HTTP connections of one network thread. A connection handed over is read, parsed and
// answered on this thread only; the request itself runs on the shared workers.
class HttpLane : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<Response(const Request&)>;
    // Takes a connection whose first request asks for a websocket (a parentless socket on the lane's thread).
    using WebSocketTaker = std::function<void(QTcpSocket*)>;

    HttpLane(Handler handler, WebSocketTaker webSockets, QThreadPool* workers, const std::atomic<bool>* closing,
             ConnectionLimits limits, std::shared_ptr<std::atomic<int>> open);

    // Called on the lane's thread with a freshly accepted connection, which the lane owns from now on.
    void adopt(qintptr descriptor);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void serve(QTcpSocket* socket);
    void handToRealtime(QTcpSocket* socket);
    // Counts the socket among the open connections until it is deleted.
    void holdPlace(QTcpSocket* socket);
    // Counts what arrives of each request and refuses a body above the limit before it is all in memory.
    void guardBodySize(QTcpSocket* socket);
    void refuse(QTcpSocket* socket, int status, const QByteArray& reason);
    // (Re)starts the connection's clock for its next whole request; a negative pause stops it.
    static void armTimeout(QTcpSocket* socket, int ms);

    class Inbox;
    // Passes the adopted sockets to the HTTP server's machinery; see HttpLanes.cpp.
    Inbox* inbox_;
    Handler handler_;
    WebSocketTaker webSockets_;
    QThreadPool* workers_;
    const std::atomic<bool>* closing_;
    ConnectionLimits limits_;
    std::shared_ptr<std::atomic<int>> open_;
};

// Network threads (at least one) sharing the accepted connections round-robin, so that a burst of
// new connections and requests is read and answered by several threads instead of queueing behind
// the one that accepts them.
class HttpLanes {
public:
    HttpLanes(int count, HttpLane::Handler handler, HttpLane::WebSocketTaker webSockets, QThreadPool* workers,
              ConnectionLimits limits = {});
    ~HttpLanes();

    // Gives an accepted connection to the next lane, which owns it from then on; above the limit of
    // open connections it is answered 503 and closed instead.
    void handOver(qintptr descriptor);
    int openConnections() const { return open_->load(); }
    // After this no lane starts new work; requests already with the workers may still answer.
    void close();

private:
    struct Thread;
    std::vector<std::unique_ptr<Thread>> threads_;
    std::atomic<bool> closing_{false};
    // Shared with every socket's place: a realtime socket may go after the lanes.
    std::shared_ptr<std::atomic<int>> open_ = std::make_shared<std::atomic<int>>(0);
    ConnectionLimits limits_;
    size_t next_ = 0;
};

// The gateway's view of a request, copied out of the server's own objects.
Request requestFrom(const QHttpServerRequest& request);

} // namespace gateway
