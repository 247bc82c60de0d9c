#pragma once

#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudSession.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/RestFilter.h"
#include "platform/cloud/TimeoutHttpClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class BackendClient;
class ClockTimer;
class RealtimeClient;

template <typename T>
using CloudCallback = std::function<void(CloudResult<T>)>;

// A request on one table, built step by step and sent by one of its last calls.
// Rows come back as JSON objects; writes answer the rows they wrote.
class TableQuery {
public:
    TableQuery(BackendClient* client, QString table);

    TableQuery& select(const QString& columns);
    TableQuery& where(const RestFilter& filter);
    TableQuery& eq(const QString& column, const QString& value) { return where(RestFilter::eq(column, value)); }
    TableQuery& order(const QString& column, bool ascending = true, bool nullsLast = false);
    TableQuery& limit(int rows);
    TableQuery& offset(int rows);

    void fetch(CloudCallback<QJsonArray> done) const;
    // The first row (the request asks for one), or nothing when no row matched.
    void fetchFirst(CloudCallback<std::optional<QJsonObject>> done) const;
    void insert(const QJsonArray& rows, CloudCallback<QJsonArray> done) const;
    // Inserts, or merges the given columns into the row with the same key
    // (`onConflict`: the key columns, comma-separated; empty: the primary key).
    void upsert(const QJsonArray& rows, const QString& onConflict, CloudCallback<QJsonArray> done) const;
    // Changes the rows the filters select (an update without a filter is refused).
    void update(const QJsonObject& values, CloudCallback<QJsonArray> done) const;
    // Deletes the rows the filters select (a delete without a filter is refused).
    void remove(CloudCallback<QJsonArray> done) const;

private:
    friend class BackendClient;
    std::optional<QString> problem() const;
    void write(const QJsonArray& rows, bool merge, const QString& onConflict, CloudCallback<QJsonArray> done) const;
    QString pathAndQuery(const QList<QPair<QString, QString>>& extra) const;

    QPointer<BackendClient> client_;
    QString table_;
    QString select_;
    QList<RestFilter> filters_;
    QStringList order_;
    int limit_ = -1;
    int offset_ = 0;
};

// The one client of the hosted cloud service: accounts and the session, tables,
// remote procedures, file storage and realtime channels. Every answer arrives
// through its callback, later, on the user-interface thread. A client without
// settings, or one that is not initialised, answers every call with an offline
// error at once without reaching the network.
//
// The session is restored from its file when the client is initialised, kept in
// that file (mode 0600) while signed in and refreshed by the client shortly before
// it expires; its tokens are never written to the console.
class BackendClient : public QObject {
    Q_OBJECT
public:
    enum class AuthEvent { initialSession, signedIn, signedOut, tokenRefreshed };
    Q_ENUM(AuthEvent)

    // How long before the access token expires it is renewed.
    static constexpr qint64 kRefreshMarginSecs = 60;
    static constexpr std::chrono::milliseconds kRefreshRetry{30000};

    // A client over `transport` (which it does not own) that keeps its session in
    // `sessionFile`. Nothing is read or sent before initialize().
    BackendClient(CloudSettings settings, TimeoutHttpClient* transport, QString sessionFile, QObject* parent = nullptr);
    ~BackendClient() override;

    // The process's client: the installed one, else a client that is always offline.
    static BackendClient& current();
    // Makes `client` the process's client (nullptr: none, everything offline, and the
    // transport made by start() goes too).
    static void install(std::unique_ptr<BackendClient> client);
    // The start-up's step: makes the process's one transport and a client over it
    // that keeps its session in `sessionFile`, initialises it and installs it. Once
    // a client is installed it stays: a second start changes nothing. Nothing, or why
    // the application stays offline.
    static std::optional<QString> start(const CloudSettings& settings, const QString& sessionFile);

    // Checks the settings and restores the stored session (an expired one is
    // refreshed by itself). Nothing, or why the client stays offline.
    std::optional<QString> initialize();
    bool isInitialized() const { return initialized_; }
    const CloudSettings& settings() const { return settings_; }

    // --- accounts ---------------------------------------------------------------
    // The user of the current session, anonymous users included.
    std::optional<CloudUser> sessionUser() const;
    // The session user unless anonymous: who the account's own data belong to.
    std::optional<CloudUser> signedInUser() const;

    // Creates an account. The answer is the new user; whether a session came with
    // it (no confirmation needed) shows in sessionUser().
    void signUp(const QString& email, const QString& password, const QJsonObject& metadata,
                const QString& redirectTo, CloudCallback<CloudUser> done);
    void signIn(const QString& email, const QString& password, CloudCallback<CloudUser> done);
    void signInAnonymously(CloudCallback<CloudUser> done);
    void resetPassword(const QString& email, const QString& redirectTo, CloudCallback<CloudDone> done);
    void refreshSession(CloudCallback<CloudUser> done);
    // Ends the session here whatever the server answers; the answer says whether the
    // server heard of it.
    void signOut(CloudCallback<CloudDone> done);

    // --- tables and procedures -------------------------------------------------------
    TableQuery from(const QString& table) { return TableQuery(this, table); }
    // Calls a remote procedure with named parameters; its result as JSON (null for
    // a procedure that returns nothing).
    void rpc(const QString& name, const QJsonObject& parameters, CloudCallback<QJsonValue> done);

    // --- storage -------------------------------------------------------------------
    void upload(const QString& bucket, const QString& path, const QByteArray& bytes, const QString& contentType,
                bool upsert, int cacheSeconds, CloudCallback<CloudDone> done);
    void download(const QString& bucket, const QString& path, CloudCallback<QByteArray> done);
    void removeObjects(const QString& bucket, const QStringList& paths, CloudCallback<CloudDone> done);
    // The public link of an object in a public bucket; empty for a path that is not one.
    QString publicUrl(const QString& bucket, const QString& path) const;

    // --- realtime -------------------------------------------------------------------
    // The realtime connection (made when its first channel joins).
    RealtimeClient& realtime();

    // The access token for the realtime connection: empty without a session.
    QString accessToken() const;

Q_SIGNALS:
    void authStateChanged(BackendClient::AuthEvent event);

private:
    friend class TableQuery;
    friend class RealtimeClient;

    struct Call {
        QByteArray method;
        QString path;     // after the project address, query included, already encoded
        HttpHeaders headers;
        QByteArray body;
        bool asUser = true; // with the session's token (else the key alone)
    };
    void send(const Call& call, CloudCallback<HttpResponse> done);
    // With the session's token; `mayRenew`: a token the server refuses is renewed and the
    // call sent once more.
    void sendAsUser(const Call& call, bool mayRenew, CloudCallback<HttpResponse> done);
    // Whether the server refused the answer's token as expired or invalid.
    static bool tokenRefused(const HttpResponse& response);
    // Calls back with a token newer than `refused`, renewing the session when none is.
    void renewRefused(const QString& refused, std::function<void(CloudResult<QString>)> next);
    void sendWithBearer(const Call& call, const QString& bearer, CloudCallback<HttpResponse> done);
    // Calls back with a fresh enough access token (empty without a session).
    void withToken(std::function<void(CloudResult<QString>)> next);
    void answerLater(std::function<void()> call);

    void authCall(const QString& path, const QJsonObject& body, CloudCallback<CloudUser> done, AuthEvent event);
    void adoptSession(const CloudSession& session, AuthEvent event);
    void dropSession();
    void scheduleRefresh();
    void runRefresh();

    CloudSettings settings_;
    QPointer<TimeoutHttpClient> transport_;
    SessionFile sessionFile_;
    std::optional<CloudSession> session_;
    bool initialized_ = false;
    bool refreshing_ = false;
    QList<std::function<void(CloudResult<QString>)>> waitingForToken_;
    ClockTimer* refreshTimer_;
    std::unique_ptr<RealtimeClient> realtime_;
};

// The error a service answer stands for: its status with the code and message the
// service's error shapes carry (REST, accounts and storage each word them apart).
CloudError cloudErrorOf(const HttpResponse& response);
