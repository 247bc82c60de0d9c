/*
 * Accepts loopback connections, gathers each socket's bytes until the request headers are
 * complete, then counts the request and either sends the configured reply or leaves the client
 * waiting. Everything runs on Qt signals, so the test's event loop must turn for anything to be
 * answered. answer() and holdAnswers() set what later requests meet; a request already held is not
 * answered afterwards.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A one-route HTTP server on the loopback interface for tests: every GET is answered
// with the configured status and body, or held without an answer (a server that
// never replies). It counts the requests it received.
class LoopbackHttpServer {
public:
    LoopbackHttpServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            // One signal can stand for several waiting connections, so all of them are taken.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                sockets_ << socket;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            }
        });
    }

    ~LoopbackHttpServer()
    {
        // Sockets already deleted show as null. The rest are cut here, while the buffers that
        // read() uses still exist.
        for (const QPointer<QTcpSocket>& socket : sockets_) {
            if (socket)
                socket->abort();
        }
        server_.close();
    }

    bool listening() const { return server_.isListening(); }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }

    // `extraHeaders` is inserted as it is, so each header in it must end with \r\n.
    void answer(int status, const QByteArray& body, const QByteArray& extraHeaders = {})
    {
        status_ = status;
        body_ = body;
        extraHeaders_ = extraHeaders;
        hold_ = false;
    }
    void holdAnswers() { hold_ = true; }
    int requests() const { return requests_; }
    const QByteArray& lastRequest() const { return lastRequest_; }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& pending = buffers_[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        // Counted before the hold is looked at, so a test can wait for a held request to arrive.
        // Body bytes that come later are not in lastRequest_.
        ++requests_;
        lastRequest_ = pending;
        pending.clear();
        if (hold_)
            return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status_) + " X\r\n";
        reply += "Content-Type: application/json; charset=utf-8\r\n";
        reply += "Content-Length: " + QByteArray::number(body_.size()) + "\r\n";
        reply += extraHeaders_;
        reply += "Connection: close\r\n\r\n";
        reply += body_;
        socket->write(reply);
        // Closes only after the pending reply has been written.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QList<QPointer<QTcpSocket>> sockets_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    int status_ = 200;
    QByteArray body_;
    QByteArray extraHeaders_;
    bool hold_ = false;
    int requests_ = 0;
    QByteArray lastRequest_;
};
