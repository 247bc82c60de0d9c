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

// The HTTP connections of one network thread. A socket handed over is read, parsed and answered
// on this thread only; the request itself runs on the shared workers.
class HttpLane : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<Response(const Request&)>;

    HttpLane(Handler handler, QThreadPool* workers, const std::atomic<bool>* closing);

    // Called on the lane's thread with a socket already moved to it.
    void adopt(QTcpSocket* socket);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    class Inbox;
    // Passes the adopted sockets to the HTTP server's machinery; see HttpLanes.cpp.
    Inbox* inbox_;
    Handler handler_;
    QThreadPool* workers_;
    const std::atomic<bool>* closing_;
};

// Several network threads sharing the HTTP connections round-robin, so that one burst of requests
// is read and answered by many threads instead of queueing behind a single one. With a count of
// 0 the HTTP connections stay on the creating thread, in the order its event loop sees them
// alongside the realtime connections.
class HttpLanes {
public:
    HttpLanes(int count, HttpLane::Handler handler, QThreadPool* workers);
    ~HttpLanes();

    // Moves `socket` (parentless, on the calling thread) to the next lane, which takes it over.
    void handOver(QTcpSocket* socket);
    // After this no lane starts new work; requests already with the workers may still answer.
    void close();

private:
    struct Thread;
    std::vector<std::unique_ptr<Thread>> threads_;
    std::unique_ptr<HttpLane> local_;
    std::atomic<bool> closing_{false};
    size_t next_ = 0;
};

// The gateway's view of a request, copied out of the server's own objects.
Request requestFrom(const QHttpServerRequest& request);

} // namespace gateway
