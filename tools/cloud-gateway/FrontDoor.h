#pragma once

#include <QTcpServer>
#include <QWebSocketServer>
#include <functional>

class QTcpSocket;

namespace gateway {

// The listening port. Each connection's first request decides where it goes: a websocket upgrade
// to the realtime path goes to the websocket server, everything else to the HTTP side (`httpTaker`). The HTTP server's own upgrade handling misreads the first frames of some clients.
class FrontDoor : public QTcpServer {
    Q_OBJECT
public:
    explicit FrontDoor(QObject* parent = nullptr);

    QWebSocketServer& webSockets() { return webSockets_; }
    // Takes each HTTP connection together with what was already read from it.
    void setHttpTaker(std::function<void(QTcpSocket*)> taker) { httpTaker_ = std::move(taker); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void sniff(QTcpSocket* socket);

    QWebSocketServer webSockets_;
    std::function<void(QTcpSocket*)> httpTaker_;
};

} // namespace gateway
