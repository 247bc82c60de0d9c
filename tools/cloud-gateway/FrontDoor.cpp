#include "FrontDoor.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace gateway {

namespace {

constexpr qint64 kMaxHead = 16 * 1024;

bool isWebSocketUpgrade(const QByteArray& head)
{
    const QByteArray lower = head.toLower();
    return lower.startsWith("get ") && lower.contains("\nupgrade: websocket") ;
}

// Lets the new owner read what already waits in the buffer.
void nudge(QTcpSocket* socket)
{
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(0, socket, [guard]() {
        if (guard && guard->bytesAvailable() > 0)
            Q_EMIT guard->readyRead();
    });
}

} // namespace

FrontDoor::FrontDoor(QObject* parent)
    : QTcpServer(parent), webSockets_(QStringLiteral("vk-cloud-gateway"), QWebSocketServer::NonSecureMode)
{
    // Many clients connect at once when a team opens the application together (or a load test
    // starts); with the default queue of 50 the system drops the rest of the handshakes and those
    // clients wait for a retransmission before their first request is even read.
    setListenBacklogSize(1024);
}

void FrontDoor::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Answers leave in several writes; without this each small one waits for the peer's delayed ack.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { sniff(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [socket]() { socket->deleteLater(); });
}

void FrontDoor::sniff(QTcpSocket* socket)
{
    const QByteArray head = socket->peek(kMaxHead);
    if (!head.contains("\r\n\r\n") && head.size() < kMaxHead)
        return; // the request head is still on its way
    disconnect(socket, nullptr, this, nullptr);
    if (isWebSocketUpgrade(head)) {
        webSockets_.handleConnection(socket);
        nudge(socket);
    } else if (httpTaker_) {
        httpTaker_(socket);
    } else {
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace gateway
