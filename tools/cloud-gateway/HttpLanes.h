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

// The HTTP connections of one network thread. A connection handed over is read, parsed and
// answered on this thread only; the request itself runs on the shared workers.
class HttpLane : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<Response(const Request&)>;
    // Takes a connection whose first request asks for a websocket (a parentless socket on the lane's thread).
    using WebSocketTaker = std::function<void(QTcpSocket*)>;

    HttpLane(Handler handler, WebSocketTaker webSockets, QThreadPool* workers, const std::atomic<bool>* closing);

    // Called on the lane's thread with a freshly accepted connection, which the lane owns from now on.
    void adopt(qintptr descriptor);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void serve(QTcpSocket* socket);

    class Inbox;
    // Passes the adopted sockets to the HTTP server's machinery; see HttpLanes.cpp.
    Inbox* inbox_;
    Handler handler_;
    WebSocketTaker webSockets_;
    QThreadPool* workers_;
    const std::atomic<bool>* closing_;
};

// Network threads (at least one) sharing the accepted connections round-robin, so that a burst of
// new connections and requests is read and answered by several threads instead of queueing behind
// the one that accepts them.
class HttpLanes {
public:
    HttpLanes(int count, HttpLane::Handler handler, HttpLane::WebSocketTaker webSockets, QThreadPool* workers);
    ~HttpLanes();

    // Gives an accepted connection to the next lane, which owns it from then on.
    void handOver(qintptr descriptor);
    // After this no lane starts new work; requests already with the workers may still answer.
    void close();

private:
    struct Thread;
    std::vector<std::unique_ptr<Thread>> threads_;
    std::atomic<bool> closing_{false};
    size_t next_ = 0;
};

// The gateway's view of a request, copied out of the server's own objects.
Request requestFrom(const QHttpServerRequest& request);

} // namespace gateway
