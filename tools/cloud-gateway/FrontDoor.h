#pragma once

#include <QTcpServer>
#include <QWebSocketServer>
#include <functional>

class QTcpSocket;

namespace gateway {

// The listening port. It only accepts: each new connection's descriptor goes to the taker (the
// HTTP network threads), which reads the first request and hands websocket upgrades back through
// takeWebSocket. The HTTP server's own upgrade handling misreads the first frames of some clients.
class FrontDoor : public QTcpServer {
    Q_OBJECT
public:
    explicit FrontDoor(QObject* parent = nullptr);

    QWebSocketServer& webSockets() { return webSockets_; }
    // Takes each accepted connection's descriptor; the taker owns it from then on.
    void setDescriptorTaker(std::function<void(qintptr)> taker) { descriptorTaker_ = std::move(taker); }
    // Passes a connection asking for a websocket to the realtime side. Called on the door's thread,
    // with a parentless socket already living there and its first request still unread.
    void takeWebSocket(QTcpSocket* socket);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QWebSocketServer webSockets_;
    std::function<void(qintptr)> descriptorTaker_;
};

// Whether a request head asks for a websocket.
bool isWebSocketUpgrade(const QByteArray& head);

// Waits for the first request head of `socket`, then calls `route` once, on `context`'s thread,
// telling whether it asks for a websocket upgrade. The socket's bytes stay unread for the next owner.
void routeByFirstRequest(QTcpSocket* socket, QObject* context, std::function<void(QTcpSocket*, bool webSocket)> route);

} // namespace gateway
