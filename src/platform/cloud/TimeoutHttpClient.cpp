/*
 * Sends HTTP requests under two time limits, one for the wait until the headers arrive and one for
 * silence between pieces of the body. send wraps each request in a Transfer, which listens to the
 * network reply and reports through answer, be it a response, a failure or the closing of the
 * client. answered_ marks that the caller has been told; events after that only clean up. Once
 * close has run, new requests are refused with an error.
 */
#include "platform/cloud/TimeoutHttpClient.h"

#include "core/ClockTimer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

QByteArray HttpResponse::header(const QByteArray& name) const
{
    // The first match wins. A missing header and an empty one both come back as an empty array.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

std::chrono::milliseconds TimeoutHttpClient::allowanceFor(qint64 bodyBytes)
{
    // Multiplied before dividing so that parts of a second count: a body of one and a half times
    // kBodyBytesPerSecond adds 1500 ms. An empty body adds nothing.
    const qint64 extra = bodyBytes > 0 ? bodyBytes * 1000 / kBodyBytesPerSecond : 0;
    return kBaseAllowance + std::chrono::milliseconds(extra);
}

// One request in flight: its reply, its two limits and the caller waiting for it.
class TimeoutHttpClient::Transfer : public QObject {
public:
    Transfer(TimeoutHttpClient* client, Done done)
        : QObject(client), done_(std::move(done))
    {
        // Here the request is not aborted: the caller gets the time-out now, and the transfer
        // lives on until finished releases it.
        connect(&headerTimer_, &ClockTimer::timeout, this, [this] { fail(CloudError::timedOut(allowance_), false); });
        connect(&idleTimer_, &ClockTimer::timeout, this, [this, client] {
            fail(CloudError::timedOut(client->bodyIdleLimit_), true);
        });
    }

    void start(QNetworkAccessManager* network, const HttpRequest& request, std::chrono::milliseconds idle)
    {
        idle_ = idle;
        // The body size of a streamed request is left out, so it gets the base allowance alone.
        allowance_ = allowanceFor(request.streamed ? 0 : request.body.size());
        QNetworkRequest out(request.url);
        for (const auto& [name, value] : request.headers)
            out.setRawHeader(name, value);
        // The service never redirects; following one would carry the key elsewhere.
        out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        out.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        reply_ = network->sendCustomRequest(out, request.method, request.body);
        connect(reply_, &QNetworkReply::metaDataChanged, this, [this] { headersArrived(); });
        connect(reply_, &QNetworkReply::readyRead, this, [this] { readBody(); });
        connect(reply_, &QNetworkReply::finished, this, [this] { finished(); });
        headerTimer_.start(allowance_);
    }

    // The client closes: the transfer ends as a network failure.
    void abandon()
    {
        // The caller already had its answer, a header time-out, while the request ran on. Only the
        // network side is left to end.
        if (answered_) {
            if (reply_)
                reply_->abort();
            release();
            return;
        }
        fail(CloudError::network(QStringLiteral("client closed")), true);
    }

private:
    void headersArrived()
    {
        // metaDataChanged may come more than once, and readBody calls this too. The flag makes the
        // switch from the header limit to the idle limit happen once.
        if (answered_ || headersIn_)
            return;
        headersIn_ = true;
        headerTimer_.stop();
        idleTimer_.start(idle_);
    }

    void readBody()
    {
        if (answered_ || !reply_)
            return;
        headersArrived();
        body_ += reply_->readAll();
        // Checked after each piece, so an oversized answer is cut off while it arrives rather than
        // held in full.
        if (body_.size() > kMaxAnswerBytes) {
            fail(CloudError::invalid(QStringLiteral("answer too large")), true);
            return;
        }
        // Started anew with each piece: the limit measures silence, and a slow but steady body may
        // take longer in total.
        idleTimer_.start(idle_);
    }

    void finished()
    {
        if (answered_) {
            // A late result after a time-out is dropped.
            release();
            return;
        }
        // Collects what arrived since the last readyRead. This can itself pass the size limit and
        // answer with a failure, hence the second check below.
        readBody();
        if (answered_)
            return;
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without a status no HTTP answer came at all. A 404 or 500 has one and reaches the caller
        // as a response, not as an error.
        if (!status.isValid() || status.toInt() == 0) {
            fail(CloudError::network(reply_->errorString()), false);
            release();
            return;
        }
        HttpResponse response;
        response.status = status.toInt();
        response.headers = reply_->rawHeaderPairs();
        response.body = std::move(body_);
        answer(std::move(response));
        release();
    }

    void fail(const CloudError& error, bool abortTransfer)
    {
        if (answered_)
            return;
        // The caller is told before the abort, because abort emits finished, which would otherwise
        // report a second outcome.
        answer(error);
        // A header time-out leaves the transfer running and drops its result; a body
        // that stopped arriving, a closed client or an oversized answer end it.
        if (abortTransfer && reply_)
            reply_->abort();
        if (abortTransfer)
            release();
    }

    void answer(CloudResult<HttpResponse> result)
    {
        // Set before the callback, which may come back into this object by closing the client.
        // Together with the emptied done_, this keeps the caller from being called twice.
        answered_ = true;
        headerTimer_.stop();
        idleTimer_.stop();
        auto done = std::move(done_);
        done_ = nullptr;
        if (done)
            done(std::move(result));
    }

    void release()
    {
        // May run twice for one transfer, as an abort reaches it through finished and the aborting
        // method calls it again. The null check and deleteLater both allow that.
        if (reply_) {
            reply_->disconnect(this);
            reply_->deleteLater();
            reply_ = nullptr;
        }
        deleteLater();
    }

    Done done_;
    QNetworkReply* reply_ = nullptr;
    ClockTimer headerTimer_;
    ClockTimer idleTimer_;
    QByteArray body_;
    std::chrono::milliseconds allowance_{0};
    std::chrono::milliseconds idle_{0};
    bool headersIn_ = false;
    bool answered_ = false;
};

TimeoutHttpClient::TimeoutHttpClient(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this))
{
}

TimeoutHttpClient::~TimeoutHttpClient()
{
    // Nobody is called back from a client that is going away.
    for (const QPointer<Transfer>& t : std::as_const(transfers_)) {
        if (t)
            t->disconnect();
    }
}

void TimeoutHttpClient::send(const HttpRequest& request, Done done)
{
    if (closed_) {
        // Queued, so that the callback does not run inside send, before the caller has finished
        // its own step.
        QMetaObject::invokeMethod(this, [done = std::move(done)] { done(CloudError::network(QStringLiteral("client closed"))); },
                                  Qt::QueuedConnection);
        return;
    }
    // Transfers delete themselves and leave null pointers behind, which are swept out here so that
    // the list does not grow.
    transfers_.removeIf([](const QPointer<Transfer>& t) { return t.isNull(); });
    auto* transfer = new Transfer(this, std::move(done));
    transfers_.append(transfer);
    transfer->start(network_, request, bodyIdleLimit_);
}

void TimeoutHttpClient::close()
{
    if (closed_)
        return;
    // Set before the callbacks run, so a request sent from one of them is refused instead of
    // starting a new transfer.
    closed_ = true;
    // The callbacks run over a copy, with the member list already empty.
    const auto pending = transfers_;
    transfers_.clear();
    for (const QPointer<Transfer>& t : pending) {
        if (t)
            t->abandon();
    }
    network_->clearConnectionCache();
}
