/*
 * Reaches a cloud service's tables, procedures, accounts and file storage over HTTP. A TableQuery
 * collects its parts and, when run, hands a Call to BackendClient::send(), which chooses the
 * project key or the session's token as bearer and passes the request to the transport; the answer
 * returns through a callback as a value or a CloudError. Sign-in, renewal and sign-out share one
 * session, changed through adoptSession() and dropSession(). One renewal runs at a time, and
 * callers that need its token wait in waitingForToken_. initialize() must succeed before send()
 * reaches the transport.
 */
#include "platform/cloud/BackendClient.h"

#include "core/Clock.h"
#include "core/ClockTimer.h"
#include "platform/ConsoleLog.h"
#include "platform/cloud/RealtimeClient.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Owns the client that current() hands out; empty until start() or install() puts one in.
std::unique_ptr<BackendClient>& installedClient()
{
    static std::unique_ptr<BackendClient> client;
    return client;
}

// Kept apart from the client, which holds only a plain pointer to it: the transport has to outlive
// the client that uses it.
std::unique_ptr<TimeoutHttpClient>& processTransport()
{
    static std::unique_ptr<TimeoutHttpClient> transport;
    return transport;
}

qint64 nowSecs()
{
    return Clock::nowMicros() / 1000000;
}

QString enc(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Keys and values are encoded one by one before they are joined, so a `&` or `=` inside a value
// cannot split the query: the value `a&b` is sent as `a%26b`.
QString encodedQuery(const QList<QPair<QString, QString>>& items)
{
    QStringList parts;
    for (const auto& [key, value] : items)
        parts << enc(key) + u'=' + enc(value);
    return parts.join(u'&');
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Any JSON text, scalars included.
std::optional<QJsonValue> parseValue(const QByteArray& body)
{
    // An answer without a body, such as a 204, reads as null and not as a fault.
    if (body.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Null);
    QJsonParseError error{};
    // QJsonDocument takes only an array or an object at the top, so the text is wrapped in an
    // array: `42` is parsed as `[42]` and its first element returned. The size check refuses a
    // body such as `1,2`, which would become two elements.
    const QJsonDocument doc = QJsonDocument::fromJson('[' + body + ']', &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

bool validName(const QString& name)
{
    // Table and procedure names go into the path without encoding, hence the narrow alphabet. A
    // digit cannot come first: `games_2` passes, `2_games` does not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

bool validBucket(const QString& bucket)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,63}$"));
    return re.match(bucket).hasMatch();
}

// An object path as its encoded segments; nothing for a path that could leave its
// bucket or is not a plain relative path.
std::optional<QString> encodedObjectPath(const QString& path)
{
    // The length is counted on the path as given, before encoding makes it longer.
    if (path.isEmpty() || path.size() > 1024 || path.startsWith(u'/') || path.endsWith(u'/'))
        return std::nullopt;
    QStringList segments;
    for (const QString& segment : path.split(u'/')) {
        // An empty segment comes from a doubled slash, as in `a//b`; the dot segments would climb
        // or be folded away when the address is resolved.
        if (segment.isEmpty() || segment == QStringLiteral(".") || segment == QStringLiteral(".."))
            return std::nullopt;
        for (const QChar c : segment) {
            if (c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
                return std::nullopt;
        }
        // Each segment is encoded alone so that the slashes between them stay separators: `docs/my
        // file.pdf` becomes `docs/my%20file.pdf`.
        segments << enc(segment);
    }
    return segments.join(u'/');
}

// Turns a failed exchange into the error of a callback with another value type. Call it only when
// `r` holds an error or an answer outside 2xx: it does not look at the status, and would make an
// error of a good answer too.
template <typename T>
CloudResult<T> failWith(const CloudResult<HttpResponse>& r)
{
    if (!r.ok())
        return r.error();
    return cloudErrorOf(r.value());
}

} // namespace

CloudError cloudErrorOf(const HttpResponse& response)
{
    // A body that is not a JSON object gives an empty one here, so the lookups find nothing and
    // the message falls back to the raw text.
    const QJsonObject o = QJsonDocument::fromJson(response.body).object();
    auto text = [&o](const char* key) {
        const QJsonValue v = o.value(QString::fromLatin1(key));
        if (v.isString())
            return v.toString();
        // Some answers carry the code as a number; `"code": 429` is read as the text `429`.
        if (v.isDouble())
            return QString::number(qint64(v.toDouble()));
        return QString();
    };
    QString message;
    // The first key with a text wins, and `error` comes last in both lists because it may hold
    // either. From `{"error": "invalid_grant", "error_description": "Bad login"}` the message is
    // `Bad login` and the code `invalid_grant`.
    for (const char* key : {"msg", "message", "error_description", "error"}) {
        message = text(key);
        if (!message.isEmpty())
            break;
    }
    QString code;
    for (const char* key : {"error_code", "code", "error"}) {
        code = text(key);
        if (!code.isEmpty())
            break;
    }
    // Without a known key the start of the body serves as message, cut at 500 bytes so that a
    // whole error page does not end up in it; an empty body leaves the status number.
    if (message.isEmpty())
        message = QString::fromUtf8(response.body.left(500)).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("HTTP %1").arg(response.status);
    CloudError error = CloudError::server(response.status, code, message);
    error.hint = text("hint");
    // Only the form in whole seconds; a date in its place is not worth a guess at the clock.
    bool whole = false;
    const qint64 wait = response.header("retry-after").trimmed().toLongLong(&whole);
    if (whole && wait > 0)
        error.retryAfter = std::chrono::seconds(wait);
    // The service's mail limit names its wait only in the message.
    static const QRegularExpression afterSeconds(QStringLiteral("after (\\d+) seconds"));
    // The header comes first; the message is searched only when the header gave no wait. `after 42
    // seconds` in a 429 sets 42 s.
    if (response.status == 429 && error.retryAfter.count() == 0) {
        if (const auto m = afterSeconds.match(message); m.hasMatch())
            error.retryAfter = std::chrono::seconds(m.captured(1).toLongLong());
    }
    return error;
}

// --- TableQuery ------------------------------------------------------------------------

TableQuery::TableQuery(BackendClient* client, QString table)
    : client_(client), table_(std::move(table))
{
}

TableQuery& TableQuery::select(const QString& columns)
{
    select_ = columns;
    return *this;
}

TableQuery& TableQuery::where(const RestFilter& filter)
{
    filters_.append(filter);
    return *this;
}

// Repeated calls add further sort columns in the order of the calls, each as a term such as
// `name.asc.nullslast`. A bad column does not stop the chain: it is reported when the query runs.
TableQuery& TableQuery::order(const QString& column, bool ascending, bool nullsLast)
{
    order_ << column + (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"))
            + (nullsLast ? QStringLiteral(".nullslast") : QString());
    if (!RestFilter::isColumnName(column))
        order_ << QString(); // marks the query as malformed
    return *this;
}

TableQuery& TableQuery::limit(int rows)
{
    limit_ = rows;
    return *this;
}

TableQuery& TableQuery::offset(int rows)
{
    offset_ = rows;
    return *this;
}

// The first fault found, or nothing. The setters take what they are given, so the methods that
// send a query ask here before they build its path.
std::optional<QString> TableQuery::problem() const
{
    if (!validName(table_))
        return QStringLiteral("not a table name: ") + table_;
    for (const RestFilter& f : filters_) {
        if (!f.isValid())
            return QStringLiteral("a filter names no plain column");
    }
    // order() leaves an empty entry for a bad column; a real term is not empty, as it holds at
    // least its direction.
    if (order_.contains(QString()))
        return QStringLiteral("the order names no plain column");
    return std::nullopt;
}

QString TableQuery::pathAndQuery(const QList<QPair<QString, QString>>& extra) const
{
    QList<QPair<QString, QString>> items;
    if (!select_.isEmpty())
        items.append({QStringLiteral("select"), select_});
    for (const RestFilter& f : filters_)
        items.append(f.queryItem());
    if (!order_.isEmpty())
        items.append({QStringLiteral("order"), order_.join(u',')});
    // A limit of 0 is sent and asks for no rows, while a negative one means no limit and is left
    // out. An offset of 0 changes nothing and is left out as well.
    if (limit_ >= 0)
        items.append({QStringLiteral("limit"), QString::number(limit_)});
    if (offset_ > 0)
        items.append({QStringLiteral("offset"), QString::number(offset_)});
    items.append(extra);
    const QString query = encodedQuery(items);
    return QStringLiteral("/rest/v1/") + table_ + (query.isEmpty() ? QString() : u'?' + query);
}

namespace {

// Shared end of the table calls: failures pass through failWith(), and an empty body or `null`
// counts as no rows, since toArray() makes an empty array of it. Any other JSON that is not an
// array is an error.
void rowsAnswer(const CloudResult<HttpResponse>& r, const CloudCallback<QJsonArray>& done)
{
    if (!r.ok() || !isSuccess(r.value().status)) {
        done(failWith<QJsonArray>(r));
        return;
    }
    const auto value = parseValue(r.value().body);
    if (!value || !(value->isArray() || value->isNull())) {
        done(CloudError::invalid(QStringLiteral("unreadable answer")));
        return;
    }
    done(value->toArray());
}

} // namespace

// Without a client it returns and `done` is not called. The lambdas hold a copy of `done` and
// nothing of the query, so a temporary TableQuery may be gone before the answer comes.
void TableQuery::fetch(CloudCallback<QJsonArray> done) const
{
    BackendClient* client = client_;
    if (!client)
        return;
    if (const auto bad = problem()) {
        // Answered from the event loop, so `done` does not run before this call has returned.
        client->answerLater([done, bad] { done(CloudError::invalid(*bad)); });
        return;
    }
    client->send(BackendClient::Call{"GET", pathAndQuery({}), {}, {}, true},
                 [done](CloudResult<HttpResponse> r) { rowsAnswer(r, done); });
}

void TableQuery::fetchFirst(CloudCallback<std::optional<QJsonObject>> done) const
{
    // The limit is set on a copy: the method is const, and the caller's query keeps its own limit
    // for later use.
    TableQuery one = *this;
    one.limit_ = 1;
    one.fetch([done](CloudResult<QJsonArray> r) {
        if (!r.ok()) {
            done(r.error());
            return;
        }
        // No matching row is a success with an empty optional, which callers have to tell apart
        // from an error.
        if (r.value().isEmpty())
            done(std::optional<QJsonObject>());
        else
            done(std::optional<QJsonObject>(r.value().first().toObject()));
    });
}

void TableQuery::insert(const QJsonArray& rows, CloudCallback<QJsonArray> done) const
{
    write(rows, false, {}, std::move(done));
}

void TableQuery::upsert(const QJsonArray& rows, const QString& onConflict, CloudCallback<QJsonArray> done) const
{
    write(rows, true, onConflict, std::move(done));
}

// Common path of insert() and upsert(). An insert passes no conflict columns, so the key check is
// skipped for it; an empty list of rows is refused before anything is sent.
void TableQuery::write(const QJsonArray& rows, bool merge, const QString& onConflict, CloudCallback<QJsonArray> done) const
{
    BackendClient* client = client_;
    if (!client)
        return;
    std::optional<QString> bad = problem();
    if (!bad && !onConflict.isEmpty()) {
        // The list is split at commas alone and a blank is not trimmed: `club,season` passes,
        // while in `club, season` the second key starts with a space and is refused.
        for (const QString& key : onConflict.split(u',')) {
            if (!validName(key))
                bad = QStringLiteral("not a key column: ") + key;
        }
    }
    if (!bad && rows.isEmpty())
        bad = QStringLiteral("nothing to write");
    if (bad) {
        client->answerLater([done, bad] { done(CloudError::invalid(*bad)); });
        return;
    }
    QList<QPair<QString, QString>> extra;
    // Asks the server to send back the rows it wrote; rowsAnswer() hands them to the caller.
    QByteArray prefer = "return=representation";
    if (merge) {
        prefer = "resolution=merge-duplicates,return=representation";
        // Without conflict columns the parameter is left out, and the server merges on the table's
        // primary key.
        if (!onConflict.isEmpty())
            extra.append({QStringLiteral("on_conflict"), onConflict});
    }
    client->send(BackendClient::Call{"POST", pathAndQuery(extra), {{"Prefer", prefer}}, compact(rows), true},
                 [done](CloudResult<HttpResponse> r) { rowsAnswer(r, done); });
}

void TableQuery::update(const QJsonObject& values, CloudCallback<QJsonArray> done) const
{
    BackendClient* client = client_;
    if (!client)
        return;
    std::optional<QString> bad = problem();
    // The filters alone decide which rows change: a PATCH without one would address the whole
    // table.
    if (!bad && filters_.isEmpty())
        bad = QStringLiteral("an update needs a filter");
    if (!bad && values.isEmpty())
        bad = QStringLiteral("nothing to write");
    if (bad) {
        client->answerLater([done, bad] { done(CloudError::invalid(*bad)); });
        return;
    }
    client->send(BackendClient::Call{"PATCH", pathAndQuery({}), {{"Prefer", "return=representation"}}, compact(values), true},
                 [done](CloudResult<HttpResponse> r) { rowsAnswer(r, done); });
}

void TableQuery::remove(CloudCallback<QJsonArray> done) const
{
    BackendClient* client = client_;
    if (!client)
        return;
    std::optional<QString> bad = problem();
    // As for an update, a DELETE without a filter would address each row of the table, so it is
    // refused here.
    if (!bad && filters_.isEmpty())
        bad = QStringLiteral("a delete needs a filter");
    if (bad) {
        client->answerLater([done, bad] { done(CloudError::invalid(*bad)); });
        return;
    }
    // The answer holds the rows that were removed, so an empty array tells the caller that nothing
    // matched.
    client->send(BackendClient::Call{"DELETE", pathAndQuery({}), {{"Prefer", "return=representation"}}, {}, true},
                 [done](CloudResult<HttpResponse> r) { rowsAnswer(r, done); });
}

// --- BackendClient -----------------------------------------------------------------------

BackendClient::BackendClient(CloudSettings settings, TimeoutHttpClient* transport, QString sessionFile, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), transport_(transport), sessionFile_(std::move(sessionFile)),
      refreshTimer_(new ClockTimer(this))
{
    connect(refreshTimer_, &ClockTimer::timeout, this, [this] { runRefresh(); });
}

BackendClient::~BackendClient() = default;

BackendClient& BackendClient::current()
{
    // With nothing installed, callers get a stand-by client without a transport: initialize()
    // cannot succeed on it, so its send() answers with the offline error and callers need no null
    // check.
    if (installedClient())
        return *installedClient();
    static BackendClient offline(CloudSettings{}, nullptr, QString());
    return offline;
}

void BackendClient::install(std::unique_ptr<BackendClient> client)
{
    // Read before the move, which leaves `client` null in either case. When clearing, the old
    // client is destroyed first and the transport it points to after it.
    const bool clear = !client;
    installedClient() = std::move(client);
    if (clear)
        processTransport().reset();
}

// Does nothing when an initialised client is installed, even if the settings differ;
// install(nullptr) has to come first to change them. On a problem the text is returned and the
// installed client stays as it was.
std::optional<QString> BackendClient::start(const CloudSettings& settings, const QString& sessionFile)
{
    if (installedClient() && installedClient()->isInitialized())
        return std::nullopt;
    if (const auto problem = settings.problem())
        return problem;
    if (!processTransport())
        processTransport() = std::make_unique<TimeoutHttpClient>();
    auto client = std::make_unique<BackendClient>(settings, processTransport().get(), sessionFile);
    if (const auto problem = client->initialize())
        return problem;
    installedClient() = std::move(client);
    return std::nullopt;
}

std::optional<QString> BackendClient::initialize()
{
    if (initialized_)
        return std::nullopt;
    if (const auto problem = settings_.problem())
        return problem;
    if (!transport_)
        return QStringLiteral("nessun trasporto HTTP");
    // Set before the session is looked at, because runRefresh() returns at once on a client that
    // is not initialised.
    initialized_ = true;
    session_ = sessionFile_.load(settings_.base());
    if (session_) {
        Q_EMIT authStateChanged(AuthEvent::initialSession);
        // A stored token that is past its expiry, or within the margin before it, is renewed now;
        // a fresher one waits for the timer. The session counts as present meanwhile, so
        // sessionUser() answers even before the server has.
        if (session_->expiresAt - kRefreshMarginSecs <= nowSecs())
            runRefresh();
        else
            scheduleRefresh();
    }
    return std::nullopt;
}

std::optional<CloudUser> BackendClient::sessionUser() const
{
    if (!session_)
        return std::nullopt;
    return session_->user;
}

// Unlike sessionUser(), leaves out an anonymous session: it has a token and a user, but nobody has
// signed in with an account.
std::optional<CloudUser> BackendClient::signedInUser() const
{
    if (!session_ || session_->user.anonymous)
        return std::nullopt;
    return session_->user;
}

QString BackendClient::accessToken() const
{
    return session_ ? session_->accessToken : QString();
}

void BackendClient::answerLater(std::function<void()> call)
{
    // Queued on this object: the call runs when control is back in the event loop, and is dropped
    // if the client is destroyed before that.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void BackendClient::send(const Call& call, CloudCallback<HttpResponse> done)
{
    if (!initialized_ || !transport_) {
        answerLater([done] { done(CloudError::offline()); });
        return;
    }
    // Account calls go out with the project key as bearer. The renewal itself takes this way too,
    // since it must not wait for the token it is fetching.
    if (!call.asUser) {
        sendWithBearer(call, settings_.key, std::move(done));
        return;
    }
    sendAsUser(call, true, std::move(done));
}

// Sends the call with the session's token and repeats it at most once. The first round runs with
// `mayRenew` true; if the token is refused and renewed, the second runs with false, so a second
// refusal goes to `done` as an ordinary answer and cannot start a loop.
void BackendClient::sendAsUser(const Call& call, bool mayRenew, CloudCallback<HttpResponse> done)
{
    // The answer may come after the client is gone. The pointer is then null, and the call ends
    // without `done`.
    QPointer<BackendClient> self(this);
    withToken([self, call, mayRenew, done](CloudResult<QString> token) {
        if (!self)
            return;
        if (!token.ok()) {
            done(token.error());
            return;
        }
        const QString bearer = token.value();
        // An empty token means there is no session; the call then goes out with the project key,
        // as an unsigned visitor. A refusal of the key is not renewed below, since no session
        // stands behind it.
        self->sendWithBearer(call, bearer.isEmpty() ? self->settings_.key : bearer,
                             [self, call, bearer, mayRenew, done](CloudResult<HttpResponse> r) {
            // When a token expires is the server's to say, not this device's clock (which
            // may be off by days): a token it refused is renewed once and the call repeated
            // with the new one.
            if (self && mayRenew && !bearer.isEmpty() && r.ok() && tokenRefused(r.value())) {
                ConsoleLog::write(QStringLiteral("Cloud: token rifiutato dal server, si rinnova la sessione"));
                self->renewRefused(bearer, [self, call, done](CloudResult<QString> renewed) {
                    if (!self)
                        return;
                    if (!renewed.ok())
                        done(renewed.error());
                    else
                        self->sendAsUser(call, false, done);
                });
                return;
            }
            done(std::move(r));
        });
    });
}

bool BackendClient::tokenRefused(const HttpResponse& response)
{
    // Ruled out before the body is parsed: a success refuses nothing, and a server fault says
    // nothing about the token.
    if (isSuccess(response.status) || response.status >= 500)
        return false;
    const CloudError error = cloudErrorOf(response);
    // REST and procedures: 401 PGRST301/PGRST303; accounts: bad_jwt; storage: InvalidJWT
    // (with a 400 or a 403 of its own).
    if (error.code == QLatin1String("InvalidJWT"))
        return true;
    if (response.status != 401 && response.status != 403)
        return false;
    if (error.code == QLatin1String("PGRST301") || error.code == QLatin1String("PGRST303")
        || error.code == QLatin1String("bad_jwt"))
        return true;
    // A 403 needs one of the codes above, because it can also mean a valid token without the right
    // to the object. A 401 is recognised by its message as well, such as `JWT expired`.
    return response.status == 401 && error.message.contains(QLatin1String("jwt"), Qt::CaseInsensitive);
}

// Gets a token to replace `refused`. Three cases: the session ended while the call was under way,
// which is an error; the session already holds another token, which is used at once; or the
// refused token is still the current one and has to be renewed.
void BackendClient::renewRefused(const QString& refused, std::function<void(CloudResult<QString>)> next)
{
    if (!session_) {
        next(CloudError::server(401, QString::fromLatin1(CloudError::kSessionEnded), QStringLiteral("session ended")));
        return;
    }
    // Another call renewed it meanwhile: the new token serves this one too.
    if (session_->accessToken != refused) {
        next(session_->accessToken);
        return;
    }
    // Queued before the renewal is asked for: if one is already running, runRefresh() returns at
    // once and the running one answers this caller too.
    waitingForToken_.append(std::move(next));
    runRefresh();
}

void BackendClient::sendWithBearer(const Call& call, const QString& bearer, CloudCallback<HttpResponse> done)
{
    if (!transport_) {
        answerLater([done] { done(CloudError::offline()); });
        return;
    }
    HttpRequest request;
    request.method = call.method;
    // The path is already percent-encoded, so it is parsed as such; encoding it again would turn
    // `%20` into `%2520`.
    request.url = QUrl::fromEncoded((settings_.base() + call.path).toUtf8(), QUrl::StrictMode);
    // The project key goes in `apikey` whoever calls; who is calling is told by the bearer alone,
    // which may be the same key.
    request.headers = {{"apikey", settings_.key.toUtf8()},
                       {"Authorization", "Bearer " + bearer.toUtf8()},
                       {"Accept", "application/json"},
                       {"X-Client-Info", "volley-kelm/" VK_VERSION}};
    // JSON is assumed only for a body whose caller names no type. upload() brings its own, and a
    // second Content-Type beside it would contradict it. Header names are compared without regard
    // to case.
    const bool typed = std::any_of(call.headers.begin(), call.headers.end(), [](const auto& h) {
        return h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    });
    if (!call.body.isEmpty() && !typed)
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    request.headers.append(call.headers);
    request.body = call.body;
    QPointer<BackendClient> self(this);
    transport_->send(request, [self, done](CloudResult<HttpResponse> r) {
        if (self)
            done(std::move(r));
    });
}

// Calls `next` with a token good for at least another 30 seconds or, without a session, with an
// empty one. With an expiry at 1000, the token is used at 969 (970 > 969) and renewed from 970 on.
// In the first two cases `next` runs before this method returns, otherwise when the renewal ends.
void BackendClient::withToken(std::function<void(CloudResult<QString>)> next)
{
    if (!session_) {
        next(QString());
        return;
    }
    // A token that would expire on the way is renewed first.
    if (session_->expiresAt - 30 > nowSecs()) {
        next(session_->accessToken);
        return;
    }
    waitingForToken_.append(std::move(next));
    runRefresh();
}

void BackendClient::runRefresh()
{
    // Only one renewal is under way at a time; callers who come meanwhile have put themselves in
    // the queue and share its result.
    if (refreshing_ || !session_ || !initialized_)
        return;
    refreshing_ = true;
    refreshTimer_->stop();
    const Call call{"POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"), {},
                    compact(QJsonObject{{QStringLiteral("refresh_token"), session_->refreshToken}}), false};
    QPointer<BackendClient> self(this);
    send(call, [self](CloudResult<HttpResponse> r) {
        if (!self)
            return;
        // The flag is cleared and the queue moved out before a callback runs. A callback may ask
        // for a token again and start a new renewal; its entry then lands in the emptied queue and
        // not in the list being walked here.
        self->refreshing_ = false;
        auto waiting = std::move(self->waitingForToken_);
        self->waitingForToken_.clear();
        std::optional<CloudSession> session;
        if (r.ok() && isSuccess(r.value().status))
            session = CloudSession::fromAnswer(QJsonDocument::fromJson(r.value().body).object());
        if (session) {
            // The new session is in place before the waiting callers are answered, so a callback
            // that reads session_, as the one of refreshSession() does, finds the new one.
            self->adoptSession(*session, AuthEvent::tokenRefreshed);
            for (const auto& next : waiting)
                next(session->accessToken);
            return;
        }
        CloudError error = r.ok() ? cloudErrorOf(r.value()) : r.error();
        if (r.ok() && isSuccess(r.value().status))
            error = CloudError::invalid(QStringLiteral("unreadable session"));
        // A 503, a 429 or a lost connection keeps the session; a 400 for a refresh token that is
        // no longer valid ends it.
        if (error.isTransport() || error.status >= 500 || error.status == 429) {
            // The server could not be asked, or asked to wait (too many requests): it did
            // not judge the session, which stays and is tried again soon.
            ConsoleLog::write(QStringLiteral("Cloud: rinnovo della sessione non riuscito, si riprova: ") + error.message);
            // The waiting callers are not held until the retry: they get the error below, and the
            // timer later renews the token for those that come after.
            self->refreshTimer_->start(kRefreshRetry);
        } else {
            // The server refused the session: it is over, and the callers waiting on it are
            // told so, not that the connection failed.
            ConsoleLog::write(QStringLiteral("Cloud: sessione non piu' valida: ") + error.message);
            // Status and message stay as the server gave them; the code is replaced so that
            // callers can recognise an ended session by one value.
            error = CloudError::server(error.status, QString::fromLatin1(CloudError::kSessionEnded), error.message);
            self->dropSession();
        }
        // Answered last, when the session has already been kept or dropped, so a callback sees the
        // state that matches its error.
        for (const auto& next : waiting)
            next(error);
    });
}

void BackendClient::scheduleRefresh()
{
    if (!session_)
        return;
    // Seconds until the margin before expiry begins: a token that expires at 5000, seen at 1400,
    // waits 3600 s less the margin. If that moment has passed, the wait is 0 and not negative.
    const qint64 wait = std::max<qint64>(0, session_->expiresAt - kRefreshMarginSecs - nowSecs());
    refreshTimer_->start(std::chrono::milliseconds(wait * 1000));
}

// Makes a session current after a sign-in or a renewal. The signal comes last, so its receivers
// find the session stored, the timer set and the realtime client holding the new token.
void BackendClient::adoptSession(const CloudSession& session, AuthEvent event)
{
    session_ = session;
    // An empty path means that sessions are not kept on disk. A failed save is only logged: the
    // session holds for this run, but is not there to load at the next start.
    if (!sessionFile_.path().isEmpty() && !sessionFile_.save(session, settings_.base()))
        ConsoleLog::write(QStringLiteral("Cloud: sessione non salvata su disco (file ") + sessionFile_.path() + u')');
    scheduleRefresh();
    if (realtime_)
        realtime_->setAccessToken(session.accessToken);
    Q_EMIT authStateChanged(event);
}

void BackendClient::dropSession()
{
    // Remembered before the reset, so that signedOut is announced only when a session did end, and
    // once for it.
    const bool had = session_.has_value();
    session_.reset();
    // The timer must not fire for a session that is gone, and the file must go too, or the next
    // start would load the session again.
    refreshTimer_->stop();
    if (!sessionFile_.path().isEmpty())
        sessionFile_.remove();
    if (had)
        Q_EMIT authStateChanged(AuthEvent::signedOut);
}

// Common path of the sign-ups and sign-ins, sent with the project key. An answer with a session
// replaces the current one and announces `event`; an answer with the user alone reports success
// but leaves the session as it was and emits nothing.
void BackendClient::authCall(const QString& path, const QJsonObject& body, CloudCallback<CloudUser> done, AuthEvent event)
{
    QPointer<BackendClient> self(this);
    send(Call{"POST", path, {}, compact(body), false}, [self, done, event](CloudResult<HttpResponse> r) {
        if (!self)
            return;
        if (!r.ok() || !isSuccess(r.value().status)) {
            done(failWith<CloudUser>(r));
            return;
        }
        const QJsonObject answer = QJsonDocument::fromJson(r.value().body).object();
        // Tried before the user: a session answer takes effect only through adoptSession().
        if (const auto session = CloudSession::fromAnswer(answer)) {
            self->adoptSession(*session, event);
            done(session->user);
            return;
        }
        // A sign-up waiting for its confirmation mail answers the user alone.
        if (const auto user = CloudUser::fromJson(answer)) {
            done(*user);
            return;
        }
        done(CloudError::invalid(QStringLiteral("unreadable answer")));
    });
}

void BackendClient::signUp(const QString& email, const QString& password, const QJsonObject& metadata,
                           const QString& redirectTo, CloudCallback<CloudUser> done)
{
    QString path = QStringLiteral("/auth/v1/signup");
    // The return address belongs in the query, not in the body, and is encoded because it holds
    // `:` and `/` itself.
    if (!redirectTo.isEmpty())
        path += u'?' + encodedQuery({{QStringLiteral("redirect_to"), redirectTo}});
    authCall(path, QJsonObject{{QStringLiteral("email"), email.trimmed()}, {QStringLiteral("password"), password},
                               {QStringLiteral("data"), metadata}},
             std::move(done), AuthEvent::signedIn);
}

// The address is trimmed, as blanks slip in when it is typed or pasted; the password is sent
// exactly as given, since a blank may be part of it.
void BackendClient::signIn(const QString& email, const QString& password, CloudCallback<CloudUser> done)
{
    authCall(QStringLiteral("/auth/v1/token?grant_type=password"),
             QJsonObject{{QStringLiteral("email"), email.trimmed()}, {QStringLiteral("password"), password}}, std::move(done),
             AuthEvent::signedIn);
}

// A sign-up without address and password asks for an anonymous user. The session works like the
// others for calls, but signedInUser() leaves its user out.
void BackendClient::signInAnonymously(CloudCallback<CloudUser> done)
{
    authCall(QStringLiteral("/auth/v1/signup"), QJsonObject{{QStringLiteral("data"), QJsonObject{}}}, std::move(done),
             AuthEvent::signedIn);
}

// Asks the service to send the recovery mail. Success means only that the request was accepted;
// the current session is not touched.
void BackendClient::resetPassword(const QString& email, const QString& redirectTo, CloudCallback<CloudDone> done)
{
    QString path = QStringLiteral("/auth/v1/recover");
    if (!redirectTo.isEmpty())
        path += u'?' + encodedQuery({{QStringLiteral("redirect_to"), redirectTo}});
    send(Call{"POST", path, {}, compact(QJsonObject{{QStringLiteral("email"), email.trimmed()}}), false},
         [done](CloudResult<HttpResponse> r) {
             if (r.ok() && isSuccess(r.value().status))
                 done(CloudDone{});
             else
                 done(failWith<CloudDone>(r));
         });
}

// Renews even if the current token has time left, unlike withToken(). If a renewal is already
// running, it joins that one and does not send a second.
void BackendClient::refreshSession(CloudCallback<CloudUser> done)
{
    if (!initialized_) {
        answerLater([done] { done(CloudError::offline()); });
        return;
    }
    if (!session_) {
        answerLater([done] { done(CloudError::server(401, QStringLiteral("session_missing"), QStringLiteral("Auth session missing!"))); });
        return;
    }
    QPointer<BackendClient> self(this);
    waitingForToken_.append([self, done](CloudResult<QString> token) {
        if (!token.ok())
            done(token.error());
        else if (self && self->session_)
            done(self->session_->user);
        else
            done(CloudError::offline());
    });
    runRefresh();
}

// Without a session there is nothing to end, and the call succeeds. Otherwise `done` reports how
// the server took it; on an error the user is signed out on this device all the same.
void BackendClient::signOut(CloudCallback<CloudDone> done)
{
    if (!initialized_) {
        answerLater([done] { done(CloudError::offline()); });
        return;
    }
    if (!session_) {
        answerLater([done] { done(CloudDone{}); });
        return;
    }
    // Copied first, because dropSession() destroys the session and the server still needs the
    // token to know which one to end.
    const QString token = session_->accessToken;
    // The session ends here at once: a server out of reach must not keep anybody signed in.
    dropSession();
    // Sent past send(), which by now would find no session and use the project key in place of
    // this token.
    sendWithBearer(Call{"POST", QStringLiteral("/auth/v1/logout"), {}, {}, false}, token, [done](CloudResult<HttpResponse> r) {
        if (r.ok() && isSuccess(r.value().status))
            done(CloudDone{});
        else
            done(failWith<CloudDone>(r));
    });
}

// Runs a database procedure as the current user, with the parameters as named arguments. The
// answer may be any JSON value, such as `true` or `12`; a procedure that returns nothing gives
// null.
void BackendClient::rpc(const QString& name, const QJsonObject& parameters, CloudCallback<QJsonValue> done)
{
    if (!validName(name)) {
        answerLater([done, name] { done(CloudError::invalid(QStringLiteral("not a procedure name: ") + name)); });
        return;
    }
    send(Call{"POST", QStringLiteral("/rest/v1/rpc/") + name, {}, compact(parameters), true}, [done](CloudResult<HttpResponse> r) {
        if (!r.ok() || !isSuccess(r.value().status)) {
            done(failWith<QJsonValue>(r));
            return;
        }
        const auto value = parseValue(r.value().body);
        if (!value)
            done(CloudError::invalid(QStringLiteral("unreadable answer")));
        else
            done(*value);
    });
}

// Stores the bytes as one object. With `upsert` false the server refuses a path that is already
// taken; with true the object is replaced.
void BackendClient::upload(const QString& bucket, const QString& path, const QByteArray& bytes, const QString& contentType,
                           bool upsert, int cacheSeconds, CloudCallback<CloudDone> done)
{
    const auto object = encodedObjectPath(path);
    if (!validBucket(bucket) || !object) {
        answerLater([done] { done(CloudError::invalid(QStringLiteral("not a storage path"))); });
        return;
    }
    HttpHeaders headers{{"Content-Type", contentType.toUtf8()},
                        {"x-upsert", upsert ? "true" : "false"},
                        {"Cache-Control", "max-age=" + QByteArray::number(std::max(0, cacheSeconds))}};
    send(Call{"POST", QStringLiteral("/storage/v1/object/") + bucket + u'/' + *object, headers, bytes, true},
         [done](CloudResult<HttpResponse> r) {
             if (r.ok() && isSuccess(r.value().status))
                 done(CloudDone{});
             else
                 done(failWith<CloudDone>(r));
         });
}

// Hands over the body as it came, without parsing, so an empty object is a success with no bytes.
void BackendClient::download(const QString& bucket, const QString& path, CloudCallback<QByteArray> done)
{
    const auto object = encodedObjectPath(path);
    if (!validBucket(bucket) || !object) {
        answerLater([done] { done(CloudError::invalid(QStringLiteral("not a storage path"))); });
        return;
    }
    send(Call{"GET", QStringLiteral("/storage/v1/object/") + bucket + u'/' + *object, {}, {}, true},
         [done](CloudResult<HttpResponse> r) {
             if (r.ok() && isSuccess(r.value().status))
                 done(r.value().body);
             else
                 done(failWith<QByteArray>(r));
         });
}

// All or nothing: an empty list, or a single path that fails the check, refuses the whole request
// before it is sent.
void BackendClient::removeObjects(const QString& bucket, const QStringList& paths, CloudCallback<CloudDone> done)
{
    QJsonArray names;
    bool valid = validBucket(bucket) && !paths.isEmpty();
    for (const QString& p : paths) {
        // The encoded form serves only as a check. The paths travel in the JSON body, where
        // percent signs would be taken as part of the name.
        valid = valid && encodedObjectPath(p).has_value();
        names.append(p);
    }
    if (!valid) {
        answerLater([done] { done(CloudError::invalid(QStringLiteral("not a storage path"))); });
        return;
    }
    send(Call{"DELETE", QStringLiteral("/storage/v1/object/") + bucket, {}, compact(QJsonObject{{QStringLiteral("prefixes"), names}}), true},
         [done](CloudResult<HttpResponse> r) {
             if (r.ok() && isSuccess(r.value().status))
                 done(CloudDone{});
             else
                 done(failWith<CloudDone>(r));
         });
}

// Only builds the address and asks the server nothing, so a result does not mean that the object
// exists or that its bucket is public. Bad names or missing settings give an empty string.
QString BackendClient::publicUrl(const QString& bucket, const QString& path) const
{
    const auto object = encodedObjectPath(path);
    if (!validBucket(bucket) || !object || !settings_.configured())
        return {};
    return settings_.base() + QStringLiteral("/storage/v1/object/public/") + bucket + u'/' + *object;
}

// Made on first use and then kept, so an application that does not listen for changes does not
// create one. Until then adoptSession() has no realtime client to pass new tokens to.
RealtimeClient& BackendClient::realtime()
{
    if (!realtime_)
        realtime_ = std::make_unique<RealtimeClient>(this);
    return *realtime_;
}
