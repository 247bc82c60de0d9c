#pragma once

#include "platform/cloud/CloudSettings.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A connection to the local cloud that loses answers: every byte goes to the gateway, but while
// `losing` is set a request sent meanwhile gets no answer: the reply is dropped and the
// connection closed, as when the server answers after the device stopped waiting. Requests
// reach the server all the same.
class LosingProxy {
public:
    explicit LosingProxy(quint16 target) : target_(target)
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* in = server_.nextPendingConnection())
                pair(in);
        });
    }
    quint16 port() const { return server_.serverPort(); }
    // `direct` with the address of this proxy instead.
    CloudSettings over(CloudSettings direct) const
    {
        QUrl url = direct.url;
        url.setPort(port());
        direct.url = url;
        return direct;
    }
    // `only`, when given, narrows the loss to requests whose first line starts with it
    // ("POST /rest/v1/user_backups"): the rest of the traffic goes through.
    void setLosing(bool losing, QByteArray only = {})
    {
        losing_ = losing;
        only_ = std::move(only);
    }
    int lost() const { return lost_; }

private:
    void pair(QTcpSocket* in)
    {
        // The gateway's side lives as long as the client's: it goes with it, quietly.
        auto* out = new QTcpSocket;
        out->connectToHost(QHostAddress::LocalHost, target_);
        QObject::connect(in, &QObject::destroyed, [out] {
            out->disconnect();
            out->abort();
            delete out;
        });
        const QPointer<QAbstractSocket> client(in);
        QObject::connect(in, &QTcpSocket::readyRead, in, [this, in, out] {
            const QByteArray bytes = in->readAll();
            // A request sent while answers are lost loses its answer (a websocket's frames never
            // start like a request line).
            static const QList<QByteArray> methods{"GET ", "POST ", "PATCH ", "DELETE ", "PUT ", "HEAD "};
            for (const QByteArray& method : methods)
                if (bytes.startsWith(method) && losing_ && bytes.startsWith(only_))
                    in->setProperty("lose", true);
            out->write(bytes);
        });
        QObject::connect(out, &QTcpSocket::readyRead, out, [this, client, out] {
            const QByteArray bytes = out->readAll();
            if (!client)
                return;
            if (client->property("lose").toBool()) {
                ++lost_;
                client->abort();
                return;
            }
            client->write(bytes);
        });
        QObject::connect(in, &QAbstractSocket::disconnected, in, [in] { in->deleteLater(); });
        QObject::connect(out, &QAbstractSocket::disconnected, out, [client] {
            if (client)
                client->disconnectFromHost();
        });
    }

    QTcpServer server_;
    quint16 target_;
    bool losing_ = false;
    QByteArray only_;
    int lost_ = 0;
};

