#pragma once

#include "logic/calendar/AddressSuggestion.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>

class ClockTimer;
class QNetworkAccessManager;
class QNetworkReply;

// What an address field asks the address search while the user types: one request
// 600 ms after the last change of a text longer than two characters, the results of
// the last answer that arrived, and whether a lookup is under way. No failure is
// ever shown: an error, a time-out or an answer other than 200 only ends the
// lookup and keeps the results there were. Off (no request at all) while the
// settings name no usable service.
class AddressLookup : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDelay { 600 };
    // A request that hangs would keep the progress mark on for good.
    static constexpr std::chrono::milliseconds kTimeout { 10000 };
    static constexpr int kMinLength = 3;
    static constexpr int kMaxResults = 5;

    explicit AddressLookup(QObject* parent = nullptr);
    ~AddressLookup() override;

    // Every change of the field's text.
    void textChanged(const QString& text);
    // The short form of the chosen result, which the field takes as its text: the
    // results go, and neither that text nor an answer still on its way brings a
    // lookup or the list back.
    QString choose(int index);
    // The field closed: nothing pending, nothing running, answers dropped.
    void close();

    const QList<AddressSuggestion>& suggestions() const { return suggestions_; }
    bool loading() const { return loading_; }
    bool pending() const;
    int running() const { return int(requests_.size()); }

Q_SIGNALS:
    // The results or the loading mark changed.
    void changed();

private:
    void fetch(const QString& text);
    void finish(QNetworkReply* reply, bool timedOut);
    void dropRequests();
    void setLoading(bool loading);

    ClockTimer* delay_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
    QString pendingText_;
    QString chosenText_;
    bool hasChosen_ = false;
    bool closed_ = false;
    bool loading_ = false;
    QList<AddressSuggestion> suggestions_;
    struct Request {
        QPointer<QNetworkReply> reply;
        ClockTimer* timer = nullptr;
        QByteArray body;
    };
    QList<Request> requests_;
};
