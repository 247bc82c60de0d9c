#pragma once

#include "FrontDoor.h"
#include "Http.h"
#include "HttpLanes.h"
#include "Pg.h"
#include "RateWindows.h"
#include "RestQuery.h"
#include "SignInGuard.h"
#include "Token.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <variant>

namespace gateway {

struct GatewaySettings {
    QByteArray conninfo;       // libpq connection string of the database
    QByteArray jwtSecret;      // signs the access tokens
    QByteArray apiKey;         // the project's publishable key every request carries
    QString storageDir;        // stored objects live under <storageDir>/<bucket>/...
    QString mailDir;           // outgoing mails are written here as files
    QString siteUrl = QStringLiteral("http://localhost"); // where confirmation links lead by default
    bool confirmEmail = false; // sign-ups wait for the link in their mail before signing in
    int accessTokenSeconds = 3600;
    int workers = 8;
    // Threads of their own (at least one) taking the new connections, reading their requests and
    // answering them; a websocket goes on to the gateway's own thread.
    int networkThreads = 4;
    ConnectionLimits limits; // time-out, body size and open connections of the HTTP side
    // New accounts (anonymous ones included) one client address may make per window; beyond, a
    // sign-up is answered 429. Fresh accounts are what lets one client multiply its tries where the
    // database gives each account its own (join codes). 0: no limit. This default is also the
    // command line's.
    int signUpsPerAddress = 30;
    int signUpWindowSecs = 300; // this default is also the command line's
    // Wrong passwords let through per account and client address before sign-ins are answered 429
    // with a growing Retry-After.
    SignInLimits signIns;
    // Password-reset and confirmation mails: per client address and per recipient within the mail
    // window; beyond, the request is answered 429 and no mail goes out. The recipient's count runs
    // whether or not the address has an account, so the answer tells nothing about that.
    int mailsPerAddress = 10;
    int mailsPerRecipient = 3;
    int mailWindowSecs = 3600;
    // A session signed in longer ago than this sets a new password only after a fresh sign-in.
    int recentSignInSecs = 300;
    // The largest user metadata an account keeps, as compact JSON. Every token carries it.
    int maxUserMetadataBytes = 16 * 1024;
    std::function<qint64()> nowSecs; // the clock tokens are checked against; the system's when empty
};

class Realtime;

// The hosted service's wire protocols over a PostgreSQL database holding the cloud schema: auth,
// REST, procedures, storage and realtime on one port. Every request runs in its own transaction as
// the caller's role with the caller's claims set, so the database's row rules decide.
class Gateway : public QObject {
    Q_OBJECT
public:
    explicit Gateway(GatewaySettings settings, QObject* parent = nullptr);
    ~Gateway() override;

    // Prepares the gateway's own account tables and starts listening; false with a reason on failure.
    bool start(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const { return port_; }
    // HTTP and realtime connections open right now.
    int openConnections() const { return lanes_ ? lanes_->openConnections() : 0; }
    int openConnectionsFrom(const QByteArray& address) const { return lanes_ ? lanes_->openConnectionsFrom(address) : 0; }
    // Request bytes held against the shared body budget right now.
    qint64 bodyBytesHeld() const { return lanes_ ? lanes_->bodyBytesHeld() : 0; }
    QString baseUrl() const;

    // Runs one request to completion on the calling thread (the workers call it).
    Response dispatch(const Request& request);

    const GatewaySettings& settings() const { return settings_; }
    qint64 now() const;
    // The caller a bearer token stands for; nullopt with an error response when it does not hold.
    std::optional<Caller> callerFromToken(const QByteArray& token, Response* refusal) const;
    PgPool& pool() { return *pool_; }
    QWebSocketServer& webSockets() { return door_->webSockets(); }
    // A catalog query whose answer is kept for the gateway's life.
    PgResult catalog(PgConnection& db, const QByteArray& sql, const PgParams& params);
    QStringList primaryKey(PgConnection& db, const QString& table);
    // The table's columns as [{"name", "type"}], the type by its catalog name ("int4", "_text").
    QJsonArray columnTypes(PgConnection& db, const QString& table);
    bool tableExists(PgConnection& db, const QString& table);
    // Runs `work` inside a transaction as `caller`; a database error becomes the REST error shape,
    // and an answer of 400 or more rolls the transaction back. A read-only transaction refuses every
    // write, as the service runs GET requests.
    Response runAsCaller(const Caller& caller, const std::function<Response(PgConnection&)>& work, bool readOnly = false);

private:
    QList<Relation> lookupRelations(PgConnection& db, const QString& a, const QString& b);
    Response auth(const Request& request, const QString& tail);
    Response rest(const Request& request, const Caller& caller, const QString& tail);
    Response rpc(const Request& request, const Caller& caller, const QString& name);
    Response storage(const Request& request, const QString& tail);
    Response listObjects(const Caller& caller, const QString& bucket, const QJsonObject& body);
    Response deleteOwnAccount(const Request& request, const Caller& caller);
    void removeFilesWithoutRows(const QList<QPair<QString, QString>>& objects);
    Response signObjects(const Caller& caller, const QString& bucket, const QString& name, const QJsonObject& body);

    Response signUp(const Request& request);
    // Counts a sign-up from `address`: 0, or the seconds until the address's window has room again.
    qint64 takeSignUpPlace(const QByteArray& address);
    // Counts a mail to `recipient` asked for from `address` (empty: not counted per address): 0, or
    // the seconds until both have room again.
    qint64 takeMailPlace(const QString& recipient, const QByteArray& address);
    Response signInWithPassword(const Request& request);
    Response refresh(const QJsonObject& body);
    Response recover(const Request& request);
    Response verify(const Request& request);
    Response currentUser(const Request& request);
    Response updateUser(const Request& request);
    Response signOut(const Request& request);
    Response issueSession(PgConnection& db, const QString& userId, const QString& sessionId);
    QJsonObject userObject(PgConnection& db, const QString& userId);
    void writeMail(const QString& to, const QString& subject, const QString& text);
    // Mails `email` a new link of `kind` ("signup", "recovery") for `userId` leading to `redirect`.
    void mailLink(PgConnection& db, const QString& userId, const QString& email, const char* kind, const QString& redirect);
    // The open session a token's claims name and how many seconds ago it signed in; a refusal in
    // the service's shape when it was ended.
    std::variant<qint64, Response> sessionAge(PgConnection& db, const QJsonObject& claims);
    bool prepareSchema(QString* error);
    void warmUp();


    GatewaySettings settings_;
    TokenSigner signer_;
    std::unique_ptr<PgPool> pool_;
    QThreadPool workers_;
    FrontDoor* door_ = nullptr;
    std::unique_ptr<HttpLanes> lanes_;
    std::unique_ptr<Realtime> realtime_;
    quint16 port_ = 0;
    QMutex mailMutex_;
    QMutex catalogMutex_;
    QWaitCondition catalogLoaded_;
    QSet<QByteArray> catalogLoading_;
    QHash<QByteArray, PgResult> catalog_;
    int mailCount_ = 0;
    RateWindows rates_; // sign-ups and mails
    SignInGuard signInGuard_;
};

// What every request run as a caller sends with its first statement, in the same round trip: its
// transaction (read-only for reads) and the caller's role and claims, which the row rules read.
std::vector<PgStatement> callerPreamble(const Caller& caller, bool readOnly);

// The statements of a password sign-in, in the order it sends them inside its transaction: the
// password check ($1 the address in lower case, $2 the password), the new session ($1 the user,
// $2 the refresh token's hash) and the user's own record ($1 the user).
extern const QByteArray kPasswordCheckSql;
extern const QByteArray kNewSessionSql;
extern const QByteArray kUserRecordSql;

// Where a confirmation or recovery link leads: `wanted` when its scheme, host and port are the
// site's, the site itself otherwise.
QString mailLinkTarget(const QString& wanted, const QString& site);

// The REST error for a database error, with the status the service gives it.
RestError restErrorFor(const PgError& error, const Caller& caller);

} // namespace gateway
