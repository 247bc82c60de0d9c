/*
 * Runs SQL over blocking libpq connections and lends those connections out of a bounded pool. A
 * statement is queued together with whatever was deferred before it, sent as one pipeline, and
 * read back result by result into a PgResult that owns copies of the values. Failures come back as
 * a PgResult with ok false, not as exceptions. The pool's mutex guards only its counters and idle
 * list; a connection itself has no lock, so it belongs to one lease at a time.
 */
#include "Pg.h"

#include <libpq-fe.h>
#include <thread>

namespace gateway {

// Blocks until the connection is up or has failed. A failure still yields an object, so callers
// learn of it from isOpen() or from their first statement.
PgConnection::PgConnection(const QByteArray& conninfo)
    : conn_(PQconnectdb(conninfo.constData()))
{
}

PgConnection::~PgConnection()
{
    // libpq wants PQfinish even for a connection that failed to open, as the handle still holds
    // memory.
    if (conn_)
        PQfinish(conn_);
}

bool PgConnection::isOpen() const
{
    // Reads the state libpq last saw, without a round trip: a connection the server dropped while
    // idle still counts as open until it is next used.
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

QString PgConnection::lastError() const
{
    return conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed() : QString();
}

// Takes over `res` and clears it, so values are copied out first. A null result is reported under
// SQLSTATE 08006, connection failure.
static PgResult collect(PGresult* res, pg_conn* conn)
{
    PgResult out;
    if (!res) {
        out.error.sqlstate = "08006";
        out.error.message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        return out;
    }
    const auto status = PQresultStatus(res);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        out.ok = true;
        const int rows = PQntuples(res);
        const int cols = PQnfields(res);
        out.rows.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            QList<std::optional<QByteArray>> row;
            row.reserve(cols);
            for (int c = 0; c < cols; ++c) {
                if (PQgetisnull(res, r, c))
                    row.append(std::nullopt);
                else
                    row.append(QByteArray(PQgetvalue(res, r, c), PQgetlength(res, r, c)));
            }
            out.rows.append(std::move(row));
        }
        // PQcmdTuples gives an empty string for commands without a row count, which toInt() turns
        // into 0.
        out.affected = QByteArray(PQcmdTuples(res)).toInt();
    } else {
        auto field = [res](int code) { const char* v = PQresultErrorField(res, code); return v ? QString::fromUtf8(v) : QString(); };
        out.error.sqlstate = field(PG_DIAG_SQLSTATE).toUtf8();
        out.error.message = field(PG_DIAG_MESSAGE_PRIMARY);
        out.error.detail = field(PG_DIAG_MESSAGE_DETAIL);
        out.error.hint = field(PG_DIAG_MESSAGE_HINT);
        if (out.error.message.isEmpty())
            out.error.message = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    }
    PQclear(res);
    return out;
}

namespace {

// Holds pointers into the params, not copies, so the params must outlive it. A null pointer sends
// SQL null, while an empty QByteArray still has a valid pointer and sends an empty string.
struct Bound {
    std::vector<const char*> values;
    std::vector<int> lengths;

    explicit Bound(const PgParams& params)
    {
        values.reserve(params.size());
        for (const auto& p : params) {
            values.push_back(p ? p->constData() : nullptr);
            lengths.push_back(p ? int(p->size()) : 0);
        }
    }
};

} // namespace

namespace {

// Statements that end or open a transaction are not worth keeping under a name.
bool transactionControl(const QByteArray& sql)
{
    return sql == "begin" || sql == "commit" || sql == "rollback";
}

// A connection keeps at most this many statements; further texts are parsed each time they run.
constexpr int kMaxPrepared = 512;

} // namespace

PgResult PgConnection::exec(const QByteArray& sql, const PgParams& params)
{
    std::vector<PgStatement> statements = std::move(deferred_);
    deferred_.clear();
    // The caller's statement goes last, so its index picks the answer: with two deferred
    // statements it is 2.
    statements.push_back(PgStatement{sql, params});
    return pipeline(statements, statements.size() - 1);
}

PgResult PgConnection::execAndCommit(const QByteArray& sql, const PgParams& params)
{
    std::vector<PgStatement> statements = std::move(deferred_);
    deferred_.clear();
    statements.push_back(PgStatement{sql, params});
    // Taken before the commit is appended, so the rows returned are the statement's and not the
    // commit's.
    const std::size_t answer = statements.size() - 1;
    statements.push_back(PgStatement{"commit", {}});
    return pipeline(statements, answer);
}

bool PgConnection::inTransaction() const
{
    const auto status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void PgConnection::noteValueSizes(const std::vector<PgStatement>& statements)
{
    // Adds up all statements sent together: two values of 600,000 bytes in one call pass the
    // 1,048,576 limit, in two calls they don't. Once set, the flag stays for the connection's
    // life.
    qint64 bytes = 0;
    for (const PgStatement& st : statements) {
        for (const PgParam& p : st.params)
            bytes += p ? p->size() : 0;
    }
    carriedLargeValues_ = carriedLargeValues_ || bytes >= kLargeValueBytes;
}

// Used when pipeline mode can't be entered. Stopping at the first failure matches the pipeline, so
// a commit queued behind a failed statement is never sent.
PgResult PgConnection::oneByOne(const std::vector<PgStatement>& statements, std::size_t answer)
{
    noteValueSizes(statements);
    PgResult outcome;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const Bound b(statements[i].params);
        PgResult r = collect(PQexecParams(conn_, statements[i].sql.constData(), int(b.values.size()), nullptr, b.values.data(),
                                          b.lengths.data(), nullptr, 0),
                             conn_);
        if (!r.ok)
            return r;
        if (i == answer)
            outcome = std::move(r);
    }
    return outcome;
}

PgResult PgConnection::pipeline(const std::vector<PgStatement>& statements, std::size_t answer)
{
    noteValueSizes(statements);
    if (PQenterPipelineMode(conn_) != 1)
        return oneByOne(statements, answer);

    // What was sent, in order: each answers one result followed by a null.
    struct Sent {
        std::size_t statement;
        QByteArray preparing; // the name a statement is being prepared under, for a prepare step
    };
    // For a deferred "begin" and a new select this becomes three entries: run 0, prepare 1, run 1.
    // Results are matched to entries by position, so each successful send needs its entry here.
    std::vector<Sent> sent;
    sent.reserve(statements.size() * 2);
    bool ok = true;
    for (std::size_t i = 0; ok && i < statements.size(); ++i) {
        const PgStatement& st = statements[i];
        const Bound b(st.params);
        const int count = int(b.values.size());
        QByteArray name = prepared_.value(st.sql);
        if (name.isEmpty() && !transactionControl(st.sql) && prepared_.size() < kMaxPrepared) {
            // The counter moves on even when the prepare fails later, so a name is never used
            // twice on one connection.
            name = "vk_" + QByteArray::number(++namesGiven_);
            ok = PQsendPrepare(conn_, name.constData(), st.sql.constData(), 0, nullptr) == 1;
            sent.push_back(Sent{i, name});
        }
        if (!ok)
            break;
        ok = name.isEmpty()
            ? PQsendQueryParams(conn_, st.sql.constData(), count, nullptr, b.values.data(), b.lengths.data(), nullptr, 0) == 1
            : PQsendQueryPrepared(conn_, name.constData(), count, b.values.data(), b.lengths.data(), nullptr, 0) == 1;
        sent.push_back(Sent{i, {}});
    }
    // Marks the end of the batch and flushes it. After an error the server skips everything up to
    // this point.
    ok = ok && PQpipelineSync(conn_) == 1;

    PgResult outcome;
    PgResult failure;
    bool failed = false;
    if (!ok) {
        failure.error.sqlstate = "08006";
        failure.error.message = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        failed = true;
    }
    for (std::size_t i = 0; ok && i < sent.size(); ++i) {
        PGresult* res = PQgetResult(conn_);
        if (!res)
            break;
        const auto status = PQresultStatus(res);
        // A step skipped because an earlier one failed; that earlier error is already in
        // `failure`.
        if (status == PGRES_PIPELINE_ABORTED) {
            PQclear(res);
        } else if (!sent[i].preparing.isEmpty() && status == PGRES_COMMAND_OK) {
            // Only a statement the server accepted is known by its name from now on.
            prepared_.insert(statements[sent[i].statement].sql, sent[i].preparing);
            PQclear(res);
        } else {
            PgResult r = collect(res, conn_);
            if (!r.ok && !failed) {
                failure = std::move(r);
                failed = true;
            } else if (r.ok && sent[i].preparing.isEmpty() && sent[i].statement == answer) {
                outcome = std::move(r);
            }
        }
        // Reads up to the null that ends this step's results, so that the next PQgetResult belongs
        // to the next entry.
        while (PGresult* extra = PQgetResult(conn_))
            PQclear(extra);
    }
    // The sync result must be consumed too, or libpq refuses to leave pipeline mode.
    while (PGresult* res = PQgetResult(conn_)) {
        const bool sync = PQresultStatus(res) == PGRES_PIPELINE_SYNC;
        PQclear(res);
        if (sync)
            break;
    }
    PQexitPipelineMode(conn_);
    return failed ? failure : outcome;
}

PgResult PgConnection::script(const QByteArray& sql)
{
    // PQexec accepts several statements in one string and returns only the last result, or the
    // error that stopped it. Deferred statements are not sent along; they wait for the next
    // exec().
    return collect(PQexec(conn_, sql.constData()), conn_);
}

PgPool::PgPool(QByteArray conninfo, int size)
    : conninfo_(std::move(conninfo)), size_(size)
{
}

PgPool::~PgPool() = default;

PgPool::Lease::~Lease()
{
    // A moved-from lease holds no connection and gives nothing back. The pool must outlive its
    // leases.
    if (conn_)
        pool_->release(std::move(conn_));
}

PgPool::Lease PgPool::acquire()
{
    QMutexLocker lock(&mutex_);
    // Checked again after each wake-up, since another caller may have taken the connection first.
    while (idle_.empty() && created_ >= size_)
        available_.wait(&mutex_);
    if (!idle_.empty()) {
        auto conn = std::move(idle_.back());
        idle_.pop_back();
        return Lease(this, std::move(conn));
    }
    // The place is counted before the lock is dropped, so parallel callers can't exceed size_, and
    // connecting then blocks nobody else.
    ++created_;
    lock.unlock();
    return Lease(this, std::make_unique<PgConnection>(conninfo_));
}

void PgPool::fill()
{
    // Each connection takes its own round trips to start; opening them side by side costs about one.
    std::vector<Lease> leases;
    QMutex taken;
    std::vector<std::thread> threads;
    QMutexLocker lock(&mutex_);
    const int missing = size_ - created_;
    lock.unlock();
    // On a fresh pool of size 8 this starts 8 threads. Their leases are kept until the function
    // returns, as one given back early would be reused by another thread instead of a new
    // connection being opened.
    for (int i = 0; i < missing; ++i) {
        threads.emplace_back([&]() {
            Lease lease = acquire();
            QMutexLocker held(&taken);
            leases.push_back(std::move(lease));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

void PgPool::release(std::unique_ptr<PgConnection> conn)
{
    QMutexLocker lock(&mutex_);
    // libpq keeps its buffers as large as the largest statement they carried, for the
    // connection's life: one that sent a large value is closed rather than kept.
    if (conn->isOpen() && !conn->carriedLargeValues()) {
        idle_.push_back(std::move(conn));
    } else {
        // A broken connection is dropped; the next caller opens a fresh one.
        --created_;
    }
    // Wakes a waiter in both cases: it finds either an idle connection or room to open one.
    available_.wakeOne();
}

} // namespace gateway
