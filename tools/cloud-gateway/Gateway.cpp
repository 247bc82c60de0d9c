/*
 * Answers the HTTP requests of a client for accounts, table queries, procedure calls and stored
 * files from one PostgreSQL database and a folder per bucket. start() prepares the account tables,
 * fills the catalog cache and opens the port last; after that dispatch() checks the project key
 * and passes each request on by its path. Table, procedure and most storage work goes through
 * runAsCaller, which takes on the caller's database role so that the row rules decide. Account
 * work goes through serviceTransaction with the gateway's own rights. In both, an answer of 400 or
 * above undoes the transaction.
 */
#include "Gateway.h"

#include "Realtime.h"
#include "RestQuery.h"
#include "StoredObject.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpSocket>
#include <QUrlQuery>
#include <utility>

namespace gateway {

namespace {

// The gateway's own account tables. Fixed text; they live outside the schemas the client reaches.
constexpr const char* kAccountSchema = R"sql(
create schema if not exists gateway;
revoke all on schema gateway from public;
create table if not exists gateway.credentials (
  user_id uuid primary key references auth.users (id) on delete cascade,
  password_hash text not null,
  confirmed_at timestamptz
);
create table if not exists gateway.sessions (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  refresh_hash text not null unique,
  revoked boolean not null default false,
  created_at timestamptz not null default now()
);
create table if not exists gateway.links (
  token_hash text primary key,
  user_id uuid not null references auth.users (id) on delete cascade,
  kind text not null,
  created_at timestamptz not null default now()
);
)sql";

} // namespace

// An address without an account is checked against a stand-in hash of the same cost, so that the
// answer takes as long as for a wrong password and its time does not tell whether the account exists.
const QByteArray kPasswordCheckSql =
    "select u.id::text, c.confirmed_at is not null, "
    "extensions.crypt($2, coalesce(c.password_hash, '$2a$10$CwTycUXWue0Thq9StjUM0u')) = c.password_hash "
    "from (values (1)) one left join (auth.users u join gateway.credentials c on c.user_id = u.id) on lower(u.email) = $1";
// Takes the hash of the refresh token, so the table does not hold a token that could be used as it
// stands.
const QByteArray kNewSessionSql = "insert into gateway.sessions (user_id, refresh_hash) values ($1::uuid, $2) returning id::text";
// The order of the columns is a contract with userJson, which reads them by position, and with the
// made-up row in signUp. The left join keeps accounts without credentials, such as anonymous ones,
// in the result.
const QByteArray kUserRecordSql =
    "select u.id::text, u.email, u.is_anonymous, u.raw_user_meta_data::text, "
    "to_char(u.created_at at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"'), "
    "to_char(c.confirmed_at at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"') "
    "from auth.users u left join gateway.credentials c on c.user_id = u.id where u.id = $1::uuid";

namespace {

// Broken JSON, or JSON that is not an object, gives an empty object. Callers then meet missing
// fields and answer with their own validation errors instead of a parse error.
QJsonObject parseObject(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

// The error shape of the account routes: a numeric `code`, the symbolic name in `error_code` and
// the text in `msg`. It differs from storageError, whose fields the storage routes use.
Response authError(int status, const QString& code, const QString& message)
{
    return Response::json(status, QJsonObject{{QStringLiteral("code"), status},
                                              {QStringLiteral("error_code"), code},
                                              {QStringLiteral("msg"), message}});
}

// The status goes into the body as text under `statusCode`. storage() relies on that field to
// recognise an answer that already has this shape and needs no translation.
Response storageError(int status, const QString& error, const QString& message)
{
    return Response::json(status, QJsonObject{{QStringLiteral("statusCode"), QString::number(status)},
                                              {QStringLiteral("error"), error},
                                              {QStringLiteral("message"), message}});
}

// Compares two secrets of equal length without stopping at the first difference, so the time taken
// does not show how far a guess was right. Two empty values do not match, which keeps a missing
// header from equalling an empty key.
bool sameSecret(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray bearer(const Request& request)
{
    const QByteArray value = request.header("authorization");
    // The seven characters are the scheme and its space, matched in any case. A header with
    // another scheme, or with nothing behind the scheme, gives an empty token, which
    // callerFromToken takes for a caller who is not signed in.
    if (value.size() > 7 && value.left(7).toLower() == "bearer ")
        return value.mid(7).trimmed();
    return {};
}

bool validEmail(const QString& email)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return email.size() <= 254 && re.match(email).hasMatch();
}

// Keeps a database null apart from an empty text: the first becomes a JSON null, the second an
// empty string.
QJsonValue jsonOrNull(const std::optional<QByteArray>& v)
{
    return v ? QJsonValue(QString::fromUtf8(*v)) : QJsonValue(QJsonValue::Null);
}

// Object names are relative paths of plain segments; nothing may climb out of the bucket folder.
bool validObjectName(const QString& name)
{
    // The slash checks keep the name relative. An absolute name would make QDir::filePath ignore
    // the bucket folder altogether.
    if (name.isEmpty() || name.size() > 1024 || name.startsWith(u'/') || name.endsWith(u'/'))
        return false;
    for (const QString& segment : name.split(u'/')) {
        // A doubled slash, as in "a//b", gives an empty segment and is refused. Without this,
        // several names in the database could mean the same file on disk.
        if (segment.isEmpty() || segment == QStringLiteral(".") || segment == QStringLiteral(".."))
            return false;
        for (const QChar c : segment) {
            // Refuses the backslash, which some platforms take for a folder separator, and the
            // control characters.
            if (c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
                return false;
        }
    }
    return true;
}

bool validBucket(const QString& bucket)
{
    // The bucket becomes a folder name under the storage directory, so neither dots nor slashes
    // are let through. Capital letters are refused as well.
    static const QRegularExpression re(QStringLiteral("^[a-z0-9_-]{1,63}$"));
    return re.match(bucket).hasMatch();
}

// The file of a multipart upload (the form the official clients send a Blob or File in): the part
// that carries a file name or the empty name, with its own type; the cache setting rides along.
struct UploadedFile {
    QByteArray bytes;
    QByteArray type;
    // Comes from a form field of its own and not from the file's part. multipartFile fills it in
    // once all parts are read.
    QByteArray cacheControl;
};

// Cuts a form body at its delimiter lines and returns the file part. The result is empty when the
// header names no boundary, when a part is cut off before the next delimiter, or when no part
// qualifies as the file. If several parts qualify, the last one wins.
std::optional<UploadedFile> multipartFile(const QByteArray& body, const QByteArray& contentType)
{
    const qsizetype at = contentType.toLower().indexOf("boundary=");
    if (at < 0)
        return std::nullopt;
    QByteArray boundary = contentType.mid(at + 9);
    // Other parameters may follow the boundary, and the value may stand in quotes; both are
    // stripped before the delimiter is built.
    if (const qsizetype semicolon = boundary.indexOf(';'); semicolon >= 0)
        boundary.truncate(semicolon);
    boundary = boundary.trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    std::optional<UploadedFile> file;
    QByteArray cacheControl;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the end of the form.
        if (body.mid(pos, 2) == "--")
            break;
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            return std::nullopt;
        // The line break in front of the next delimiter belongs to the delimiter, so searching for
        // both together keeps it out of the content. A body without a further delimiter was cut
        // short and is refused as a whole.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            return std::nullopt;
        QByteArray name;
        QByteArray type;
        bool hasFileName = false;
        for (const QByteArray& line : body.mid(pos, headEnd - pos).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const QByteArray lower = trimmed.toLower();
            if (lower.startsWith("content-type:")) {
                type = trimmed.mid(13).trimmed();
            } else if (lower.startsWith("content-disposition:")) {
                hasFileName = lower.contains("filename=") || lower.contains("filename*=");
                // The character in front of `name` has to be a space or a semicolon; otherwise the
                // end of `filename="` would match as well. Both patterns are seven characters
                // long, so adding 7 lands on the first character of the value.
                const qsizetype n = lower.indexOf(" name=\"");
                const qsizetype n2 = lower.indexOf(";name=\"");
                const qsizetype start = n >= 0 ? n + 7 : n2 >= 0 ? n2 + 7 : -1;
                if (start >= 0)
                    name = trimmed.mid(start, trimmed.indexOf('"', start) - start);
            }
        }
        const QByteArray content = body.mid(headEnd + 4, next - headEnd - 4);
        if (hasFileName || name.isEmpty())
            file = UploadedFile{content, type.isEmpty() ? QByteArray("application/octet-stream") : type, {}};
        else if (name == "cacheControl")
            cacheControl = content;
        // Skips the line break only, so that `pos` stands on the delimiter itself, as the top of
        // the loop expects.
        pos = next + 2;
    }
    // The cache field may come before or after the file in the form, so the two are joined only
    // here.
    if (file)
        file->cacheControl = cacheControl;
    return file;
}

// A websocket connection on its way from a network thread to the realtime side; closed if the
// gateway stops before taking it.
struct HandedSocket {
    // Takes ownership of the socket. handToDoor sets the pointer to null when the door takes over,
    // and the destructor then deletes nothing.
    explicit HandedSocket(QTcpSocket* s) : socket(s) {}
    HandedSocket(const HandedSocket&) = delete;
    HandedSocket& operator=(const HandedSocket&) = delete;
    ~HandedSocket() { delete socket; }
    QTcpSocket* socket;
};

// Called on the network thread that read the connection's first request.
void handToDoor(FrontDoor* door, QTcpSocket* socket)
{
    // Qt lets an object be pushed to another thread only from the thread it lives in, so the move
    // has to happen here, before the queued call.
    socket->moveToThread(door->thread());
    // The queued call holds the owner through a shared pointer. If the call is dropped without
    // running, the last copy of the pointer deletes the socket; if it runs, std::exchange empties
    // the owner and the socket belongs to takeWebSocket.
    auto handed = std::make_shared<HandedSocket>(socket);
    QMetaObject::invokeMethod(door, [door, handed]() { door->takeWebSocket(std::exchange(handed->socket, nullptr)); }, Qt::QueuedConnection);
}

} // namespace

// The pool gets one connection more than there are workers: with four workers it is built for
// five. A setting below 1 still gives one worker. The sign-in guard asks now() for the time, so it
// follows the same clock as the tokens.
Gateway::Gateway(GatewaySettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), signer_(settings_.jwtSecret),
      pool_(std::make_unique<PgPool>(settings_.conninfo, qMax(1, settings_.workers) + 1)),
      signInGuard_(settings_.signIns, [this]() { return now(); })
{
    workers_.setMaxThreadCount(qMax(1, settings_.workers));
    // A negative timeout keeps idle worker threads alive instead of ending and recreating them.
    workers_.setExpiryTimeout(-1);
}

// The order matters. First no new connections are accepted, then the lanes are closed and the
// realtime side goes, and then the running jobs are waited for, since they use this object and
// still answer through the lanes. The lanes are destroyed only after that.
Gateway::~Gateway()
{
    if (door_)
        door_->close();
    if (lanes_)
        lanes_->close();
    realtime_.reset();
    workers_.waitForDone();
    // Only now, with no request left on the workers to answer through them.
    lanes_.reset();
}

qint64 Gateway::now() const
{
    // The settings can supply their own clock. Token expiry, rate windows and the sign-in guard
    // read the time through here; the ages of sessions and mailed links are measured by the
    // database's clock instead.
    return settings_.nowSecs ? settings_.nowSecs() : QDateTime::currentSecsSinceEpoch();
}

QString Gateway::baseUrl() const
{
    // `port_` is set at the end of start(), after listening has succeeded, so an address built
    // earlier would not carry the real port. The links in mails start with this text.
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

// Uses a connection of its own, outside the pool. The tables are created only if they do not
// exist, so running the script again at the next start leaves existing accounts and sessions in
// place.
bool Gateway::prepareSchema(QString* error)
{
    PgConnection db(settings_.conninfo);
    if (!db.isOpen()) {
        *error = db.lastError();
        return false;
    }
    const PgResult r = db.script(kAccountSchema);
    if (!r.ok) {
        *error = r.error.message;
        return false;
    }
    return true;
}

// Brings the parts up in the order they depend on each other and opens the port last, so that the
// first connection finds the lanes, the descriptor taker and the realtime side ready. On failure
// it returns false with the reason in `error`; parts already created stay until the destructor.
bool Gateway::start(const QHostAddress& address, quint16 port, QString* error)
{
    if (settings_.jwtSecret.size() < 32 || settings_.apiKey.isEmpty()) {
        *error = QStringLiteral("the token secret needs at least 32 characters and the API key must be set");
        return false;
    }
    if (!prepareSchema(error))
        return false;
    // The first requests find their connections open and the tables' shapes known.
    warmUp();
    door_ = new FrontDoor(this);
    // The lanes get the request handler, the way back for websocket connections, the shared worker
    // threads, the limits and a function that names a request's account. That function returns an
    // empty name for callers who are not signed in or whose token is refused; FairWorkers counts
    // those by address alone.
    lanes_ = std::make_unique<HttpLanes>(
        settings_.networkThreads, [this](const Request& request) { return dispatch(request); },
        [door = door_](QTcpSocket* socket) { handToDoor(door, socket); }, &workers_, settings_.limits, 0,
        // An account's requests take their turns as that account's, wherever they come from.
        [this](const Request& request) {
            const auto caller = callerFromToken(bearer(request), nullptr);
            return caller ? caller->userId.toUtf8() : QByteArray();
        });
    door_->setDescriptorTaker([this](qintptr descriptor) { lanes_->handOver(descriptor); });
    realtime_ = std::make_unique<Realtime>(this);
    if (!realtime_->start(error))
        return false;
    if (!door_->listen(address, port)) {
        *error = QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(door_->errorString());
        return false;
    }
    // Read back from the server, because a requested port of 0 lets the system choose one.
    port_ = door_->serverPort();
    return true;
}

// Turns a bearer token into the identity the database work runs under. No token, or the project
// key used as one, gives the default Caller. A token that fails verification or has another role
// gives nothing and, if `refusal` is set, fills in a 401. Pass nullptr when only the identity
// matters, as start() does for sorting requests by account.
std::optional<Caller> Gateway::callerFromToken(const QByteArray& token, Response* refusal) const
{
    Caller caller;
    if (token.isEmpty() || sameSecret(token, settings_.apiKey))
        return caller;
    const auto claims = signer_.verify(token, now());
    const QString role = claims ? claims->value(QStringLiteral("role")).toString() : QString();
    if (!claims || role != QStringLiteral("authenticated")) {
        if (refusal) {
            *refusal = RestError{401, "PGRST301", QStringLiteral("JWT expired or invalid"), {}, {}}.toResponse();
            refusal->headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer error=\"invalid_token\"")));
        }
        return std::nullopt;
    }
    caller.role = "authenticated";
    // The whole claim set is passed on as JSON. callerPreamble hands it to the database, where the
    // row rules can read it.
    caller.claims = QJsonDocument(*claims).toJson(QJsonDocument::Compact);
    caller.userId = claims->value(QStringLiteral("sub")).toString();
    caller.sessionId = claims->value(QStringLiteral("session_id")).toString();
    caller.expiresAt = claims->value(QStringLiteral("exp")).toInteger(0);
    return caller;
}

// The entry point for each HTTP request, called on a worker thread. It answers preflight requests,
// checks the project key, limits the number of JSON values and then chooses the handler by path
// prefix. A path that matches no prefix gives 404.
Response Gateway::dispatch(const Request& request)
{
    // Browsers send the preflight request without the custom headers, so it has to be answered
    // before the key is asked for.
    if (request.method == "OPTIONS") {
        Response r = Response::empty(204);
        r.headers = {{"Access-Control-Allow-Origin", "*"},
                     {"Access-Control-Allow-Headers", "authorization, apikey, content-type, prefer, accept, x-upsert, cache-control, x-client-info"},
                     {"Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS"}};
        return r;
    }
    // Public objects and signed links are read without the project key, as links in a browser are.
    const bool publicObject = request.method == "GET"
        && (request.path.startsWith(QStringLiteral("/storage/v1/object/public/")) || request.path.startsWith(QStringLiteral("/storage/v1/object/sign/")));
    // The link in a mail is opened by a browser as well; its one-time token takes the place of the
    // key.
    const bool mailLink = request.method == "GET" && request.path == QStringLiteral("/auth/v1/verify");
    if (!publicObject && !mailLink) {
        const QByteArray key = request.header("apikey");
        if (!sameSecret(key, settings_.apiKey)) {
            return Response::json(401, QJsonObject{{QStringLiteral("message"), key.isEmpty() ? QStringLiteral("No API key found in request")
                                                                                              : QStringLiteral("Invalid API key")}});
        }
    }
    try {
        static const QString authPrefix = QStringLiteral("/auth/v1/");
        static const QString restPrefix = QStringLiteral("/rest/v1/");
        static const QString storagePrefix = QStringLiteral("/storage/v1/object/");
        // Counted before any parser or the database sees the body: a value costs them many times its
        // bytes, so a body of a comma per value would take gigabytes. Stored files are not parsed.
        const bool parsedBody = request.path.startsWith(authPrefix) || request.path.startsWith(restPrefix)
            || request.path.startsWith(storagePrefix + QStringLiteral("list/")) || request.path.startsWith(storagePrefix + QStringLiteral("sign/"));
        if (parsedBody && !jsonValuesWithin(request.body, settings_.limits.maxBodyValues)) {
            return RestError{413, "PGRST413", QStringLiteral("The request body holds more than %1 values").arg(settings_.limits.maxBodyValues), {}, {}}
                .toResponse();
        }
        // The handlers get the path without its prefix: "/auth/v1/token" arrives in auth() as
        // "token".
        if (request.path.startsWith(authPrefix))
            return auth(request, request.path.mid(authPrefix.size()));
        if (request.path.startsWith(storagePrefix))
            return storage(request, request.path.mid(storagePrefix.size()));
        if (request.path.startsWith(restPrefix)) {
            Response refusal;
            const auto caller = callerFromToken(bearer(request), &refusal);
            if (!caller)
                return refusal;
            // delete_own_account has to be caught before the general rpc branch, because the
            // account's files on disk must go along with its rows.
            const QString tail = request.path.mid(restPrefix.size());
            if (tail == QStringLiteral("rpc/delete_own_account"))
                return deleteOwnAccount(request, *caller);
            if (tail.startsWith(QStringLiteral("rpc/")))
                return rpc(request, *caller, tail.mid(4));
            return rest(request, *caller, tail);
        }
    } catch (const RestError& e) {
        return e.toResponse();
    }
    return Response::json(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("no route for %1").arg(request.path)}});
}

// Chooses the HTTP status for a database error by its SQLSTATE and keeps the code itself for the
// client. The order counts: 25006 is tested before the general "25" prefix, which would make it a
// 500. Codes not listed stay at 400, the caller's mistake. A refused permission is 401 for an
// anonymous caller, who could sign in, and 403 for one who already has.
RestError restErrorFor(const PgError& error, const Caller& caller)
{
    const QByteArray& s = error.sqlstate;
    int status = 400;
    if (s == "42501")
        status = caller.role == "anon" ? 401 : 403;
    else if (s == "23505" || s == "23503")
        status = 409;
    else if (s == "42P01" || s == "42883")
        status = 404;
    else if (s == "25006") // a write in a GET, which runs read-only
        status = 405;
    else if (s.startsWith("08") || s.startsWith("53") || s == "57P01")
        status = 503;
    else if (s.startsWith("XX") || s.startsWith("58") || s == "40001" || s == "40P01" || s.startsWith("25"))
        status = 500;
    return RestError{status, s, error.message, error.detail, error.hint};
}

// Opens the transaction and sets the role and claims inside it. The `true` in set_config limits
// the settings to this transaction, so a pooled connection does not carry one caller's role into
// the next request. The values travel as parameters and are not pasted into the statement.
std::vector<PgStatement> callerPreamble(const Caller& caller, bool readOnly)
{
    return {{readOnly ? "begin transaction read only" : "begin", {}},
            {"select set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
             "set_config('request.jwt.claim.sub', $3, true), set_config('request.jwt.claim.role', $1, true)",
             {caller.role, caller.claims, caller.userId.toUtf8()}}};
}

// Runs `work` in one transaction under the caller's role. A RestError or PgError thrown by `work`,
// or an answer of 400 or above, rolls everything back; any other answer is committed. `work` can
// therefore refuse late, after its statements have run, simply by returning an error response.
Response Gateway::runAsCaller(const Caller& caller, const std::function<Response(PgConnection&)>& work, bool readOnly)
{
    auto db = pool_->acquire();
    if (!db->isOpen())
        return RestError{503, "PGRST000", QStringLiteral("Database connection error: %1").arg(db->lastError()), {}, {}}.toResponse();
    // The preamble waits and travels with the first statement, which saves a round trip. Work that
    // answers from the catalog cache alone sends nothing to the database.
    db->deferUntilNextExec(callerPreamble(caller, readOnly));
    // Ends the transaction without keeping anything; when no statement was sent there is none.
    auto abandon = [&db]() {
        db->dropDeferred();
        if (db->inTransaction())
            db->exec("rollback");
    };
    Response response;
    try {
        response = work(*db);
    } catch (const RestError& e) {
        abandon();
        return e.toResponse();
    } catch (const PgError& e) {
        abandon();
        return restErrorFor(e, caller).toResponse();
    }
    if (response.status >= 400) {
        abandon();
        return response;
    }
    // If `work` sent no statement, the waiting preamble is thrown away here; otherwise it would
    // run in front of the next user's first statement on this connection.
    db->dropDeferred();
    // The last statement may have carried the commit already.
    if (!db->inTransaction())
        return response;
    // A commit can fail as well, for instance on a constraint checked only at the end, so its
    // error replaces the answer that was already prepared.
    const PgResult r = db->exec("commit");
    if (!r.ok) {
        abandon();
        return restErrorFor(r.error, caller).toResponse();
    }
    return response;
}

// Runs a statement and turns a database error into an exception the transaction wrapper maps.
static PgResult run(PgConnection& db, const QByteArray& sql, const PgParams& params = {})
{
    PgResult r = db.exec(sql, params);
    // Throws PgError, so run() belongs inside runAsCaller, serviceTransaction or another block
    // that catches it.
    if (!r.ok)
        throw r.error;
    return r;
}

// run() for the last statement of a request, when nothing after it can fail: the commit travels
// with it, so the whole request takes one round trip to the database.
static PgResult runLast(PgConnection& db, const QByteArray& sql, const PgParams& params = {})
{
    // After this call the work is committed, and an error answer returned later can no longer undo
    // it. Use run() when a check on the result, or a file operation, still follows.
    PgResult r = db.execAndCommit(sql, params);
    if (!r.ok)
        throw r.error;
    return r;
}

// Catalog answers (tables, keys, relations, procedure signatures) are kept for the life of the
// gateway: the schema does not change under a running gateway.
PgResult Gateway::catalog(PgConnection& db, const QByteArray& sql, const PgParams& params)
{
    // The key is the statement plus its parameters, each behind a zero byte, so that "ab", "c" and
    // "a", "bc" stay apart. A null gets a marker of its own and does not collide with the text
    // "null".
    QByteArray key = sql;
    for (const auto& p : params)
        key += '\0' + p.value_or("\1null");
    QMutexLocker lock(&catalogMutex_);
    // Requests arriving together ask the same question once: the others wait for that answer.
    for (;;) {
        const auto it = catalog_.constFind(key);
        if (it != catalog_.constEnd())
            return *it;
        // Nobody is loading this answer, so this thread does it. If a loader fails, the threads it
        // wakes come back here, and one of them tries again.
        if (!catalogLoading_.contains(key))
            break;
        catalogLoaded_.wait(&catalogMutex_);
    }
    catalogLoading_.insert(key);
    // The query runs without the lock, so lookups of other keys are not held up by it.
    lock.unlock();
    PgResult r;
    try {
        r = run(db, sql, params);
    } catch (...) {
        lock.relock();
        // A failure is not cached. The key must still be removed and the waiters woken, or they
        // would wait for an answer that does not come.
        catalogLoading_.remove(key);
        catalogLoaded_.wakeAll();
        throw;
    }
    lock.relock();
    catalog_.insert(key, r);
    catalogLoading_.remove(key);
    catalogLoaded_.wakeAll();
    return r;
}

// Looks for a table, view, materialized view, partitioned table or foreign table in the public
// schema. A missing table is cached like a found one, so one created while the gateway runs may
// stay unknown until a restart.
bool Gateway::tableExists(PgConnection& db, const QString& table)
{
    return !catalog(db,
                    "select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                    "where n.nspname = 'public' and c.relname = $1 and c.relkind in ('r', 'v', 'm', 'p', 'f')",
                    {table.toUtf8()})
                .rows.isEmpty();
}

// Opens the pool's connections and asks the same catalog questions the requests will ask. It has
// to go through tableExists and primaryKey, because their statement texts form the cache keys. A
// failure here does not stop the start.
void Gateway::warmUp()
{
    pool_->fill();
    auto db = pool_->acquire();
    if (!db->isOpen())
        return;
    try {
        const PgResult tables = run(*db, "select c.relname::text from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                         "where n.nspname = 'public' and c.relkind in ('r', 'v', 'm', 'p', 'f')");
        for (const auto& row : tables.rows) {
            const QString table = QString::fromUtf8(row[0].value_or(QByteArray()));
            tableExists(*db, table);
            primaryKey(*db, table);
        }
    } catch (const PgError& e) {
        // The requests look the catalog up themselves then.
        qWarning("catalog not preloaded: %s", qPrintable(e.message));
    }
}

// ---------------------------------------------------------------------------------------------
// REST

QList<Relation> Gateway::lookupRelations(PgConnection& db, const QString& a, const QString& b)
{
    // Finds the foreign keys between the two tables in either direction. In the result, the first
    // table is the one that holds the key and the second is the one it points to. The column lists
    // follow the order of the constraint, so that the columns of a composite key pair up by
    // position. Keys from a table to itself are left out.
    static const QByteArray sql = R"sql(
select src.relname::text, array_to_json(array(select att.attname from unnest(c.conkey) with ordinality k(n, i)
         join pg_attribute att on att.attrelid = c.conrelid and att.attnum = k.n order by k.i))::text,
       dst.relname::text, array_to_json(array(select att.attname from unnest(c.confkey) with ordinality k(n, i)
         join pg_attribute att on att.attrelid = c.confrelid and att.attnum = k.n order by k.i))::text
from pg_constraint c
join pg_class src on src.oid = c.conrelid join pg_namespace sn on sn.oid = src.relnamespace
join pg_class dst on dst.oid = c.confrelid join pg_namespace dn on dn.oid = dst.relnamespace
where c.contype = 'f' and sn.nspname = 'public' and dn.nspname = 'public'
  and ((src.relname = $1 and dst.relname = $2) or (src.relname = $2 and dst.relname = $1))
  and src.oid <> dst.oid)sql";
    // The argument order is part of the cache key: (a, b) and (b, a) are two entries, although
    // both find the same constraints.
    const PgResult r = catalog(db, sql, {a.toUtf8(), b.toUtf8()});
    QList<Relation> out;
    auto names = [](const std::optional<QByteArray>& json) {
        QStringList list;
        for (const auto& v : QJsonDocument::fromJson(json.value_or("[]")).array())
            list.append(v.toString());
        return list;
    };
    for (const auto& row : r.rows)
        out.append(Relation{QString::fromUtf8(*row[0]), names(row[1]), QString::fromUtf8(*row[2]), names(row[3])});
    return out;
}

// Returns the key's columns in the order the index has them. A table without a primary key, or a
// view, gives an empty list.
QStringList Gateway::primaryKey(PgConnection& db, const QString& table)
{
    static const QByteArray sql = R"sql(
select array_to_json(array(select att.attname from pg_index i, unnest(i.indkey) with ordinality k(n, o)
         join pg_attribute att on att.attnum = k.n
         where i.indrelid = c.oid and i.indisprimary and att.attrelid = c.oid order by k.o))::text
from pg_class c join pg_namespace n on n.oid = c.relnamespace
where n.nspname = 'public' and c.relname = $1)sql";
    const PgResult r = catalog(db, sql, {table.toUtf8()});
    QStringList keys;
    for (const auto& v : QJsonDocument::fromJson(r.value()).array())
        keys.append(v.toString());
    return keys;
}

QJsonArray Gateway::columnTypes(PgConnection& db, const QString& table)
{
    // System columns have numbers below 1, and dropped columns keep their row in the catalog; both
    // are filtered out. The types are the short internal names such as int4, unlike the ones
    // format_type gives in rpc().
    static const QByteArray sql = R"sql(
select coalesce(json_agg(json_build_object('name', a.attname, 'type', t.typname) order by a.attnum), '[]')::text
from pg_attribute a join pg_type t on t.oid = a.atttypid
join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace
where n.nspname = 'public' and c.relname = $1 and a.attnum > 0 and not a.attisdropped)sql";
    return QJsonDocument::fromJson(catalog(db, sql, {table.toUtf8()}).value()).array();
}

// Serves one table or view: the method selects the statement, and RestQuery builds it with the
// relations and keys it looks up through the two callbacks. Reads run in a read-only transaction.
// The statement's single row holds the rows as JSON, then their count and, for reads, possibly the
// total.
Response Gateway::rest(const Request& request, const Caller& caller, const QString& table)
{
    // Refused before any database work. The name ends up in statements as an identifier, where a
    // parameter cannot stand.
    if (!RestQuery::isIdentifier(table)) {
        return RestError{404, "42P01", QStringLiteral("relation \"public.%1\" does not exist").arg(table), {}, {}}.toResponse();
    }
    return runAsCaller(caller, [&](PgConnection& db) {
        // Thrown and not returned, since the lambda's other failures are exceptions as well;
        // runAsCaller turns it into the 404.
        if (!tableExists(db, table))
            throw RestError{404, "42P01", QStringLiteral("relation \"public.%1\" does not exist").arg(table), {}, {}};
        RestQuery query(table, [this, &db](const QString& a, const QString& b) { return lookupRelations(db, a, b); },
                        [this, &db](const QString& t) { return primaryKey(db, t); });
        Statement st;
        int okStatus = 200;
        // Reads always return rows. Writes do so only when the client asks for them with a Prefer
        // header; otherwise the body stays empty.
        bool representation = true;
        if (request.method == "GET" || request.method == "HEAD") {
            st = query.select(request);
        } else if (request.method == "POST") {
            st = query.insert(request);
            okStatus = 201;
            representation = preferIs(request, "return=representation");
        } else if (request.method == "PATCH") {
            st = query.update(request);
            representation = preferIs(request, "return=representation");
        } else if (request.method == "DELETE") {
            st = query.remove(request);
            representation = preferIs(request, "return=representation");
        } else {
            throw RestError{405, "PGRST117", QStringLiteral("Unsupported HTTP method"), {}, {}};
        }
        // A single object is checked after the statement and may still roll it back.
        const bool single = wantsSingleObject(request) && representation;
        // With runLast the commit travels with the statement. That is not possible for a single
        // object: if a PATCH touched three rows, the 406 below has to undo all three.
        const PgResult r = single ? run(db, st.sql, st.params) : runLast(db, st.sql, st.params);
        const QByteArray rows = r.value();
        const int count = r.rows.isEmpty() ? 0 : r.rows[0].value(1).value_or("0").toInt();
        if (single) {
            if (count != 1) {
                throw RestError{406, "PGRST116", QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                                QStringLiteral("The result contains %1 rows").arg(count), {}};
            }
            const QJsonArray array = QJsonDocument::fromJson(rows).array();
            Response out = Response::raw(okStatus, QJsonDocument(array.first().toObject()).toJson(QJsonDocument::Compact),
                                         "application/vnd.pgrst.object+json; charset=utf-8");
            return out;
        }
        if (!representation)
            return Response::empty(okStatus == 201 ? 201 : 204);
        Response out = Response::raw(okStatus, rows, "application/json; charset=utf-8");
        if (request.method == "GET" || request.method == "HEAD") {
            // "first-last/total", the total only when asked for (Prefer: count=exact).
            const qint64 first = request.queryValue(QStringLiteral("offset")).toLongLong();
            const std::optional<QByteArray> total = r.rows.isEmpty() ? std::nullopt : r.rows[0].value(2);
            const QByteArray range = count ? QByteArray::number(first) + '-' + QByteArray::number(first + count - 1) : QByteArray("*");
            out.headers.append(qMakePair(QByteArray("Content-Range"), range + '/' + total.value_or("*")));
        }
        if (request.method == "HEAD")
            out.body.clear();
        return out;
    }, request.method == "GET" || request.method == "HEAD");
}

// Calls a procedure of the public schema with named arguments, from the JSON body of a POST or
// else from the query string. Among overloads the first one whose parameters fit the given names
// is called. A GET runs read-only, so a procedure that writes is refused there.
Response Gateway::rpc(const Request& request, const Caller& caller, const QString& name)
{
    if (request.method != "POST" && request.method != "GET")
        return RestError{405, "PGRST117", QStringLiteral("Unsupported HTTP method"), {}, {}}.toResponse();
    QJsonObject args;
    if (request.method == "POST" && !request.body.trimmed().isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return RestError{400, "PGRST102", QStringLiteral("Empty or invalid json"), {}, {}}.toResponse();
        args = doc.object();
    } else {
        for (const auto& [key, value] : request.query)
            args.insert(key, value);
    }
    QStringList given = args.keys();
    given.sort();
    // Built ahead because two places need it: the check of the name below, before any database
    // work, and the end of the search when no overload fits.
    const RestError missing{404, "42883", QStringLiteral("function public.%1(%2) does not exist").arg(name, given.join(QStringLiteral(", "))),
                            {}, QStringLiteral("No function matches the given name and argument names.")};
    if (!RestQuery::isIdentifier(name))
        return missing.toResponse();
    return runAsCaller(caller, [&](PgConnection& db) {
        // Returns one row per overload: whether it returns a set, whether it returns nothing, how
        // many parameters have defaults, and its input parameters in order. Output parameters are
        // filtered out, since a caller cannot pass them.
        static const QByteArray lookup = R"sql(
select p.proretset, p.prorettype = 'void'::regtype, p.pronargdefaults,
  coalesce((select json_agg(json_build_object('name', a.name, 'type', format_type(a.type, null)) order by a.i)
    from unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), p.proargnames,
                coalesce(p.proargmodes, array_fill('i'::"char", array[p.pronargs::int])))
         with ordinality a(type, name, mode, i)
    where a.mode in ('i', 'b', 'v')), '[]')::text
from pg_proc p join pg_namespace n on n.oid = p.pronamespace
where n.nspname = 'public' and p.proname = $1 and p.prokind = 'f')sql";
        const PgResult found = catalog(db, lookup, {name.toUtf8()});
        for (const auto& row : found.rows) {
            const bool returnsSet = row[0] == QByteArray("t");
            const bool returnsVoid = row[1] == QByteArray("t");
            const int defaults = row[2].value_or("0").toInt();
            const QJsonArray params = QJsonDocument::fromJson(row[3].value_or("[]")).array();
            QStringList names;
            for (const auto& p : params)
                names.append(p.toObject().value(QStringLiteral("name")).toString());
            bool fits = true;
            // Two conditions: each given name must be a parameter, and each parameter without a
            // default must be given. PostgreSQL puts defaults at the end, so with three parameters
            // and one default the first two are required.
            for (const QString& key : given)
                fits = fits && names.contains(key);
            for (qsizetype i = 0; i < names.size() - defaults; ++i)
                fits = fits && args.contains(names[i]);
            if (!fits)
                continue;
            Statement st;
            QList<QByteArray> bound;
            for (const auto& p : params) {
                const QString pname = p.toObject().value(QStringLiteral("name")).toString();
                if (!args.contains(pname))
                    continue;
                // The type decides whether a JSON string is bound as plain text or stays JSON: for
                // a jsonb parameter the quotes have to remain.
                const QString type = p.toObject().value(QStringLiteral("type")).toString();
                const QJsonValue v = args.value(pname);
                // A number or boolean is wrapped in an array to be written as JSON and then
                // unwrapped: 5 becomes "[5]", mid(1) leaves "5]" and chopped(1) leaves "5". A JSON
                // string for a json parameter takes the same way and keeps its quotes.
                PgParam value;
                if (v.isNull() || v.isUndefined())
                    value = std::nullopt;
                else if (v.isString() && type != QStringLiteral("jsonb") && type != QStringLiteral("json"))
                    value = v.toString().toUtf8();
                else if (v.isObject())
                    value = QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
                else if (v.isArray())
                    value = QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
                else
                    value = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
                // Pushed before the placeholder is written, so that the size of the list is
                // already the parameter's number, counted from 1.
                st.params.push_back(value);
                // The type name comes from the catalog, never from the request.
                bound.append(RestQuery::quoteIdentifier(pname) + " => $" + QByteArray::number(qsizetype(st.params.size())) + "::" + type.toUtf8());
            }
            // Arguments are passed by name, so parameters that were left out fall back to their
            // defaults wherever they stand.
            const QByteArray call = "public." + RestQuery::quoteIdentifier(name) + '(' + bound.join(", ") + ')';
            if (returnsVoid) {
                runLast(db, "select " + call, st.params);
                return Response::empty(204);
            }
            if (returnsSet) {
                const PgResult r = runLast(db, "select coalesce(json_agg(_r), '[]'::json)::text from " + call + " _r", st.params);
                return Response::raw(200, r.value(), "application/json; charset=utf-8");
            }
            const PgResult r = runLast(db, "select to_json(" + call + ")::text", st.params);
            // A procedure that returns null gives the JSON text "null" and not an empty body.
            return Response::raw(200, r.isNull() ? QByteArray("null") : r.value(), "application/json; charset=utf-8");
        }
        throw missing;
    }, request.method == "GET");
}

// ---------------------------------------------------------------------------------------------
// Auth

// The user as the service shows him, from a row of kUserRecordSql.
static QJsonObject userJson(const QList<std::optional<QByteArray>>& row)
{
    // Reads the row by position, in the column order of kUserRecordSql: id, e-mail, anonymous
    // flag, metadata, creation time, confirmation time. Change the two together, along with the
    // made-up row in signUp.
    const bool anonymous = row[2] == QByteArray("t");
    return QJsonObject{
        {QStringLiteral("id"), QString::fromUtf8(*row[0])},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("email"), row[1] ? QString::fromUtf8(*row[1]) : QString()},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("email_confirmed_at"), jsonOrNull(row[5])},
        {QStringLiteral("confirmed_at"), jsonOrNull(row[5])},
        {QStringLiteral("app_metadata"), anonymous ? QJsonObject{}
                                                   : QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                                                                 {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
        {QStringLiteral("user_metadata"), QJsonDocument::fromJson(row[3].value_or("{}")).object()},
        {QStringLiteral("identities"), QJsonArray{}},
        {QStringLiteral("created_at"), jsonOrNull(row[4])},
        {QStringLiteral("updated_at"), jsonOrNull(row[4])},
        {QStringLiteral("is_anonymous"), anonymous},
    };
}

// An empty object means that the user does not exist; callers test for that.
QJsonObject Gateway::userObject(PgConnection& db, const QString& userId)
{
    const PgResult r = run(db, kUserRecordSql, {userId.toUtf8()});
    return r.rows.isEmpty() ? QJsonObject{} : userJson(r.rows[0]);
}

// Creates a refresh token and a signed access token, and stores only the hash of the former. With
// an empty `sessionId` it opens a new session, otherwise it moves the given one on. It has to run
// inside the caller's transaction, so that a later failure also takes back the session row.
Response Gateway::issueSession(PgConnection& db, const QString& userId, const QString& sessionId)
{
    const QByteArray refresh = randomToken(32);
    QString session = sessionId;
    if (session.isEmpty()) {
        session = QString::fromUtf8(run(db, kNewSessionSql, {userId.toUtf8(), sha256Hex(refresh)}).value());
    } else {
        // Overwriting the hash is what makes the previous refresh token useless. `created_at`
        // stays as it was, so sessionAge keeps counting from the sign-in and not from the last
        // refresh.
        run(db, "update gateway.sessions set refresh_hash = $2 where id = $1::uuid", {session.toUtf8(), sha256Hex(refresh)});
    }
    const QJsonObject user = userObject(db, userId);
    const qint64 issued = now();
    // With tokens of 3600 seconds, one issued at 1000 expires at 4600. The same number goes into
    // the claims and into the answer.
    const qint64 expires = issued + settings_.accessTokenSeconds;
    const QJsonObject claims{
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("sub"), userId},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("email"), user.value(QStringLiteral("email"))},
        {QStringLiteral("is_anonymous"), user.value(QStringLiteral("is_anonymous"))},
        {QStringLiteral("session_id"), session},
        {QStringLiteral("iat"), issued},
        {QStringLiteral("exp"), expires},
        {QStringLiteral("user_metadata"), user.value(QStringLiteral("user_metadata"))},
    };
    return Response::json(200, QJsonObject{
        {QStringLiteral("access_token"), QString::fromLatin1(signer_.sign(claims))},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("expires_in"), settings_.accessTokenSeconds},
        {QStringLiteral("expires_at"), expires},
        {QStringLiteral("refresh_token"), QString::fromLatin1(refresh)},
        {QStringLiteral("user"), user},
    });
}

// Account work runs with the gateway's own rights, in one transaction.
static Response serviceTransaction(PgPool& pool, const std::function<Response(PgConnection&)>& work)
{
    // The counterpart of runAsCaller without the caller's role. Only PgError is caught here, and
    // it becomes a plain 500 whose details go to the log and not to the client. An error answer
    // from `work` rolls back whatever it has written.
    auto db = pool.acquire();
    if (!db->isOpen())
        return authError(503, QStringLiteral("unexpected_failure"), QStringLiteral("Database connection error"));
    // The transaction opens with the first statement, in the same round trip.
    db->deferUntilNextExec({{"begin", {}}});
    auto abandon = [&db]() {
        db->dropDeferred();
        if (db->inTransaction())
            db->exec("rollback");
    };
    Response response;
    try {
        response = work(*db);
    } catch (const PgError& e) {
        abandon();
        qWarning("account request failed: %s %s", e.sqlstate.constData(), qPrintable(e.message));
        return authError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error"));
    }
    if (response.status >= 400 && response.status != 303) {
        abandon();
        return response;
    }
    // Work that ran no statement leaves the waiting `begin` behind. It has to be dropped before
    // the connection goes back to the pool.
    db->dropDeferred();
    if (db->inTransaction() && !db->exec("commit").ok) {
        abandon();
        return authError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error"));
    }
    return response;
}

// Writes the mail as a file into the configured folder. Without a folder, or if the file cannot be
// opened, nothing is written and the caller is not told.
void Gateway::writeMail(const QString& to, const QString& subject, const QString& text)
{
    if (settings_.mailDir.isEmpty())
        return;
    // The lock protects the counter. Together with the time in milliseconds the counter keeps
    // names apart when two mails are written at the same moment, as in "1700000000000-0007.eml".
    QMutexLocker lock(&mailMutex_);
    QDir().mkpath(settings_.mailDir);
    const QString name = QStringLiteral("%1-%2.eml").arg(QDateTime::currentMSecsSinceEpoch()).arg(++mailCount_, 4, 10, QLatin1Char('0'));
    // QSaveFile gives the file its final name only on commit, so a program watching the folder
    // does not pick up half a mail.
    QSaveFile file(QDir(settings_.mailDir).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral("To: %1\nSubject: %2\n\n%3\n").arg(to, subject, text).toUtf8());
    file.commit();
}

QString mailLinkTarget(const QString& wanted, const QString& site)
{
    // Links lead back only to the configured site, never to an address a stranger put in the
    // request: scheme, host and port must be the site's own, compared as parsed addresses, so that
    // neither a longer host ("site.attacker.example") nor user information ("site@attacker.example")
    // passes for it.
    if (wanted.isEmpty())
        return site;
    const QUrl target(wanted, QUrl::StrictMode);
    const QUrl home(site, QUrl::StrictMode);
    // Fills in the usual port of the scheme, so that an https address with port 443 written out
    // equals one without a port. Other schemes without a port give -1 on both sides and still
    // match.
    const auto defaultPort = [](const QUrl& url) {
        return url.port(url.scheme() == QStringLiteral("https") ? 443 : url.scheme() == QStringLiteral("http") ? 80 : -1);
    };
    // The path and query of the wanted target are not compared, so links may lead to any page of
    // the site. Anything that cannot be parsed, or is relative, falls back to the site itself.
    const bool same = target.isValid() && !target.isRelative() && !target.host().isEmpty() && target.userInfo().isEmpty()
        && target.scheme() == home.scheme() && target.host() == home.host() && defaultPort(target) == defaultPort(home);
    return same ? wanted : site;
}

static QString redirectTarget(const Request& request, const QString& site)
{
    return mailLinkTarget(request.queryValue(QStringLiteral("redirect_to")), site);
}

// Returns the seconds to wait; callers go on when the value is 0. The byte 0xff cannot occur in
// UTF-8 text, so it separates the kind of rule from the address without ambiguity.
qint64 Gateway::takeSignUpPlace(const QByteArray& address)
{
    return rates_.take({{"signup\xff" + address, settings_.signUpsPerAddress, settings_.signUpWindowSecs}}, now());
}

// Counts a mail against its recipient and, if an address is given, against the sender's address
// too. Both rules go into one take() call. signUp passes no address, because sign-ups already have
// a limit per address of their own.
qint64 Gateway::takeMailPlace(const QString& recipient, const QByteArray& address)
{
    QList<RateWindows::Rule> rules{{"mail-to\xff" + recipient.toUtf8(), settings_.mailsPerRecipient, settings_.mailWindowSecs}};
    if (!address.isEmpty())
        rules.append({"mail-from\xff" + address, settings_.mailsPerAddress, settings_.mailWindowSecs});
    return rates_.take(rules, now());
}

// The wait is given twice: in the text for a person and in Retry-After for a program.
static Response tooManyMails(qint64 wait)
{
    Response r = authError(429, QStringLiteral("over_email_send_rate_limit"),
                           QStringLiteral("For security purposes, you can only request this after %1 seconds.").arg(wait));
    r.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray::number(wait)));
    return r;
}

static Response metadataTooLarge(int limit)
{
    return authError(422, QStringLiteral("validation_failed"), QStringLiteral("User metadata is too large (at most %1 bytes)").arg(limit));
}

// Creates a one-time link and mails it. The token itself appears only in the mail, while the table
// gets its hash, which verify() computes again from the link. `kind` is stored as well and must
// match the link's `type` on return, so a sign-up link does not pass as a reset link.
void Gateway::mailLink(PgConnection& db, const QString& userId, const QString& email, const char* kind, const QString& redirect)
{
    const QByteArray token = randomToken(32);
    run(db, "insert into gateway.links (token_hash, user_id, kind) values ($1, $2::uuid, $3)", {sha256Hex(token), userId.toUtf8(), kind});
    QUrlQuery link;
    link.addQueryItem(QStringLiteral("token"), QString::fromLatin1(token));
    link.addQueryItem(QStringLiteral("type"), QString::fromLatin1(kind));
    link.addQueryItem(QStringLiteral("redirect_to"), redirect);
    const bool signUp = qstrcmp(kind, "signup") == 0;
    writeMail(email, signUp ? QStringLiteral("Confirm your e-mail") : QStringLiteral("Reset your password"),
              baseUrl() + QStringLiteral("/auth/v1/verify?") + link.toString(QUrl::FullyEncoded));
}

// Gives either the age of the token's session in seconds or a ready 403. A valid signature is not
// enough for account work: the session must still exist, belong to the token's user and not be
// revoked.
std::variant<qint64, Response> Gateway::sessionAge(PgConnection& db, const QJsonObject& claims)
{
    const QString session = claims.value(QStringLiteral("session_id")).toString();
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    // The id is checked before it is cast to uuid. A malformed one would make the database raise
    // an error, which serviceTransaction turns into a 500 instead of this 403. The user is
    // compared as text for the same reason.
    const PgResult r = uuid.match(session).hasMatch()
        ? run(db, "select floor(extract(epoch from now() - created_at))::bigint from gateway.sessions "
                  "where id = $1::uuid and user_id::text = $2 and not revoked",
              {session.toUtf8(), claims.value(QStringLiteral("sub")).toString().toUtf8()})
        : PgResult{};
    if (r.rows.isEmpty())
        return authError(403, QStringLiteral("session_not_found"), QStringLiteral("Session from session_id claim in JWT does not exist"));
    return r.value().toLongLong();
}

// Handles three cases: an anonymous account when both e-mail and password are missing, an address
// that is already known, and a new account. With confirmation switched off a new account gets its
// session at once; otherwise it gets a link by mail and the answer holds only the user.
Response Gateway::signUp(const Request& request)
{
    // Counted before the body is even parsed, so refused and invalid sign-ups use up places as
    // well.
    if (const qint64 wait = takeSignUpPlace(request.clientAddress); wait > 0) {
        Response r = authError(429, QStringLiteral("over_request_rate_limit"), QStringLiteral("Request rate limit reached"));
        r.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray::number(wait)));
        return r;
    }
    const QJsonObject body = parseObject(request.body);
    const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString password = body.value(QStringLiteral("password")).toString();
    QJsonObject data = body.value(QStringLiteral("data")).toObject();
    // Clients may send the metadata at the top level or inside `options`; the first is preferred
    // unless it is empty.
    if (data.isEmpty())
        data = body.value(QStringLiteral("options")).toObject().value(QStringLiteral("data")).toObject();
    // The limit applies to the compact form written here, so white space in the request does not
    // count.
    const QByteArray metadata = QJsonDocument(data).toJson(QJsonDocument::Compact);
    if (metadata.size() > settings_.maxUserMetadataBytes)
        return metadataTooLarge(settings_.maxUserMetadataBytes);
    if (email.isEmpty() && password.isEmpty()) {
        // Anonymous sign-in: an account without e-mail or password.
        return serviceTransaction(*pool_, [&](PgConnection& db) {
            const QString id = QString::fromUtf8(run(db, "insert into auth.users (is_anonymous, raw_user_meta_data) values (true, $1::jsonb) returning id::text",
                                                     {metadata}).value());
            return issueSession(db, id, {});
        });
    }
    if (!validEmail(email))
        return authError(400, QStringLiteral("validation_failed"), QStringLiteral("Unable to validate email address: invalid format"));
    if (password.size() < 6)
        return authError(422, QStringLiteral("weak_password"), QStringLiteral("Password should be at least 6 characters."));
    const QString redirect = redirectTarget(request, settings_.siteUrl);
    // While sign-ups wait for their mail, every address gets the same answer and, counted alike, the
    // same mail limit, so that signing up does not tell whether the address has an account.
    if (settings_.confirmEmail) {
        if (const qint64 wait = takeMailPlace(email, {}); wait > 0)
            return tooManyMails(wait);
    }
    return serviceTransaction(*pool_, [&](PgConnection& db) {
        PgResult taken = run(db, "select u.id::text, c.confirmed_at is not null from auth.users u "
                                 "left join gateway.credentials c on c.user_id = u.id where lower(u.email) = $1",
                             {email.toUtf8()});
        // Without confirmation the caller would receive a session, so a known address has to be
        // refused openly.
        if (!taken.rows.isEmpty() && !settings_.confirmEmail)
            return authError(422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
        if (!taken.rows.isEmpty()) {
            // The hash a new account would cost, and a user like a new one who exists nowhere; an
            // account still waiting for its confirmation gets its link again.
            run(db, "select extensions.crypt($1, extensions.gen_salt('bf', 10))", {password.toUtf8()});
            if (taken.rows[0][1] == QByteArray("f"))
                mailLink(db, QString::fromUtf8(taken.value()), email, "signup", redirect);
            // The columns follow kUserRecordSql one by one, because userJson reads both. The id is
            // freshly generated, so it differs on each call like that of a real new account.
            const PgResult stand = run(db, "select gen_random_uuid()::text, $1::text, 'f', $2::jsonb::text, "
                                           "to_char(now() at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"'), null",
                                       {email.toUtf8(), metadata});
            return Response::json(200, userJson(stand.rows.value(0)));
        }
        const QString id = QString::fromUtf8(run(db, "insert into auth.users (email, is_anonymous, raw_user_meta_data) values ($1, false, $2::jsonb) returning id::text",
                                                 {email.toUtf8(), metadata}).value());
        // bcrypt with a fresh salt and cost 10, the cost that kPasswordCheckSql counts on. A null
        // in `confirmed_at` marks an account that waits for its link; without confirmation it is
        // filled in at once.
        run(db, "insert into gateway.credentials (user_id, password_hash, confirmed_at) "
                "values ($1::uuid, extensions.crypt($2, extensions.gen_salt('bf', 10)), case when $3 then null else now() end)",
            {id.toUtf8(), password.toUtf8(), settings_.confirmEmail ? QByteArray("true") : QByteArray("false")});
        if (!settings_.confirmEmail)
            return issueSession(db, id, {});
        mailLink(db, id, email, "signup", redirect);
        return Response::json(200, userObject(db, id));
    });
}

// Asks the sign-in guard first, then lets the database compare the password. An unknown address
// and a wrong password give the same answer.
Response Gateway::signInWithPassword(const Request& request)
{
    const QJsonObject body = parseObject(request.body);
    const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString password = body.value(QStringLiteral("password")).toString();
    // While a wait runs no password is checked at all, so guessing goes no faster by asking more.
    if (const qint64 wait = signInGuard_.admit(email, request.clientAddress); wait > 0) {
        Response r = authError(429, QStringLiteral("over_request_rate_limit"),
                               QStringLiteral("Too many failed sign-ins: wait %1 s").arg(wait));
        r.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray::number(wait)));
        return r;
    }
    return serviceTransaction(*pool_, [&](PgConnection& db) {
        const PgResult r = run(db, kPasswordCheckSql, {email.toUtf8(), password.toUtf8()});
        // An unknown address still yields one row because of the outer join, with a null id, and
        // that is what the middle condition catches.
        if (r.rows.isEmpty() || !r.rows[0][0] || r.rows[0][2] != QByteArray("t"))
            return authError(400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
        // Reported as soon as the password is right, even if the account is not confirmed yet and
        // gets no session: the caller did not guess.
        signInGuard_.succeeded(email, request.clientAddress);
        if (r.rows[0][1] != QByteArray("t"))
            return authError(400, QStringLiteral("email_not_confirmed"), QStringLiteral("Email not confirmed"));
        return issueSession(db, QString::fromUtf8(*r.rows[0][0]), {});
    });
}

// Exchanges a refresh token for a new pair of tokens within the same session.
Response Gateway::refresh(const QJsonObject& body)
{
    const QByteArray token = body.value(QStringLiteral("refresh_token")).toString().toUtf8();
    return serviceTransaction(*pool_, [&](PgConnection& db) {
        // `for update` locks the session row. Of two requests with the same token the second
        // waits, then finds that the hash has changed and gets no row, so one token does not
        // produce two successors.
        const PgResult r = run(db, "select id::text, user_id::text from gateway.sessions where refresh_hash = $1 and not revoked for update",
                               {sha256Hex(token)});
        if (token.isEmpty() || r.rows.isEmpty())
            return authError(400, QStringLiteral("refresh_token_not_found"), QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
        // Each refresh token works once: the session moves on to a new one.
        return issueSession(db, QString::fromUtf8(*r.rows[0][1]), QString::fromUtf8(*r.rows[0][0]));
    });
}

// Sends a link for setting a new password. Addresses that belong to no account, or to one without
// credentials, get the same empty answer but no mail.
Response Gateway::recover(const Request& request)
{
    const QString email = parseObject(request.body).value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString redirect = redirectTarget(request, settings_.siteUrl);
    // Counted for every address asked for, with an account or not, so that the limit tells nothing.
    if (const qint64 wait = takeMailPlace(email, request.clientAddress); wait > 0)
        return tooManyMails(wait);
    return serviceTransaction(*pool_, [&](PgConnection& db) {
        const PgResult r = run(db, "select u.id::text from auth.users u join gateway.credentials c on c.user_id = u.id where lower(u.email) = $1",
                               {email.toUtf8()});
        // The answer is the same whether or not the address has an account.
        if (!r.rows.isEmpty())
            mailLink(db, QString::fromUtf8(r.value()), email, "recovery", redirect);
        return Response::json(200, QJsonObject{});
    });
}

// Opens a mailed link: uses it up, confirms the address if it is a sign-up link, and sends the
// browser back to the site with a new session.
Response Gateway::verify(const Request& request)
{
    const QByteArray token = request.queryValue(QStringLiteral("token")).toUtf8();
    const QString type = request.queryValue(QStringLiteral("type"));
    const QString redirect = redirectTarget(request, settings_.siteUrl);
    return serviceTransaction(*pool_, [&](PgConnection& db) {
        // Deleting and reading in one statement makes the link single-use: of two requests
        // arriving together only one gets the row back. The link is good for one day, which the
        // second column tells.
        const PgResult r = run(db, "delete from gateway.links where token_hash = $1 and kind = $2 returning user_id::text, created_at > now() - interval '1 day'",
                               {sha256Hex(token), type.toUtf8()});
        if (token.isEmpty() || r.rows.isEmpty() || r.rows[0][1] != QByteArray("t"))
            return authError(403, QStringLiteral("otp_expired"), QStringLiteral("Email link is invalid or has expired"));
        const QString userId = QString::fromUtf8(r.value());
        // coalesce keeps the time of the first confirmation if the account was already confirmed.
        if (type == QStringLiteral("signup"))
            run(db, "update gateway.credentials set confirmed_at = coalesce(confirmed_at, now()) where user_id = $1::uuid", {userId.toUtf8()});
        // issueSession returns a complete response, so its body is parsed again to pick out the
        // fields for the address.
        const QJsonObject session = QJsonDocument::fromJson(issueSession(db, userId, {}).body).object();
        QUrlQuery fragment;
        for (const char* key : {"access_token", "refresh_token", "expires_in", "expires_at", "token_type"})
            fragment.addQueryItem(QString::fromLatin1(key), session.value(QString::fromLatin1(key)).toVariant().toString());
        fragment.addQueryItem(QStringLiteral("type"), type);
        Response out = Response::empty(303);
        // The tokens go behind the #, a part that browsers keep to themselves and do not send to
        // the web server of the site.
        out.headers.append(qMakePair(QByteArray("Location"), (redirect + u'#' + fragment.toString(QUrl::FullyEncoded)).toUtf8()));
        return out;
    });
}

// Three checks in turn: the token's signature and time, its session, and whether the user still
// exists. The answer comes from the database and not from the claims, so it shows changes made
// since the token was issued.
Response Gateway::currentUser(const Request& request)
{
    const auto claims = signer_.verify(bearer(request), now());
    if (!claims)
        return authError(401, QStringLiteral("bad_jwt"), QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid claims"));
    const QString id = claims->value(QStringLiteral("sub")).toString();
    return serviceTransaction(*pool_, [&](PgConnection& db) {
        if (const auto age = sessionAge(db, *claims); std::holds_alternative<Response>(age))
            return std::get<Response>(age);
        const QJsonObject user = userObject(db, id);
        if (user.isEmpty())
            return authError(403, QStringLiteral("user_not_found"), QStringLiteral("User from sub claim in JWT does not exist"));
        return Response::json(200, user);
    });
}

// Changes the password, the metadata or both, in one transaction. If the metadata is refused after
// the password was set, the error answer rolls the password change back as well.
Response Gateway::updateUser(const Request& request)
{
    const auto claims = signer_.verify(bearer(request), now());
    if (!claims)
        return authError(401, QStringLiteral("bad_jwt"), QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid claims"));
    const QString id = claims->value(QStringLiteral("sub")).toString();
    const QJsonObject body = parseObject(request.body);
    const QByteArray data = QJsonDocument(body.value(QStringLiteral("data")).toObject()).toJson(QJsonDocument::Compact);
    // Checks only what was sent. The merged result is measured again in the statement below, as
    // many small updates could add up beyond the limit.
    if (data.size() > settings_.maxUserMetadataBytes)
        return metadataTooLarge(settings_.maxUserMetadataBytes);
    return serviceTransaction(*pool_, [&](PgConnection& db) {
        const auto age = sessionAge(db, *claims);
        if (std::holds_alternative<Response>(age))
            return std::get<Response>(age);
        if (body.contains(QStringLiteral("password"))) {
            const QString password = body.value(QStringLiteral("password")).toString();
            if (password.size() < 6)
                return authError(422, QStringLiteral("weak_password"), QStringLiteral("Password should be at least 6 characters."));
            // A token alone, stolen from a session that signed in a while ago, does not set a new
            // password: that takes a fresh sign-in (or the reset link's fresh session).
            if (std::get<qint64>(age) > settings_.recentSignInSecs)
                return authError(400, QStringLiteral("reauthentication_needed"), QStringLiteral("Password update requires reauthentication"));
            const PgResult r = run(db, "update gateway.credentials set password_hash = extensions.crypt($2, extensions.gen_salt('bf', 10)) where user_id = $1::uuid",
                                   {id.toUtf8(), password.toUtf8()});
            // No row means no credentials, which is the case for accounts created by the anonymous
            // sign-in.
            if (r.affected == 0)
                return authError(422, QStringLiteral("validation_failed"), QStringLiteral("An anonymous account has no password"));
            // Whoever else holds a session of the account (a thief among them) signs in again,
            // with the new password.
            run(db, "update gateway.sessions set revoked = true where user_id = $1::uuid and id <> $2::uuid and not revoked",
                {id.toUtf8(), claims->value(QStringLiteral("session_id")).toString().toUtf8()});
        }
        if (body.value(QStringLiteral("data")).isObject()) {
            // `||` merges at the top level: {"a":1} with {"b":2} gives both keys, and a key sent
            // again replaces the old value. The size condition belongs to the same statement, so
            // the size is measured on the values that are written.
            const PgResult r = run(db, "update auth.users set raw_user_meta_data = raw_user_meta_data || $2::jsonb "
                                       "where id = $1::uuid and octet_length((raw_user_meta_data || $2::jsonb)::text) <= $3::int",
                                   {id.toUtf8(), data, QByteArray::number(settings_.maxUserMetadataBytes)});
            // No affected row has two possible reasons, a merged text that is too long or a user
            // who is gone. Only the first is answered here; the second falls through to the check
            // below.
            if (r.affected == 0 && !userObject(db, id).isEmpty())
                return metadataTooLarge(settings_.maxUserMetadataBytes);
        }
        const QJsonObject user = userObject(db, id);
        if (user.isEmpty())
            return authError(403, QStringLiteral("user_not_found"), QStringLiteral("User from sub claim in JWT does not exist"));
        return Response::json(200, user);
    });
}

// Revokes the token's own session, or all sessions of the user when the scope is "global". Any
// other scope, or none, counts as the single session.
Response Gateway::signOut(const Request& request)
{
    const auto claims = signer_.verify(bearer(request), now());
    if (!claims)
        return authError(401, QStringLiteral("bad_jwt"), QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid claims"));
    const QString scope = request.queryValue(QStringLiteral("scope"));
    return serviceTransaction(*pool_, [&](PgConnection& db) {
        if (scope == QStringLiteral("global")) {
            run(db, "update gateway.sessions set revoked = true where user_id = $1::uuid",
                {claims->value(QStringLiteral("sub")).toString().toUtf8()});
        } else {
            run(db, "update gateway.sessions set revoked = true where id = $1::uuid",
                {claims->value(QStringLiteral("session_id")).toString().toUtf8()});
        }
        return Response::empty(204);
    });
}

// Routes by the rest of the path and the method. A known path with the wrong method ends in the
// same 404 as an unknown one.
Response Gateway::auth(const Request& request, const QString& tail)
{
    if (tail == QStringLiteral("signup") && request.method == "POST")
        return signUp(request);
    if (tail == QStringLiteral("token") && request.method == "POST") {
        const QString grant = request.queryValue(QStringLiteral("grant_type"));
        const QJsonObject body = parseObject(request.body);
        if (grant == QStringLiteral("password"))
            return signInWithPassword(request);
        if (grant == QStringLiteral("refresh_token"))
            return refresh(body);
        return authError(400, QStringLiteral("validation_failed"), QStringLiteral("unsupported_grant_type"));
    }
    if (tail == QStringLiteral("recover") && request.method == "POST")
        return recover(request);
    if (tail == QStringLiteral("verify") && request.method == "GET")
        return verify(request);
    if (tail == QStringLiteral("user") && request.method == "GET")
        return currentUser(request);
    if (tail == QStringLiteral("user") && request.method == "PUT")
        return updateUser(request);
    if (tail == QStringLiteral("logout") && request.method == "POST")
        return signOut(request);
    return authError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
}

// ---------------------------------------------------------------------------------------------
// Storage: the object rows and their row rules decide; the bytes live in a folder per bucket.

// A stored object's file, and its folder when nothing is left in it (an account's folder
// stays behind no longer than its last object).
static void removeStoredFile(const QString& path)
{
    QFile::remove(path);
    // rmdir removes only empty folders and otherwise does nothing, so a folder that still holds
    // other objects stays. Just the innermost folder is tried.
    QDir().rmdir(QFileInfo(path).absolutePath());
}

// Takes the path apart, finds out who is asking, and then lists, signs, reads, writes or deletes.
// Bucket and name are validated before any file path is built from them. A signed link or a public
// bucket needs no account; everything else runs under the caller's role.
Response Gateway::storage(const Request& request, const QString& tail)
{
    // {bucket}/{name}, or one of the service's sub-paths in front of it.
    QString kind;
    QString rest = tail;
    for (const QString& k : {QStringLiteral("public"), QStringLiteral("authenticated"), QStringLiteral("list"), QStringLiteral("sign")}) {
        // "sign/photos/u1/a.png" becomes the kind "sign", the bucket "photos" and the name
        // "u1/a.png". Without one of these prefixes the path starts directly with the bucket.
        if (tail.startsWith(k + u'/')) {
            kind = k;
            rest = tail.mid(k.size() + 1);
            break;
        }
    }
    const bool publicRead = kind == QStringLiteral("public");
    const bool signedRead = kind == QStringLiteral("sign") && request.method == "GET";
    const qsizetype slash = rest.indexOf(u'/');
    const QString bucket = slash < 0 ? rest : rest.left(slash);
    const QString name = slash < 0 ? QString() : rest.mid(slash + 1);
    if (!validBucket(bucket))
        return storageError(400, QStringLiteral("InvalidKey"), QStringLiteral("Invalid bucket name"));
    // An empty name is let through here, because listing, signing several objects and deleting
    // several objects name only the bucket. Reading and writing check for it themselves.
    if (!name.isEmpty() && !validObjectName(name))
        return storageError(400, QStringLiteral("InvalidKey"), QStringLiteral("Invalid key: %1").arg(name));
    const QString folder = QDir(settings_.storageDir).filePath(bucket);
    Caller caller;
    if (signedRead) {
        // The signature stands for the reader.
        const auto claims = signer_.verify(request.queryValue(QStringLiteral("token")).toUtf8(), now());
        // The signed `url` has to be exactly the object asked for, so the token of one object does
        // not open another. signObjects writes the claim in the same form.
        if (name.isEmpty() || !claims || claims->value(QStringLiteral("url")).toString() != bucket + u'/' + name)
            return storageError(400, QStringLiteral("InvalidSignature"), QStringLiteral("The signature is invalid or has expired"));
    } else if (!publicRead) {
        Response refusal;
        const auto found = callerFromToken(bearer(request), &refusal);
        if (!found)
            return storageError(400, QStringLiteral("InvalidJWT"), QStringLiteral("jwt expired or invalid"));
        caller = *found;
    }
    // runAsCaller answers in the shape of the table routes, which this translates into the storage
    // shape. Answers with a `statusCode` were already made by storageError and pass through. A
    // broken unique key becomes "Duplicate", and a broken foreign key means that the bucket does
    // not exist.
    auto mapped = [](const Response& r) {
        if (r.status < 400)
            return r;
        const QJsonObject e = QJsonDocument::fromJson(r.body).object();
        if (e.contains(QStringLiteral("statusCode")))
            return r;
        const QString code = e.value(QStringLiteral("code")).toString();
        if (code == QStringLiteral("23505"))
            return storageError(409, QStringLiteral("Duplicate"), QStringLiteral("The resource already exists"));
        if (code == QStringLiteral("42501"))
            return storageError(403, QStringLiteral("Unauthorized"), e.value(QStringLiteral("message")).toString());
        if (code == QStringLiteral("23503"))
            return storageError(404, QStringLiteral("Bucket not found"), QStringLiteral("Bucket not found"));
        return storageError(r.status, QStringLiteral("Error"), e.value(QStringLiteral("message")).toString());
    };

    if (kind == QStringLiteral("list") && request.method == "POST")
        return mapped(listObjects(caller, bucket, parseObject(request.body)));
    if (kind == QStringLiteral("sign") && request.method == "POST")
        return mapped(signObjects(caller, bucket, name, parseObject(request.body)));
    // What remains here are `list` and `sign` with a method they do not support.
    if (!kind.isEmpty() && !publicRead && !signedRead && kind != QStringLiteral("authenticated"))
        return storageError(405, QStringLiteral("MethodNotAllowed"), QStringLiteral("Method not allowed"));
    if (request.method == "GET") {
        if (name.isEmpty())
            return storageError(400, QStringLiteral("InvalidKey"), QStringLiteral("Missing object name"));
        const auto read = [&](PgConnection& db) {
            const QByteArray sql = publicRead
                ? "select o.metadata->>'mimetype' from storage.objects o join storage.buckets b on b.id = o.bucket_id "
                  "where b.public and o.bucket_id = $1 and o.name = $2"
                : "select o.metadata->>'mimetype' from storage.objects o where o.bucket_id = $1 and o.name = $2";
            const PgResult r = run(db, sql, {bucket.toUtf8(), name.toUtf8()});
            QFile file(QDir(folder).filePath(name));
            // Both the row and the file are needed. A row hidden by the row rules looks like a
            // missing one, so the answer does not tell a stranger that the object exists.
            if (r.rows.isEmpty() || !file.open(QIODevice::ReadOnly))
                return storageError(404, QStringLiteral("not_found"), QStringLiteral("Object not found"));
            return storedObjectResponse(name, file.readAll(), r.isNull() ? QByteArray("application/octet-stream") : r.value());
        };
        // A signed link was made for someone who could read the object: it is read with the
        // gateway's own rights, as the service reads it.
        // An object of a public bucket is readable by its link whoever follows it: the row rules
        // decide who lists the bucket, not who opens a link.
        return mapped(signedRead || publicRead ? serviceTransaction(*pool_, read) : runAsCaller(caller, read));
    }
    if (request.method == "POST" || request.method == "PUT") {
        if (name.isEmpty())
            return storageError(400, QStringLiteral("InvalidKey"), QStringLiteral("Missing object name"));
        // PUT always replaces; POST does so only with the x-upsert header and otherwise gets a 409
        // for an existing name.
        const bool upsert = request.method == "PUT" || request.header("x-upsert").toLower() == "true";
        UploadedFile upload{request.body, request.header("content-type"), request.header("cache-control")};
        if (upload.type.toLower().startsWith("multipart/form-data")) {
            const auto part = multipartFile(request.body, upload.type);
            if (!part)
                return storageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("The form holds no file"));
            // The file's own type and cache setting replace those of the request, which described
            // only the form. The form sends bare seconds, so "3600" becomes "max-age=3600".
            upload = *part;
            if (!upload.cacheControl.isEmpty())
                upload.cacheControl = "max-age=" + upload.cacheControl;
        }
        if (upload.type.isEmpty())
            upload.type = "application/octet-stream";
        return mapped(runAsCaller(caller, [&](PgConnection& db) {
            // A bucket may limit the size of each object and the types it takes, as the hosted
            // service's buckets do; a type is then judged by the file's first bytes.
            const PgResult limits = run(db, "select file_size_limit::text, array_to_json(allowed_mime_types)::text "
                                            "from storage.buckets where id = $1", {bucket.toUtf8()});
            if (!limits.rows.isEmpty()) {
                const auto& row = limits.rows.constFirst();
                // A null limit means that the bucket sets none; a file of exactly the limit is
                // accepted.
                if (row[0] && upload.bytes.size() > row[0]->toLongLong())
                    return storageError(413, QStringLiteral("Payload too large"),
                                        QStringLiteral("The object exceeded the maximum allowed size of %1 bytes").arg(QString::fromUtf8(*row[0])));
                if (row[1]) {
                    QStringList allowed;
                    for (const QJsonValue v : QJsonDocument::fromJson(*row[1]).array())
                        allowed.append(v.toString());
                    const QByteArray picture = pictureTypeOf(upload.bytes);
                    if (!typeAllowed(allowed, picture))
                        return storageError(415, QStringLiteral("invalid_mime_type"),
                                            QStringLiteral("The file's content is not one of the types this bucket takes (%1)").arg(allowed.join(QStringLiteral(", "))));
                    // The type found in the content replaces the one the client declared, so reads
                    // later deliver the object under the type that was checked.
                    upload.type = picture;
                }
            }
            const QJsonObject metadata{{QStringLiteral("mimetype"), QString::fromUtf8(upload.type)},
                                       {QStringLiteral("size"), upload.bytes.size()},
                                       {QStringLiteral("cacheControl"), QString::fromUtf8(upload.cacheControl)}};
            QByteArray sql = "insert into storage.objects (bucket_id, name, owner, metadata) values ($1, $2, auth.uid(), $3::jsonb)";
            if (upsert)
                sql += " on conflict (bucket_id, name) do update set metadata = excluded.metadata, owner = excluded.owner, updated_at = now()";
            // The row comes before the file. If the row rules refuse the insert, no file is
            // touched, and if the file cannot be written, the 500 below rolls the row back. That
            // is also why this uses run() and not runLast().
            const PgResult r = run(db, sql + " returning id::text",
                                   {bucket.toUtf8(), name.toUtf8(), QJsonDocument(metadata).toJson(QJsonDocument::Compact)});
            const QString path = QDir(folder).filePath(name);
            QDir().mkpath(QFileInfo(path).absolutePath());
            // QSaveFile writes beside the target and swaps on commit, so a failed upload leaves
            // the earlier content of the object as it was.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(upload.bytes) != upload.bytes.size() || !file.commit())
                return storageError(500, QStringLiteral("InternalError"), QStringLiteral("The object could not be stored"));
            return Response::json(200, QJsonObject{{QStringLiteral("Key"), bucket + u'/' + name},
                                                   {QStringLiteral("Id"), QString::fromUtf8(r.value())}});
        }));
    }
    if (request.method == "DELETE") {
        QStringList names;
        if (!name.isEmpty()) {
            names.append(name);
        } else {
            // One invalid name refuses the whole request before anything is deleted.
            for (const auto& v : parseObject(request.body).value(QStringLiteral("prefixes")).toArray()) {
                if (!validObjectName(v.toString()))
                    return storageError(400, QStringLiteral("InvalidKey"), QStringLiteral("Invalid key: %1").arg(v.toString()));
                names.append(v.toString());
            }
        }
        return mapped(runAsCaller(caller, [&](PgConnection& db) {
            const QByteArray list = QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact);
            // The statement returns only rows it really deleted. Names that do not exist, or that
            // the row rules protect, are missing from the result, and their files are left alone.
            const PgResult r = run(db,
                "delete from storage.objects where bucket_id = $1 and name in (select jsonb_array_elements_text($2::jsonb)) "
                "returning name, id::text",
                {bucket.toUtf8(), list});
            QJsonArray removed;
            for (const auto& row : r.rows) {
                const QString gone = QString::fromUtf8(*row[0]);
                removeStoredFile(QDir(folder).filePath(gone));
                removed.append(QJsonObject{{QStringLiteral("name"), gone}, {QStringLiteral("bucket_id"), bucket},
                                           {QStringLiteral("id"), QString::fromUtf8(*row[1])}});
            }
            // For a single object a missing row is an error; for a list the answer simply names
            // those that were removed.
            if (!name.isEmpty() && removed.isEmpty())
                return storageError(404, QStringLiteral("not_found"), QStringLiteral("Object not found"));
            if (!name.isEmpty())
                return Response::json(200, QJsonObject{{QStringLiteral("message"), QStringLiteral("Successfully deleted")}});
            return Response::raw(200, QJsonDocument(removed).toJson(QJsonDocument::Compact));
        }));
    }
    return storageError(405, QStringLiteral("MethodNotAllowed"), QStringLiteral("Method not allowed"));
}

Response Gateway::deleteOwnAccount(const Request& request, const Caller& caller)
{
    // The database deletes the account's object rows; their files go here, once the rows are gone,
    // so that no link serves them and no disk keeps them. Candidates are the objects the caller
    // owns and those in a folder named after him; whichever rows the procedure removed decide.
    QList<QPair<QString, QString>> candidates;
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-fA-F-]{36}$"));
    // The id is cast to uuid in the query, so other texts are kept out. Callers who are not signed
    // in skip the search as well; the procedure itself decides what to do with them.
    if (uuid.match(caller.userId).hasMatch()) {
        serviceTransaction(*pool_, [&](PgConnection& db) {
            const PgResult r = run(db, "select bucket_id, name from storage.objects "
                                       "where owner = $1::uuid or (storage.foldername(name))[1] = $1::text",
                                   {caller.userId.toUtf8()});
            for (const auto& row : r.rows)
                candidates.append({QString::fromUtf8(row[0].value_or(QByteArray())), QString::fromUtf8(row[1].value_or(QByteArray()))});
            return Response::empty(204);
        });
    }
    const Response answer = rpc(request, caller, QStringLiteral("delete_own_account"));
    // Files go only after the procedure has succeeded. If it was refused, the rows still stand and
    // so must the files.
    if (answer.status < 300 && !candidates.isEmpty())
        removeFilesWithoutRows(candidates);
    return answer;
}

// Deletes the files of those objects that no longer have a row. The rows are looked up with the
// gateway's own rights, because under the caller's role a hidden row would look like a deleted
// one.
void Gateway::removeFilesWithoutRows(const QList<QPair<QString, QString>>& objects)
{
    serviceTransaction(*pool_, [&](PgConnection& db) {
        for (const auto& [bucket, name] : objects) {
            // These names come from the database and not through storage(), so they are validated
            // here before they become paths.
            if (!validBucket(bucket) || !validObjectName(name))
                continue;
            if (!run(db, "select 1 from storage.objects where bucket_id = $1 and name = $2", {bucket.toUtf8(), name.toUtf8()}).rows.isEmpty())
                continue;
            removeStoredFile(QDir(QDir(settings_.storageDir).filePath(bucket)).filePath(name));
        }
        return Response::empty(204);
    });
}

Response Gateway::listObjects(const Caller& caller, const QString& bucket, const QJsonObject& body)
{
    // The entries right under the prefix: its objects, and one entry per folder below it.
    QString prefix = body.value(QStringLiteral("prefix")).toString();
    // "u1" becomes "u1/", so that the listing of a folder does not also take in objects whose
    // names merely begin with the same letters, such as "u10/a.png".
    if (!prefix.isEmpty() && !prefix.endsWith(u'/'))
        prefix += u'/';
    const QString search = body.value(QStringLiteral("search")).toString();
    // A missing or non-numeric limit counts as 100, and other values are brought into the range 1
    // to 1000.
    const int limit = qBound(1, body.value(QStringLiteral("limit")).toInt(100), 1000);
    const int offset = qMax(0, body.value(QStringLiteral("offset")).toInt(0));
    const QJsonObject sortBy = body.value(QStringLiteral("sortBy")).toObject();
    const QString column = sortBy.value(QStringLiteral("column")).toString(QStringLiteral("name"));
    const bool descending = sortBy.value(QStringLiteral("order")).toString().toLower() == QStringLiteral("desc");
    return runAsCaller(caller, [&](PgConnection& db) {
        // starts_with takes the prefix literally, whereas with `like` an underscore or percent
        // sign in it would act as a wildcard. Limit and offset are not applied here, because
        // folders emerge only from the full set of rows.
        const PgResult r = run(db,
            "select json_build_object('name', name, 'id', id, 'created_at', created_at, 'updated_at', updated_at, "
            "'last_accessed_at', updated_at, 'metadata', metadata)::text "
            "from storage.objects where bucket_id = $1 and starts_with(name, $2)",
            {bucket.toUtf8(), prefix.toUtf8()});
        QMap<QString, QJsonObject> folders;
        QList<QJsonObject> entries;
        for (const auto& row : r.rows) {
            QJsonObject entry = QJsonDocument::fromJson(row[0].value_or("{}")).object();
            const QString below = entry.value(QStringLiteral("name")).toString().mid(prefix.size());
            const qsizetype slash = below.indexOf(u'/');
            // For the prefix "u1/", the object "u1/a.png" is shown as "a.png", while "u1/x/b.png"
            // and "u1/x/c.png" both lead to the one folder "x". The map takes care of the
            // duplicates.
            const QString shown = slash < 0 ? below : below.left(slash);
            if (!search.isEmpty() && !shown.startsWith(search, Qt::CaseInsensitive))
                continue;
            if (slash >= 0) {
                const QJsonValue none(QJsonValue::Null);
                folders.insert(shown, QJsonObject{{QStringLiteral("name"), shown}, {QStringLiteral("id"), none},
                                                  {QStringLiteral("created_at"), none}, {QStringLiteral("updated_at"), none},
                                                  {QStringLiteral("last_accessed_at"), none}, {QStringLiteral("metadata"), none}});
                continue;
            }
            entry.insert(QStringLiteral("name"), shown);
            entries.append(entry);
        }
        for (const QJsonObject& folder : std::as_const(folders))
            entries.append(folder);
        // Objects and folders are sorted together. Folders have null in all columns but the name,
        // which reads as an empty text, so sorting by a date puts them first when ascending. The
        // stable sort keeps entries with equal values in their earlier order.
        std::stable_sort(entries.begin(), entries.end(), [&](const QJsonObject& a, const QJsonObject& b) {
            const QString x = a.value(column).toString();
            const QString y = b.value(column).toString();
            return descending ? y < x : x < y;
        });
        QJsonArray out;
        for (qsizetype i = offset; i < entries.size() && out.size() < limit; ++i)
            out.append(entries.at(i));
        return Response::raw(200, QJsonDocument(out).toJson(QJsonDocument::Compact));
    }, true);
}

// Makes time-limited links for one object named in the path, or for several listed under `paths`.
// The links are not stored: storage() later checks only the signature, the expiry and the signed
// name.
Response Gateway::signObjects(const Caller& caller, const QString& bucket, const QString& name, const QJsonObject& body)
{
    const qint64 expiresIn = body.value(QStringLiteral("expiresIn")).toInteger(0);
    // A missing value or one that is not a number reads as 0 and is refused here too.
    if (expiresIn <= 0)
        return storageError(400, QStringLiteral("InvalidRequest"), QStringLiteral("expiresIn must be a positive number of seconds"));
    QStringList names;
    if (!name.isEmpty()) {
        names.append(name);
    } else {
        for (const auto& v : body.value(QStringLiteral("paths")).toArray())
            names.append(v.toString());
    }
    for (const QString& n : std::as_const(names)) {
        if (!validObjectName(n))
            return storageError(400, QStringLiteral("InvalidKey"), QStringLiteral("Invalid key: %1").arg(n));
    }
    return runAsCaller(caller, [&](PgConnection& db) {
        // A link is made only for an object the caller may read himself.
        const PgResult r = run(db, "select name from storage.objects where bucket_id = $1 and name in (select jsonb_array_elements_text($2::jsonb))",
                               {bucket.toUtf8(), QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact)});
        // A set, because the database returns the rows in no particular order, while the answer
        // has to follow the order of the request.
        QSet<QString> readable;
        for (const auto& row : r.rows)
            readable.insert(QString::fromUtf8(row[0].value_or(QByteArray())));
        const qint64 issued = now();
        auto link = [&](const QString& n) -> QJsonValue {
            if (!readable.contains(n))
                return QJsonValue(QJsonValue::Null);
            // All links of one request share the same issue time. Issued at 1000 with 60 seconds
            // to live, they expire at 1060.
            const QByteArray token = signer_.sign(QJsonObject{{QStringLiteral("url"), bucket + u'/' + n},
                                                              {QStringLiteral("iat"), issued}, {QStringLiteral("exp"), issued + expiresIn}});
            return QStringLiteral("/object/sign/%1/%2?token=%3").arg(bucket, n, QString::fromLatin1(token));
        };
        if (!name.isEmpty()) {
            const QJsonValue url = link(name);
            if (url.isNull())
                return storageError(404, QStringLiteral("not_found"), QStringLiteral("Object not found"));
            return Response::json(200, QJsonObject{{QStringLiteral("signedURL"), url}});
        }
        QJsonArray out;
        // With several objects, one that is not readable does not fail the request: its entry
        // carries an error text and a null link, while the others get theirs.
        for (const QString& n : std::as_const(names)) {
            const QJsonValue url = link(n);
            out.append(QJsonObject{{QStringLiteral("path"), n}, {QStringLiteral("signedURL"), url},
                                   {QStringLiteral("error"), url.isNull() ? QJsonValue(QStringLiteral("Either the object does not exist or you do not have access to it"))
                                                                         : QJsonValue(QJsonValue::Null)}});
        }
        return Response::raw(200, QJsonDocument(out).toJson(QJsonDocument::Compact));
    }, true);
}

} // namespace gateway
