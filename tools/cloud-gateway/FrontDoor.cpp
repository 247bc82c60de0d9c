#include "FrontDoor.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <unistd.h>

namespace gateway {

namespace {

constexpr qint64 kMaxHead = 16 * 1024;

} // namespace

bool isWebSocketUpgrade(const QByteArray& head)
{
    const QByteArray lower = head.toLower();
    return lower.startsWith("get ") && lower.contains("\nupgrade: websocket") ;
}

void routeByFirstRequest(QTcpSocket* socket, QObject* context, std::function<void(QTcpSocket*, bool webSocket)> route)
{
    auto watch = std::make_shared<QMetaObject::Connection>();
    *watch = QObject::connect(socket, &QTcpSocket::readyRead, context, [socket, watch, route = std::move(route)]() {
        const QByteArray head = socket->peek(kMaxHead);
        if (!head.contains("\r\n\r\n") && head.size() < kMaxHead)
            return; // the request head is still on its way
        QObject::disconnect(*watch);
        // A head that never ends goes to the HTTP side, which refuses it.
        route(socket, isWebSocketUpgrade(head));
    });
}

FrontDoor::FrontDoor(QObject* parent)
    : QTcpServer(parent), webSockets_(QStringLiteral("vk-cloud-gateway"), QWebSocketServer::NonSecureMode)
{
    // Many clients connect at once when a team opens the application together (or a load test
    // starts); with the default queue of 50 the system drops the rest of the handshakes and those
    // clients wait for a retransmission before their first request is even read.
    setListenBacklogSize(1024);
    // Out of descriptors for a moment, the server stops accepting for good; it tries again shortly.
    connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        QTimer::singleShot(100, this, [this]() { resumeAccepting(); });
    });
}

void FrontDoor::incomingConnection(qintptr descriptor)
{
    if (descriptorTaker_)
        descriptorTaker_(descriptor);
    else
        ::close(int(descriptor));
}

void FrontDoor::takeWebSocket(QTcpSocket* socket)
{
    webSockets_.handleConnection(socket);
    // What arrived before the hand-over already waits in the socket's buffer.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(0, socket, [guard]() {
        if (guard && guard->bytesAvailable() > 0)
            Q_EMIT guard->readyRead();
    });
}

} // namespace gateway
