#pragma once

#include "platform/cloud/CloudError.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>

class QNetworkAccessManager;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // A body handed over in pieces rather than held whole: it does not add to the allowance.
    bool streamed = false;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    // The first header of that name (case-insensitive), or empty.
    QByteArray header(const QByteArray& name) const;
};

// The one HTTP transport of the cloud client. Each request gets a limit for its
// status and headers that grows with the size of its body; once the headers are in,
// the body must keep arriving (an idle limit between pieces), so a stalled download
// ends instead of holding its caller for ever.
class TimeoutHttpClient : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kBaseAllowance{90000};
    static constexpr qint64 kBodyBytesPerSecond = 8192;
    static constexpr std::chrono::milliseconds kBodyIdleLimit{30000};
    // Far above any answer of the service (a whole-data backup included).
    static constexpr qint64 kMaxAnswerBytes = 256LL * 1024 * 1024;

    using Done = std::function<void(CloudResult<HttpResponse>)>;

    // 90 s plus a second per 8,192 bytes of body, in whole milliseconds.
    static std::chrono::milliseconds allowanceFor(qint64 bodyBytes);

    explicit TimeoutHttpClient(QObject* parent = nullptr);
    ~TimeoutHttpClient() override;

    // Sends one request. `done` is called exactly once, later, on this thread: with the
    // answer (any status), or a CloudError for a transport failure, a time-out or a
    // closed client. A client destroyed first calls nobody back.
    void send(const HttpRequest& request, Done done);

    // Closes the inner client: transfers in flight end as network failures and every
    // later request fails at once.
    void close();
    bool isClosed() const { return closed_; }

    // The idle limit on body reads (tests shorten it).
    void setBodyIdleLimit(std::chrono::milliseconds limit) { bodyIdleLimit_ = limit; }

private:
    class Transfer;
    friend class Transfer;

    QNetworkAccessManager* network_;
    QList<QPointer<Transfer>> transfers_;
    std::chrono::milliseconds bodyIdleLimit_ = kBodyIdleLimit;
    bool closed_ = false;
};
