/*
 * Turns typing into delayed web requests and their answers into a short suggestion list.
 * textChanged() restarts one shared delay timer, whose timeout calls fetch(); that sends the
 * request and records it in requests_ with its own timer and buffer. Completion, time-out and an
 * oversized body all end in finish(), where the first to arrive removes the record and later ones
 * find nothing. Further typing does not cancel a request already sent; choose(), close() and the
 * destructor do.
 */
#include "logic/calendar/AddressLookup.h"

#include "core/ClockTimer.h"
#include "logic/calendar/AddressLookupSettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

namespace {
constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
}

AddressLookup::AddressLookup(QObject* parent)
    : QObject(parent)
    , delay_(new ClockTimer(this))
    , network_(new QNetworkAccessManager(this))
{
    connect(delay_, &ClockTimer::timeout, this, [this] { fetch(pendingText_); });
}

AddressLookup::~AddressLookup()
{
    // Must run while requests_ still exists: the child network manager and timers are destroyed
    // only later, by the QObject base.
    dropRequests();
}

bool AddressLookup::pending() const
{
    return delay_->isActive();
}

void AddressLookup::textChanged(const QString& text)
{
    if (closed_)
        return;
    // The text a chosen result wrote is not typing.
    if (hasChosen_ && text == chosenText_)
        return;
    // Any other text ends the chosen state, so coming back to the chosen text by editing counts as
    // typing again.
    hasChosen_ = false;
    delay_->stop();
    const QString trimmed = text.trimmed();
    if (trimmed.size() >= kMinLength && AddressLookupSettings::current().enabled()) {
        pendingText_ = trimmed;
        // Loading starts with the delay, before any request exists. "Via" (3 characters after
        // trimming) gets here, while "Vi" clears the list below.
        setLoading(true);
        delay_->start(kDelay);
        return;
    }
    const bool hadSuggestions = !suggestions_.isEmpty();
    suggestions_.clear();
    if (loading_)
        setLoading(false);
    else if (hadSuggestions)
        Q_EMIT changed();
}

QString AddressLookup::choose(int index)
{
    if (index < 0 || index >= suggestions_.size())
        return {};
    const QString text = suggestions_[index].shortForm();
    delay_->stop();
    dropRequests();
    suggestions_.clear();
    chosenText_ = text;
    // Set before the text is returned, so that textChanged() recognises it when the field takes it
    // over.
    hasChosen_ = true;
    loading_ = false;
    Q_EMIT changed();
    return text;
}

void AddressLookup::close()
{
    // Nothing resets this flag, so textChanged() and fetch() do nothing from here on. No changed()
    // is emitted either.
    closed_ = true;
    delay_->stop();
    dropRequests();
    loading_ = false;
}

void AddressLookup::fetch(const QString& text)
{
    if (closed_)
        return;
    // Read again because the settings can be replaced during the delay.
    const AddressLookupSettings& settings = AddressLookupSettings::current();
    if (!settings.enabled()) {
        setLoading(false);
        return;
    }
    QNetworkRequest request(settings.searchUrl(text));
    request.setHeader(QNetworkRequest::UserAgentHeader, settings.userAgent());
    request.setRawHeader("Accept", "application/json");
    // Only the service itself answers: a redirect elsewhere is an answer other than 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    auto* timer = new ClockTimer(this);
    requests_.append({ reply, timer, {} });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        for (Request& r : requests_) {
            if (r.reply != reply)
                continue;
            // Counts the bytes still waiting before reading them, so the buffer never grows past
            // the cap here.
            if (r.body.size() + reply->bytesAvailable() > kMaxAnswerBytes) {
                finish(reply, false);
                return;
            }
            r.body += reply->readAll();
            return;
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply, false); });
    connect(timer, &ClockTimer::timeout, this, [this, reply] { finish(reply, true); });
    timer->start(kTimeout);
}

void AddressLookup::finish(QNetworkReply* reply, bool timedOut)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < requests_.size(); ++i) {
        if (requests_[i].reply == reply) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return;
    Request request = requests_.takeAt(at);
    request.timer->stop();
    request.timer->deleteLater();
    std::optional<QList<AddressSuggestion>> read;
    if (!timedOut && reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
        // After an oversized body this adds the unread rest, so the size test below fails and the
        // answer is not parsed.
        request.body += reply->readAll();
        if (request.body.size() <= kMaxAnswerBytes)
            read = AddressSuggestion::readAnswer(request.body);
    }
    // Disconnected before abort(), which emits finished() itself and would otherwise call back
    // into this object.
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
    if (closed_)
        return;
    // An answer that was read replaces the list even when it holds no results; without one the old
    // list stays.
    if (read)
        suggestions_ = read->mid(0, kMaxResults);
    loading_ = false;
    Q_EMIT changed();
}

void AddressLookup::dropRequests()
{
    // The list is emptied before any abort, so nothing running meanwhile can alter the entries
    // being walked.
    const QList<Request> requests = std::exchange(requests_, {});
    for (const Request& r : requests) {
        r.timer->stop();
        r.timer->deleteLater();
        if (r.reply) {
            r.reply->disconnect(this);
            r.reply->abort();
            r.reply->deleteLater();
        }
    }
}

void AddressLookup::setLoading(bool loading)
{
    if (loading_ == loading)
        return;
    loading_ = loading;
    Q_EMIT changed();
}
